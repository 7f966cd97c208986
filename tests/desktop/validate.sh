#!/usr/bin/env bash
# The launcher and the AppStream metadata pass their validators, and the
# metadata's newest release is the project's version.
# Usage: validate.sh PACKAGING_DIR VERSION
set -euo pipefail
dir=$1 version=$2
status=0

# desktop-file-validate exits non-zero on errors; its warnings fail here too.
out=$(desktop-file-validate "$dir/vorpass.desktop" 2>&1) || status=1
[ -n "$out" ] && { echo "$out"; grep -q -e 'error:' -e 'warning:' <<<"$out" && status=1; }

# Non-pedantic warnings fail. The one waived: the id is the launcher's base
# name "vorpass" (the name the program gives the desktop), not a reverse
# domain name.
appstreamcli validate --no-net --pedantic \
    --override=cid-desktopapp-is-not-rdns=info "$dir/vorpass.metainfo.xml" || status=1

newest=$(grep -o '<release version="[^"]*"' "$dir/vorpass.metainfo.xml" | head -n1 | cut -d'"' -f2)
if [ "$newest" != "$version" ]; then
    echo "FAIL: newest release in the metadata is '$newest', the project is $version" >&2
    status=1
fi
exit $status
