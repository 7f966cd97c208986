#!/usr/bin/env bash
# The settings page's password field, unmasked: text selected in it (keys or
# mouse) never stays in the X primary selection, which any program reads
# without the clipboard's secret hint. The User ID field beside it shows that
# a selection does reach the primary selection here.
#   primary.sh VORPASS VPFILE
source "$(dirname "$0")/lib.sh"
prog=$1 vpfile=$2
x_start
command -v xclip >/dev/null || { echo "SKIP: xclip missing"; exit 77; }

app=$(app_dir "$prog")
printf '[Config]\r\nnPass=1\r\n' >"$app/vorpass.ini"
"$vpfile" put "$app/vorpass.sec" A1 Name bank >/dev/null
"$vpfile" put "$app/vorpass.sec" A1 U_ID alice-id >/dev/null
"$vpfile" putpass "$app/vorpass.sec" A1 Pass s3cretPW >/dev/null

key() { xdotool key --delay 60 "$@"; sleep 0.2; }
primary() { xclip -o -selection primary 2>/dev/null; }
primary_is() { [ "$(primary)" = "$1" ]; }

start_app "$app"
wait_until 5 account_view_open || fail "the account view did not open"
read -r x y < <(origin)  # the clicks below are at places in the window
xdotool mousemove $((x + $(settings_tab_x))) $((y + 16)) click 1  # the settings tab
sleep 0.5

# Keys: the User ID field (Tab from the first field), then the password field.
key Tab End shift+Home
wait_until 3 primary_is alice-id ||
    fail "a selection in User ID did not reach the primary selection ('$(primary)'): the test cannot see the fault"
key Tab Tab End shift+Home
sleep 0.5
[ "$(primary)" != s3cretPW ] || fail "the password selected with keys is in the primary selection"

# Mouse: a double-click and a drag across the password field.
printf 'before' | xclip -selection primary
wait_until 3 primary_is before || fail "xclip could not set the primary selection"
# Control: a drag across User ID does reach it.
ux=$((x + 150)) uy=$((y + 81))
xdotool mousemove $((ux + 200)) $uy mousedown 1 mousemove $((ux - 20)) $uy mouseup 1
wait_until 3 primary_is alice-id ||
    fail "a drag across User ID did not reach the primary selection ('$(primary)'): the test cannot see the fault"
fx=$((x + 150)) fy=$((y + 111))
xdotool mousemove $fx $fy click --repeat 2 --delay 80 1
sleep 0.5
[ "$(primary)" != s3cretPW ] || fail "the password selected by a double-click is in the primary selection"
xdotool mousemove $((fx + 120)) $fy mousedown 1 mousemove $((fx - 20)) $fy mouseup 1
sleep 0.5
[ "$(primary)" != s3cretPW ] || fail "the password selected by dragging is in the primary selection"
screenshot "$E2E_TMP/shot.png"
[ -n "${KEEP_SHOT:-}" ] && cp "$E2E_TMP/shot.png" "$KEEP_SHOT"
echo "ok"
