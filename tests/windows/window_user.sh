#!/usr/bin/env bash
# The Windows build as a user meets it, under Wine on a private Xvfb with
# openbox, unpacked into a folder named 「ボルト パス」: the window keeps its
# place and size over starts, F1 opens the help page by its path, a refused
# end of the session changes nothing, and the box before the login window
# takes no key typed for the password and shows its paths with "\".
#   window_user.sh PORTABLE_FOLDER LINUX_VPFILE SHOTDIR WINPROBE_EXE
source "$(dirname "$0")/../e2e/lib.sh"
folder=$1 vpfile=$2 shots=${3:-$E2E_TMP} probe=$4
[ -f "$folder/vorpass.exe" ] || fail "no vorpass.exe in $folder (run scripts/windows build)"
[ -x "$vpfile" ] || fail "no Linux vpfile: $vpfile"
[ -f "$probe" ] || fail "no winprobe: $probe"
probe=$(realpath "$probe")
for tool in wine xclip; do command -v $tool >/dev/null || fail "$tool is missing"; done
x_start
unset QT_QPA_PLATFORM
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
own_prefix=0
if [ -z "${WINEPREFIX:-}" ]; then
    export WINEPREFIX="$E2E_TMP/wineprefix"
    own_prefix=1
    (DISPLAY= wineboot --init >/dev/null 2>&1; wineserver -w)
else
    # A Wine session still running in the prefix keeps the display it began
    # on, and this test's windows would open there: it ends first.
    timeout 30 wineserver -w
fi

app="$E2E_TMP/ボルト パス"
cp -r "$folder" "$app"
ini="$app/vorpass.ini"
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
caption='^VorPass Ver1\.8$'

start_wine() {
    (cd "$app" && exec wine ./vorpass.exe) >>"$E2E_TMP/wine.log" 2>&1 &
    pid=$!
    track_pid "$pid"
    vp=$(wait_for_window "$caption" 90) || { cat "$E2E_TMP/wine.log" >&2; screenshot "$shots/wine_user_no_window.png"; fail "no VorPass window under Wine"; }
    wait_for_active "$vp" 10 || xdotool windowactivate --sync "$vp" >/dev/null 2>&1
}
close_wine() {
    xdotool windowactivate --sync "$vp" >/dev/null 2>&1
    xdotool key alt+F4
    wait_until 30 sh -c "! kill -0 $pid" || fail "the program did not close"
}
main_value() { grep '^Main=' "$ini" | tr -d '\r'; }

# The program that Wine's shell runs for a ".html" document: it writes down
# what it was asked to open. The prefix's own entry comes back at the end,
# and a prefix of the test's own ends with it.
opened="$E2E_TMP/opened.txt"
html_backup="$E2E_TMP/html.reg"
had_html=0
set_html() { wine reg add 'HKCR\.html' /ve /d "$1" /f >/dev/null 2>&1 || fail "wine reg add .html"; }
restore_handler() {
    wine reg delete 'HKCR\vorpassprobe.html' /f >/dev/null 2>&1
    wine reg delete 'HKCR\.html' /f >/dev/null 2>&1
    [ "$had_html" = 1 ] && wine reg import "$(winpath "$html_backup")" >/dev/null 2>&1
}
trap 'restore_handler; [ "$own_prefix" = 1 ] && wineserver -k >/dev/null 2>&1; e2e_cleanup' EXIT
if wine reg query 'HKCR\.html' >/dev/null 2>&1; then
    wine reg export 'HKCR\.html' "$(winpath "$html_backup")" /y >/dev/null 2>&1 || fail "wine reg export"
    had_html=1
fi
wine reg add 'HKCR\vorpassprobe.html\shell\open\command' /ve \
    /d "\"$(winpath "$probe")\" record \"$(winpath "$opened")\" \"%1\"" /f >/dev/null 2>&1 || fail "wine reg add"
set_html vorpassprobe.html

# The text of the box in front, as Ctrl+C copies it (caption, text, buttons).
box_text() { xclip -o -selection clipboard 2>/dev/null | tr -d '\r'; }
copy_box() {
    printf 'none' | xclip -selection clipboard
    xdotool windowactivate --sync "$1" >/dev/null 2>&1
    xdotool key ctrl+c
    wait_until 10 sh -c "[ \"\$(xclip -o -selection clipboard)\" != none ]" || fail "Ctrl+C copied nothing from the box"
}

"$vpfile" put "$app/vorpass.sec" A1 Name bank >/dev/null
"$vpfile" put "$ini" Config nPass 1 >/dev/null
"$vpfile" put "$ini" Config Main 100,80,700,420 >/dev/null
main_is_kept() {
    local got
    got=$(main_value | cut -d, -f1-4)
    [ "$got" = "Main=100,80,700,420" ] || fail "start $1 wrote $got, not Main=100,80,700,420"
}

# ---- start 1: the window comes back at its place and size.
start_wine
wait_until 15 account_view_open || fail "no account view with nPass=1"
sleep 1
close_wine
main_is_kept 1

