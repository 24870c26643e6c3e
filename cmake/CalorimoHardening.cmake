# Hardening as Debian builds its packages: a stack protector for functions
# with arrays or address-taken locals, probes against stack clash, control-flow
# protection, format-string checks, fortified C library calls, and read-only
# relocations bound at start. Position-independent code comes with Qt.
#
# A packager's flags win: each option is added only where the flags CMake was
# given (CXXFLAGS and LDFLAGS from the environment, as dpkg-buildflags sets
# them, or CMAKE_CXX_FLAGS and the linker flags) do not already say the same.
include_guard(DIRECTORY)
include(CheckCXXCompilerFlag)

set(compile_flags " ${CMAKE_CXX_FLAGS} ")
set(link_flags " ${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_SHARED_LINKER_FLAGS} ")

# calorimo_harden_compile(REGEX FLAG): FLAG unless the flags match REGEX.
macro(calorimo_harden_compile regex)
    if(NOT compile_flags MATCHES "${regex}")
        add_compile_options("${ARGN}")
    endif()
endmacro()

calorimo_harden_compile("[ ]-f(no-)?stack-protector" -fstack-protector-strong)
calorimo_harden_compile("[ ]-Wformat[ =]|[ ]-Wformat$" -Wformat)
calorimo_harden_compile("[ ]-Werror=format-security" -Werror=format-security)
# Not every processor has them (control-flow protection is x86 only).
foreach(flag IN ITEMS -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "CALORIMO_HAS${flag}" have)
    check_cxx_compiler_flag(${flag} ${have})
    if(${have})
        calorimo_harden_compile("[ ]${flag}" ${flag})
    endif()
endforeach()
# Fortified calls need the optimiser; without it the C library warns, and the
# Debug build is the sanitizers', which check the same and more.
calorimo_harden_compile("_FORTIFY_SOURCE" "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
if(WIN32)
    # MinGW-w64 keeps the stack protector's and the fortified calls' checks
    # in a library of their own. The PE linker marks the program for address
    # space randomisation and no-execute data by default; relocations are an
    # ELF matter.
    if(MINGW)
        string(APPEND CMAKE_CXX_STANDARD_LIBRARIES " -lssp")
    endif()
else()
    if(NOT link_flags MATCHES "-z[ ,]*relro")
        add_link_options(LINKER:-z,relro)
    endif()
    if(NOT link_flags MATCHES "-z[ ,]*now")
        add_link_options(LINKER:-z,now)
    endif()
endif()

unset(compile_flags)
unset(link_flags)
