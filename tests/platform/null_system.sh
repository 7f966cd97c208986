#!/usr/bin/env bash
# The null system backend (Qt alone) builds the whole program and carries
# the core: a build with VORPASS_SYSTEM=null (no optimisation, to be quick),
# whose unit tests of the files then run on it. The one rule the null backend
# keeps differently: it follows no symbolic link (Qt does not tell who owns
# one), so that case is left out. Then the program itself starts.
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
# No system backend's source went into the program (the X test tools build
# the X11 backend's plain-xcb part for themselves).
if grep -E '"command": .* -o src/.*/src/platform/(posix|linux|win|x11|wayland)/' "$build/compile_commands.json" >/dev/null; then
  fail "a system or window-system backend's source is in the null build"
fi

export QT_QPA_PLATFORM=offscreen
"$build/tests/unit/tst_util" || fail tst_util
"$build/tests/unit/tst_store" || fail tst_store
mapfile -t functions < <("$build/tests/unit/tst_linefile" -functions | sed 's/()$//' | grep -vx writesThroughLinks)
[ "${#functions[@]}" -gt 5 ] || fail "tst_linefile lists too few functions"
"$build/tests/unit/tst_linefile" "${functions[@]}" || fail tst_linefile

# The starter finds its window part beside itself from how it was started
# (Qt alone cannot tell it its folder before an application object exists),
# also started by a bare name through PATH, and keeps running offscreen.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
# A copy of its own: it keeps its files beside itself.
mkdir "$runtime/bin"
cp "$build/bin/vorpass" "$build/bin/libvorpass-window.so" "$runtime/bin/"
for how in path name; do
  if [ "$how" = path ]; then
    XDG_RUNTIME_DIR=$runtime XDG_DATA_HOME=$runtime/data "$runtime/bin/vorpass" >"$runtime/out" 2>&1 &
  else
    (cd "$runtime" && PATH=$runtime/bin:$PATH XDG_RUNTIME_DIR=$runtime XDG_DATA_HOME=$runtime/data \
      exec vorpass) >"$runtime/out" 2>&1 &
  fi
  starter=$!
  sleep 3
  kill -0 "$starter" 2>/dev/null || { wait "$starter"; fail "the null program ($how) ended with $?: $(cat "$runtime/out")"; }
  kill "$starter"; wait "$starter" 2>/dev/null || true
  ! grep -q "cannot be loaded" "$runtime/out" || fail "the null starter ($how) said: $(cat "$runtime/out")"
done

rm -rf "$runtime"
trap - EXIT

# Its window, on a real display: the first password, typed again in the
# prompt that confirms it, opens the account view.
set +e
source "$src/tests/e2e/lib.sh"
x_start
app=$(app_dir "$build/bin/vorpass")
start_app "$app"
xdotool type --delay 30 "first-pass"
xdotool key Return
prompt_up() { xdotool search --onlyvisible --name 'VorPass' | grep -vx "$vp" >/dev/null; }
wait_until 5 prompt_up || fail "the null program did not ask for the first password again"
sleep 0.3
xdotool type --delay 30 "first-pass"
xdotool key Return
wait_until 5 account_view_open || fail "the null program's first password did not open the account view"
echo "null system backend: built, tested, started"
