# shellcheck shell=bash
# Sourced by tools/with-desktop, tools/with-sway and tools/on-mutter: how a
# display server of ours is kept to ourselves.
# - Every X server has a cookie: a random one (mcookie) in an xauth file of
#   the run's own, given to the server with -auth and to its clients through
#   XAUTHORITY, as Debian's xvfb-run does. Without it a server lets any local
#   user in, who could then type into what runs there and start programs from
#   the window manager's menu as whoever runs the server.
# - Run as root, the servers, window managers and compositors run as a user
#   id of this run's own: one that no account, group or running process has
#   (setpriv needs no account), never the shared nobody, whose processes
#   could otherwise reach a sway's or mutter's sockets. The clients stay
#   root's and reach the servers through the cookie and the sockets.
# - Every server gets TERM when the script that started it ends, however it
#   ends (a parent-death signal), so none outlives it.
# desktop_init WORK sets server_as (the command prefix that starts a
# server), server_dir (a folder of the servers' own, which only they and the
# script's user reach) and server_uid (empty unless run as root).

. "${BASH_SOURCE[0]%/*}/process.sh"

server_as=(setpriv --pdeathsig TERM)
server_uid='' server_dir='' server_dir_outside=''

# free_uid: a user id that no account, group or process has, mapped in this
# user namespace; above any range of subordinate ids a container would use.
free_uid() {
    local lo=2000000000 span=100000000 uid tries in_use
    # A container may map fewer ids: then one of 60000-64999, below nobody
    # (65534) and above the ids that Debian gives accounts.
    if ! awk -v lo=$lo -v hi=$((lo + span)) '$1 <= lo && $1 + $3 >= hi { ok = 1 } END { exit !ok }' \
            /proc/self/uid_map; then
        lo=60000 span=5000
    fi
    in_use=$(stat -c %u /proc/[0-9]* 2>/dev/null | sort -u) || true
    for ((tries = 0; tries < 100; ++tries)); do
        uid=$((lo + ((RANDOM << 15) | RANDOM) % span))
        getent passwd "$uid" >/dev/null && continue
        getent group "$uid" >/dev/null && continue
        grep -qx "$uid" <<<"$in_use" && continue
        echo "$uid"
        return 0
    done
    return 1
}

# desktop_init WORK: the servers' user and folder, in the script's folder
# WORK (or, as root where an unreadable parent folder of TMPDIR bars the
# servers' user from WORK, in /tmp; desktop_cleanup removes it).
desktop_init() {
    local work=$1
    if ((EUID == 0)); then
        server_uid=$(free_uid) || { echo "$0: found no free user id for the servers" >&2; return 1; }
        server_as=(setpriv --reuid="$server_uid" --regid="$server_uid" --clear-groups --pdeathsig TERM)
        chmod 711 "$work"
    fi
    server_dir=$work/server
    mkdir -m 700 "$server_dir"
    if ((EUID == 0)); then
        chown "$server_uid:$server_uid" "$server_dir"
        if ! "${server_as[@]}" test -w "$server_dir"; then
            rmdir "$server_dir"
            server_dir=$(mktemp -d /tmp/calorimo-server.XXXXXX)
            server_dir_outside=$server_dir
            chown "$server_uid:$server_uid" "$server_dir"
        fi
    fi
    mkdir -m 700 "$server_dir/home"
    [[ -z $server_uid ]] || chown "$server_uid:$server_uid" "$server_dir/home"
}

# start_xvfb NAME SCREEN [ARGUMENT...]: an Xvfb of SCREEN (1280x1024x24) on
# a free display, with a cookie; sets xvfb (its pid) and number (its
# display) and exports DISPLAY and XAUTHORITY for its clients.
start_xvfb() {
    local name=$1 screen=$2
    shift 2
    local cookies=$server_dir/xauth
    # One entry for any display (the wildcard family, ffff), as the number
    # is the server's choice; the server reads every cookie of the file.
    (umask 077 && : >"$cookies")
    echo "ffff 0000  0000  0012 $(printf MIT-MAGIC-COOKIE-1 | od -An -tx1 | tr -d ' \n') 0010 $(mcookie)" |
        xauth -q -f "$cookies" nmerge -
    [[ -z $server_uid ]] || chown "$server_uid:$server_uid" "$cookies"
    mkfifo "$server_dir/display"
    "${server_as[@]}" Xvfb -displayfd 3 -auth "$cookies" -screen 0 "$screen" -nolisten tcp "$@" \
        3>"$server_dir/display" >"$server_dir/xvfb.log" 2>&1 &
    xvfb=$!
    if ! read -r -t 30 number <"$server_dir/display"; then
        cat "$server_dir/xvfb.log" >&2
        echo "$name: Xvfb did not start" >&2
        return 1
    fi
    export DISPLAY=":$number" XAUTHORITY=$cookies
}

# account_for_server: gives what server_as starts an account for the
# servers' user id, through nss_wrapper (Debian's libnss-wrapper), for a
# server that will not run without one (dbus-daemon, and mutter, which
# needs a bus of its own user's), by adding to server_as; nothing for a
# user's own run.
account_for_server() {
    [[ -n $server_uid ]] || return 0
    local library
    library=$(find /usr/lib -name libnss_wrapper.so -print -quit 2>/dev/null)
    if [[ -z $library ]]; then
        echo "$0: as root this needs Debian's libnss-wrapper (apt-get install libnss-wrapper)," \
            "which gives the servers' user id an account of its own" >&2
        return 1
    fi
    echo "calorimo-server:x:$server_uid:$server_uid::$server_dir/home:/bin/false" >"$server_dir/passwd"
    echo "calorimo-server:x:$server_uid:" >"$server_dir/group"
    server_as=(env LD_PRELOAD="$library" NSS_WRAPPER_PASSWD="$server_dir/passwd"
        NSS_WRAPPER_GROUP="$server_dir/group" "${server_as[@]}")
}

# start_bus FOLDER [--as-server]: a session bus, its socket in FOLDER (made
# here; mode 700), run as the caller or (--as-server, after
# account_for_server) as the servers' user, ended when the script ends;
# sets bus (its pid) and bus_address. A server's bus starts no services: one
# it started (dconf's) could outlive it, where the bus dies with its parent.
start_bus() {
    local folder=$1 as=(setpriv --pdeathsig TERM) services='<standard_session_servicedirs/>'
    [[ ${2:-} == --as-server ]] && as=("${server_as[@]}") services=''
    mkdir -m 700 "$folder"
    cat >"$folder/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:dir=$folder</listen>
  <auth>EXTERNAL</auth>
  $services
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
    mkfifo "$folder/address"
    [[ ${2:-} == --as-server && -n $server_uid ]] && chown -R "$server_uid:$server_uid" "$folder"
    "${as[@]}" dbus-daemon --nofork --config-file="$folder/bus.conf" --print-address=3 \
        3>"$folder/address" >"$folder/bus.log" 2>&1 &
    bus=$!
    if ! read -r -t 30 bus_address <"$folder/address"; then
        cat "$folder/bus.log" >&2
        echo "$0: the session bus did not start" >&2
        return 1
    fi
}

# desktop_cleanup: removes the servers' folder where it was not in WORK.
desktop_cleanup() {
    [[ -z $server_dir_outside ]] || rm -rf "$server_dir_outside"
}
