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

# run_ctest LOGNAME CTEST-ARGUMENT...: runs ctest with its whole output in
# build/logs/LOGNAME.log, showing all but the test functions that passed.
run_ctest() {
    local log=build/logs/$1.log
    shift
    ctest --output-on-failure "$@" 2>&1 | tee "$log" | grep -v '^PASS   : '
    local status=${PIPESTATUS[0]}
    ((status == 0)) || echo "ctest failed; the whole output is in $log" >&2
    return "$status"
}
