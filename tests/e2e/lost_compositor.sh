#!/usr/bin/env bash
# The Wayland compositor goes away (a crashed session, a logout) after a
# change: the program writes what a close would write before it ends, the
# window's values (vorpass.ini) as on X11.
#   lost_compositor.sh VORPASS VPFILE
source "$(dirname "$0")/lib.sh"
prog=$1 vpfile=$2
command -v weston >/dev/null || fail "weston is not installed (scripts/deps installs it)"
x_start --no-wm
weston --backend=x11-backend.so --socket=vorpass-wl --width=1024 --height=700 --idle-time=0 \
    >"$E2E_TMP/weston.log" 2>&1 &
weston_pid=$!
track_pid $weston_pid
export WAYLAND_DISPLAY=vorpass-wl
wait_until 10 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || fail "weston did not start"
wait_until 10 sh -c "xdotool search --classname weston | grep -q ." || fail "no weston window"
xdotool windowfocus --sync "$(xdotool search --classname weston | head -n1)" >/dev/null 2>&1

app=$(app_dir "$prog")
printf '[Config]\r\nnPass=1\r\n' >"$app/vorpass.ini"
"$vpfile" put "$app/vorpass.sec" A1 Name first >/dev/null
"$vpfile" put "$app/vorpass.sec" A2 Name second >/dev/null
"$vpfile" put "$app/vorpass.sec" A3 Name third >/dev/null

log="$E2E_TMP/vorpass.log"
(cd "$app" && QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client exec ./vorpass) >"$log" 2>&1 &
pid=$!
track_pid $pid
wait_until 15 grep -q 'wl_keyboard@[0-9]*\.enter' "$log" || fail "the program's window never had the focus"
sleep 0.5
# Row 2 selected: the selection is one of the window's values.
xdotool key --delay 100 Down
sleep 0.5
kill -KILL $weston_pid
wait_until 20 sh -c "! kill -0 $pid" || fail "the program did not end without its compositor"
wait "$pid"
echo "the program ended with $?"
grep -q 'Wayland connection' "$log" || fail "no lost connection seen: $(grep -v '^\[' "$log" | tail -5)"
for key in Main Row Max Keta CellH; do
    [ "$("$vpfile" get "$app/vorpass.ini" Config $key)" != "<none>" ] ||
        fail "$key was not written: $(cat -A "$app/vorpass.ini")"
done
row=$("$vpfile" get "$app/vorpass.ini" Config Row)
case "$row" in 2,*) ;; *) fail "the selected row was not written: Row=$row" ;; esac
echo "ok: the window's values were written when the compositor went away"
