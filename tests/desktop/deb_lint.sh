#!/usr/bin/env bash
# Checks the Debian package as a packager would: lintian prints no error and
# no warning (overrides only in packaging/debian/vorpass.lintian-overrides,
# each with its reason); the program carries Debian's hardening (fortify,
# stack protector, relro, bindnow, PIE) and no private Qt symbols (which would
# tie it to one exact Qt build); the documentation Debian asks for is there;
# and the dependencies the program needs at run time are declared.
# Usage: deb_lint.sh out/vorpass_VERSION-REVISION_ARCH.deb
set -euo pipefail
deb=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/vorpass-lint.XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

# Errors and warnings fail; the info and pedantic tags are shown, not counted.
lintian --info --display-info --fail-on error,warning "$deb" 2>&1 \
    | grep -v '^running with root privileges' | tee "$work/lintian.log" || fail "lintian"
grep -q '^[EW]: ' "$work/lintian.log" && fail "lintian reports errors or warnings"

dpkg-deb -x "$deb" "$work/root"
hardening-check "$work/root/usr/bin/vorpass" || fail "hardening-check"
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
# The newest changelog entry is this package's version.
version=$(dpkg-deb --field "$deb" Version)
newest=$(zcat "$doc/changelog.Debian.gz" | sed -n '1s/^vorpass (\([^)]*\)).*/\1/p')
[ "$newest" = "$version" ] || fail "newest changelog entry is '$newest', the package is $version"

depends=$(dpkg-deb --field "$deb" Depends)
recommends=$(dpkg-deb --field "$deb" Recommends)
for p in libqt6widgets6 libqt6gui6 libqt6core6 libqt6network6 qt6-qpa-plugins fonts-ipafont-gothic \
         qt6-translations-l10n xdg-utils; do
    grep -Eq "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done
grep -Eq "(^|, )qt6-wayland( |,|$)" <<<"$depends, $recommends" || fail "neither Depends nor Recommends has qt6-wayland"

((status == 0)) && echo "PASS: $(basename "$deb"): lintian clean, hardened, documented, dependencies declared"
exit $status
