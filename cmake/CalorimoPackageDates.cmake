# Run by cpack before it packs (CPACK_PRE_BUILD_SCRIPTS), so that two builds
# of one tree give the same package: every file and folder about to be packed
# takes the time of SOURCE_DATE_EPOCH, and so do the archives cpack then
# writes. Where the environment does not set it (as Debian's build tools
# do), it is the time of the source tree's last commit; outside a git
# checkout, and where git is missing, the build's own times stay.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND git -C "${CPACK_CALORIMO_SOURCE_DIR}" log -1 --format=%ct
        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed AND epoch MATCHES "^[0-9]+$")
        set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
    endif()
endif()
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND IS_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}")
    execute_process(COMMAND find "${CPACK_TEMPORARY_DIRECTORY}" -exec touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" {} +
        RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "could not give the files to pack the time of SOURCE_DATE_EPOCH")
    endif()
endif()
