#!/usr/bin/env bash
# The portable folder and its zip may be handed out: they carry the program's
# licence, Qt's licence texts and Debian's copyright file of the Qt source,
# the MinGW runtime's notices, libsodium's licence, the program's own source,
# and a notice that names every Qt library and translation shipped, the Qt
# version and the Debian source packages they were built from.
#   licences.sh PORTABLE_FOLDER ZIP PROJECT_LICENSE QT_VERSION
set -uo pipefail
dir=$1 zip=$2 license=$3 qt=$4
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
[ -d "$dir" ] || { echo "FAIL: no portable folder $dir (scripts/windows build)" >&2; exit 1; }
[ -f "$zip" ] || { echo "FAIL: no zip $zip (scripts/windows build)" >&2; exit 1; }

cmp -s "$license" "$dir/LICENSE.txt" || fail "LICENSE.txt is not the project's LICENSE"
grep -q 'GNU GENERAL PUBLIC LICENSE' "$dir/LICENSE.txt" || fail "LICENSE.txt is not the GPL"
wanted=(LICENSE.txt licenses/README.txt)
for f in LGPL-3.0-only.txt GPL-2.0-only.txt GPL-3.0-only.txt Qt-GPL-exception-1.0.txt qt6-base.copyright; do
    wanted+=("licenses/Qt/$f")
done
wanted+=(licenses/MinGW/libstdc++-libgcc.copyright licenses/MinGW/libwinpthread.copyright)
# libsodium, linked in statically.
wanted+=(licenses/libsodium/LICENSE licenses/libsodium/libsodium.copyright)
# Qt's Japanese texts, from Debian's qt6-translations.
wanted+=(licenses/Qt/qt6-translations.copyright)
# The program's own source.
source_zip=$(cd "$dir" && ls source/vorpass-*-source.zip 2>/dev/null | head -n1)
[ -n "$source_zip" ] && wanted+=("$source_zip") || fail "no source/vorpass-VERSION-source.zip"
for f in "${wanted[@]}"; do
    [ -s "$dir/$f" ] || fail "$f missing or empty"
done
grep -q 'GNU LESSER GENERAL PUBLIC LICENSE' "$dir/licenses/Qt/LGPL-3.0-only.txt" || fail "no LGPL-3.0 text"
grep -q '^Upstream-Name: .*[Qq]t' "$dir/licenses/Qt/qt6-base.copyright" \
    || fail "qt6-base.copyright is not Debian's copyright file of Qt"

notice=$(tr -d '\r' <"$dir/licenses/README.txt")
grep -q "^Qt $qt\$" <<<"$notice" || fail "the notice does not name Qt $qt"
grep -Eq "apt-get source qt6-base=$qt\+[^ ]+-[0-9]+\$" <<<"$notice" \
    || fail "the notice does not name Debian's qt6-base $qt source package"
grep -q 'GNU Lesser' <<<"$notice" || fail "the notice does not name the LGPL"
grep -Eq 'apt-get source libsodium=[^ ]+-[0-9]' <<<"$notice" \
    || fail "the notice does not name Debian's libsodium source package"
grep -q '^Upstream-Name: \(lib\)\?sodium' "$dir/licenses/libsodium/libsodium.copyright" \
    || fail "libsodium.copyright is not Debian's copyright file of libsodium"
# Every Qt library and plugin shipped, and every MinGW runtime DLL, is named.
while IFS= read -r dll; do
    grep -qF "${dll#"$dir/"}" <<<"$notice" || fail "the notice does not name ${dll#"$dir/"}"
done < <(find "$dir" -name '*.dll' ! -name 'vorpass-window.dll' | sort)

# Every other file shipped that is not the program's own is named too.
while IFS= read -r f; do
    grep -qF "${f#"$dir/"}" <<<"$notice" || fail "the notice does not name ${f#"$dir/"}"
done < <(find "$dir" -name '*.qm' | sort)
grep -Eq 'apt-get source qt6-translations=[^ ]+-[0-9]' <<<"$notice" \
    || fail "the notice does not name Debian's qt6-translations source package"
# The source is the tree's: its build files and the program's code.
if [ -n "$source_zip" ]; then
    sources=$(unzip -Z1 "$dir/$source_zip") || fail "unzip cannot list $source_zip"
    for f in CMakeLists.txt LICENSE scripts/windows src/app/CMakeLists.txt; do
        grep -qE "^[^/]+/$f\$" <<<"$sources" || fail "$source_zip lacks $f"
    done
    grep -qF "$source_zip" <<<"$notice" || fail "the notice does not name $source_zip"
fi

# The zip carries the same files.
listing=$(unzip -Z1 "$zip") || fail "unzip cannot list $zip"
for f in "${wanted[@]}"; do
    grep -qxF "VorPass/$f" <<<"$listing" || fail "the zip lacks VorPass/$f"
done
((status == 0)) && echo "PASS: the folder and the zip carry the licences and the Qt notice"
exit $status
