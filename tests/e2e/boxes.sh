#!/usr/bin/env bash
# A box whose lines are too long for the screen, at QT_SCALE_FACTOR 2 on a
# 1024x600 screen: the export question breaks its lines between phrases
# (a shot for a person to look at) and stays on the screen; いいえ writes
# nothing. The prompt that confirms a first password is shot too.
#   boxes.sh VORPASS SHOTDIR
source "$(dirname "$0")/lib.sh"
prog=$1 shots=${2:-$E2E_TMP}
screen=1024x600x24
E2E_SCREEN=$screen x_start
read -r sw sh < <(xdotool getdisplaygeometry)
[ "${sw}x$sh" = 1024x600 ] || fail "screen is ${sw}x$sh, not 1024x600"

# shot_fits WINDOW FILE WHAT: a shot of the screen, and WINDOW lies on it.
shot_fits() {
    local x y w h
    sleep 0.3
    screenshot "$2"
    read -r x y w h < <(window_geometry "$1")
    ((x >= 0 && y >= 0 && x + w <= sw && y + h <= sh)) || fail "$3 lies at ${w}x$h+$x+$y, outside the ${sw}x$sh screen"
}

app=$(app_dir "$prog")
printf '[Config]\r\nnPass=1\r\n' >"$app/vorpass.ini"
export HOME="$E2E_TMP/home"
mkdir -p "$HOME"
export QT_SCALE_FACTOR=2
start_app "$app"
sleep 0.5
menu_item 4   # CSVへ書き出し...
q=$(box)
shot_fits "$q" "$shots/box-scale2-export-question.png" "the box"
xdotool key n
box_gone
[ -z "$(ls "$HOME")" ] || fail "いいえ wrote $(ls "$HOME")"
close_app
echo "ok: at scale 2 on a 1024x600 screen the export question fits the screen (shot to look at)"

rm -f "$app/vorpass.ini" "$app/vorpass.sec"
start_app "$app"
sleep 0.5
xdotool type --delay 20 abc
xdotool key Return
p=$(box)
shot_fits "$p" "$shots/box-scale2-confirm-prompt.png" "the prompt"
xdotool key Escape
box_gone
close_app
echo "ok: the first password's confirming prompt fits the screen at scale 2 (shot to look at)"
