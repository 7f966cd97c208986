#!/usr/bin/env bash
# The program as a Wayland client of a real compositor: weston, nested in a
# private Xvfb so that xdotool's keys reach it through weston's own seat.
# Shows the hand-off (the password on the clipboard, the window minimised,
# the other client focused), a second start, and the clipboard on exit.
#   wayland.sh VORPASS VPFILE
source "$(dirname "$0")/lib.sh"
prog=$1 vpfile=$2
for tool in weston wl-paste weston-terminal; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool not installed (scripts/deps)"; exit 77; }
done
qtplugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
ls "$qtplugins"/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
    { echo "SKIP: Qt's Wayland plugin not installed (qt6-wayland)"; exit 77; }

x_start --no-wm
weston --backend=x11-backend.so --socket=vorpass-wl --width=1024 --height=700 --idle-time=0 \
    >"$E2E_TMP/weston.log" 2>&1 &
track_pid $!
export WAYLAND_DISPLAY=vorpass-wl
wait_until 10 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || fail "weston did not start"
wait_until 10 sh -c "xdotool search --classname weston | grep -q ." || fail "no weston window"
westonwin=$(xdotool search --classname weston | head -n1)
xdotool windowfocus --sync "$westonwin" >/dev/null 2>&1

app=$(app_dir "$prog")
printf '[Config]\r\nnPass=1\r\nMain=20,20,700,420,110,110,80,200,64,64,64,64,64,64,64,64,0\r\nCellH=40\r\n' >"$app/vorpass.ini"
"$vpfile" put "$app/vorpass.sec" A1 Name "My Bank" >/dev/null
"$vpfile" put "$app/vorpass.sec" A1 U_ID alice >/dev/null
"$vpfile" putpass "$app/vorpass.sec" A1 Pass 'S3cr3t pass!' >/dev/null

# The other client, first: it has the focus until the program's window comes.
WAYLAND_DEBUG=client weston-terminal >"$E2E_TMP/other.log" 2>&1 &
track_pid $!
wait_until 10 grep -q 'wl_keyboard@[0-9]*\.enter' "$E2E_TMP/other.log" || fail "the other client never had the focus"

vplog="$E2E_TMP/vorpass.log"
(cd "$app" && QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client exec ./vorpass) >"$vplog" 2>&1 &
pid=$!
track_pid $pid
wait_until 15 grep -q 'wl_keyboard@[0-9]*\.enter' "$vplog" || fail "the program's window never had the focus"
wait_until 5 grep -q 'wl_keyboard@[0-9]*\.leave' "$E2E_TMP/other.log" || fail "the other client kept the focus"
sleep 0.5
other_enters() { grep -c 'wl_keyboard@[0-9]*\.enter' "$E2E_TMP/other.log"; }
before=$(other_enters)

xdotool key ctrl+p
wait_until 5 grep -q 'set_minimized()' "$vplog" || fail "Ctrl+P did not minimise the window"
wait_until 5 grep -q 'wl_keyboard@[0-9]*\.leave' "$vplog" || fail "the minimised window kept the focus"
echo "ok: Ctrl+P minimises the window, which gives up the focus"
# Desktops that focus the window below (GNOME, KDE) give it to the other
# client; weston 10's desktop shell leaves the focus with no window.
if wait_until 2 sh -c "[ \$(grep -c 'wl_keyboard@[0-9]*\.enter' '$E2E_TMP/other.log') -gt $before ]"; then
    echo "ok: the other client has the focus again"
else
    echo "note: this compositor gave the focus to no other window"
fi
clip=$(timeout 5 wl-paste --no-newline 2>&1)
[ "$clip" = 'S3cr3t pass!' ] || fail "clipboard holds '$clip'"
echo "ok: the password is on the clipboard"
if grep -q 'activate(' "$vplog"; then fail "the program asked to activate a window"; fi

# A second start with a launcher's token gives way to the first; the first
# passes the token to Qt. weston 10 has no xdg_activation_v1 (and xdg-shell
# no un-minimise request), so there the window stays minimised.
(cd "$app" && QT_QPA_PLATFORM=wayland XDG_ACTIVATION_TOKEN=vorpass-test-token timeout 10 ./vorpass) ||
    fail "the second start did not give way"
echo "ok: a second start gives way to the first"
if grep -q 'xdg_activation_v1@[0-9]*\.activate("vorpass-test-token"' "$vplog"; then
    echo "ok: the first instance handed the token to the compositor"
elif grep -q '"xdg_activation_v1"' "$vplog"; then
    fail "the compositor offers xdg_activation_v1 but the token was not used"
else
    echo "note: this compositor has no xdg_activation_v1: the window stays minimised"
fi

# The clipboard on exit. weston's clipboard manager copies every text
# selection at once and serves its copy in the program's place; the close
# replaces that copy rather than withdraw it, which would bring it back.
kill -TERM $pid
wait_until 10 sh -c "! kill -0 $pid" || fail "the program did not close"
clip=$(timeout 5 wl-paste --no-newline 2>&1)
[ "$clip" = 'S3cr3t pass!' ] && fail "the password is still on the clipboard after the close"
echo "ok: after the close the clipboard no longer holds the password"

# A copy without its Wayland part still opens its window and says once what
# it cannot do.
bare="$E2E_TMP/no-wayland-part"
mkdir -p "$bare"
copy_program "$prog" "$bare"
rm "$bare/libvorpass-wayland.so"
cp "$app/vorpass.ini" "$app/vorpass.sec" "$bare/"
(cd "$bare" && QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client exec ./vorpass) >"$E2E_TMP/bare.log" 2>&1 &
track_pid $!
wait_until 15 grep -q 'wl_keyboard@[0-9]*\.enter' "$E2E_TMP/bare.log" || fail "without its Wayland part the window never came"
xdotool key ctrl+p
wait_until 5 grep -q 'libvorpass-wayland.so cannot be loaded' "$E2E_TMP/bare.log" ||
    fail "no word of the missing Wayland part"
[ "$(grep -c 'libvorpass-wayland.so cannot be loaded' "$E2E_TMP/bare.log")" -eq 1 ] || fail "the missing Wayland part was reported more than once"
echo "ok: without its Wayland part the window opens and says what it cannot do"
