#!/usr/bin/env bash
# What only a real window shows: the minimum size from the first start, the
# wheel over a grid's scroll bar, masked fields and the font dialog.
#   window.sh VORPASS VPFILE SHOTDIR
source "$(dirname "$0")/lib.sh"
prog=$1 vpfile=$2 shots=${3:-$E2E_TMP}
x_start
command -v xclip >/dev/null || { echo "SKIP: xclip missing"; exit 77; }

app=$(app_dir "$prog")
# No saved window yet, as on the first start; 50 rows, 12 of them filled.
printf '[Config]\r\nnPass=1\r\nMax=50,5,5\r\n' >"$app/vorpass.ini"
for r in $(seq 1 12); do
    "$vpfile" put "$app/vorpass.sec" "A$r" Name "site$r"
    "$vpfile" putpass "$app/vorpass.sec" "A$r" Pass "pw$r"
done

key() { xdotool key --delay 60 "$@"; sleep 0.2; }
# As the program with the focus pastes: a password is served to no other.
clip_is() { [ "$(paste_clipboard)" = "$1" ]; }
# outer_size: the window's size with its frame.
outer_size() {
    local x y w h l r t b
    read -r x y w h < <(window_geometry "$vp")
    IFS=', ' read -r l r t b < <(xprop -id "$vp" _NET_FRAME_EXTENTS | sed 's/.*= //')
    echo $((w + l + r)) $((h + t + b))
}
# Moves the pointer to a point of the client area.
point_at() {
    local x y w h
    read -r x y w h < <(window_geometry "$vp")
    xdotool mousemove $((x + $1)) $((y + $2))
    sleep 0.2
}

start_app "$app"
sleep 0.5

# The window manager gets the built-in icon in both sizes, with its picture
# (xprop draws opaque pixels as characters other than spaces).
icon=$(xprop -id "$vp" _NET_WM_ICON)
for s in 32 64; do
    grep -q "Icon ($s x $s)" <<<"$icon" || fail "no ${s}x$s window icon: $(head -c 200 <<<"$icon")"
done
(($(grep -c '[^[:space:]]' <<<"$icon") > 64)) || fail "the window icon is empty"
echo "ok: the window icon in 32 and 64 pixels"

# The minimum holds from the first start: a resize below it stops there.
xdotool windowsize "$vp" 300 150
sleep 0.5
read -r ow oh < <(outer_size)
((ow >= 688 && oh >= 310)) || fail "the first window could be made ${ow}x${oh}, below 688x310"
xdotool windowsize "$vp" 700 380
sleep 0.5
echo "ok: the minimum holds from the first start"

# Three wheel turns towards the user over the vertical scroll bar move the
# selection three rows; the copy then takes the row in view.
read -r _ _ w h < <(window_geometry "$vp")
point_at $((w - 9)) $((h / 2))
xdotool click 5 click 5 click 5
sleep 0.3
key ctrl+p
wait_until 5 clip_is pw4 || fail "after three turns over the scroll bar Ctrl+P copied '$(paste_clipboard)'"
xdotool windowactivate --sync "$vp" >/dev/null 2>&1
screenshot_window "$vp" "$shots/wheel-scrollbar.png"
echo "ok: the wheel over the scroll bar moves the selection"

# Masked password on the settings page: one "*" per character.
key Up Up Up
point_at "$(settings_tab_x)" 16  # the settings tab
xdotool click 1
sleep 0.3
key Tab Tab space
sleep 0.3
screenshot_window "$vp" "$shots/settings-masked.png"

# The font dialog: family and size only, on the font in use.
xdotool windowsize "$vp" 900 600
sleep 0.5
point_at 566 "$(common_settings_y 35)"  # フォント設定
xdotool click 1
dialog=$(wait_for_window 'フォント' 5) || fail "no font dialog"
sleep 0.5
screenshot_window "$dialog" "$shots/font-dialog.png"
key Escape
wait_until 5 sh -c "! xdotool search --onlyvisible --name 'フォント\$' | grep -q ." || fail "the font dialog stayed"

# The wheel over ←PW桁数 without the keyboard focus leaves it at 8.
point_at 502 "$(common_settings_y 63)"
xdotool click 4 click 4
sleep 0.3
close_app
keta=$("$vpfile" get "$app/vorpass.ini" Config Keta)
[ "$keta" = 8 ] || fail "the wheel over an unfocused spin edit made the length $keta"
echo "ok: the wheel leaves an unfocused spin edit alone"

# The login field masks with "*" too.
"$vpfile" put "$app/vorpass.ini" Config nPass 0
"$vpfile" putpass "$app/vorpass.ini" Config pPass secret
start_app "$app"
xdotool type --delay 30 abc
sleep 0.3
screenshot_window "$vp" "$shots/login-masked.png"
close_app
echo "ok: screenshots of the masked fields and the font dialog"
