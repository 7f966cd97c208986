#!/usr/bin/env bash
# The two promises of a copy on a real compositor, nested in a private Xvfb
# so that xdotool's keys reach it through the compositor's own seat: after
# Ctrl+P the window the user came from has the keyboard focus again, and the
# password is gone from the clipboard after the delay and after the program.
#   compositors.sh COMPOSITOR MODE VORPASS VPFILE WLTOKEN
#   COMPOSITOR: weston, kwin, mutter or sway; MODE: wayland (the program and
#   the other window as Wayland clients) or xwayland (both as X11 clients).
# A compositor that cannot start fails the test. What a compositor cannot do
# is printed as "note:" and written into the table of docs/DESKTOPS.md.
source "$(dirname "$0")/lib.sh"
compositor=$1 mode=$2 prog=$3 vpfile=$4 wltoken=$5
secret='S3cr3t pass!'
delay=8

need() { for tool; do command -v "$tool" >/dev/null || { echo "SKIP: $tool not installed (scripts/deps)"; exit 77; }; done; }
need wl-paste weston-terminal xclip xterm Xwayland setpriv
case $compositor in
weston) need weston ;;
kwin) need kwin_wayland ;;
mutter) need mutter dbus-daemon ;;
sway) need sway ;;
*) fail "unknown compositor $compositor" ;;
esac
qtplugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
ls "$qtplugins"/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
    { echo "SKIP: Qt's Wayland plugin not installed (qt6-wayland)"; exit 77; }

x_start --no-wm
xwayland=$([ "$mode" = xwayland ] && echo 1 || echo 0)
xw_file="$E2E_TMP/xdisplay"
# A client the compositor starts writes the X display of its XWayland here.
report_display="$E2E_TMP/report-display"
# It stays until the test ends it (a compositor may end with its client):
# it leaves its process id beside, since the compositor may outlive it.
xw_pid_file="$E2E_TMP/report-display.pid"
printf '#!/bin/sh\necho $$ >%s\necho "$DISPLAY $XAUTHORITY" >%s\nexec sleep 600\n' "$xw_pid_file" "$xw_file" >"$report_display"
chmod 0755 "$report_display"

start_weston() {
    weston --backend=x11-backend.so --socket=vorpass-wl --width=1024 --height=700 --idle-time=0 \
        $([ $xwayland = 1 ] && echo --xwayland) >"$E2E_TMP/compositor.log" 2>&1 &
    track_pid $!
    export WAYLAND_DISPLAY=vorpass-wl
    if [ $xwayland = 1 ]; then
        wait_until 15 grep -q 'xserver listening on display' "$E2E_TMP/compositor.log" || fail "weston started no XWayland"
        sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$E2E_TMP/compositor.log" | head -n1 >"$xw_file"
    fi
}

start_kwin() {
    # Debian's kwin_wayland carries a file capability that a container may
    # refuse; a plain copy runs (its own Qt plugin wants the name kept).
    mkdir -p "$E2E_TMP/kwin"
    cp "$(command -v kwin_wayland)" "$E2E_TMP/kwin/kwin_wayland"
    local args=(--x11-display "$DISPLAY" --socket vorpass-wl --width 1024 --height 700)
    [ $xwayland = 1 ] && args+=(--xwayland "$report_display")
    "$E2E_TMP/kwin/kwin_wayland" "${args[@]}" >"$E2E_TMP/compositor.log" 2>&1 &
    track_pid $!
    export WAYLAND_DISPLAY=vorpass-wl
}

start_mutter() {
    # mutter aborts without a session bus.
    dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$E2E_TMP/bus" >/dev/null 2>&1 &
    track_pid $!
    wait_until 10 test -s "$E2E_TMP/bus" || fail "no session bus"
    export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$E2E_TMP/bus")
    local args=(--nested --wayland --wayland-display=vorpass-wl)
    if [ $xwayland = 1 ]; then args+=(-- "$report_display"); else args+=(--no-x11); fi
    MUTTER_DEBUG_DUMMY_MODE_SPECS=1024x700 mutter "${args[@]}" >"$E2E_TMP/compositor.log" 2>&1 &
    track_pid $!
    export WAYLAND_DISPLAY=vorpass-wl
}

