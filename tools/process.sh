# shellcheck shell=bash
# Sourced by ./run, ./test, ./benchmark and the scripts in tools/ that start
# other programs: running a command so that a signal ends it at once,
# ending processes, and giving up root where only apt needs it.

# run_beside COMMAND...: starts the command in the background with the
# signals and the input it would have in the foreground (bash gives a
# background command of a script no input and ignores interrupts for it),
# and TERM should the script end without ending it (a KILL); sets
# command_pid. The script waits for it with wait, which a signal ends at
# once, where a signal would wait for a command in the foreground to end.
run_beside() {
    if { true <&0; } 2>/dev/null; then
        ( trap - INT QUIT; exec setpriv --pdeathsig TERM "$@" ) <&0 &
    else
        ( trap - INT QUIT; exec setpriv --pdeathsig TERM "$@" ) &
    fi
    command_pid=$!
}

# beside COMMAND...: runs the command beside the script and waits for it;
# its status.
beside() {
    local status=0
    run_beside "$@"
    wait "$command_pid" || status=$?
    command_pid=''
    return "$status"
}

# stop PID...: ends the processes, with KILL those that TERM has not ended
# within 5 s (an interactive shell ignores TERM), and returns once they have
# ended; never fails. It does not wait for them with wait: bash reaps its
# children by itself, and a wait in a trap that interrupted another wait may
# block until some other child ends.
stop() {
    local pid state tries
    for pid; do [[ -n $pid ]] && kill "$pid" 2>/dev/null; done
    for pid; do
        [[ -n $pid ]] || continue
        for ((tries = 0; ; ++tries)); do
            state=$(cat "/proc/$pid/stat" 2>/dev/null) || break
            state=${state##*) }
            [[ ${state%% *} == Z ]] && break
            ((tries == 100)) && kill -KILL "$pid" 2>/dev/null
            ((tries < 200)) || break
            sleep 0.05
        done
    done
    return 0
}

# descendants PID: the processes below PID, children first.
descendants() {
    local stat pid parent
    declare -A children=()
    for stat in /proc/[0-9]*/stat; do
        stat=$(cat "$stat" 2>/dev/null) || continue
        pid=${stat%% *} stat=${stat##*) } stat=${stat#* }
        parent=${stat%% *}
        children[$parent]+=" $pid"
    done
    local queue=("$1") next
    while ((${#queue[@]})); do
        next=${queue[0]}
        queue=("${queue[@]:1}")
        for pid in ${children[$next]:-}; do
            [[ $pid == "$BASHPID" ]] && continue
            echo "$pid"
            queue+=("$pid")
        done
    done
}

# end_descendants [SETTING]: ends every process this script started that is
# still there, its tools' own children included (a test's desktop), with
# TERM, each then cleaning up after itself, and waits up to 10 s for them
# before it KILLs what is left. With SETTING (NAME=VALUE), also every
# process whose environment has it: a signal sent to the whole process
# group (a terminal's Ctrl+C) may have ended a tool before its children,
# which are then no longer below this script.
end_descendants() {
    local pids pid tries alive
    pids=$(
        descendants $$
        [[ -z ${1:-} ]] || grep -lsxzF -- "$1" /proc/[0-9]*/environ | cut -d/ -f3 | grep -vx -e $$ -e "$BASHPID"
    )
    pids=$(sort -u <<<"$pids")
    [[ -n $pids ]] || return 0
    # shellcheck disable=SC2086 # one pid a word
    kill $pids 2>/dev/null
    for ((tries = 0; tries < 200; ++tries)); do
        alive=0
        for pid in $pids; do
            [[ $(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null) == [^Z]* ]] && alive=1
        done
        ((alive)) || break
        sleep 0.05
    done
    # shellcheck disable=SC2086
    kill -KILL $pids 2>/dev/null
    return 0
}

# back_to_sudo_user SCRIPT [ARGUMENT...]: started as root through sudo, runs
# the script again as the user who called sudo, so that nothing but apt
# (which the script has run by then) runs as root and no file in the
# user's clone becomes root's; returns otherwise.
back_to_sudo_user() {
    ((EUID == 0)) && [[ -n ${SUDO_USER:-} && $SUDO_USER != root && -n ${SUDO_UID:-} ]] || return 0
    local home
    home=$(getent passwd "$SUDO_UID" | cut -d: -f6)
    echo "${1##*/}: packages are installed; going on as $SUDO_USER" >&2
    local runtime=()
    [[ -d /run/user/$SUDO_UID ]] && runtime=(XDG_RUNTIME_DIR="/run/user/$SUDO_UID")
    exec setpriv --reuid="$SUDO_UID" --regid="$SUDO_GID" --init-groups \
        env -u SUDO_COMMAND HOME="${home:-/}" USER="$SUDO_USER" LOGNAME="$SUDO_USER" \
        "${runtime[@]}" "$@"
}
