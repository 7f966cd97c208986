#!/usr/bin/env bash
# The settings page at the default window size and font, in a real window
# with a frame: a shot for a person to look at (every setting in view, no
# scroll bar). PW生成's neighbour PW欄へ (Alt+P) puts a password of the
# chosen kinds into the row in one step, and 保存 stores it; the clipboard
# stays as it was. A grid at a large font is shot too.
#   quality.sh VORPASS VPFILE SHOTDIR
source "$(dirname "$0")/lib.sh"
prog=$1 vpfile=$2 shots=${3:-$E2E_TMP}
x_start
command -v xclip >/dev/null || { echo "SKIP: xclip missing"; exit 77; }

app=$(app_dir "$prog")
# No "Main": the window at its default size.
printf '[Config]\r\nnPass=1\r\nPwKind=15\r\n' >"$app/vorpass.ini"
"$vpfile" put "$app/vorpass.sec" A1 Name bank >/dev/null
"$vpfile" put "$app/vorpass.sec" A1 U_ID alice >/dev/null
"$vpfile" putpass "$app/vorpass.sec" A1 Pass 'password' >/dev/null

key() { xdotool key --delay 40 "$@"; sleep 0.2; }
start_app "$app"
sleep 0.4
read -r _ _ w h < <(window_geometry "$vp")
[ "$w" -le 700 ] && [ "$h" -le 400 ] || fail "the default window is ${w}x$h"
xdotool key --window "$vp" ctrl+shift+Tab
sleep 0.6
screenshot_window "$vp" "$shots/settings-fit.png"
printf 'kept' | xclip -selection clipboard
wait_until 5 sh -c '[ "$(xclip -o -selection clipboard)" = kept ]' || fail "xclip could not take the clipboard"
key alt+p
sleep 0.3
screenshot_window "$vp" "$shots/settings-filled.png"
key alt+s
sleep 0.5
got=$("$vpfile" getpass "$app/vorpass.sec" A1 Pass)
[ ${#got} -eq 8 ] || fail "the row's password is '${#got}' characters long after PW欄へ and 保存, not 8"
[ "$got" != password ] || fail "PW欄へ left the row's password as it was"
printf '%s' "$got" | grep -q '[A-Z]' && printf '%s' "$got" | grep -q '[a-z]' && printf '%s' "$got" | grep -q '[0-9]' \
    && printf '%s' "$got" | grep -q '[^A-Za-z0-9]' || fail "the password misses one of the four kinds"
[ "$(xclip -o -selection clipboard 2>/dev/null)" = kept ] || fail "PW欄へ changed the clipboard"
close_app
echo "ok: the settings page shot at the default size; PW欄へ and 保存 stored a password of all four kinds"

# IPA Gothic 28 with the designed cell height: rows as high as the text,
# two-digit numbers and the headers whole (a shot to look at).
printf '[Config]\r\nnPass=1\r\nFontName=IPAGothic\r\nFontSize=28\r\nMax=12,5,5\r\nRow=11,1,1\r\nMain=10,10,900,600,0\r\n' >"$app/vorpass.ini"
start_app "$app"
sleep 0.6
screenshot_window "$vp" "$shots/grid-gothic-28.png"
close_app
cellh=$("$vpfile" get "$app/vorpass.ini" Config CellH)
[ "$cellh" = 32 ] || fail "the cell height became $cellh at a large font, not the 32 set"
echo "ok: a grid at IPA Gothic 28 shot; the cell height stays as set"

# パスワードの点検 from the row menu (its 8th item): the report lists the weak
# row of tab 2, Enter goes there, and Ctrl+P then copies that row's password.
printf '[Config]\r\nnPass=1\r\n' >"$app/vorpass.ini"
"$vpfile" put "$app/vorpass.sec" B2 Name shop >/dev/null
"$vpfile" putpass "$app/vorpass.sec" B2 Pass 'qwerty' >/dev/null
"$vpfile" putpass "$app/vorpass.sec" A1 Pass 'x#9Lq$2v&Tz!G7' >/dev/null
start_app "$app"
sleep 0.4
xdotool key --window "$vp" shift+F10
sleep 0.4
for _ in $(seq 1 8); do xdotool key Down; done
key Return
report=$(wait_for_window 'パスワードの点検' 5) || fail "no password check report"
sleep 0.3
screenshot_window "$report" "$shots/password-check.png"
key Return
wait_until 5 sh -c '! xdotool search --onlyvisible --name "パスワードの点検" >/dev/null 2>&1' || fail "the report stayed open"
key ctrl+p
clip_is() { [ "$(paste_clipboard)" = "$1" ]; }
wait_until 5 clip_is qwerty || fail "after the report's jump Ctrl+P copied '$(paste_clipboard)', not the weak row's password"
xdotool windowactivate --sync "$vp" >/dev/null 2>&1
close_app
echo "ok: the password check's report took the user to the weak row"

# Narrow stored widths at IPA Mincho 20 and IPA Gothic 28: every header shows
# whole (shots to look at), and the file keeps the widths as they were.
narrow=$(for ((k = 0; k < TAB_COUNT * FIELD_COUNT; ++k)); do printf '%s,' $((30 + k)); done)
for font in IPAMincho:20 IPAGothic:28; do
    printf '[Config]\r\nnPass=1\r\nFontName=%s\r\nFontSize=%s\r\nMain=10,10,900,600,%s0\r\n' \
        "${font%:*}" "${font#*:}" "$narrow" >"$app/vorpass.ini"
    start_app "$app"
    sleep 0.6
    screenshot_window "$vp" "$shots/grid-narrow-${font%:*}-${font#*:}.png"
    close_app
    main=$("$vpfile" get "$app/vorpass.ini" Config Main)
    [[ $main == *",$narrow"* ]] || fail "at $font the widths were written back as '$main', not as stored"
done
echo "ok: narrow stored widths shown with whole headers at IPA Mincho 20 and IPA Gothic 28, kept in the file"
