#!/usr/bin/env bash
# The same .ini/.sec pair in a Linux and a Windows build: what one writes,
# the other reads (code page 932 text, scrambled password) and writes back
# byte for byte, through its own safe save.
#   files_across.sh WINDOWS_VPFILE_EXE LINUX_VPFILE
set -uo pipefail
win=$1 linux=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -f "$win" ] || fail "no Windows vpfile: $win"
[ -x "$linux" ] || fail "no Linux vpfile: $linux (build the Linux tree's vpfile; see scripts/test-windows)"
command -v wine >/dev/null || fail "wine is missing"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/vorpass-across.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# The Windows side's console ends lines with CR LF.
w() { wine "$win" "$@" 2>>"$tmp/wine.log" | tr -d '\r'; }
l() { "$linux" "$@"; }
# The bytes of a value, without the line end the program prints after it.
hex() { tr -d '\r\n' | od -An -tx1 | tr -d ' \n'; }
bank=$(printf '\x8b\xe2\x8d\x73')   # 銀行 in code page 932
table=$(printf '\x95\x5c')          # 表: its second byte is a backslash

# put_back VPFILE FILE SECTION KEY: changes a value and restores it, so that
# the program rewrites the file twice and must end where it started.
put_back() {
    local run=$1 file=$2 old
    old=$($run get "$file" "$3" "$4")
    $run put "$file" "$3" "$4" changed >/dev/null || fail "put on $file failed"
    [ "$($run get "$file" "$3" "$4")" = changed ] || fail "the change did not reach $file"
    $run put "$file" "$3" "$4" "$old" >/dev/null || fail "put back on $file failed"
}


# Linux writes, Windows reads and writes back.
mkdir "$tmp/a"
l put "$tmp/a/vorpass.ini" Config Main 20,20,700,420 >/dev/null
l putpass "$tmp/a/vorpass.ini" Config pPass 'first pass' >/dev/null
l put "$tmp/a/vorpass.ini" TabSet Tab1 "$table" >/dev/null
l put "$tmp/a/vorpass.sec" A1 Name "$bank" >/dev/null
l put "$tmp/a/vorpass.sec" A1 U_ID alice >/dev/null
l putpass "$tmp/a/vorpass.sec" A1 Pass 'S3cr3t pass!' >/dev/null
cp "$tmp/a/vorpass.ini" "$tmp/a.ini"; cp "$tmp/a/vorpass.sec" "$tmp/a.sec"
[ "$(w getpass "$tmp/a/vorpass.ini" Config pPass)" = 'first pass' ] || fail "Windows did not decode the Linux startup password"
[ "$(w getpass "$tmp/a/vorpass.sec" A1 Pass)" = 'S3cr3t pass!' ] || fail "Windows did not decode the Linux account password"
[ "$(w get "$tmp/a/vorpass.sec" A1 Name | hex)" = "$(printf %s "$bank" | hex)" ] || fail "Windows read other bytes for 銀行"
[ "$(w get "$tmp/a/vorpass.ini" TabSet Tab1 | hex)" = "$(printf %s "$table" | hex)" ] || fail "Windows read other bytes for 表"
put_back w "$tmp/a/vorpass.ini" Config Main
put_back w "$tmp/a/vorpass.sec" A1 U_ID
cmp "$tmp/a.ini" "$tmp/a/vorpass.ini" || fail "Windows wrote the Linux .ini back changed"
cmp "$tmp/a.sec" "$tmp/a/vorpass.sec" || fail "Windows wrote the Linux .sec back changed"
ls "$tmp/a" | grep -q saving && fail "Windows left a temporary file"
echo "ok: a pair written on Linux is read on Windows and written back byte for byte"

# Windows writes, Linux reads and writes back.
mkdir "$tmp/b"
w put "$tmp/b/vorpass.ini" Config Main 30,30,640,480 >/dev/null
w putpass "$tmp/b/vorpass.ini" Config pPass 'second pass' >/dev/null
w put "$tmp/b/vorpass.sec" B7 U_ID bob >/dev/null
w putpass "$tmp/b/vorpass.sec" B7 Pass 'hunter2' >/dev/null
# A Japanese value in the Windows-made file, read back on Windows.
l put "$tmp/b/vorpass.sec" B7 Name "$bank" >/dev/null
[ "$(w get "$tmp/b/vorpass.sec" B7 Name | hex)" = "$(printf %s "$bank" | hex)" ] || fail "Windows lost 銀行"
w put "$tmp/b/vorpass.sec" B7 URL https://bank.example/ >/dev/null
cp "$tmp/b/vorpass.ini" "$tmp/b.ini"; cp "$tmp/b/vorpass.sec" "$tmp/b.sec"
for f in "$tmp/b.ini" "$tmp/b.sec"; do
    [ "$(grep -c $'\r$' "$f")" = "$(wc -l <"$f")" ] || fail "$f has a line without CR LF"
done
[ "$(l getpass "$tmp/b/vorpass.ini" Config pPass)" = 'second pass' ] || fail "Linux did not decode the Windows startup password"
[ "$(l getpass "$tmp/b/vorpass.sec" B7 Pass)" = hunter2 ] || fail "Linux did not decode the Windows account password"
put_back l "$tmp/b/vorpass.ini" Config Main
put_back l "$tmp/b/vorpass.sec" B7 U_ID
cmp "$tmp/b.ini" "$tmp/b/vorpass.ini" || fail "Linux wrote the Windows .ini back changed"
cmp "$tmp/b.sec" "$tmp/b/vorpass.sec" || fail "Linux wrote the Windows .sec back changed"
echo "ok: a pair written on Windows is read on Linux and written back byte for byte"
