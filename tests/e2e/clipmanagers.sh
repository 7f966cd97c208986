#!/usr/bin/env bash
# With a clipboard history manager running, a copied password is pasted into
# the program with the focus (an xterm, a GTK entry) and kept nowhere else:
# not in the manager's history on disk, not on the clipboard after the delay
# or after the program, where the manager answers an empty clipboard with
# its last item.
#   clipmanagers.sh MANAGER VORPASS VPFILE
source "$(dirname "$0")/lib.sh"
manager=$1 prog=$2 vpfile=$3
# GPaste's daemon is started by its bus name; here directly.
[ "$manager" = gpaste ] && manager=/usr/libexec/gpaste/gpaste-daemon
x_start
for tool in "$manager" xclip xterm zenity dbus-daemon; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/deps installs it)"
done

# The manager's files, settings and session bus of the test's own.
export HOME="$E2E_TMP/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$E2E_TMP/bus.address" 4>"$E2E_TMP/bus.pid" ||
    fail "no session bus"
track_pid "$(cat "$E2E_TMP/bus.pid")"
DBUS_SESSION_BUS_ADDRESS=$(cat "$E2E_TMP/bus.address")
export DBUS_SESSION_BUS_ADDRESS

secret='Zq7-Secret!pw'
app=$(app_dir "$prog")
printf '[Config]\r\nnPass=1\r\nClipSec=2\r\n' >"$app/vorpass.ini"
"$vpfile" put "$app/vorpass.sec" A1 Name bank >/dev/null
"$vpfile" putpass "$app/vorpass.sec" A1 Pass "$secret" >/dev/null

"$manager" >"$E2E_TMP/manager.log" 2>&1 &
manager_pid=$!
track_pid "$manager_pid"
# in_history TEXT: the manager keeps TEXT in a file of its own.
in_history() { grep -rqF -- "$1" "$HOME"; }
# Control: the manager records what another program copies.
sleep 1.5
printf 'earlier-text' | xclip -selection clipboard
sleep 1.5

# The window the user pastes into: an xterm that writes what is pasted into it.
pasted="$E2E_TMP/pasted"
xterm -geometry 60x10+760+300 -title OTHER \
    -xrm 'XTerm.vt100.translations: #override Ctrl Shift <Key>V: insert-selection(CLIPBOARD)' \
    -e sh -c "stty -echo; cat >'$pasted'" &
track_pid $!
other=$(wait_for_window OTHER) || fail "no xterm"
start_app "$app"

copy_password() {
    xdotool windowactivate --sync "$vp" >/dev/null 2>&1
    wait_for_active "$vp" || fail "VorPass not active"
    xdotool key ctrl+p
    wait_for_active "$other" || fail "Ctrl+P did not hand the focus back to the xterm"
}
clipboard_holds_secret() { [ "$(paste_clipboard)" = "$secret" ]; }

copy_password
xdotool key ctrl+shift+v Return
wait_until 5 grep -qxF -- "$secret" "$pasted" || fail "the paste into the xterm got '$(cat "$pasted")'"
echo "ok: the password is pasted into the focused xterm"
# A reader in the background, as the manager, gets nothing.
[ "$(xclip -o -selection clipboard 2>/dev/null)" != "$secret" ] || fail "a background reader got the password"
echo "ok: a reader without the focus gets no password"

# A GTK entry (zenity's), pasted into with Ctrl+V.
zenity --entry --title=ENTRY --text=paste >"$E2E_TMP/entry" 2>/dev/null &
entry_pid=$!
track_pid "$entry_pid"
entry=$(wait_for_window ENTRY) || fail "no GTK entry"
wait_for_active "$entry" || xdotool windowactivate --sync "$entry"
sleep 0.5
xdotool key ctrl+v
sleep 0.3
screenshot "$E2E_TMP/gtk-entry.png"
[ -n "${KEEP_SHOT:-}" ] && cp "$E2E_TMP/gtk-entry.png" "$KEEP_SHOT"
xdotool key Return
wait_until 5 sh -c "! kill -0 $entry_pid" || fail "zenity did not end"
[ "$(cat "$E2E_TMP/entry")" = "$secret" ] || fail "the paste into the GTK entry got '$(cat "$E2E_TMP/entry")'"
echo "ok: the password is pasted into a focused GTK entry"

sleep 3
clipboard_holds_secret && fail "$manager: the password is on the clipboard after the delay"
echo "ok: gone after the delay"

copy_password
clipboard_holds_secret || fail "the second Ctrl+P put '$(paste_clipboard)' on the clipboard"
close_app
sleep 2
clipboard_holds_secret && fail "$manager: the password is on the clipboard after the program"
echo "ok: gone after the program ('$(paste_clipboard)' on the clipboard)"

# The manager writes its history at the latest when it ends.
kill -TERM "$manager_pid"
wait_until 10 sh -c "! kill -0 $manager_pid" || fail "$manager did not end"
in_history 'earlier-text' || fail "$manager kept no history on disk: the test cannot see the fault"
in_history "$secret" && fail "$manager wrote the password to its history: $(grep -rlF -- "$secret" "$HOME")"
echo "ok: $manager's history on disk holds no password"
