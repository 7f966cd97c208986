# Real-window test library: a private Xvfb (free display number) with
# openbox, and helpers to find windows and take screenshots.
# Source it, then call x_start [--no-wm] (E2E_SCREEN=WxHxD for another screen than
# 1280x800x24); everything started is ended on exit.
#
#   wait_for_window NAME [TIMEOUT_S]   prints the id of a visible window whose name matches
#   wait_for_active ID [TIMEOUT_S]     waits until ID is the active window
#   wait_until TIMEOUT_S CMD...        retries CMD until it succeeds
#   screenshot FILE                    the whole screen as a PNG
#   track_pid PID                      end PID too on exit
#   paste_clipboard                    the clipboard's text as a focused program pastes it
#   track_display :N                   on exit, remove a stale lock of display N (XWayland)
#   TAB_COUNT, FIELD_COUNT             the program's account tabs and fields, read from its source

set -uo pipefail

# The counts as the program has them, so a test of the window's keys and
# places follows them.
E2E_CORE=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../src/core" && pwd)
TAB_COUNT=$(sed -n 's/.*static constexpr int TabCount = \([0-9][0-9]*\);.*/\1/p' "$E2E_CORE/AccountBook.h")
FIELD_COUNT=$(sed -n 's/.*std::array<AccountFieldInfo, \([0-9][0-9]*\)> AccountFields.*/\1/p' "$E2E_CORE/AccountBook.h")
# (A count not found would turn every key sequence wrong: stop at once.)
[ -n "$TAB_COUNT" ] && [ -n "$FIELD_COUNT" ] || { echo "FAIL: no tab or field count in $E2E_CORE/AccountBook.h" >&2; exit 1; }

E2E_PIDS=()
E2E_DISPLAYS=()
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/vorpass-e2e.XXXXXX")

e2e_cleanup() {
    local pid
    for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
        pid=${E2E_PIDS[i]}
        kill "$pid" 2>/dev/null
    done
    for pid in "${E2E_PIDS[@]}"; do
        for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
        kill -9 "$pid" 2>/dev/null
    done
    # An X server ended by force (an XWayland whose compositor went first)
    # leaves its lock and socket behind.
    # (A compositor that holds the display for an XWayland it starts on
    # demand writes its own id there: reaped here, it no longer counts.)
    wait "${E2E_PIDS[@]}" 2>/dev/null
    local n lock
    # Displays held by a process of ours (mutter holds a second one of its own).
    for lock in /tmp/.X*-lock; do
        [ -f "$lock" ] || continue
        n=$(tr -d ' ' <"$lock" 2>/dev/null)
        for pid in "${E2E_PIDS[@]}"; do
            if [ "$pid" = "$n" ]; then n=${lock#/tmp/.X}; E2E_DISPLAYS+=("${n%-lock}"); break; fi
        done
    done
    for n in "${E2E_DISPLAYS[@]}"; do
        lock=/tmp/.X$n-lock
        [ -f "$lock" ] || continue
        for _ in $(seq 1 20); do server_alive "$lock" || break; sleep 0.1; done
        server_alive "$lock" || rm -f "$lock" "/tmp/.X11-unix/X$n"
    done
    rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT
trap 'exit 130' INT TERM

track_pid() { E2E_PIDS+=("$1"); }
# server_alive LOCK: the process named in an X lock file runs (a zombie does not).
server_alive() {
    local p
    p=$(tr -d ' ' <"$1" 2>/dev/null)
    [ -n "$p" ] && [ -r "/proc/$p/stat" ] && ! grep -q '^[0-9]* (.*) Z ' "/proc/$p/stat" 2>/dev/null
}
# track_display :N  removes the lock of display N on exit if its server is gone.
track_display() { E2E_DISPLAYS+=("${1#:}"); }

fail() { echo "FAIL: $*" >&2; exit 1; }

# wait_until TIMEOUT_S CMD... : 0 as soon as CMD succeeds, 1 after the timeout.
wait_until() {
    local timeout=$1; shift
    local end=$((SECONDS + timeout))
    until "$@" >/dev/null 2>&1; do
        ((SECONDS >= end)) && return 1
        sleep 0.05
    done
    return 0
}

x_start() {
    for tool in Xvfb xdotool; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool not installed" >&2; exit 77; }
    done
    local fifo="$E2E_TMP/displayfd"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN:-1280x800x24}" -nolisten tcp -noreset 3>"$fifo" 2>"$E2E_TMP/xvfb.log" &
    track_pid $!
    local number
    if ! read -r -t 10 number <"$fifo"; then
        cat "$E2E_TMP/xvfb.log" >&2
        fail "Xvfb did not start"
    fi
    export DISPLAY=":$number"
    # A runtime folder of the test's own: its single-instance lock and socket
    # meet no other run.
    export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
    mkdir -m 0700 -p "$XDG_RUNTIME_DIR"
    export QT_QPA_PLATFORM=xcb
    unset WAYLAND_DISPLAY
    wait_until 10 xdotool getdisplaygeometry || fail "display $DISPLAY not ready"

    if [ "${1:-}" != "--no-wm" ]; then
        command -v openbox >/dev/null || { echo "SKIP: openbox not installed" >&2; exit 77; }
        openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
        track_pid $!
        # Ready when it has claimed the screen and set _NET_SUPPORTING_WM_CHECK.
        wait_until 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' \
            || fail "openbox did not start"
    fi
}

# wait_for_window NAME [TIMEOUT_S]: prints the first visible window id.
wait_for_window() {
    local name=$1 timeout=${2:-10} id=""
    local end=$((SECONDS + timeout))
    while ((SECONDS < end)); do
        id=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.05
    done
    return 1
}

active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

wait_for_active() { wait_until "${2:-5}" active_is "$1"; }

# Whether X has the window mapped (visible, not minimised).
is_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable"; }

screenshot() {
    mkdir -p "$(dirname "$1")"
    import -window root "$1"
}

# copy_program PROGRAM DIR: DIR/vorpass and the private libraries it loads
# (the window part, the Wayland part), which lie beside it.
copy_program() {
    cp "$1" "$2/vorpass"
    cp "$(dirname "$1")"/libvorpass-*.so "$2/"
}

# app_dir PROGRAM: a folder of the test's own holding a copy of the program,
# so its .ini and .sec lie there. Prints the folder.
app_dir() {
    local dir="$E2E_TMP/app"
    mkdir -p "$dir"
    copy_program "$1" "$dir"
    echo "$dir"
}

# start_app DIR: starts DIR/vorpass and waits for its window; sets pid and vp.
start_app() {
    (cd "$1" && exec ./vorpass) >>"$E2E_TMP/vorpass.log" 2>&1 &
    pid=$!
    track_pid "$pid"
    vp=$(wait_for_window 'VorPass Ver1.8') || fail "no VorPass window"
    wait_for_active "$vp" || xdotool windowactivate --sync "$vp"
}

# window_geometry ID: client left, top, width and height.
window_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
        /^  Width:/{w=$2} /^  Height:/{h=$2} END{print x, y, w, h}'
}

