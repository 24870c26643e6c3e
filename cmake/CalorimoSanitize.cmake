# CALORIMO_SANITIZE builds every target with AddressSanitizer and
# UndefinedBehaviorSanitizer. Undefined behaviour aborts at the first report
# instead of printing and carrying on, so a ctest run cannot pass over it.
option(CALORIMO_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(CALORIMO_SANITIZE)
    set(CALORIMO_SANITIZE_FLAGS
        -fsanitize=address,undefined
        -fno-omit-frame-pointer
        -fno-sanitize-recover=undefined)
    add_compile_options(${CALORIMO_SANITIZE_FLAGS})
    add_link_options(${CALORIMO_SANITIZE_FLAGS})
endif()
