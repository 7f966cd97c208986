#!/usr/bin/env bash
# The Debian package as a packager rebuilds it: the same tree, copied into
# another folder and built there again later under umask 002, gives the same
# bytes (no time of the build, no path, no order of the file system); its
# folders and files have Debian's modes whatever the umask; and it depends on
# the libraries the program opens itself.
#   deb_repro.sh SOURCE_DIR FIRST_OUT_DIR FIRST_BUILD_DIR
# The package in FIRST_OUT_DIR was built by scripts/package from SOURCE_DIR
# in FIRST_BUILD_DIR.
set -uo pipefail
src=$(realpath "$1") first_build=$(realpath -m "$3")
fail() { echo "FAIL: $*" >&2; exit 1; }
first=$(ls "$2"/vorpass_*.deb 2>/dev/null | head -n1)
[ -f "$first" ] || fail "no first package in $2"
command -v git >/dev/null && git -C "$src" rev-parse --git-dir >/dev/null 2>&1 ||
    { echo "SKIP: $src is not a git checkout"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/vorpass-repro.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The tree as it is (changes not yet committed included), as one commit of
# the same time as the tree's last one: the time the package takes by default.
copy=$work/checkout
mkdir -p "$copy"
git -C "$src" ls-files -z --cached --others --exclude-standard | (cd "$src" && xargs -0 cp --parents -t "$copy") ||
    fail "cannot copy the tree"
epoch=$(git -C "$src" log -1 --format=%ct)
(cd "$copy" && git init -q && git add -A &&
    GIT_AUTHOR_DATE=@$epoch GIT_COMMITTER_DATE=@$epoch git -c user.name=repro -c user.email=repro@invalid \
        commit -qm copy) || fail "cannot commit the copy"
# The build folder at the same place in the tree (its relative paths reach the
# compiled code through the moc includes).
rel=$(realpath -m --relative-to="$src" "$first_build")
[ "${rel#../}" = "$rel" ] || rel=build/package

(umask 002 && unset SOURCE_DATE_EPOCH &&
    VORPASS_PACKAGE_BUILD=$copy/$rel VORPASS_PACKAGE_OUT=$work/out "$copy/scripts/package") >"$work/build.log" 2>&1 ||
    { tail -n 30 "$work/build.log" >&2; fail "the second build failed"; }
second=$(ls "$work"/out/vorpass_*.deb) || fail "the second build made no package"

# Modes: folders 0755, files 0644 or 0755, whatever the umask.
listing=$(dpkg-deb -c "$second")
odd=$(awk '($1 ~ /^d/ && $1 != "drwxr-xr-x") || ($1 ~ /^-/ && $1 != "-rw-r--r--" && $1 != "-rwxr-xr-x")' <<<"$listing")
[ -z "$odd" ] || fail "built under umask 002, entries with other modes: $(head -n5 <<<"$odd")"
control_odd=$(dpkg-deb --ctrl-tarfile "$second" | tar -tv | awk '$1 ~ /^d/ ? $1 != "drwxr-xr-x" : $1 != "-rw-r--r--" && $1 != "-rwxr-xr-x"')
[ -z "$control_odd" ] || fail "control files with other modes: $control_odd"
echo "ok: folders and files have Debian's modes under umask 002"

# What the program opens by itself is in Depends: libsodium (the sealed file),
# libwayland-client (the Wayland part, which the program loads itself).
depends=$(dpkg-deb --field "$second" Depends)
for p in libsodium23 libwayland-client0; do
    grep -Eq "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done
echo "ok: Depends names libsodium23 and libwayland-client0"

if ! cmp -s "$first" "$second"; then
    for which in first second; do
        mkdir -p "$work/$which" && (cd "$work/$which" && ar x "${!which}" &&
            mkdir data control && tar -xf data.tar.* -C data && tar -xf control.tar.* -C control)
    done
    diff -r "$work/first/data" "$work/second/data" >&2
    diff -r "$work/first/control" "$work/second/control" >&2
    fail "two builds of the same tree differ: $first, $second"
fi
echo "PASS: two builds in two folders at two times are the same bytes ($(basename "$first"))"
