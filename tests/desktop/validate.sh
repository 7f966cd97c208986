#!/usr/bin/env bash
# The launcher and the AppStream metadata pass their validators, the
# metadata's newest release is the project's version, and the Japanese manual
# page reads as Japanese.
# Usage: validate.sh PACKAGING_DIR VERSION
set -euo pipefail
dir=$1 version=$2
status=0

# desktop-file-validate exits non-zero on errors; its warnings fail here too.
id=io.github.vorpass.VorPass
out=$(desktop-file-validate "$dir/$id.desktop" 2>&1) || status=1
[ -n "$out" ] && { echo "$out"; grep -q -e 'error:' -e 'warning:' <<<"$out" && status=1; }

# Non-pedantic warnings fail.
appstreamcli validate --no-net --pedantic "$dir/$id.metainfo.xml" || status=1
# The id, the launcher's name and the name the program gives the desktop agree.
grep -q "<id>$id</id>" "$dir/$id.metainfo.xml" || { echo "FAIL: metadata id is not $id" >&2; status=1; }
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$dir/$id.metainfo.xml" \
    || { echo "FAIL: metadata launchable is not $id.desktop" >&2; status=1; }
grep -q "setDesktopFileName(QStringLiteral(\"$id\"))" "$dir/../src/app/main.cpp" \
    || { echo "FAIL: the program does not give the desktop the name $id" >&2; status=1; }
# The launcher's old name, installed by earlier packages, stays known to software centres.
grep -q '<id>vorpass.desktop</id>' "$dir/$id.metainfo.xml" \
    || { echo "FAIL: metadata does not provide the old launcher name vorpass.desktop" >&2; status=1; }

newest=$(grep -o '<release version="[^"]*"' "$dir/$id.metainfo.xml" | head -n1 | cut -d'"' -f2)
if [ "$newest" != "$version" ]; then
    echo "FAIL: newest release in the metadata is '$newest', the project is $version" >&2
    status=1
fi
# Japanese is written without spaces: none between two Japanese characters
# once the page is set, at a wide and a narrow terminal, and every line breaks.
export LC_ALL=C.UTF-8
ja='[\p{Han}\p{Hiragana}\p{Katakana}ー・、。（）「」]'
for width in 80 60; do
    page=$(groff -k -man -Tutf8 -ww -rLL=${width}n "$dir/man/vorpass.ja.1" 2>&1 | col -b)
    if grep -q "warning" <<<"$page"; then
        echo "FAIL: the Japanese manual page at $width columns:" >&2
        grep "warning" <<<"$page" >&2
        status=1
    fi
    if grep -P "$ja $ja" <<<"$page" >&2; then
        echo "FAIL: a space inside Japanese text of the manual page at $width columns (above)" >&2
        status=1
    fi
done
exit $status
