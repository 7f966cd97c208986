#!/usr/bin/env bash
# A second start brings the running window forward (restoring it when
# minimised), ends with 0 at once and touches no file.
# Usage: single_instance.sh PATH_TO_VORPASS
source "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")" && pwd)
[ -x "${1:-}" ] || fail "usage: $0 PATH_TO_VORPASS"

x_start

# A copy of the program in a folder of its own: its .ini/.sec go there.
app_dir="$E2E_TMP/app"
mkdir -p "$app_dir"
copy_program "$1" "$app_dir"
app="$app_dir/vorpass"

listing() { (cd "$1" && find . -printf '%p %s %T@\n' | sort); }

"$app" 2>"$E2E_TMP/first.log" &
first_pid=$!
track_pid "$first_pid"
win=$(wait_for_window '^VorPass Ver1\.8$' 15) || fail "no VorPass window"
wait_for_active "$win" 5 || fail "the first window was not active at start"
screenshot "${E2E_SHOTS:-$here/shots}/single_instance_login.png"

files_before=$(listing "$app_dir")
runtime_before=$(listing "$XDG_RUNTIME_DIR")

# Another program in front: the second start must bring VorPass back.
# No shell in it: a shell's start-up file may rename the window.
xterm -title other -geometry 80x24+0+0 -e cat &
track_pid $!
other=$(wait_for_window '^other$' 10) || fail "no xterm window"
xdotool windowactivate --sync "$other" 2>/dev/null
wait_for_active "$other" 5 || fail "could not activate the xterm"

second_start() {
    local start=$EPOCHREALTIME rc
    timeout 10 "$app" 2>>"$E2E_TMP/second.log"
    rc=$?
    [ "$rc" -eq 0 ] || fail "second start exited $rc"
    local ms=$(( (${EPOCHREALTIME/./} - ${start/./}) / 1000 ))
    echo "second start ended in ${ms} ms"
    ((ms < 2000)) || fail "second start took ${ms} ms"
}

second_start
wait_for_active "$win" 5 || fail "the first window did not come forward (active: $(xdotool getactivewindow))"
kill -0 "$first_pid" || fail "the first instance ended"
[ "$(xdotool search --name '^VorPass Ver1\.8$' | wc -l)" -eq 1 ] || fail "a second window appeared"

# Started from a launcher, which gives a startup id with the time of the
# click: the window comes forward, and the launcher hears that the start
# is complete (its busy cursor ends).
"${XSTARTUPINFO:?the test needs XSTARTUPINFO}" >"$E2E_TMP/startup.log" &
track_pid $!
wait_until 5 grep -q ready "$E2E_TMP/startup.log" || fail "the startup watcher did not start"
xdotool windowactivate --sync "$other" 2>/dev/null
wait_for_active "$other" 5 || fail "could not activate the xterm"
startup_id="vorpass-test/launch/$$-0-host_TIME$(date +%s)"
DESKTOP_STARTUP_ID=$startup_id second_start
wait_for_active "$win" 5 || fail "a launched second start did not bring the window forward"
wait_until 5 grep -qxF "remove: ID=$startup_id" "$E2E_TMP/startup.log" ||
    fail "the launcher's startup notification was not completed: $(cat "$E2E_TMP/startup.log")"
echo "ok: a launched second start comes forward and completes its startup notification"

# The same through a real launcher: gtk-launch announces the start with a
# startup id of its own and waits for its end.
command -v gtk-launch >/dev/null || fail "gtk-launch is not installed (scripts/deps installs it)"
mkdir -p "$E2E_TMP/data/applications"
printf '[Desktop Entry]\nType=Application\nName=VorPass test\nExec=%s\nStartupNotify=true\n' "$app" \
    >"$E2E_TMP/data/applications/vorpass-test.desktop"
xdotool windowactivate --sync "$other" 2>/dev/null
wait_for_active "$other" 5 || fail "could not activate the xterm"
XDG_DATA_DIRS="$E2E_TMP/data:/usr/share" timeout 10 gtk-launch vorpass-test 2>>"$E2E_TMP/second.log" ||
    fail "gtk-launch failed: $(cat "$E2E_TMP/second.log")"
# The id of the announcement (its first key, quoted as gtk-launch writes it).
launched_id() { sed -n 's/^new: ID="\{0,1\}\([^" ]*\).*/\1/p' "$E2E_TMP/startup.log" | tail -n1; }
wait_until 5 sh -c "grep -q '^new: ' '$E2E_TMP/startup.log'" || fail "gtk-launch announced no start: $(cat "$E2E_TMP/startup.log")"
id=$(launched_id)
wait_for_active "$win" 5 || fail "a start through gtk-launch did not bring the window forward"
wait_until 5 grep -qxF "remove: ID=$id" "$E2E_TMP/startup.log" ||
    fail "the start through gtk-launch ($id) was not completed: $(cat "$E2E_TMP/startup.log")"
[ "$(xdotool search --name '^VorPass Ver1\.8$' | wc -l)" -eq 1 ] || fail "a second window appeared"
echo "ok: a start through gtk-launch comes forward and ends the launcher's startup notification"

# Minimised, it is restored.
xdotool windowminimize --sync "$win" 2>/dev/null || xdotool windowminimize "$win"
wait_until 5 bash -c "! xwininfo -id $win | grep -q IsViewable" || fail "could not minimise the window"
second_start
wait_until 5 is_viewable "$win" || fail "the minimised window was not restored"
wait_for_active "$win" 5 || fail "the restored window is not active"

[ "$(listing "$app_dir")" = "$files_before" ] || fail "a file beside the program changed: $(listing "$app_dir")"
[ "$(listing "$XDG_RUNTIME_DIR")" = "$runtime_before" ] || fail "the runtime folder changed"
[ -e "$app_dir/vorpass.ini" ] && fail "the login view wrote the configuration file"

# A first start whose window part is missing says so and ends with 1.
lone="$E2E_TMP/lone"
mkdir -p "$lone" "$E2E_TMP/lone-run"
chmod 700 "$E2E_TMP/lone-run"
cp "$1" "$lone/vorpass"
XDG_RUNTIME_DIR="$E2E_TMP/lone-run" timeout 10 "$lone/vorpass" 2>"$E2E_TMP/lone.log"
rc=$?
[ "$rc" -eq 1 ] || fail "a starter without its window part exited $rc"
grep -q "libvorpass-window.so cannot be loaded" "$E2E_TMP/lone.log" || fail "no word of the missing window part: $(cat "$E2E_TMP/lone.log")"

echo "1 passed, 0 failed"
