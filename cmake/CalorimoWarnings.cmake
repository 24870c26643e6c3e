# Warnings for every target of ours. The number code and its tests get the
# strict set through calorimo_strict_warnings().
add_compile_options(-Wall -Wextra)

# ./test and the sanitizer build turn warnings into errors, so a change that
# warns cannot pass them; an ordinary build only shows them.
option(CALORIMO_WERROR "Treat compiler warnings as errors" OFF)
if(CALORIMO_WERROR)
    add_compile_options(-Werror)
endif()

function(calorimo_strict_warnings target)
    target_compile_options(${target} PRIVATE -Wconversion -Wshadow)
endfunction()
