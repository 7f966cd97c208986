#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks every file both ways
# (each expected file is there, nothing else is), the icons' sizes, the
# installed metadata; then that the installed program, run by a user who
# cannot write its folder, keeps its files in the per-user data folder.
# Usage: install_check.sh BUILD_DIR SOURCE_DIR "ICON_SIZES"
set -euo pipefail
build=$1 src=$2 sizes=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/vorpass-install.XXXXXX")
pid=""
cleanup() {
    [ -z "$pid" ] || kill -9 "$pid" 2>/dev/null || true
    chmod -R u+w "$work" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# Another user runs the program below: let it through to the prefix.
chmod 755 "$work"
prefix=$work/prefix
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }

# The private library folder as this build was configured (lib, or lib/<triplet>).
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
# What must be installed, and nothing more.
expected=(
    bin/vorpass
    $libdir/vorpass/libvorpass-window.so
    $libdir/vorpass/libvorpass-wayland.so
    share/applications/io.github.vorpass.VorPass.desktop
    share/metainfo/io.github.vorpass.VorPass.metainfo.xml
    share/icons/hicolor/scalable/apps/vorpass.svg
    share/icons/hicolor/symbolic/apps/vorpass-symbolic.svg
    share/man/man1/vorpass.1.gz
    share/man/ja/man1/vorpass.1.gz
    share/doc/vorpass/copyright
    share/doc/vorpass/changelog.Debian.gz
    share/lintian/overrides/vorpass
)
for s in $sizes; do expected+=("share/icons/hicolor/${s}x${s}/apps/vorpass.png"); done
[ -f "$src/help/index.html" ] || fail "the help page help/index.html is missing from the source tree"
while IFS= read -r f; do expected+=("share/vorpass/help/$f"); done < <(cd "$src/help" && find . -type f | sed 's|^\./||')

diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort) \
    >"$work/diff" || { fail "installed files differ from the expected ('<' missing, '>' unexpected):"; cat "$work/diff" >&2; }

[ -x "$prefix/bin/vorpass" ] || fail "bin/vorpass is not executable"
for f in "${expected[@]}"; do
    case $f in bin/*) continue ;; esac
    [ -f "$prefix/$f" ] || continue
    perms=$(stat -c %a "$prefix/$f")
    [ "$perms" = 644 ] || fail "$f has mode $perms, not 644"
done
if [ -f "$src/help/index.html" ]; then
    cmp -s "$src/help/index.html" "$prefix/share/vorpass/help/index.html" || fail "help/index.html differs from the source"
fi

# PNG: the width and height are the big-endian words at bytes 16 and 20.
for s in $sizes; do
    png=$prefix/share/icons/hicolor/${s}x${s}/apps/vorpass.png
    [ -f "$png" ] || continue
    read -r -a b < <(od -An -tu1 -j16 -N8 "$png")
    w=$(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]))
    h=$(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7]))
    [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "$png is not a PNG"
    [ "$w" = "$s" ] && [ "$h" = "$s" ] || fail "${s}x${s} icon is ${w}x${h}"
done
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/vorpass.svg" || fail "the scalable icon is not an SVG"
# The symbolic icon is drawn in one colour, which the desktop replaces.
symbolic=$prefix/share/icons/hicolor/symbolic/apps/vorpass-symbolic.svg
grep -q '<svg' "$symbolic" || fail "the symbolic icon is not an SVG"
colours=$(grep -oE '#[0-9a-fA-F]{3,6}\b' "$symbolic" | sort -u)
[ "$(wc -l <<<"$colours")" = 1 ] || fail "the symbolic icon has more than one colour: $colours"

# The installed launcher, icon and metadata fit together.
desktop-file-validate "$prefix/share/applications/io.github.vorpass.VorPass.desktop" || fail "installed launcher does not validate"
appstreamcli validate-tree --no-net "$prefix" >"$work/tree.log" 2>&1 \
    || { fail "appstreamcli validate-tree:"; cat "$work/tree.log" >&2; }

# The installed program keeps its files in the per-user data folder when its
# own folder cannot be written. Root can write anywhere: run it as nobody.
run_as=()
home=$work/home
mkdir -p "$home/.local/share/vorpass" "$work/run"
chmod 700 "$home/.local/share/vorpass" "$work/run"
if [ "$(id -u)" -eq 0 ]; then
    if command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
        chown -R nobody: "$home" "$work/run"
        run_as=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups --)
    else
        echo "SKIP: data folder check (no setpriv or no user nobody)" >&2
        exit $status
    fi
else
    chmod a-w "$prefix/bin"
fi
# Without a startup password the account view opens at once and SIGTERM
# closes it like 終了, which writes the configuration file.
printf '[Config]\r\nnPass=1\r\n' >"$home/.local/share/vorpass/vorpass.ini"
[ -n "${run_as[*]}" ] && chown nobody: "$home/.local/share/vorpass/vorpass.ini"
env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen \
    "${run_as[@]}" "$prefix/bin/vorpass" >"$work/run.log" 2>&1 &
pid=$!
# Listening for later starts comes just before the signal handlers.
for _ in $(seq 1 100); do
    compgen -G "$work/run/VorPassMtx018-*.socket" >/dev/null && break
    sleep 0.05
done
sleep 0.3
kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
kill -9 "$pid" 2>/dev/null || true
wait "$pid" || fail "the installed program exited with $? ($(cat "$work/run.log"))"
pid=""
grep -q '^Main=' "$home/.local/share/vorpass/vorpass.ini" \
    || fail "the installed program did not write ~/.local/share/vorpass/vorpass.ini"
compgen -G "$prefix/bin/vorpass.*" >/dev/null && fail "files written beside the installed program: $(ls "$prefix/bin")"

((status == 0)) && echo "PASS: install into a prefix: ${#expected[@]} files, data in the per-user folder"
exit $status
