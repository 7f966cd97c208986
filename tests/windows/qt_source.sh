#!/usr/bin/env bash
# scripts/windows fetches Qt's source on a machine without a deb-src entry:
# it adds one made from the machine's own deb entries (one-line and deb822,
# same mirror, suites, components and key), runs apt-get update and apt-get
# source; the folder qt_source_dir then gives is the source folder, not a
# line of apt-get's log. apt-get is a fake
# that logs on its standard output as the real one does; the apt folder is a
# temporary one.
#   qt_source.sh SCRIPTS_WINDOWS
set -uo pipefail
script=$1
tmp=$(mktemp -d "${TMPDIR:-/tmp}/vorpass-qtsrc.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$tmp/bin" "$tmp/apt/sources.list.d"
# Mirrors of the machine's own (names that resolve nowhere).
cat >"$tmp/apt/sources.list" <<'EOF'
# a comment
deb [arch=amd64] http://mirror.invalid/debian bookworm main contrib
EOF
cat >"$tmp/apt/sources.list.d/debian.sources" <<'EOF'
Types: deb
# a comment
URIs: http://other.invalid/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://disabled.invalid/debian
Suites: bookworm
Components: main
Enabled: no
EOF
cat >"$tmp/bin/apt-get" <<'EOF'
#!/bin/sh
echo "Get:1 http://mirror.invalid/debian bookworm InRelease [151 kB]"
echo "apt-get $*" >>"$APT_CALLS"
for a in "$@"; do
  [ "$a" = source ] && mkdir -p qt6-base-6.4.2+dfsg/LICENSES && echo "dpkg-source: info: extracting qt6-base"
done
exit 0
EOF
chmod +x "$tmp/bin/apt-get"
export APT_CALLS=$tmp/apt-calls PATH=$tmp/bin:$PATH VORPASS_WIN_CACHE=$tmp/cache VORPASS_WIN_QT_TARBALL=

# shellcheck source=/dev/null
source "$script" || fail "cannot source $script"
set +e
as_root() { "$@"; }
# The same function, on the temporary apt folder.
eval "$(declare -f ensure_deb_src | sed "s|/etc/apt|$tmp/apt|g")"

fetch_qt_source 6.4.2+dfsg-10 >"$tmp/stdout" 2>"$tmp/stderr" || fail "fetch_qt_source failed: $(cat "$tmp/stderr")"
[ "$(qt_source_dir)" = "$tmp/cache/src/qt6-base-6.4.2+dfsg" ] || fail "the Qt source folder is '$(qt_source_dir)'"
[ -s "$tmp/stdout" ] && fail "apt-get's log reached standard output: $(head -n2 "$tmp/stdout")"
grep -qx 'deb-src \[arch=amd64\] http://mirror.invalid/debian bookworm main contrib' \
  "$tmp/apt/sources.list.d/vorpass-deb-src.list" || fail "no deb-src line beside the deb line"
sources=$tmp/apt/sources.list.d/vorpass-deb-src.sources
[ "$(grep -c '^Types: deb-src$' "$sources")" = 1 ] || fail "not one deb-src stanza: $(cat "$sources")"
for line in 'URIs: http://other.invalid/debian' 'Suites: bookworm bookworm-updates' 'Components: main' \
    'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg'; do
  grep -qx "$line" "$sources" || fail "the deb-src stanza lacks '$line': $(cat "$sources")"
done
grep -q disabled "$sources" && fail "a disabled entry was copied"
grep -qx 'apt-get -o DPkg::Lock::Timeout=900 update -q' "$APT_CALLS" || fail "no apt-get update after adding it"
grep -qx 'apt-get source -q qt6-base=6.4.2+dfsg-10' "$APT_CALLS" || fail "no apt-get source: $(cat "$APT_CALLS")"
# Fetched once: a second call finds the folder and fetches nothing.
: >"$APT_CALLS"
fetch_qt_source 6.4.2+dfsg-10 >"$tmp/stdout" 2>&1 || fail "the second fetch_qt_source failed"
[ "$(qt_source_dir)" = "$tmp/cache/src/qt6-base-6.4.2+dfsg" ] || fail "the second time the folder is '$(qt_source_dir)'"
[ -s "$APT_CALLS" ] && fail "the second time apt-get ran: $(cat "$APT_CALLS")"
echo "PASS: the Qt source is fetched with a deb-src entry added, and no log in its path"
