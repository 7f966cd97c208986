#!/usr/bin/env bash
# A copied login goes to the clipboard, seen from another program, and the
# window the user came from is active again, ready to paste.
#   handoff.sh VORPASS VPFILE SHOTDIR
source "$(dirname "$0")/lib.sh"
prog=$1 vpfile=$2 shots=${3:-$E2E_TMP}
x_start
command -v xclip >/dev/null && command -v xterm >/dev/null || { echo "SKIP: xclip/xterm missing"; exit 77; }

app=$(app_dir "$prog")
printf '[Config]\r\nnPass=1\r\nMain=20,20,700,420,110,110,80,200,64,64,64,64,64,64,64,64,0\r\nCellH=40\r\n' >"$app/vorpass.ini"
"$vpfile" put "$app/vorpass.sec" A1 Name "My Bank & Co" >/dev/null
"$vpfile" put "$app/vorpass.sec" A1 U_ID alice >/dev/null
"$vpfile" putpass "$app/vorpass.sec" A1 Pass 'S3cr3t pass!' >/dev/null
"$vpfile" put "$app/vorpass.sec" A1 URL https://bank.example/ >/dev/null
"$vpfile" put "$app/vorpass.sec" A2 Name shop >/dev/null
"$vpfile" put "$app/vorpass.sec" A2 U_ID bob >/dev/null
"$vpfile" putpass "$app/vorpass.sec" A2 Pass hunter2 >/dev/null

# Started from a terminal, as a user types the program's name into it; no
# shell in it: a shell's start-up file may rename the window.
xterm -geometry 60x10+760+300 -title OTHER -e cat &
track_pid $!
other=$(wait_for_window OTHER) || fail "no other window"
wait_for_active "$other" || xdotool windowactivate --sync "$other"
# The libraries it loads, as the dynamic loader reports them: the program
# makes its /proc/PID/maps unreadable to its own user.
export LD_DEBUG=libs LD_DEBUG_OUTPUT=$E2E_TMP/ld
start_app "$app"
unset LD_DEBUG LD_DEBUG_OUTPUT

# come_back: the other program in front for a while, then VorPass again.
come_back() {
    xdotool windowactivate --sync "$other" >/dev/null 2>&1
    wait_for_active "$other" || fail "other window not active"
    sleep 0.6
    xdotool windowactivate --sync "$vp" >/dev/null 2>&1
    wait_for_active "$vp" || fail "VorPass not active"
}
# A password is served only to the program with the focus: read as it pastes.
clip_is() { [ "$(paste_clipboard)" = "$1" ]; }
expect_clip() {
    wait_until 5 clip_is "$1" || fail "clipboard holds '$(paste_clipboard)', expected '$1'"
}

# The first copy after the start: the terminal was active before the window appeared.
xdotool key ctrl+p
wait_for_active "$other" || fail "the first Ctrl+P after the start did not bring the terminal back"
expect_clip 'S3cr3t pass!'
echo "ok: the first Ctrl+P after a start from a terminal hands the focus back to it"

come_back
xdotool key ctrl+p
wait_for_active "$other" || fail "Ctrl+P did not bring the other window back"
expect_clip 'S3cr3t pass!'
echo "ok: Ctrl+P copies the password and the other window is active again"

# What X11 and a plain account file do not need stays unloaded, after a copy too.
[ -s "$E2E_TMP/ld.$pid" ] || fail "no loader log of the program"
maps=$(sed -n 's|.*calling init: .*/||p' "$E2E_TMP/ld.$pid" | sort -u)
grep -q '^libQt6Widgets\.so' <<<"$maps" || fail "the loader log names no Qt library: $maps"
grep -q '^libvorpass-window\.so' <<<"$maps" || fail "no window part among the program's libraries: $maps"
for lib in libvorpass-wayland libwayland-client libsodium; do
    if grep -q "^$lib\.so" <<<"$maps"; then fail "an X11 start with a plain account file loaded $lib"; fi
done
echo "ok: neither the Wayland part nor libsodium is loaded"

come_back
xdotool key ctrl+u
wait_for_active "$other" || fail "Ctrl+U did not bring the other window back"
expect_clip alice
echo "ok: Ctrl+U copies the user ID"

# Double-click on the password cell of row 2 (column 0 is narrow, then
# 110 + 110 wide columns; the header and 40-pixel rows below the tabs).
come_back
sleep 0.3
read -r x y _ < <(window_geometry "$vp")
xdotool mousemove $((x + 300)) $((y + 105)) click --repeat 2 --delay 80 1
wait_for_active "$other" || fail "double-click did not bring the other window back"
expect_clip hunter2
echo "ok: a double-click on the password cell copies it"

xdotool windowactivate --sync "$vp" >/dev/null 2>&1
sleep 0.3
screenshot "$shots/account-view.png"
echo "screenshot: $shots/account-view.png"
