#!/usr/bin/env bash
# Screenshots of the login view, an account tab with its popup menu, the
# settings page and a message box, at QT_SCALE_FACTOR 1 and 2, for a person
# to look at; checks that at 2 the window is twice as large and on screen.
# Usage: hidpi_shots.sh VORPASS OUT_DIR
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/keys.sh"
export LC_ALL=C.UTF-8
program=$1 out=$2
screen=2200x1400x24
E2E_SCREEN=$screen x_start
read -r sw sh < <(xdotool getdisplaygeometry)
[ "$sw" = "${screen%%x*}" ] || fail "screen is ${sw}x$sh, not $screen"
export XDG_RUNTIME_DIR="$E2E_TMP/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$out"
bind_chars '😀'

# Size of window $1 (without the frame): "W H".
window_size() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p'; }
two_windows() { (($(xdotool search --onlyvisible --name 'VorPass Ver' | wc -l) >= 2)); }
sjis() { printf '%s' "$1" | iconv -f UTF-8 -t CP932; }

# shoot SCALE: one run through the views; sets SIZE to the account view's size.
shoot() {
    local scale=$1 app="$E2E_TMP/app$1" win pid
    mkdir "$app"
    copy_program "$program" "$app"
    printf '[A1]\r\nName=%s\r\nU_ID=taro@example.jp\r\nURL=https://example.jp/\r\n\r\n[A2]\r\nName=%s\r\nU_ID=%s\r\n\r\n' \
        "$(sjis 'メール')" "$(sjis '銀行〜ネット')" "$(sjis '山田太郎')" >"$app/vorpass.sec"
    QT_SCALE_FACTOR=$scale "$app/vorpass" &
    pid=$!
    track_pid $pid
    win=$(wait_for_window 'VorPass Ver' 10) || fail "no window at scale $scale"
    wait_for_active "$win" 5 || fail "window not active at scale $scale"
    sleep 0.3
    import -window "$win" "$out/scale$scale-login.png"
    # First start: a startup password of 3 or more characters, typed again in
    # the prompt that confirms it, opens the accounts.
    xdotool type --delay 10 'abc'
    xdotool key Return
    wait_until 5 two_windows || fail "the first password was not asked for again at scale $scale"
    sleep 0.3
    import -window root "$out/scale$scale-confirm.png"
    xdotool type --delay 10 'abc'
    xdotool key Return
    sleep 0.5
    screenshot "$out/scale$scale-accounts.png"
    SIZE=$(window_size "$win")
    xdotool key shift+F10
    sleep 0.4
    screenshot "$out/scale$scale-menu.png"
    xdotool key Escape
    xdotool key ctrl+shift+Tab
    sleep 0.4
    screenshot "$out/scale$scale-settings.png"
    # A character code page 932 cannot hold is refused with a message box.
    xdotool key Tab
    sleep 0.2
    xdotool type '😀'
    wait_until 5 two_windows || echo "no message box at scale $scale" >&2
    sleep 0.3
    screenshot "$out/scale$scale-message.png"
    xdotool key Return
    sleep 0.2
    kill -TERM $pid
    wait_until 5 sh -c "! kill -0 $pid"
}
shoot 1
read -r w1 h1 <<<"$SIZE"
shoot 2
read -r w2 h2 <<<"$SIZE"
echo "account view: ${w1}x$h1 at scale 1, ${w2}x$h2 at scale 2; shots in $out"
# Twice as large, give or take the frame, which does not scale.
((w2 >= 2 * w1 - 40 && h2 >= 2 * h1 - 80)) || fail "the window did not scale: ${w1}x$h1 -> ${w2}x$h2"
((w2 <= sw && h2 <= sh)) || fail "the window at scale 2 is larger than the screen"
echo "PASS: screenshots at scale 1 and 2"
