#!/usr/bin/env bash
# scripts/windows fetches libsodium's source package only as the files whose
# SHA-256 it knows: a changed file from the archive is refused, removed and
# never unpacked or built; a libsodium built before is used without a fetch.
# The archive is a local folder (file:// URLs); the cache a temporary one.
#   sodium_source.sh SCRIPTS_WINDOWS
set -uo pipefail
script=$1
tmp=$(mktemp -d "${TMPDIR:-/tmp}/vorpass-sodium.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v curl >/dev/null || fail "curl is missing (scripts/windows deps installs it)"

export VORPASS_WIN_CACHE=$tmp/cache VORPASS_WIN_QT_TARBALL= VORPASS_SODIUM_POOLS="file://$tmp/pool"
# shellcheck source=/dev/null
source "$script" || fail "cannot source $script"
set +e
mkdir -p "$tmp/pool"
for entry in "${SODIUM_FILES[@]}"; do
  echo "not the real ${entry% *}" >"$tmp/pool/${entry% *}"
done

(fetch_sodium_source) >"$tmp/out" 2>&1 && fail "a file with another SHA-256 was accepted"
grep -q 'is not the file this script knows' "$tmp/out" || fail "no word of the wrong sum: $(cat "$tmp/out")"
ls "$tmp/cache/src-sodium" | grep -qv '^$' && fail "the refused file stayed: $(ls "$tmp/cache/src-sodium")"
(build_sodium) >"$tmp/out" 2>&1 && fail "libsodium was built from a refused file"
[ -e "$SODIUM_STAMP" ] && fail "a stamp was written for a refused file"

# Built before (its stamp): nothing is fetched, even from a broken archive.
mkdir -p "$SODIUM_PREFIX"
echo "$SODIUM_VERSION $SODIUM_OPTIONS" >"$SODIUM_STAMP"
(build_sodium) >"$tmp/out" 2>&1 || fail "a libsodium built before was not used: $(cat "$tmp/out")"
grep -q fetching "$tmp/out" && fail "it fetched again: $(cat "$tmp/out")"
# Another option list builds anew, so it fetches (and here refuses).
echo "$SODIUM_VERSION options-0" >"$SODIUM_STAMP"
(build_sodium) >"$tmp/out" 2>&1 && fail "a libsodium built with other options was used"
echo "PASS: only the known libsodium source is built, and only once"
