#!/usr/bin/env bash
# The account view after the login, on Wayland compositors that place
# windows themselves, on a small screen (1280x720): on KWin it stays whole on
# the screen, find bar included, rather than grow right and down from the
# centred login window; on sway (tiling) it fills its tile.
#   placement.sh COMPOSITOR VORPASS VPFILE SHOTDIR     COMPOSITOR: kwin or sway
source "$(dirname "$0")/lib.sh"
compositor=$1 prog=$2 vpfile=$3 shots=${4:-$E2E_TMP}
case $compositor in
kwin) command -v kwin_wayland >/dev/null || fail "kwin_wayland is not installed (scripts/deps installs it)" ;;
sway) command -v sway >/dev/null || fail "sway is not installed (scripts/deps installs it)" ;;
*) fail "unknown compositor $compositor" ;;
esac
x_start --no-wm
sw=1280 sh=720

if [ "$compositor" = kwin ]; then
    # Debian's kwin_wayland carries a file capability that a container may
    # refuse; a plain copy runs (its own Qt plugin wants the name kept).
    mkdir -p "$E2E_TMP/kwin"
    cp "$(command -v kwin_wayland)" "$E2E_TMP/kwin/kwin_wayland"
    "$E2E_TMP/kwin/kwin_wayland" --x11-display "$DISPLAY" --socket vorpass-wl --width $sw --height $sh \
        >"$E2E_TMP/compositor.log" 2>&1 &
    track_pid $!
    export WAYLAND_DISPLAY=vorpass-wl
    wait_until 15 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || fail "kwin did not start"
else
    # sway refuses to run as root: then it runs as nobody, in folders of its own.
    home="$E2E_TMP/sway"
    mkdir -p "$home/runtime" && chmod 0700 "$home/runtime"
    printf 'output * resolution %sx%s\nxwayland disable\n' $sw $sh >"$home/config"
    as_user=()
    if [ "$(id -u)" = 0 ]; then
        chmod 0711 "$E2E_TMP"
        chown -R nobody "$home"
        as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    fi
    "${as_user[@]}" env HOME="$home" XDG_RUNTIME_DIR="$home/runtime" \
        DISPLAY="$DISPLAY" WLR_BACKENDS=x11 WLR_RENDERER=pixman WLR_X11_OUTPUTS=1 \
        sway -c "$home/config" >"$E2E_TMP/compositor.log" 2>&1 &
    track_pid $!
    wait_until 15 sh -c "ls '$home/runtime' | grep -q '^wayland-[0-9]*\$'" || fail "sway made no socket"
    export WAYLAND_DISPLAY="$home/runtime/$(ls "$home/runtime" | grep '^wayland-[0-9]*$' | head -n1)"
fi
# Its output: the window of that size on the private X display.
output_window() { xwininfo -root -children | awk -v s=" ${sw}x${sh}+" '/^ +0x/ && index($0, s) {print $1; exit}'; }
wait_until 20 sh -c "[ -n \"\$(xwininfo -root -children | grep ' ${sw}x${sh}+')\" ]" || fail "$compositor made no window"
out=$(output_window)
xdotool windowfocus --sync "$out" >/dev/null 2>&1

app=$(app_dir "$prog")
printf '[Config]\r\nMain=20,20,900,560,110,110,80,200,64,64,64,64,64,64,64,64,0\r\nCellH=30\r\n' >"$app/vorpass.ini"
"$vpfile" putpass "$app/vorpass.ini" Config pPass 'abc123' >/dev/null
"$vpfile" put "$app/vorpass.sec" A1 Name bank >/dev/null
(cd "$app" && QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client exec ./vorpass) >"$E2E_TMP/vorpass.log" 2>&1 &
track_pid $!
wait_until 15 grep -q 'wl_keyboard@[0-9]*\.enter' "$E2E_TMP/vorpass.log" || fail "the login window never had the focus"
sleep 0.5
xdotool type --delay 50 abc123
xdotool key Return
sleep 2
xdotool key ctrl+f
sleep 1
shot="$shots/placement-$compositor.png"
mkdir -p "$shots"
import -window "$out" "$shot"
echo "screenshot: $shot"

# What the screen shows beside the black (or grey) desktop.
read -r w h x y < <(convert "$shot" -trim -format '%w %h %X %Y' info: | tr -d '+')
echo "the program's window shows at ${w}x${h}+${x}+${y}"
if [ "$compositor" = kwin ]; then
    ((x > 0 && y > 0 && x + w < sw && y + h < sh)) ||
        fail "the account view reaches over the screen's edge: ${w}x${h}+${x}+${y} on ${sw}x${sh}"
    ((h >= 500)) || fail "the account view did not open (${w}x${h})"
    echo "ok: on KWin the account view is whole on the screen, find bar included"
else
    # The tile's lower right corner: the window's white, not the tile's grey.
    level=$(convert "$shot" -format '%[fx:int(255*p{1200,600}.intensity)]' info:)
    ((level > 200)) || fail "the account view does not fill its tile (grey $level at 1200,600)"
    echo "ok: on sway the account view fills its tile"
fi
