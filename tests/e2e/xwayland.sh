#!/usr/bin/env bash
# The program as an X11 client on XWayland (weston nested in Xvfb, keys
# through weston's seat). The user was in an X11 window, then in a
# Wayland one, then came to the program: after Ctrl+P the stale X11 window
# must not be activated; the program minimises instead.
#   xwayland.sh VORPASS VPFILE
source "$(dirname "$0")/lib.sh"
prog=$1 vpfile=$2
for tool in weston weston-flower weston-debug Xwayland xclip xterm; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool not installed (scripts/deps)"; exit 77; }
done

x_start --no-wm
weston --backend=x11-backend.so --socket=vorpass-wl --width=1024 --height=700 --idle-time=0 --xwayland --debug \
    >"$E2E_TMP/weston.log" 2>&1 &
track_pid $!
export WAYLAND_DISPLAY=vorpass-wl
wait_until 10 grep -q 'xserver listening on display' "$E2E_TMP/weston.log" || fail "weston started no XWayland"
xw=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$E2E_TMP/weston.log" | head -n1)
track_display "$xw"
wait_until 10 sh -c "xdotool search --classname weston | grep -q ." || fail "no weston window"
westonwin=$(xdotool search --classname weston | head -n1)
xdotool windowfocus --sync "$westonwin" >/dev/null 2>&1

xw_active() { DISPLAY=$xw xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# \(0x[0-9a-f]*\).*/\1/p'; }
xw_id() { printf '0x%x' "$1"; }

app=$(app_dir "$prog")
printf '[Config]\r\nnPass=1\r\nMain=300,200,700,420,110,110,80,200,64,64,64,64,64,64,64,64,0\r\nCellH=40\r\n' >"$app/vorpass.ini"
"$vpfile" put "$app/vorpass.sec" A1 Name "My Bank" >/dev/null
"$vpfile" put "$app/vorpass.sec" A1 U_ID alice >/dev/null
"$vpfile" putpass "$app/vorpass.sec" A1 Pass 'S3cr3t pass!' >/dev/null

(cd "$app" && DISPLAY=$xw QT_QPA_PLATFORM=xcb exec ./vorpass) >"$E2E_TMP/vorpass.log" 2>&1 &
pid=$!
track_pid $pid
wait_until 15 sh -c "DISPLAY=$xw xdotool search --name 'VorPass Ver1.8' | grep -q ." || fail "no VorPass window"
vp=$(xw_id "$(DISPLAY=$xw xdotool search --name 'VorPass Ver1.8' | head -n1)")
wait_until 5 sh -c "[ \"\$(DISPLAY=$xw xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# //p')\" = $vp ]" || fail "VorPass not active"

# No shell in it: a shell's start-up file may rename the window.
DISPLAY=$xw xterm -geometry 40x5 -title OTHERX -e cat >/dev/null 2>&1 &
track_pid $!
wait_until 10 sh -c "DISPLAY=$xw xdotool search --name OTHERX | grep -q ." || fail "no X11 window"
xterm=$(xw_id "$(DISPLAY=$xw xdotool search --name OTHERX | head -n1)")

# The X11 window (new, so active), then a Wayland window, then the program.
# weston puts new windows at one place: the later ones are smaller.
wait_until 5 sh -c "[ \"\$(DISPLAY=$xw xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# //p')\" = $xterm ]" || fail "the X11 window not active"
sleep 0.6
# weston-flower: a small window, so that little of the program lies under it.
weston-flower >/dev/null 2>&1 &
track_pid $!
wait_until 5 sh -c "[ \"\$(DISPLAY=$xw xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# //p')\" = 0x0 ]" ||
    fail "the root still names an X11 window while a Wayland one is active"
sleep 0.6
# Back to the program with weston's window switcher (Super+Tab): clicks
# are no good here, as weston places windows at random and XWayland's idea
# of where the program is need not match. The switcher lists windows top
# first: the Wayland window, the X11 one, the program. It activates only
# the one chosen when Super is let go, so the X11 window stays stale.
xdotool keydown super key Tab sleep 0.2 key Tab sleep 0.2 keyup super
wait_until 3 sh -c "[ \"\$(DISPLAY=$xw xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# //p')\" = $vp ]"
[ "$(xw_active)" = "$vp" ] || fail "VorPass not active again"

# weston's log of what its X11 window manager receives: the requests made.
weston-debug -o "$E2E_TMP/xwm.log" xwm-wm-x11 >/dev/null 2>&1 &
track_pid $!
sleep 0.5
xdotool key ctrl+p
wait_until 5 sh -c "[ \"\$(DISPLAY=$xw xclip -o -selection clipboard)\" = 'S3cr3t pass!' ]" ||
    fail "clipboard holds '$(DISPLAY=$xw timeout 5 xclip -o -selection clipboard 2>&1)'"
echo "ok: the password is on the clipboard"
sleep 1
[ "$(xw_active)" != "$xterm" ] || fail "the stale X11 window was activated"
# weston ignores X11 activation requests, so the log of requests shows it.
grep -q "_NET_ACTIVE_WINDOW.* win $((xterm)))" "$E2E_TMP/xwm.log" && fail "the program asked to activate the stale X11 window"
grep -q "WM_CHANGE_STATE 3 .* win $((vp)))" "$E2E_TMP/xwm.log" || fail "the program did not ask to be minimised"
echo "ok: on XWayland, after a Wayland window, Ctrl+P asks to minimise and leaves the stale X11 window alone"
if DISPLAY=$xw xprop -id "$vp" WM_STATE | grep -q Iconic; then
    echo "ok: the window is minimised"
else
    # weston 10's X11 window manager does not minimise X11 windows (their
    # frame has no minimise button either).
    echo "note: this compositor does not minimise X11 windows"
fi
