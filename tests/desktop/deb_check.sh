#!/usr/bin/env bash
# Installs the Debian package with apt-get, starts the installed program from
# its menu entry as a normal user on a private Xvfb, checks that it keeps its
# files in that user's data folder and finds its help page (F1), that its
# manual page reads, then removes the package again (and the user made for the
# check). Root only: it changes the machine while it runs.
# Usage: deb_check.sh out/vorpass_VERSION_ARCH.deb
source "$(dirname "$0")/../e2e/lib.sh"
deb=$(realpath "$1")
[ "$(id -u)" -eq 0 ] || fail "run as root (apt-get install)"
dpkg-query -W -f='${Status}' vorpass 2>/dev/null | grep -q 'install ok installed' \
    && fail "vorpass is installed already; remove it first"

user=vorpass-check$$
cleanup_machine() {
    apt-get remove -y -q vorpass >/dev/null 2>&1
    id "$user" >/dev/null 2>&1 && userdel -r "$user" 2>/dev/null
}
# After lib.sh's cleanup has ended the program and the server.
trap 'e2e_cleanup; cleanup_machine' EXIT

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -q "$deb" >"$E2E_TMP/apt.log" 2>&1 || { cat "$E2E_TMP/apt.log" >&2; fail "apt-get install"; }
launcher=/usr/share/applications/io.github.vorpass.VorPass.desktop
for f in /usr/bin/vorpass /usr/share/vorpass/help/index.html "$launcher" \
         /usr/share/metainfo/io.github.vorpass.VorPass.metainfo.xml /usr/share/icons/hicolor/scalable/apps/vorpass.svg \
         /usr/share/icons/hicolor/48x48/apps/vorpass.png /usr/share/doc/vorpass/copyright \
         /usr/share/doc/vorpass/changelog.Debian.gz /usr/share/man/man1/vorpass.1.gz /usr/share/man/ja/man1/vorpass.1.gz; do
    [ -f "$f" ] || fail "$f not installed"
done
# The manual pages read without a warning, in English and Japanese.
for page in /usr/share/man/man1/vorpass.1.gz /usr/share/man/ja/man1/vorpass.1.gz; do
    text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1) || fail "man $page"
    grep -q 'vorpass.sec' <<<"$text" || fail "$page does not name vorpass.sec"
    grep -qi -e 'warning' -e 'troff:' <<<"$text" && fail "man $page: $(grep -i -m3 -e warning -e troff: <<<"$text")"
done
# What the menu runs: the launcher's command, as a menu would start it.
exec_line=$(sed -n 's/^Exec=//p' "$launcher")
[ -n "$exec_line" ] || fail "no Exec= in $launcher"

useradd -m "$user"
home=$(getent passwd "$user" | cut -d: -f6)
run=$E2E_TMP/run
mkdir -m 700 "$run"
chown "$user": "$run"
chmod 755 "$E2E_TMP"
# An xdg-open that only notes what it was asked to open (the help page).
mkdir "$E2E_TMP/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>%s/opened\n' "$run" >"$E2E_TMP/bin/xdg-open"
chmod 755 "$E2E_TMP/bin" "$E2E_TMP/bin/xdg-open"

x_start
# A normal login: its own home and runtime folder, nothing else from root.
runuser -u "$user" -- env -i PATH="$E2E_TMP/bin:/usr/bin:/bin" HOME="$home" USER="$user" LANG=C.UTF-8 \
    XDG_RUNTIME_DIR="$run" DISPLAY="$DISPLAY" sh -c "exec $exec_line" >"$E2E_TMP/vorpass.log" 2>&1 &
track_pid $!
win=$(wait_for_window 'VorPass Ver' 15) || { cat "$E2E_TMP/vorpass.log" >&2; fail "no window from the menu entry ($exec_line)"; }
wait_for_active "$win" 5 || fail "window not active"
screenshot "$E2E_TMP/login.png"
# First start: a startup password, typed again in the prompt that confirms
# it, opens the account view, and closing it writes the files.
xdotool type --delay 20 'abc'
xdotool key Return
wait_until 5 sh -c '(($(xdotool search --onlyvisible --name "VorPass Ver" | wc -l) >= 2))' \
    || fail "the first password was not asked for again"
sleep 0.3
xdotool type --delay 20 'abc'
xdotool key Return
sleep 0.5
# F1: the installed help page.
xdotool key F1
wait_until 5 test -s "$run/opened" || fail "F1 opened nothing"
[ "$(cat "$run/opened")" = file:///usr/share/vorpass/help/index.html ] \
    || fail "F1 opened $(cat "$run/opened"), not the installed help page"
pid=$(xdotool getwindowpid "$win")
kill -TERM "$pid"
wait_until 5 sh -c "! kill -0 $pid" || fail "the program did not close"

data=$home/.local/share/vorpass
[ -f "$data/vorpass.ini" ] || { ls -la "$data" >&2; fail "no $data/vorpass.ini"; }
[ "$(stat -c '%U %a' "$data")" = "$user 700" ] || fail "$data: $(stat -c '%U %a' "$data"), want $user 700"
[ "$(stat -c '%U %a' "$data/vorpass.ini")" = "$user 600" ] || fail "vorpass.ini: $(stat -c '%U %a' "$data/vorpass.ini")"
compgen -G "/usr/bin/vorpass.*" >/dev/null && fail "files written to /usr/bin"

apt-get remove -y -q vorpass >"$E2E_TMP/apt.log" 2>&1 || { cat "$E2E_TMP/apt.log" >&2; fail "apt-get remove"; }
[ -e /usr/bin/vorpass ] && fail "/usr/bin/vorpass left after removal"
[ -e /usr/share/vorpass ] && fail "/usr/share/vorpass left after removal"
[ -e "$launcher" ] && fail "$launcher left after removal"
echo "PASS: $(basename "$deb") installs, starts from its menu entry as $user with its files in ~/.local/share/vorpass, opens its help with F1, and removes"
