#!/usr/bin/env bash
# A copied password leaves the clipboard after "ClipSec" seconds, unless
# something else was copied meanwhile; the find bar reaches a row on tab 3.
#   clipfind.sh VORPASS VPFILE SHOTDIR
source "$(dirname "$0")/lib.sh"
prog=$1 vpfile=$2 shots=${3:-$E2E_TMP}
x_start
command -v xclip >/dev/null || { echo "SKIP: xclip missing"; exit 77; }

app=$(app_dir "$prog")
printf '[Config]\r\nnPass=1\r\nMain=20,20,700,420,110,110,80,200,64,64,64,64,110,110,80,200,0\r\nCellH=30\r\nClipSec=2\r\n' >"$app/vorpass.ini"
"$vpfile" put "$app/vorpass.sec" A1 Name bank >/dev/null
"$vpfile" put "$app/vorpass.sec" A1 U_ID alice >/dev/null
"$vpfile" putpass "$app/vorpass.sec" A1 Pass 'first-Pass1' >/dev/null
"$vpfile" put "$app/vorpass.sec" C1 Name club >/dev/null
"$vpfile" put "$app/vorpass.sec" C1 U_ID erin >/dev/null
"$vpfile" putpass "$app/vorpass.sec" C1 Pass clubpw >/dev/null
"$vpfile" put "$app/vorpass.sec" C2 Name shop >/dev/null
"$vpfile" put "$app/vorpass.sec" C2 U_ID frank.tab3 >/dev/null
"$vpfile" putpass "$app/vorpass.sec" C2 Pass 'Tab3-secret' >/dev/null

start_app "$app"

# As the program with the focus pastes: a password is served to no other.
clip() { paste_clipboard 2>/dev/null; }
clip_is() { [ "$(clip)" = "$1" ]; }
# A paster that could not read never counts as an empty clipboard.
clip_gone() { local text; text=$(clip) && [ -z "$text" ]; }
now() { echo "$EPOCHREALTIME"; }
# seconds_since T: seconds from T until now, as a decimal.
seconds_since() { awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }'; }
at_least() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a >= b) }'; }
ctrl_p() {
    xdotool windowactivate --sync "$vp" >/dev/null 2>&1
    wait_for_active "$vp" || fail "VorPass not active"
    xdotool key ctrl+p
}

# 1. The password comes and goes by itself; the delay starts at the copy.
t0=$(now)
ctrl_p
wait_until 5 clip_is 'first-Pass1' || fail "Ctrl+P: clipboard holds '$(clip)'"
wait_until 15 clip_gone || fail "the password is still on the clipboard after 15 s"
gone=$(seconds_since "$t0")
at_least "$gone" 1.5 || fail "the password left after $gone s, before the delay of 2 s"
echo "ok: the password left the clipboard after ${gone} s"

# 2. Text copied by another program during the delay survives it.
ctrl_p
wait_until 5 clip_is 'first-Pass1' || fail "second Ctrl+P: clipboard holds '$(clip)'"
printf 'from another program' | xclip -selection clipboard
wait_until 5 clip_is 'from another program' || fail "xclip could not take the clipboard"
sleep 4
clip_is 'from another program' || fail "the other program's text was removed: '$(clip)'"
echo "ok: text copied elsewhere during the delay stays"

# 3. A second copy restarts the delay: gone no earlier than 2 s after it.
ctrl_p
wait_until 5 clip_is 'first-Pass1' || fail "third Ctrl+P: clipboard holds '$(clip)'"
sleep 1.3
clip_is 'first-Pass1' || fail "gone before the second copy"
t1=$(now)
ctrl_p
wait_until 15 clip_gone || fail "the password stayed after the second copy"
gone=$(seconds_since "$t1")
at_least "$gone" 1.5 || fail "gone $gone s after the second copy: the delay did not restart"
echo "ok: a second copy restarts the delay (gone ${gone} s after it)"

# 4. The find bar: a user ID on tab 3, Enter, then Ctrl+P copies that row's password.
xdotool windowactivate --sync "$vp" >/dev/null 2>&1
xdotool key ctrl+f
sleep 0.3
xdotool type --delay 30 'FRANK.tab3'
xdotool key Return
sleep 0.3
screenshot_window "$vp" "$shots/find-bar.png"
echo "screenshot: $shots/find-bar.png"
xdotool key ctrl+p
wait_until 5 clip_is 'Tab3-secret' || fail "after the find, Ctrl+P copied '$(clip)'"
echo "ok: Ctrl+F finds the user ID on tab 3 and Ctrl+P copies that row's password"

# Esc closes the bar; the grid has the focus and its keys again.
xdotool key Escape
sleep 0.2
xdotool key Up
ctrl_p
wait_until 5 clip_is 'clubpw' || fail "after Esc, Up and Ctrl+P copied '$(clip)'"
echo "ok: Esc gives the focus back to the grid"
