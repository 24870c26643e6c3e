# Hardening as Debian builds its packages: a stack protector for functions
# with arrays or address-taken locals, probes against stack clash, control-flow
# protection, format-string checks, fortified C library calls, and read-only
# relocations bound at start. Position-independent code comes with Qt.
include(CheckCXXCompilerFlag)

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
# Not every processor has them (control-flow protection is x86 only).
foreach(flag IN ITEMS -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "CALORIMO_HAS${flag}" have)
    check_cxx_compiler_flag(${flag} ${have})
    if(${have})
        add_compile_options(${flag})
    endif()
endforeach()
# Fortified calls need the optimiser; without it the C library warns, and the
# Debug build is the sanitizers', which check the same and more.
add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
add_link_options(LINKER:-z,relro LINKER:-z,now)