# sway refuses to run as root: then it runs as nobody, else as the caller.
sway_user=()
[ "$(id -u)" = 0 ] && sway_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
start_sway() {
    # Folders of its own.
    chmod 0711 "$E2E_TMP"
    local home="$E2E_TMP/sway"
    mkdir -p "$home/runtime" && chmod 0700 "$home/runtime"
    {
        echo "output * resolution 1024x700"
        if [ $xwayland = 1 ]; then echo "xwayland enable"; echo "exec $report_display"; else echo "xwayland disable"; fi
    } >"$home/config"
    if [ ${#sway_user[@]} -gt 0 ]; then
        [ $xwayland = 1 ] && { : >"$xw_file"; : >"$xw_pid_file"; chown nobody "$xw_file" "$xw_pid_file"; }
        chown -R nobody "$home"
    fi
    "${sway_user[@]}" env HOME="$home" XDG_RUNTIME_DIR="$home/runtime" \
        DISPLAY="$DISPLAY" WLR_BACKENDS=x11 WLR_RENDERER=pixman WLR_X11_OUTPUTS=1 \
        sway -c "$home/config" >"$E2E_TMP/compositor.log" 2>&1 &
    track_pid $!
    wait_until 15 sh -c "ls '$home/runtime' | grep -q '^wayland-[0-9]*\$'" || fail "sway made no socket"
    export WAYLAND_DISPLAY="$home/runtime/$(ls "$home/runtime" | grep '^wayland-[0-9]*$' | head -n1)"
}

start_$compositor
if [ "${WAYLAND_DISPLAY#/}" = "$WAYLAND_DISPLAY" ]; then
    wait_until 15 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || fail "$compositor did not start"
fi
# Its output: the window of that size on the private X display.
compositor_window() { xwininfo -root -children | awk '/^ +0x/ && / 1024x700\+/ {print $1; exit}'; }
wait_until 20 sh -c "xwininfo -root -children | grep -q ' 1024x700+'" || fail "$compositor made no window"
sleep 1
xdotool windowfocus --sync "$(compositor_window)" >/dev/null 2>&1
if [ $xwayland = 1 ]; then
    wait_until 15 test -s "$xw_file" || fail "$compositor started no XWayland"
    # weston names its XWayland in its log; the others ran the client.
    if [ $compositor != weston ]; then
        wait_until 5 test -s "$xw_pid_file" && track_pid "$(cat "$xw_pid_file")"
    fi
    read -r xw xauth <"$xw_file"
    track_display "$xw"
    # mutter's XWayland wants its own authority file; sway's lets in its own
    # user alone.
    [ -n "${xauth:-}" ] && export XAUTHORITY=$xauth
    if [ $compositor = sway ] && [ ${#sway_user[@]} -gt 0 ]; then
        "${sway_user[@]}" env DISPLAY=$xw xhost +si:localuser:root >/dev/null || fail "XWayland did not let root in"
    fi
fi

app=$(app_dir "$prog")
write_ini() {
    printf '[Config]\r\nnPass=1\r\nClipSec=%s\r\nMain=20,20,700,420,110,110,80,200,64,64,64,64,64,64,64,64,0\r\nCellH=40\r\n' "$1" >"$app/vorpass.ini"
}
"$vpfile" put "$app/vorpass.sec" A1 Name "My Bank" >/dev/null
"$vpfile" put "$app/vorpass.sec" A1 U_ID alice >/dev/null
"$vpfile" putpass "$app/vorpass.sec" A1 Pass "$secret" >/dev/null

# The clipboard as a Wayland client reads it. A reader that never reached
# the compositor proves nothing; one that did and got no text, or no
# selection at all (KWin sends nothing then), found it cleared.
read_wayland() {
    local out="$E2E_TMP/paste.out" log="$E2E_TMP/paste.log"
    WAYLAND_DEBUG=client timeout 4 wl-paste --no-newline >"$out" 2>"$log"
    grep -q 'wl_registry@[0-9]*\.global(' "$log" || { cat "$log" >&2; fail "wl-paste could not reach $compositor"; }
    cat "$out"
}
read_x11() {
    local out="$E2E_TMP/xclip.out" err="$E2E_TMP/xclip.err"
    DISPLAY=$xw timeout 4 xclip -o -selection clipboard >"$out" 2>"$err"
    if grep -qi "can't open display" "$err"; then fail "xclip could not reach XWayland"; fi
    cat "$out"
}
clipboard_holds_secret() {
    [ "$(read_wayland)" = "$secret" ] && return 0
    [ $xwayland = 1 ] && [ "$(read_x11)" = "$secret" ] && return 0
    return 1
}

# The window the user came from.
if [ $xwayland = 1 ]; then
    # No shell in it: a shell's start-up file may rename the window.
    DISPLAY=$xw xterm -geometry 40x5 -title OTHERX -e cat >"$E2E_TMP/xterm.log" 2>&1 &
    track_pid $!
    wait_until 15 sh -c "DISPLAY=$xw xdotool search --name OTHERX | grep -q ." || fail "no X11 window"
    other=$(DISPLAY=$xw xdotool search --name OTHERX | head -n1)
    xw_active() { DISPLAY=$xw xdotool getactivewindow 2>/dev/null; }
    wait_until 10 sh -c "[ \"\$(DISPLAY=$xw xdotool getactivewindow)\" = $other ]" || fail "the X11 window never became active"
else
    WAYLAND_DEBUG=client weston-terminal >"$E2E_TMP/other.log" 2>&1 &
    track_pid $!
    wait_until 15 grep -q 'wl_keyboard@[0-9]*\.enter' "$E2E_TMP/other.log" || fail "the other client never had the focus"
fi
other_has_focus() {
    if [ $xwayland = 1 ]; then
        [ "$(DISPLAY=$xw xdotool getactivewindow 2>/dev/null)" = "$other" ]
    else
        # The last keyboard event of the other client is an enter.
        grep -o 'wl_keyboard@[0-9]*\.\(enter\|leave\)' "$E2E_TMP/other.log" | tail -n1 | grep -q enter
    fi
}

other_lost_focus() { ! other_has_focus; }

vplog="$E2E_TMP/vorpass.log"
start_program() {
    : >"$vplog"
    if [ $xwayland = 1 ]; then
        (cd "$app" && DISPLAY=$xw QT_QPA_PLATFORM=xcb exec ./vorpass) >"$vplog" 2>&1 &
    else
        (cd "$app" && QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client exec ./vorpass) >"$vplog" 2>&1 &
    fi
    pid=$!
    track_pid $pid
    if [ $xwayland = 1 ]; then
        wait_until 15 sh -c "DISPLAY=$xw xdotool search --name 'VorPass Ver1.8' | grep -q ." || fail "no VorPass window"
        vp=$(DISPLAY=$xw xdotool search --name 'VorPass Ver1.8' | head -n1)
        wait_until 10 sh -c "[ \"\$(DISPLAY=$xw xdotool getactivewindow)\" = $vp ]" || fail "the program's window never became active"
    else
        wait_until 15 grep -q 'wl_keyboard@[0-9]*\.enter' "$vplog" || fail "the program's window never had the focus"
    fi
    wait_until 5 other_lost_focus || fail "the other window kept the focus"
    sleep 0.5
}
stop_program() {
    local before
    before=$(wc -l <"$vplog")
    kill -TERM $pid
    wait_until 10 sh -c "! kill -0 $pid" && return
    # Seen once in a dozen KWin runs: Qt 6.4's Wayland plugin hangs in its
    # own teardown (its event thread) after the window is gone, that is after
    # the close sequence. That is Qt's, not this test's subject.
    if [ $xwayland = 0 ] && tail -n +"$before" "$vplog" | grep -q 'xdg_wm_base@[0-9]*\.destroy()'; then
        echo "note: Qt's Wayland teardown hung after the close sequence; the process was ended"
        kill -9 $pid
        return
    fi
    fail "the program did not close"
}

# 1. The hand-off, then the clipboard after the delay and after the program.
write_ini $delay
start_program
xdotool key ctrl+p
if wait_until 4 other_has_focus; then
    echo "ok: after Ctrl+P the window the user came from has the focus again"
elif [ $compositor = weston ]; then
    # weston 10's desktop shell drops the keyboard focus of a minimised
    # window and activates no other; it offers no protocol to activate one,
    # and its X11 window manager ignores X11 activation requests.
    if [ $xwayland = 0 ]; then
        grep -q 'set_minimized()' "$vplog" || fail "Ctrl+P did not minimise the window"
        grep -o 'wl_keyboard@[0-9]*\.\(enter\|leave\)' "$vplog" | tail -n1 | grep -q leave ||
            fail "the minimised window kept the focus"
    fi
    echo "note: weston gives the focus to no window after Ctrl+P"
else
    fail "after Ctrl+P the window the user came from did not get the focus back"
fi
clipboard_holds_secret || fail "the password did not reach the clipboard"
echo "ok: the password is on the clipboard"
sleep $((delay + 1))
clipboard_holds_secret && fail "the password is still on the clipboard after the delay"
echo "ok: after the delay the password is gone"
# A second start without a launcher's token gives way to the first; what
# the desktop then shows is its own choice.
program_has_focus() {
    if [ $xwayland = 1 ]; then
        [ "$(DISPLAY=$xw xdotool getactivewindow 2>/dev/null)" = "$vp" ]
    else
        grep -o 'wl_keyboard@[0-9]*\.\(enter\|leave\)' "$vplog" | tail -n1 | grep -q enter
    fi
}
focused_before=$(program_has_focus && echo 1 || echo 0)
if [ $xwayland = 1 ]; then
    # The user typed into the terminal last, which focus-stealing guards weigh
    # against a program's own request (mutter refused it).
    xdotool type --delay 60 'echo typed'
    xdotool key Return
    sleep 0.3
    (cd "$app" && DISPLAY=$xw QT_QPA_PLATFORM=xcb timeout 10 ./vorpass) || fail "the second start did not give way"
else
    (cd "$app" && QT_QPA_PLATFORM=wayland timeout 10 ./vorpass) || fail "the second start did not give way"
fi
if [ "$focused_before" = 1 ]; then
    echo "note: the window kept the focus, a second start changes nothing"
elif wait_until 3 program_has_focus; then
    echo "note: a second start without a token brings the window forward"
else
    echo "note: a second start without a token leaves the window where it was"
fi
# With the token a launcher gets for it (the launcher's window has the
# focus when it asks), natively.
if [ $xwayland = 0 ] && ! program_has_focus; then
    "$wltoken" >"$E2E_TMP/token" 2>"$E2E_TMP/token.err" &
    tokenpid=$!
    track_pid $tokenpid
    wait_until 15 sh -c "test -s '$E2E_TMP/token' || ! kill -0 $tokenpid"
    if grep -q 'no xdg_activation_v1' "$E2E_TMP/token.err"; then
        echo "note: no activation tokens here: a second start from a launcher leaves the window where it was"
    else
        token=$(head -n1 "$E2E_TMP/token")
        [ -n "$token" ] || { cat "$E2E_TMP/token.err" >&2; fail "no activation token for the launcher"; }
        # GLib 2.74's launches (gtk-launch, GIO: Debian 12's) pass the token
        # as DESKTOP_STARTUP_ID alone.
        case $compositor in kwin | mutter) tokenvar=DESKTOP_STARTUP_ID ;; *) tokenvar=XDG_ACTIVATION_TOKEN ;; esac
        (cd "$app" && env QT_QPA_PLATFORM=wayland "$tokenvar=$token" timeout 10 ./vorpass) ||
            fail "the second start did not give way"
        wait_until 5 grep -qF "activate(\"$token\"" "$vplog" || fail "the first instance did not hand the token on"
        if wait_until 5 program_has_focus; then
            echo "ok: a second start with a launcher's token brings the window forward"
        else
            echo "note: a second start with a launcher's token leaves the window where it was"
        fi
    fi
    kill $tokenpid 2>/dev/null
fi
stop_program
clipboard_holds_secret && fail "the password came back after the program ended"
echo "ok: it stays gone after the program ended"

# 2. What another program copies after the password stays, after the delay
# and after the program.
write_ini $delay
start_program
xdotool key ctrl+p
sleep 1
clipboard_holds_secret || fail "the password did not reach the clipboard"
if [ $xwayland = 1 ]; then
    printf 'other text' | DISPLAY=$xw xclip -i -selection clipboard
else
    printf 'other text' | wl-copy
fi
sleep $delay
[ "$(read_wayland)" = 'other text' ] || fail "another program's text was taken off the clipboard"
stop_program
[ "$(read_wayland)" = 'other text' ] || fail "another program's text was taken off the clipboard at the end"
echo "ok: another program's text copied after the password stays"

# 3. Another program that serves the password in the program's place (as a
# clipboard manager's copy does) loses it after the delay too.
write_ini $delay
start_program
xdotool key ctrl+p
sleep 1
if [ $xwayland = 1 ]; then
    printf '%s' "$secret" | DISPLAY=$xw xclip -i -selection clipboard
else
    printf '%s' "$secret" | wl-copy
fi
sleep 0.5
clipboard_holds_secret || fail "the other program's copy of the password is not on the clipboard"
sleep $delay
clipboard_holds_secret && fail "another program's copy of the password is still on the clipboard after the delay"
echo "ok: another program's copy of the password is gone after the delay"
stop_program

# 4. The program ends while the password is on the clipboard, its window
# in the background.
write_ini 600
start_program
xdotool key ctrl+p
sleep 1
clipboard_holds_secret || fail "the password did not reach the clipboard"
stop_program
sleep 0.5
clipboard_holds_secret && fail "the password is still on the clipboard after the program ended"
echo "ok: when the program ends the password leaves the clipboard"
