#!/usr/bin/env bash
# The tests that once differed for a normal user, run as one when the suite
# runs as root (as in CI): a helper window's name that a user's shell start-up
# file would rename (Debian's stock ~/.bashrc, in the user's home), sway
# started as the caller, the program's loaded libraries read in a way its
# own hardening allows, a test folder the user can remove. Nothing may stay
# behind: no process, X lock file or temporary folder of that user.
#   as_user.sh VORPASS VPFILE WLTOKEN TST_BADFILES
set -uo pipefail
prog=$1 vpfile=$2 wltoken=$3 badfiles=$4
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; status=1; }

[ "$(id -u)" = 0 ] || skip "already a normal user: the whole suite runs as one"
command -v setpriv >/dev/null || skip "no setpriv"
user=nobody
id "$user" >/dev/null 2>&1 || skip "no user $user"
group=$(id -gn "$user")
as_user() { setpriv --reuid="$user" --regid="$group" --clear-groups -- "$@"; }

# In /tmp itself: a TMPDIR of root's own may be private.
work=$(mktemp -d /tmp/vorpass-asuser.XXXXXX)
chmod 0755 "$work"
cleanup() { rm -rf "$work"; }
trap cleanup EXIT
# Copies the user can read, wherever the build and the tree lie (root's home
# is private): the programs need nothing of the build folder.
mkdir -p "$work/bin" "$work/tests"
cp "$prog" "$(dirname "$prog")"/libvorpass-*.so "$vpfile" "$wltoken" "$badfiles" "$work/bin/"
cp -r "$here/e2e" "$work/tests/e2e"
# The header the window tests read the tab and field counts from.
mkdir -p "$work/src/core"
cp "$here/../src/core/AccountBook.h" "$work/src/core/"
# The tests' own X tools, named by the environment.
for tool in XPASTE XSTARTUPINFO; do
    [ -n "${!tool:-}" ] || continue
    cp "${!tool}" "$work/bin/"
    export "$tool=$work/bin/$(basename "${!tool}")"
done
chmod -R a+rX "$work/bin" "$work/tests" "$work/src"
prog=$work/bin/$(basename "$prog") vpfile=$work/bin/$(basename "$vpfile")
wltoken=$work/bin/$(basename "$wltoken") badfiles=$work/bin/$(basename "$badfiles")
here=$work/tests
as_user test -x "$prog" || skip "$user cannot run $prog"
home=$work/home
mkdir -p "$home/shots" "$home/runtime" "$work/tmp"
chmod 0700 "$home/runtime"
# A temporary folder of the run's own: what is left there is the run's.
chmod 1777 "$work/tmp"
# The user's own home, with the shell start-up file Debian gives every new user.
[ -f /etc/skel/.bashrc ] && cp /etc/skel/.bashrc "$home/.bashrc"
chown -R "$user" "$home"

# X lock files are always in /tmp; other runs of the same user may make
# theirs meanwhile, so only a lock whose server is gone counts.
stale_locks() {
    local lock p
    for lock in /tmp/.X*-lock; do
        [ -f "$lock" ] && [ "$(stat -c %U "$lock")" = "$user" ] || continue
        p=$(tr -d ' ' <"$lock")
        [ -d "/proc/$p" ] || echo "$lock"
    done | sort
}
before_locks=$(stale_locks)
# Processes of this run carry its home in their environment.
ours() {
    local p
    for p in $(pgrep -u "$user"); do
        tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qxF "HOME=$home" && echo "$p"
    done
}

status=0
run() {
    local name=$1 start=$SECONDS rc
    shift
    as_user env HOME="$home" TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$home/runtime" E2E_SHOTS="$home/shots" QT_QPA_PLATFORM= "$@" >"$work/$name.log" 2>&1
    rc=$?
    case $rc in
        0) echo "ok: $name as $user ($((SECONDS - start)) s)" ;;
        77) echo "skipped: $name as $user: $(grep -m1 SKIP "$work/$name.log")" ;;
        *) cat "$work/$name.log" >&2; fail "$name as $user ended with $rc" ;;
    esac
}
run handoff bash "$here/e2e/handoff.sh" "$prog" "$vpfile" "$home/shots"
run single_instance bash "$here/e2e/single_instance.sh" "$prog"
run xwayland bash "$here/e2e/xwayland.sh" "$prog" "$vpfile"
run sway_xwayland bash "$here/e2e/compositors.sh" sway xwayland "$prog" "$vpfile" "$wltoken"
run badfiles env QT_QPA_PLATFORM=offscreen "$badfiles"

sleep 0.5
left_pids=$(ours)
if [ -n "$left_pids" ]; then
    fail "processes left behind: $(ps -o pid=,args= -p "$(tr '\n' ',' <<<"$left_pids" | sed 's/,$//')")"
    kill $left_pids 2>/dev/null
fi
left_files=$(ls -A "$work/tmp")
[ -z "$left_files" ] || fail "left in the temporary folder: $left_files"
left_locks=$(comm -13 <(echo "$before_locks") <(stale_locks))
[ -z "$left_locks" ] || fail "X lock files left in /tmp: $left_locks"
((status == 0)) && echo "PASS: the tests run as $user too, and leave nothing behind"
exit $status
