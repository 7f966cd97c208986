#!/usr/bin/env bash
# No file of the tree names a package registry's or mirror's host: sources
# and packages come through the ordinary clients (apt-get, apt-get source),
# from whatever mirror the machine is configured with.
#   no_registry_hosts.sh SOURCE_DIR
set -uo pipefail
src=$1
# Written as patterns, so that this file names none of them either.
hosts='(deb|snapshot|security|ftp[.a-z0-9-]*|httpredir|cdn-fastly|mirrors?)\.debian\.(org|net)'
hosts+='|archive\.ubuntu\.com|security\.ubuntu\.com|ppa\.launchpad(content)?\.net'
hosts+='|registry\.npmjs\.org|registry\.yarnpkg\.com|pypi\.(org|python\.org)|files\.pythonhosted\.org'
hosts+='|crates\.io|static\.crates\.io|proxy\.golang\.org|repo1?\.maven\.org|rubygems\.org|packagist\.org'
hosts+='|nuget\.org|download\.qt\.io'
cd "$src" || exit 1
if git rev-parse --git-dir >/dev/null 2>&1; then
    files() { git ls-files -z --cached --others --exclude-standard; }
else
    files() { find . \( -path ./build -o -path ./out -o -path ./portable -o -path ./.git \) -prune -o -type f -print0; }
fi
found=$(files | xargs -0 grep -InE "$hosts" 2>/dev/null)
if [ -n "$found" ]; then
    echo "FAIL: registry or mirror hosts named in the tree:" >&2
    echo "$found" >&2
    exit 1
fi
echo "PASS: no file names a package registry's or mirror's host"
