# The compiler warnings, defined once for the whole tree: included by the top
# level and by core/CMakeLists.txt, which also builds on its own and under the
# fuzzers' project.
#   - Every target of ours gets the common set (-Wall -Wextra; /W4 with MSVC).
#   - Targets that link calorimo_strict_warnings (the number code and its
#     tests) also get conversions and shadowing warned about.
include_guard(GLOBAL)

# ./test and the sanitizer build turn warnings into errors, so a change that
# warns cannot pass them; an ordinary build only shows them.
option(CALORIMO_WERROR "Treat compiler warnings as errors" OFF)

set(gcc_or_clang "$<OR:$<CXX_COMPILER_ID:GNU>,$<CXX_COMPILER_ID:Clang,AppleClang>>")
set(msvc "$<CXX_COMPILER_ID:MSVC>")

add_compile_options(
    "$<${gcc_or_clang}:-Wall;-Wextra>"
    "$<${msvc}:/W4>"
)
if(CALORIMO_WERROR)
    add_compile_options("$<${gcc_or_clang}:-Werror>" "$<${msvc}:/WX>")
    # GCC 12 warns of overlapping copies inside std::string's own appends at
    # -O3 for 32-bit targets (GCC bug 105329, seen with MinGW-w64's i686 GCC
    # 12 on tests/core/tst_floattext.cpp), where none can happen: shown, not
    # an error, until the compiler is 13 or newer.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13
       AND CMAKE_SIZEOF_VOID_P EQUAL 4)
        add_compile_options(-Wno-error=restrict)
    endif()
endif()

if(NOT TARGET calorimo_strict_warnings)
    add_library(calorimo_strict_warnings INTERFACE)
    target_compile_options(calorimo_strict_warnings INTERFACE
        "$<${gcc_or_clang}:-Wconversion;-Wshadow>"
        # GCC only: a condition tested twice in an else-if chain, and a logical
        # operator where a bitwise one was meant (or the same operand twice).
        "$<$<CXX_COMPILER_ID:GNU>:-Wduplicated-cond;-Wlogical-op>"
        # MSVC's /W4 above already warns of narrowing conversions and shadowing.
    )
endif()

unset(gcc_or_clang)
unset(msvc)
