#!/usr/bin/env bash
# The sealed account file in a Linux and a Windows build: what one seals, the
# other opens to the same bytes with the right password, and refuses with a
# wrong one.
#   sealed_across.sh WINDOWS_VPFILE_EXE LINUX_VPFILE
set -uo pipefail
win=$1 linux=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -f "$win" ] || fail "no Windows vpfile: $win"
[ -x "$linux" ] || fail "no Linux vpfile: $linux (build the Linux tree's vpfile; see scripts/test-windows)"
command -v wine >/dev/null || fail "wine is missing"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/vorpass-sealed.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# An account file's text: code page 932 (銀行), CR LF, a NUL byte.
printf '[A1]\r\nName=\x8b\xe2\x8d\x73\r\nPass=S3cr3t \x00pass\r\n' >"$tmp/text"
# A password of UTF-8 bytes, as the program makes of what is typed.
printf 'パス word 1' >"$tmp/password"
printf 'パス word 2' >"$tmp/wrong"

# across SEALER OPENER NAME: one side seals, the other opens.
across() {
    local seal=$1 open=$2 name=$3 status
    $seal seal "$tmp/text" "$tmp/$name.enc" "$tmp/password" 2>>"$tmp/wine.log" || fail "$name: sealing failed"
    grep -qa 'S3cr3t' "$tmp/$name.enc" && fail "$name: the sealed file shows the text"
    $open open "$tmp/$name.enc" "$tmp/password" "$tmp/$name.out" 2>>"$tmp/wine.log" || fail "$name: opening failed"
    cmp "$tmp/text" "$tmp/$name.out" || fail "$name: opened to other bytes"
    $open open "$tmp/$name.enc" "$tmp/wrong" "$tmp/$name.wrong" 2>>"$tmp/wine.log"
    status=$?
    [ "$status" -eq 3 ] || fail "$name: a wrong password gave exit status $status, not 3"
    [ -e "$tmp/$name.wrong" ] && fail "$name: a wrong password wrote a file"
    echo "ok: $name"
}
across "$linux" "wine $win" "sealed on Linux, opened on Windows"
across "wine $win" "$linux" "sealed on Windows, opened on Linux"
