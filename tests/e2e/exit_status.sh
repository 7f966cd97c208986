#!/usr/bin/env bash
# The program's exit status as a script sees it: --version and --help answer
# without a display and end with 0; a wrong startup password ends with 1
# after its box, the right one and a close with 0.
#   exit_status.sh VORPASS VPFILE VERSION
source "$(dirname "$0")/lib.sh"
prog=$1 vpfile=$2 version=$3

for arg in --version --help; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prog" "$arg" 2>&1)
    rc=$?
    [ $rc -eq 0 ] || fail "vorpass $arg without a display ended with $rc: $out"
    case $arg in
    --version) [ "$out" = "VorPass $version" ] || fail "vorpass --version printed '$out'" ;;
    --help) grep -q '^Usage: vorpass' <<<"$out" || fail "vorpass --help printed '$out'" ;;
    esac
done
echo "ok: --version and --help answer without a display and end with 0"

x_start
app=$(app_dir "$prog")
"$vpfile" putpass "$app/vorpass.ini" Config pPass 'Right-Pw1' >/dev/null
"$vpfile" put "$app/vorpass.sec" A1 Name bank >/dev/null

# ends_with STATUS: the program ends, with that status.
ends_with() {
    wait_until 10 sh -c "! kill -0 $pid" || fail "the program did not end"
    wait "$pid"
    local rc=$?
    [ "$rc" -eq "$1" ] || fail "the program ended with $rc, not $1"
}

start_app "$app"
sleep 0.4
xdotool type --delay 30 'Wrong-Pw2'
xdotool key Return
box=""
find_box() { box=$(xdotool search --onlyvisible --name 'VorPass' | grep -vx "$vp" | head -n1); [ -n "$box" ]; }
wait_until 10 find_box || fail "no box after a wrong password"
xdotool key Return
ends_with 1
echo "ok: a wrong startup password ends with 1"

start_app "$app"
sleep 0.4
xdotool type --delay 30 'Right-Pw1'
xdotool key Return
wait_until 10 account_view_open || fail "the right password did not open the accounts"
close_app
ends_with 0
echo "ok: the right password and a close end with 0"
