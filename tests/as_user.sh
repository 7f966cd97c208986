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
for f in "$prog" "$vpfile" "$wltoken" "$badfiles" "$here/e2e/lib.sh"; do
    as_user test -r "$f" || skip "$user cannot read $f (the build or the tree lies in a private folder)"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vorpass-asuser.XXXXXX")
chmod 0755 "$work"
home=$work/home
mkdir -p "$home/shots"
# The user's own home, with the shell start-up file Debian gives every new user.
[ -f /etc/skel/.bashrc ] && cp /etc/skel/.bashrc "$home/.bashrc"
chown -R "$user" "$home"
cleanup() { rm -rf "$work"; }
trap cleanup EXIT

owned() { find /tmp -maxdepth 1 -user "$user" \( -name '.X*-lock' -o -name 'tst_*' -o -name 'vorpass-*' \) 2>/dev/null | sort; }
before_files=$(owned)
before_pids=$(pgrep -u "$user" | sort)

status=0
run() {
    local name=$1 start=$SECONDS rc
    shift
    as_user env HOME="$home" TMPDIR=/tmp E2E_SHOTS="$home/shots" QT_QPA_PLATFORM= "$@" >"$work/$name.log" 2>&1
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
left_pids=$(comm -13 <(echo "$before_pids") <(pgrep -u "$user" | sort))
if [ -n "$left_pids" ]; then
    fail "processes of $user left behind: $(ps -o pid=,args= -p "$(tr '\n' ',' <<<"$left_pids" | sed 's/,$//')")"
    kill $left_pids 2>/dev/null
fi
left_files=$(comm -13 <(echo "$before_files") <(owned))
if [ -n "$left_files" ]; then
    fail "files of $user left in /tmp: $left_files"
fi
((status == 0)) && echo "PASS: the tests run as $user too, and leave nothing behind"
exit $status
