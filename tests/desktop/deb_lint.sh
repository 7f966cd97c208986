#!/usr/bin/env bash
# Checks the Debian package as a packager would: lintian prints no error and
# no warning (overrides only in packaging/debian/vorpass.lintian-overrides,
# each with its reason); the program carries Debian's hardening (fortify,
# stack protector, relro, bindnow, PIE) and no private Qt symbols (which would
# tie it to one exact Qt build); the documentation Debian asks for is there;
# and the dependencies the program needs at run time are declared.
# Usage: deb_lint.sh out/vorpass_VERSION-REVISION_ARCH.deb [BUILD_DIR]
# BUILD_DIR (the package's build folder) lets the compile commands show
# fortify where the binary cannot.
set -euo pipefail
deb=$1 build=${2:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/vorpass-lint.XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

# Errors and warnings fail; the info and pedantic tags are shown, not counted.
# (In a temporary folder of ours: lintian leaves a cache file in its TMPDIR.)
TMPDIR=$work lintian --info --display-info --fail-on error,warning "$deb" 2>&1 \
    | grep -v '^running with root privileges' | tee "$work/lintian.log" || fail "lintian"
grep -q '^[EW]: ' "$work/lintian.log" && fail "lintian reports errors or warnings"

# Every override has its reason: a comment line right above it.
overrides=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/lintian/overrides/vorpass 2>/dev/null || true)
awk '/^#/ { reason = 1; next } /^[^[:space:]]/ { if (!reason) { print; bad = 1 } reason = 0 } END { exit bad }' \
    <<<"$overrides" || fail "lintian override without a reason on the line above"

dpkg-deb -x "$deb" "$work/root"
# Every ELF file shipped (the starter, its window part, the Wayland part):
# PIE for programs, stack protector, relro, bindnow. Plain hardening-check
# fails two checks that Debian 12 itself cannot pass, and only those:
# "Control flow integrity" (dpkg-buildflags of Debian 12 adds no
# -fcf-protection; Debian 13's does) and, on a part with no call fortify can
# check (the Wayland part), "Fortify Source functions". Fortify is then
# checked in the compile commands: a call whose buffer size the compiler
# proves safe, or cannot know, links no checking variant of glibc.
elves=()
while IFS= read -r -d '' f; do
    [ "$(head -c4 "$f" | od -An -c | tr -d ' ')" = '177ELF' ] && elves+=("$f")
done < <(find "$work/root" -type f -print0 | sort -z)
[ ${#elves[@]} -ge 2 ] || fail "expected the program and its window part, found ${#elves[@]} ELF files"
unfortified=0
for elf in "${elves[@]}"; do
    hardening-check --nocfprotection "$elf" >"$work/hardening.log" 2>&1 || true
    cat "$work/hardening.log"
    features=('Stack protected' 'Read-only relocations' 'Immediate binding')
    # A shared object is position independent by nature; the check is for programs.
    [[ $elf == */bin/* ]] && features+=('Position Independent Executable')
    for feature in "${features[@]}"; do
        grep -q "^ $feature: yes" "$work/hardening.log" \
            || fail "hardening-check ${elf#"$work/root"}: $feature is not yes"
    done
    grep -q '^ Fortify Source functions: yes' "$work/hardening.log" || unfortified=1
    # Plain hardening-check: nothing else is "no".
    hardening-check "$elf" >"$work/plain.log" 2>&1 || true
    others=$(grep -E '^ [^:]+: no' "$work/plain.log" | grep -vE '^ (Control flow integrity|Fortify Source functions): no' \
        | grep -v 'regular shared library (ignored)' || true)
    [ -z "$others" ] || fail "hardening-check ${elf#"$work/root"} fails more than Debian 12 must: $others"
done
if ((unfortified)); then
    if [ -z "$build" ]; then
        fail "hardening-check: no fortified functions (give the build folder to check the compile flags)"
    elif [ ! -f "$build/compile_commands.json" ]; then
        fail "$build/compile_commands.json missing"
    else
        # Every file of the program compiled with fortify and optimisation.
        total=$(grep -c '"command":' "$build/compile_commands.json")
        fortified=$(grep '"command":' "$build/compile_commands.json" | grep -- '-D_FORTIFY_SOURCE=[23]' \
            | grep -c -- ' -O[123s] ')
        ((total > 0 && fortified == total)) \
            || fail "only $fortified of $total files compiled with -D_FORTIFY_SOURCE and optimisation"
        echo "fortify: all $total files compiled with -D_FORTIFY_SOURCE and optimisation (no checking variant linked)"
    fi
fi
# The dynamic symbols the program takes from Qt: none of its private API.
if objdump -T "$work/root/usr/bin/vorpass" | grep -q 'Qt_6_PRIVATE_API'; then
    fail "the program uses private Qt symbols: $(objdump -T "$work/root/usr/bin/vorpass" | grep -m3 Qt_6_PRIVATE_API)"
fi

doc=$work/root/usr/share/doc/vorpass
for f in "$doc/copyright" "$doc/changelog.Debian.gz" \
         "$work/root/usr/share/man/man1/vorpass.1.gz" "$work/root/usr/share/man/ja/man1/vorpass.1.gz"; do
    [ -f "$f" ] || fail "${f#"$work/root"} missing"
done
head -n1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    || fail "copyright is not in the machine-readable format"
# The project's licence, as the copyright file and the AppStream metadata say it.
awk '/^Files: \*$/ { all = 1; next } all && /^License:/ { print; exit }' "$doc/copyright" | grep -qx 'License: GPL-3+' \
    || fail "copyright does not give GPL-3+ for the program's files"
grep -q '<project_license>GPL-3.0-or-later</project_license>' \
    "$work/root/usr/share/metainfo/io.github.vorpass.VorPass.metainfo.xml" \
    || fail "the AppStream metadata does not say GPL-3.0-or-later"
# The newest changelog entry is this package's version.
version=$(dpkg-deb --field "$deb" Version)
newest=$(zcat "$doc/changelog.Debian.gz" | sed -n '1s/^vorpass (\([^)]*\)).*/\1/p')
[ "$newest" = "$version" ] || fail "newest changelog entry is '$newest', the package is $version"

depends=$(dpkg-deb --field "$deb" Depends)
recommends=$(dpkg-deb --field "$deb" Recommends)
for p in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins fonts-ipafont-gothic \
         qt6-translations-l10n xdg-utils; do
    grep -Eq "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done
grep -Eq "(^|, )qt6-wayland( |,|$)" <<<"$depends, $recommends" || fail "neither Depends nor Recommends has qt6-wayland"
grep -Eq "(^|, )wl-clipboard( |,|$)" <<<"$depends, $recommends" || fail "neither Depends nor Recommends has wl-clipboard"

((status == 0)) && echo "PASS: $(basename "$deb"): lintian clean, hardened, documented, dependencies declared"
exit $status
