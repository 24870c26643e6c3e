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

# x87 80-bit long double is part of the number code's contract.
if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$")
    message(WARNING "Calorimo's number forms need the x86 80-bit long double; "
                    "this processor (${CMAKE_SYSTEM_PROCESSOR}) will fail the static_assert")
endif()
