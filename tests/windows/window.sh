#!/usr/bin/env bash
# The Windows build's real window under Wine on a private Xvfb with openbox:
# the login window and its caption, a first password, the .ini it leaves
# (CR LF, code page 932, the scrambled password decodes on Linux), a second
# start that brings the first forward, and Ctrl+P with the clipboard read
# from the X side and the foreground handed back to the window before, and
# the end of the session saving like 終了.
#   window.sh PORTABLE_FOLDER LINUX_VPFILE SHOTDIR WINPROBE_EXE
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/../desktop/keys.sh"
folder=$1 vpfile=$2 shots=${3:-$E2E_TMP} probe=$4
[ -f "$folder/vorpass.exe" ] || fail "no vorpass.exe in $folder (run scripts/windows build)"
[ -x "$vpfile" ] || fail "no Linux vpfile: $vpfile"
[ -f "$probe" ] || fail "no winprobe: $probe"
for tool in wine xclip iconv; do command -v $tool >/dev/null || fail "$tool is missing"; done
x_start
# Wine reads the keymap once, at its start: the Japanese typed below needs
# keys of its own before that.
japanese='銀行〜'
bind_chars "$japanese"
# The Windows build has the windows platform plugin only.
unset QT_QPA_PLATFORM
export WINEDEBUG=-all
# No offer to install Wine's .NET and HTML engines: it would wait for a click.
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "${WINEPREFIX:-}" ]; then
    export WINEPREFIX="$E2E_TMP/wineprefix"
    (DISPLAY= wineboot --init >/dev/null 2>&1; wineserver -w)
    # The prefix's own Wine server ends with the test.
    trap 'wineserver -k >/dev/null 2>&1; e2e_cleanup' EXIT
fi

# A folder name with a blank and Japanese, as a user's Desktop may have.
# Windows links a Japanese font to the system's dialog fonts; Wine does so
# only in a Japanese locale. Without it the starter's box shows boxes.
for font in Tahoma "MS Shell Dlg" "MS Shell Dlg 2"; do
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
        /v "$font" /t REG_MULTI_SZ /d 'ipag.ttf,IPAGothic' /f >/dev/null 2>&1 || fail "wine reg add"
done
app="$E2E_TMP/Vor Pass 山田"
cp -r "$folder" "$app"
caption='^VorPass Ver1\.8$'

# start_wine: starts the program and waits for its window (Wine starts slowly).
start_wine() {
    (cd "$app" && exec wine ./vorpass.exe) >>"$E2E_TMP/wine.log" 2>&1 &
    pid=$!
    track_pid "$pid"
    vp=$(wait_for_window "$caption" 90) || { cat "$E2E_TMP/wine.log" >&2; fail "no VorPass window under Wine"; }
    wait_for_active "$vp" 10 || xdotool windowactivate --sync "$vp" >/dev/null 2>&1
}
close_wine() {
    xdotool windowactivate --sync "$vp" >/dev/null 2>&1
    xdotool key alt+F4
    wait_until 30 sh -c "! kill -0 $pid" || fail "the program did not close"
}

# The login window, a first password (typed twice), closed.
start_wine
sleep 1
screenshot_window "$vp" "$shots/wine_login.png"
[ "$(xdotool getwindowname "$vp")" = "VorPass Ver1.8" ] || fail "caption is '$(xdotool getwindowname "$vp")'"
xdotool type --delay 60 first-pass
xdotool key Return
# Typed again in the prompt that confirms it.
prompt_up() { xdotool search --onlyvisible --name "$caption" | grep -vx "$vp" >/dev/null; }
wait_until 30 prompt_up || fail "the first password was not asked for again"
sleep 1
xdotool type --delay 60 first-pass
xdotool key Return
wait_until 15 account_view_open || fail "the first password did not open the account view"
sleep 1
screenshot_window "$vp" "$shots/wine_accounts.png"
close_wine
ini="$app/vorpass.ini"
[ -f "$ini" ] || fail "no vorpass.ini beside the program"
[ "$(grep -c $'\r$' "$ini")" = "$(wc -l <"$ini")" ] || fail "the .ini has a line without CR LF"
iconv -f CP932 -t UTF-8 "$ini" >/dev/null || fail "the .ini is not code page 932"
[ "$("$vpfile" getpass "$ini" Config pPass)" = first-pass ] || fail "the scrambled password does not decode on Linux"
echo "ok: login window, first password, .ini in CR LF and code page 932, password decodes"

# Windows' own foreground, as the program sees it. Wine 8 keeps it apart
# from X's active window: it does not ask the window manager to activate a
# window that SetForegroundWindow names, so both are checked and reported.
foreground() { wine "$probe" foreground 2>/dev/null | tr -d '\r'; }
foreground_is() { [ "$(foreground)" = "$1" ]; }
# report_x WINDOW WHAT: whether X followed Windows' foreground.
report_x() {
    if wait_for_active "$1" 3; then
        echo "ok: X activated the window too ($2)"
    else
        echo "note: X did not follow ($2; Wine 8 leaves activation of a managed window to the window manager, and does not ask it)"
    fi
}
# The window the user was in: a plain Windows window, so that Windows (not
# only X) knows it was in front.
(cd "$E2E_TMP" && exec wine "$probe" window other) >>"$E2E_TMP/wine.log" 2>&1 &
track_pid $!
other=$(wait_for_window '^other$' 60) || fail "no window of the probe"
activate_other() {
    xdotool windowactivate --sync "$other" >/dev/null 2>&1
    wait_for_active "$other" 5 || fail "could not activate the other window"
    wait_until 10 foreground_is other || fail "Windows' foreground is '$(foreground)', not the other window"
}

