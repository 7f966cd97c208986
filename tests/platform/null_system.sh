#!/usr/bin/env bash
# The null system backend (Qt alone) builds and carries the core: a build of
# the core libraries with VORPASS_SYSTEM=null, whose unit tests of the files
# then run on it. The one rule the null backend keeps differently: it follows
# no symbolic link (Qt does not tell who owns one), so that case is left out.
#   null_system.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORPASS_CORE_ONLY=ON -DVORPASS_SYSTEM=null \
  >"$build.configure.log" 2>&1 || { cat "$build.configure.log" >&2; fail "configure"; }
grep -q 'VorPass system backend: null$' "$build.configure.log" || fail "the null backend was not chosen"
cmake --build "$build" -j2 --target tst_util tst_store tst_linefile || fail "build"
# No system backend's source went into the build.
if grep -E '/(posix|linux|win)/' "$build/compile_commands.json" >/dev/null; then
  fail "a system backend's source is in the null build"
fi

export QT_QPA_PLATFORM=offscreen
"$build/tests/unit/tst_util" || fail tst_util
"$build/tests/unit/tst_store" || fail tst_store
mapfile -t functions < <("$build/tests/unit/tst_linefile" -functions | sed 's/()$//' | grep -vx writesThroughLinks)
[ "${#functions[@]}" -gt 5 ] || fail "tst_linefile lists too few functions"
"$build/tests/unit/tst_linefile" "${functions[@]}" || fail tst_linefile
echo "null system backend: built and tested"
