#!/usr/bin/env bash
# The null system backend (Qt alone) builds the whole program and carries
# the core: a build with VORPASS_SYSTEM=null (no optimisation, to be quick),
# whose unit tests of the files then run on it. The one rule the null backend
# keeps differently: it follows no symbolic link (Qt does not tell who owns
# one), so that case is left out.
#   null_system.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$build"
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE= -DVORPASS_SYSTEM=null \
  >"$build/configure.log" 2>&1 || { cat "$build/configure.log" >&2; fail "configure"; }
grep -q 'VorPass system backend: null$' "$build/configure.log" || fail "the null backend was not chosen"
cmake --build "$build" -j2 --target vorpass tst_util tst_store tst_linefile || fail "build"
# No system backend's source went into the build.
if grep -E '/src/platform/(posix|linux|win|x11|wayland)/' "$build/compile_commands.json" >/dev/null; then
  fail "a system or window-system backend's source is in the null build"
fi

export QT_QPA_PLATFORM=offscreen
"$build/tests/unit/tst_util" || fail tst_util
"$build/tests/unit/tst_store" || fail tst_store
mapfile -t functions < <("$build/tests/unit/tst_linefile" -functions | sed 's/()$//' | grep -vx writesThroughLinks)
[ "${#functions[@]}" -gt 5 ] || fail "tst_linefile lists too few functions"
"$build/tests/unit/tst_linefile" "${functions[@]}" || fail tst_linefile

# The null starter cannot know its own folder: it looks for its window part
# only where an installed program keeps it (absent here), says so and ends
# with 1, rather than load one by a bare name.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
status=0
out=$(XDG_RUNTIME_DIR=$runtime "$build/bin/vorpass" 2>&1) || status=$?
[ "$status" -eq 1 ] || fail "the null starter ended with $status: $out"
grep -q "libvorpass-window.so cannot be loaded" <<<"$out" || fail "the null starter said: $out"
echo "null system backend: built and tested"