# A second start brings the first forward and ends.
start_wine
first=$vp first_pid=$pid
activate_other
(cd "$app" && timeout 60 wine ./vorpass.exe) >>"$E2E_TMP/wine.log" 2>&1
rc=$?
[ "$rc" -eq 0 ] || fail "the second start exited $rc"
wait_until 10 foreground_is "VorPass Ver1.8" || fail "the second start did not bring the first forward (Windows' foreground: '$(foreground)')"
[ "$(xdotool search --onlyvisible --name "$caption" | wc -l)" -eq 1 ] || fail "a second window appeared"
kill -0 "$first_pid" || fail "the first instance ended"
echo "ok: a second start makes the first window Windows' foreground and ends with 0"
report_x "$first" "second start"
screenshot "$shots/wine_second_start.png"
close_wine

# Ctrl+P in the account view: the password on the X clipboard, and the
# foreground back to the window the user came from.
"$vpfile" put "$app/vorpass.sec" A1 Name bank >/dev/null
"$vpfile" put "$app/vorpass.sec" A1 U_ID alice >/dev/null
"$vpfile" putpass "$app/vorpass.sec" A1 Pass 'S3cr3t pass!' >/dev/null
"$vpfile" put "$ini" Config nPass 1 >/dev/null
start_wine
wait_until 15 account_view_open || fail "no account view with nPass=1"
activate_other
sleep 0.6
xdotool windowactivate --sync "$vp" >/dev/null 2>&1
wait_for_active "$vp" 5 || fail "VorPass not active"
wait_until 10 foreground_is "VorPass Ver1.8" || fail "VorPass is not Windows' foreground"
sleep 0.5
xdotool key ctrl+p
wait_until 10 sh -c "[ \"\$(xclip -o -selection clipboard)\" = 'S3cr3t pass!' ]" ||
    fail "clipboard holds '$(xclip -o -selection clipboard 2>&1)'"
echo "ok: Ctrl+P puts the password on the clipboard, read through X"
wait_until 10 foreground_is other || fail "Ctrl+P did not give the foreground back (Windows' foreground: '$(foreground)')"
echo "ok: Ctrl+P makes the window the user came from Windows' foreground again"
report_x "$other" "hand-off"
screenshot "$shots/wine_handoff.png"

# The session ends (WM_QUERYENDSESSION, then WM_ENDSESSION): the program
# closes as 終了 does, writing the row it was on.
xdotool windowactivate --sync "$vp" >/dev/null 2>&1
xdotool key Down Down
sleep 0.5
grep -q $'^Row=1,' "$ini" || fail "the .ini changed before the close: $(grep '^Row=' "$ini")"
wineboot --end-session >>"$E2E_TMP/wine.log" 2>&1 || fail "wineboot --end-session failed"
wait_until 30 sh -c "! kill -0 $pid" || fail "the program did not close at the session's end"
grep -q $'^Row=3,1,1\r$' "$ini" || fail "the session's end did not save like 終了: $(grep '^Row=' "$ini")"
echo "ok: the session's end closes the program like 終了, saving first"

# Japanese typed on the settings page and saved: code page 932 in the file.
# 〜 comes from X as U+301C, which Windows programs see as it is; the file
# has the one code page 932 form of it.
start_wine
wait_until 15 account_view_open || fail "no account view"
click_at 285 17
sleep 0.7
xdotool key ctrl+a
xdotool type --delay 80 "$japanese"
sleep 0.3
xdotool key alt+s
want=$(printf '%s' "$japanese" | iconv -f UTF-8 -t CP932 | od -An -tx1 | tr -d ' \n')
# Row 3: where the session's end left the selection. Read from a copy: this
# polls while the program saves, and opening the store itself removes
# "vorpass.sec.saving-*" files, the program's save in flight among them.
name_bytes() {
    cp "$app/vorpass.sec" "$E2E_TMP/peek.sec" 2>/dev/null
    "$vpfile" get "$E2E_TMP/peek.sec" A3 Name | tr -d '\r\n' | od -An -tx1 | tr -d ' \n'
}
name_is_typed() { [ "$(name_bytes)" = "$want" ]; }
wait_until 10 name_is_typed || { screenshot "$shots/wine_settings_failed.png"; fail "the typed name is stored as $(name_bytes), not $want"; }
screenshot_window "$vp" "$shots/wine_settings.png"
close_wine
echo "ok: Japanese typed on the settings page is saved in code page 932"

# Only vorpass.exe copied out of the folder: a box says why it cannot start
# (a window program has no console to print to), and it ends with 1.
lone="$E2E_TMP/lone"
mkdir -p "$lone"
cp "$folder"/*.dll "$lone/" && rm "$lone/vorpass-window.dll"
cp "$folder/vorpass.exe" "$lone/"
(cd "$lone" && exec wine ./vorpass.exe) >>"$E2E_TMP/wine.log" 2>&1 &
pid=$!
track_pid "$pid"
box=$(wait_for_window "$caption" 60) || fail "no box when the window part is missing"
sleep 0.5
screenshot_window "$box" "$shots/wine_no_window_part.png"
xdotool windowactivate --sync "$box" >/dev/null 2>&1
xdotool key Return
wait_until 20 sh -c "! kill -0 $pid" || fail "the starter did not end after its box"
wait "$pid"
rc=$?
[ "$rc" -eq 1 ] || fail "a starter without its window part exited $rc"
[ ! -e "$lone/vorpass.ini" ] || fail "a start that failed wrote vorpass.ini"
echo "ok: without its window part the program says so in a box and ends with 1"
echo "ok: the Windows build's window under Wine"
