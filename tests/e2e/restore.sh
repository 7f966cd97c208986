#!/usr/bin/env bash
# The window comes back where the user left it: place, size, open tab and
# selected rows, over a close and a new start.
#   restore.sh VORPASS
source "$(dirname "$0")/lib.sh"
prog=$1
x_start

app=$(app_dir "$prog")
printf '[Config]\r\nnPass=1\r\n' >"$app/vorpass.ini"

start() {
    start_app "$app"
    sleep 0.5
}
geometry() { window_geometry "$vp"; }
value() { awk -F= -v k="$1" '$1 == k {sub(/\r$/, "", $2); print $2}' "$app/vorpass.ini"; }

# Tab 2's row 3, the others' row 1.
rows="1,3$(repeat $((TAB_COUNT - 2)) ,1 | tr -d ' ')"
start
xdotool windowmove "$vp" 200 150
xdotool windowsize "$vp" 900 520
sleep 0.5
xdotool windowactivate --sync "$vp"
wait_for_active "$vp" || fail "VorPass not active"
xdotool key --delay 80 ctrl+Tab Down Down
sleep 0.3
before=$(geometry)
close_app
[ "$(value Page)" = 1 ] || fail "Page is '$(value Page)'"
[ "$(value Row)" = "$rows" ] || fail "Row is '$(value Row)'"

start
after=$(geometry)
[ "$before" = "$after" ] || fail "the window was at '$before' and came back at '$after'"
close_app
[ "$(value Row)" = "$rows" ] || fail "Row after the second start is '$(value Row)'"
main1=$(value Main)
start
close_app
[ "$(value Main)" = "$main1" ] || fail "the place drifts: '$main1' became '$(value Main)'"
echo "ok: place ($after), size, tab and rows come back"

# A restored window smaller than the minimum is not enlarged.
printf '[Config]\r\nnPass=1\r\nMain=30,30,500,250\r\n' >"$app/vorpass.ini"
start
read -r _ _ w h < <(geometry)
[ "$w" -lt 500 ] && [ "$h" -lt 250 ] || fail "a 500x250 window came back as ${w}x${h}"
close_app
echo "ok: a small restored window stays small"

# A stored place larger than the screen (hostile or from another screen) is
# brought inside it before it is shown; it would stall the program.
read -r _ _ sw sh < <(xdotool getdisplaygeometry | awk '{print 0, 0, $1, $2}')
printf '[Config]\r\nnPass=1\r\nMain=0,0,40000,40000\r\n' >"$app/vorpass.ini"
start
read -r x y w h < <(geometry)
((x >= 0 && y >= 0 && x + w <= sw && y + h <= sh)) || fail "a 40000x40000 place came back as ${w}x${h}+${x}+${y}"
close_app
IFS=, read -r mx my mw mh _ < <(value Main)
((mx >= 0 && my >= 0 && mx + mw <= sw && my + mh <= sh)) || fail "Main was written back as '$(value Main)'"
printf '[Config]\r\nnPass=1\r\nMain=-30000,90000,500,300\r\n' >"$app/vorpass.ini"
start
read -r x y w h < <(geometry)
((x >= 0 && y >= 0 && x + w <= sw && y + h <= sh)) || fail "a place off the screen came back at ${w}x${h}+${x}+${y}"
close_app
echo "ok: a restored place off or larger than the screen is brought onto it"
