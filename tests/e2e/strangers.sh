#!/usr/bin/env bash
# Run by ctest through tools/with-desktop (desktop_keeps_strangers_out): the
# desktop's X server takes no client without its cookie, lets no one in by
# address, and as root runs as a user id of its own.
set -uo pipefail
fail() { echo "FAIL: $*"; exit 1; }

xset q >/dev/null || fail "a client with the cookie (XAUTHORITY=$XAUTHORITY) cannot reach $DISPLAY"
for stranger in /dev/null /nonexistent; do
    if XAUTHORITY=$stranger xset q >/dev/null 2>&1; then
        fail "a client without the cookie (XAUTHORITY=$stranger) reached $DISPLAY"
    fi
done
hosts=$(xhost) || fail "xhost cannot read the server's access list"
[[ $hosts == 'access control enabled, only authorized clients can connect' ]] ||
    fail "the server lets clients in by their address or user: $hosts"

if ((EUID == 0)); then
    # The cookie is the server's file: its owner is the server's user.
    owner=$(stat -c %u "$XAUTHORITY")
    ((owner != 0)) || fail "the X server runs as root"
    [[ $owner != "$(id -u nobody 2>/dev/null)" ]] || fail "the X server runs as the shared user nobody"
    ! getent passwd "$owner" >/dev/null || fail "the X server runs as user $owner, who has an account"
fi
echo "PASS: only clients with the cookie reach $DISPLAY"
