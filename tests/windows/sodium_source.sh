#!/usr/bin/env bash
# scripts/windows fetches libsodium's source package only as the files whose
# SHA-256 it knows: a changed file from the archive is refused, removed and
# never unpacked or built; a libsodium built before is used without a fetch.
# apt-get is a fake that "downloads" from a local folder; the cache a temporary one.
#   sodium_source.sh SCRIPTS_WINDOWS
set -uo pipefail
script=$1
tmp=$(mktemp -d "${TMPDIR:-/tmp}/vorpass-sodium.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$tmp/bin" "$tmp/pool"
cat >"$tmp/bin/apt-get" <<EOF
#!/bin/sh
echo "apt-get \$*" >>"$tmp/apt-calls"
case " \$* " in *" source "*) cp "$tmp/pool/"* . ;; esac
EOF
chmod +x "$tmp/bin/apt-get"
export VORPASS_WIN_CACHE=$tmp/cache VORPASS_WIN_QT_TARBALL= PATH=$tmp/bin:$PATH
# shellcheck source=/dev/null
source "$script" || fail "cannot source $script"
set +e
# The deb-src entry has a test of its own (qt_source.sh).
ensure_deb_src() { :; }
for entry in "${SODIUM_FILES[@]}"; do
  echo "not the real ${entry% *}" >"$tmp/pool/${entry% *}"
done

(fetch_sodium_source) >"$tmp/out" 2>&1 && fail "a file with another SHA-256 was accepted"
grep -q 'is not the file this script knows' "$tmp/out" || fail "no word of the wrong sum: $(cat "$tmp/out")"
grep -qx "apt-get source --download-only -q libsodium=$SODIUM_VERSION" "$tmp/apt-calls" \
  || fail "not fetched with apt-get source: $(cat "$tmp/apt-calls")"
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
