#!/usr/bin/env bash
# Qt's own texts in Japanese in a real window: the program finds and loads
# its translation (it says so on stderr when it cannot), the edit fields'
# menu and the folder picker are shot for a person to look at, and the two
# buttons that take no focus answer their shortcuts.
# Usage: japanese_dialogs.sh VORPASS OUT_DIR
source "$(dirname "$0")/../e2e/lib.sh"
export LC_ALL=C.UTF-8
program=$1 out=$2
command -v xclip >/dev/null || { echo "SKIP: xclip not installed" >&2; exit 77; }
x_start
export XDG_RUNTIME_DIR="$E2E_TMP/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$out"
app="$E2E_TMP/app"
mkdir "$app"
copy_program "$program" "$app"
# A home of the test's own, so the picker shows folders a person would have;
# it opens on the folder chosen before.
export HOME="$E2E_TMP/home"
mkdir -p "$HOME/バックアップ" "$HOME/ドキュメント" "$HOME/ダウンロード"
{ printf '[Config]\r\nnPass=1\r\nBak='; printf '%s' "$HOME" | iconv -f UTF-8 -t CP932; printf '\r\n'; } \
    >"$app/vorpass.ini" || fail "iconv cannot write the folder name"
log="$E2E_TMP/stderr.log"

"$app/vorpass" 2>"$log" &
pid=$!
track_pid $pid
win=$(wait_for_window 'VorPass Ver' 10) || fail "no window"
wait_for_active "$win" 5 || fail "window not active"
! grep -q 'qtbase_ja' "$log" || fail "the translation was not loaded: $(cat "$log")"

# The account tab as it opens: the headers show whole without stored widths.
screenshot_window "$win" "$out/accounts.png"

# The settings tab is the last: Ctrl+Shift+Tab wraps round to it; the focus
# is then in the access field.
xdotool key --window "$win" ctrl+shift+Tab
sleep 0.3
xdotool type --delay 20 'abc'
xdotool key ctrl+a
# The field's own menu (the field lies at 136,4 on the page, below a tab
# bar of about 33 pixels).
xdotool mousemove --window "$win" 394 60 click 3
sleep 0.4
screenshot "$out/edit-menu.png"
xdotool key Escape
sleep 0.2

# PW生成 by its shortcut: a password of the default 8 letters and digits.
printf 'before' | xclip -selection clipboard -loops 1 &
sleep 0.2
xdotool key alt+g
# Read as the program with the focus pastes: a password is served to no other.
generated() { paste_clipboard 2>/dev/null | grep -qxE '[A-Za-z0-9]{8}'; }
wait_until 5 generated || fail "Alt+G generated no password"
xdotool windowactivate --sync "$win" >/dev/null 2>&1

# Top to bottom, left to right: the row's fields (with the mask box) -> the
# row counts -> cell height -> generated password -> length -> 4 kinds of
# characters -> marks -> clipboard delay -> look-alikes -> backup box (no
# startup password: the lock and the sealing are off).
xdotool key $(repeat $((FIELD_STOPS + TAB_COUNT + 10)) Tab)
xdotool key space
picker=$(wait_for_window 'バックアップ・フォルダ' 10) || fail "the folder picker did not open"
sleep 0.5
screenshot_window "$picker" "$out/folder-picker.png"
screenshot "$out/folder-picker-screen.png"
xdotool key Escape
wait_until 5 sh -c "! xdotool search --onlyvisible --name 'バックアップ・フォルダ'" || fail "the picker did not close"

kill -TERM $pid
ended() { ! kill -0 "$1" 2>/dev/null || [[ $(ps -o stat= -p "$1") == Z* ]]; }
wait_until 5 ended $pid || fail "the program did not close"
echo "PASS: translation loaded, shortcut answered, picker shown; shots in $out"