# On the program's window $vp: its client area's width and place, whether
# the account view is open (the login view is narrower), a click in it.
width() { xwininfo -id "$vp" | awk '/^  Width:/{print $2}'; }
account_view_open() { [ "$(width)" -gt 600 ]; }
origin() { window_geometry "$vp" | cut -d' ' -f1,2; }
# The settings tab, after the account tabs (about 81 pixels each with the
# default names and font): its x on the tab bar, and a click on it.
settings_tab_x() { echo $((81 * TAB_COUNT + 47)); }
click_settings_tab() { click_at "$(settings_tab_x)" 16; }
# The y in the window of a place in the settings page's common settings, given
# from the group's top: the group lies below the fields' rows, 30 pixels each.
common_settings_y() { echo $((37 + 30 * FIELD_COUNT + $1)); }
# The settings page's Tab stops before its common settings: the row's fields,
# and the mask box before the password.
FIELD_STOPS=$((FIELD_COUNT + 1))
# repeat N WORD: WORD N times, for a key sequence.
repeat() {
    local i
    for ((i = 0; i < $1; ++i)); do printf '%s ' "$2"; done
}
# A number list of one value per tab: "5,5,5".
per_tab() {
    local out=$1 t
    for ((t = 1; t < TAB_COUNT; ++t)); do out+=",$1"; done
    echo "$out"
}
click_at() {
    local x y
    read -r x y < <(origin)
    xdotool mousemove $((x + $1)) $((y + $2)) click 1
    sleep 0.3
}

# close_app: Alt+F4 to the window, then waits for the process to end.
close_app() {
    xdotool windowactivate --sync "$vp" >/dev/null 2>&1
    xdotool key alt+F4
    wait_until 10 sh -c "! kill -0 $pid" || fail "the program did not close"
}

# screenshot_window ID FILE: one window's client area as a PNG.
screenshot_window() {
    mkdir -p "$(dirname "$2")"
    import -window "$1" "$2"
}

# paste_clipboard: the clipboard's text as the program with the focus gets
# it (a password is served to no background reader such as xclip). The
# paster's window takes the focus for a moment; the window manager then
# gives it back. Fails when the paster could not get the focus or no X
# server: such a read never counts as an empty clipboard. No owner or no
# text reads as empty.
paste_clipboard() {
    local rc=0
    "${XPASTE:?the test needs XPASTE, the paster built beside the program}" || rc=$?
    [ "$rc" -le 1 ]
}

# The window's row menu and boxes, for scripts that keep the window in vp.
# menu_item UPS: opens the row menu and picks the item UPS steps above its end.
menu_item() {
    xdotool windowactivate --sync "$vp" >/dev/null 2>&1
    xdotool key shift+F10
    sleep 0.5
    for _ in $(seq 1 "$1"); do xdotool key Up; sleep 0.1; done
    xdotool key Return
}
# dialog NAME: waits for a dialog window and makes it active.
dialog() {
    local id
    id=$(wait_for_window "$1") || fail "no '$1' window"
    xdotool windowactivate --sync "$id" >/dev/null 2>&1
    wait_for_active "$id" || true
    sleep 0.4
    echo "$id"
}
# box: the newest box over the window (it has the window's caption too).
box() {
    local id
    wait_until 20 sh -c '[ "$(xdotool search --onlyvisible --name "VorPass Ver1.8" | wc -l)" -ge 2 ]' ||
        fail "no box"
    id=$(xdotool search --onlyvisible --name 'VorPass Ver1.8' | grep -v "^$vp\$" | tail -n1)
    xdotool windowactivate --sync "$id" >/dev/null 2>&1
    sleep 0.3
    echo "$id"
}
# box_gone: waits until only the window is left.
box_gone() {
    wait_until 20 sh -c '[ "$(xdotool search --onlyvisible --name "VorPass Ver1.8" | wc -l)" -le 1 ]' ||
        fail "a box stayed open"
}
