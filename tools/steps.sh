# shellcheck shell=bash
# Sourced by the scripts in tools/ and by ./benchmark, from the repository's
# root: the output of the tools they run goes to logs under build/logs,
# shown only when a tool fails.

mkdir -p build/logs

# step SCRIPT LOGNAME COMMAND...: runs the command with its output in
# build/logs/LOGNAME.log; on failure shows the log's end, names the log and
# ends the script.
step() {
    local script=$1 log=build/logs/$2.log
    shift 2
    if ! "$@" >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        echo "$script: '$*' failed; the whole output is in $log" >&2
        exit 1
    fi
}

# ctest_failures LOG: from the log of a ctest run with --output-on-failure,
# the tests that did not pass with their output (less the test functions
# that passed) and ctest's closing summary; its progress lines are left out.
ctest_failures() {
    awk '/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / { show = !/ Passed +[0-9.]+ sec$/ }
         /^ *Start +[0-9]+: / { show = 0 }
         /^[0-9]+% tests passed, / { show = 1 }
         show && !/^PASS   : /' "$1"
}

# run_ctest LOGNAME CTEST-ARGUMENT...: runs ctest with its whole output in
# build/logs/LOGNAME.log; when a test fails, shows what ctest_failures keeps.
run_ctest() {
    local log=build/logs/$1.log status=0
    shift
    ctest --output-on-failure "$@" >"$log" 2>&1 || status=$?
    if ((status)); then
        ctest_failures "$log" >&2
        echo "ctest failed; the whole output is in $log" >&2
    fi
    return "$status"
}
