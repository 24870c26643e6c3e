# Warnings for every target of ours. The number code and its tests get the
# strict set through calorimo_strict_warnings().
add_compile_options(-Wall -Wextra)

function(calorimo_strict_warnings target)
    target_compile_options(${target} PRIVATE -Wconversion -Wshadow)
endfunction()
