# The C library locales that some tests run in, compiled with localedef into
# the build tree (<build>/locale/NAME.UTF-8) rather than added to the system's
# list, so that building and running the tests changes nothing outside the
# build. A test that runs in one gets LOCPATH pointing there through
# calorimo_use_test_locales(TEST): glibc then reads locales from that folder.

include_guard(GLOBAL)

set(CALORIMO_TEST_LOCALES de_DE)
set(CALORIMO_TEST_LOCPATH ${CMAKE_BINARY_DIR}/locale)
# Read by calorimo_use_test_locales wherever it is called from.
set_property(GLOBAL PROPERTY CALORIMO_TEST_LOCPATH ${CALORIMO_TEST_LOCPATH})

if(NOT TARGET calorimo_test_locales)
    # The locale sources come with Debian's locales package (./test installs it).
    find_program(CALORIMO_LOCALEDEF localedef)
    set(compiled)
    if(CALORIMO_LOCALEDEF AND EXISTS /usr/share/i18n/locales)
        foreach(locale IN LISTS CALORIMO_TEST_LOCALES)
            set(out ${CALORIMO_TEST_LOCPATH}/${locale}.UTF-8)
            add_custom_command(OUTPUT ${out}/LC_CTYPE
                COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
                COMMAND ${CALORIMO_LOCALEDEF} -i ${locale} -f UTF-8 ${out}
                COMMENT "Compiling the ${locale}.UTF-8 locale for the tests"
                VERBATIM)
            list(APPEND compiled ${out}/LC_CTYPE)
        endforeach()
    else()
        message(WARNING "localedef or the locale sources (Debian's locales package) are missing: "
                        "the tests that need ${CALORIMO_TEST_LOCALES} will skip those checks")
    endif()
    add_custom_target(calorimo_test_locales ALL DEPENDS ${compiled})
endif()

# calorimo_use_test_locales(TEST [TEST ...])
# Each test reads the C library locales from the build tree, and its program
# is built after them.
function(calorimo_use_test_locales)
    get_property(locpath GLOBAL PROPERTY CALORIMO_TEST_LOCPATH)
    foreach(test IN LISTS ARGN)
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "LOCPATH=${locpath}")
        add_dependencies(${test} calorimo_test_locales)
    endforeach()
endfunction()