# ---- start 2: F1 on the settings page, from a folder with a Japanese name
# and a blank, opens the help page by its path; a real failure says why.
start_wine
wait_until 15 account_view_open || fail "no account view"
sleep 1
click_at 285 17
sleep 0.7
xdotool key F1
page="$(winpath "$app")\\help\\index.html"
wait_until 20 grep -q '^END$' "$opened" || { screenshot "$shots/wine_user_f1.png"; fail "F1 opened nothing (the shell ran no .html handler)"; }
[ "$(head -n1 "$opened")" = "$page" ] || fail "F1 opened '$(head -n1 "$opened")', not '$page'"
echo "ok: F1 opens the help page by its path in 「ボルト パス」"
# No program for ".html": the box gives the shell's own number, captioned with the page.
set_html vorpassnone.html
xdotool windowactivate --sync "$vp" >/dev/null 2>&1
wait_for_active "$vp" 5 || fail "VorPass not active after F1"
xdotool key F1
box=$(wait_for_window 'index\.html$' 20) || { screenshot "$shots/wine_user_f1_noerror.png"; fail "no error box when no program opens .html"; }
screenshot_window "$box" "$shots/wine_user_f1_error.png"
copy_box "$box"
box_text | grep -qxF "$page" || fail "the error box's caption is not the page: $(box_text)"
box_text | grep -qF '起動できません。（エラーNo31）' || fail "the error box does not say error 31: $(box_text)"
xdotool key Return
wait_until 10 sh -c "! xdotool search --onlyvisible --name 'index\\.html\$'" || fail "the error box did not close"
set_html vorpassprobe.html
echo "ok: with no program for .html the box says 31 under the page's path"
close_wine
main_is_kept 2

# ---- start 3: the session's end while a question is open is refused and
# changes nothing; answered いいえ, the question does only that; a later end
# of the session closes the program, saving like 終了.
start_wine
wait_until 15 account_view_open || fail "no account view"
sleep 1
xdotool key shift+F10
sleep 0.5
xdotool key d
question=$(wait_for_window 'bank$' 15) || fail "no question before deleting the row"
wineboot --end-session >>"$E2E_TMP/wine.log" 2>&1
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the program ended although its question was open"
is_viewable "$question" || fail "the question went away at the session's end"
xdotool windowactivate --sync "$question" >/dev/null 2>&1
xdotool key Escape
wait_until 10 sh -c "! xdotool search --onlyvisible --name 'bank\$'" || fail "the question did not close"
sleep 2
kill -0 "$pid" 2>/dev/null || fail "answering いいえ closed the program"
is_viewable "$vp" || fail "answering いいえ took the window away"
echo "ok: a session's end refused while a question is open leaves the program as it was"
wineboot --end-session >>"$E2E_TMP/wine.log" 2>&1 || fail "wineboot --end-session failed"
wait_until 30 sh -c "! kill -0 $pid" || fail "the program did not close at the session's end"
main_is_kept 3
[ "$("$vpfile" get "$app/vorpass.sec" A1 Name | tr -d '\r\n')" = bank ] || fail "the row went"
echo "ok: three starts and closes keep the window's place and size (Main=100,80,700,420)"

# ---- the box before the login: both vorpass.enc and vorpass.sec are there.
# It comes over the login window; a password typed as it comes up neither
# answers it (a blank would press OK) nor goes anywhere else; it names both
# files with "\"; once answered, the password field takes the password.
printf '[A1]\r\nName=sealed\r\n' >"$E2E_TMP/accounts.txt"
printf 'pass word' >"$E2E_TMP/password.txt"
"$vpfile" seal "$E2E_TMP/accounts.txt" "$app/vorpass.enc" "$E2E_TMP/password.txt" || fail "vpfile seal"
printf '[Config]\r\nMain=100,80,700,420\r\n' >"$ini"
# the_box: the box's window, taller than the login window's 114 pixels.
the_box() {
    local id h
    for id in $(xdotool search --onlyvisible --name "$caption" 2>/dev/null); do
        h=$(xwininfo -id "$id" | awk '/^  Height:/{print $2}')
        [ "${h:-0}" -gt 150 ] && { echo "$id"; return 0; }
    done
    return 1
}
(cd "$app" && exec wine ./vorpass.exe) >>"$E2E_TMP/wine.log" 2>&1 &
pid=$!
track_pid "$pid"
box=$(wait_until 90 the_box && the_box) || fail "no box saying that both files are there"
wait_for_active "$box" 10 || fail "the box is not active"
xdotool type --delay 40 'pass word'
xdotool key Return
sleep 0.5
screenshot "$shots/wine_user_start_box.png"
is_viewable "$box" || fail "the keys typed for the password answered the box"
login=$(xdotool search --onlyvisible --name "$caption" | grep -vx "$box" | head -n1)
[ -n "$login" ] || fail "the box came before the login window"
sleep 1
copy_box "$box"
# Each file on a line of its own, or after the word that says it is the one used.
sec="$(winpath "$app")\\vorpass.sec" enc="$(winpath "$app")\\vorpass.enc"
box_text | grep -qxF "$sec" || fail "the box does not name the .sec with \\: $(box_text)"
box_text | grep -qxF -e "$enc" -e "使うファイル：$enc" || fail "the box does not name the .enc with \\: $(box_text)"
echo "ok: the both-files box names the files with \\"
xdotool key Return
wait_until 10 sh -c "! xwininfo -id $box 2>/dev/null | grep -q IsViewable" || fail "the box did not close on Return"
vp=$login
wait_for_active "$vp" 10 || fail "the login window is not active after the box"
xdotool type --delay 40 'pass word'
xdotool key Return
wait_until 30 account_view_open || { screenshot "$shots/wine_user_after_box.png"; fail "the password typed after the box did not open the accounts"; }
echo "ok: the box before the login takes no key typed for the password; the login field does after it"
close_wine
