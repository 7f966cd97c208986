#!/usr/bin/env bash
# The X server goes away (a crashed session) after a row command: the program
# writes what a close would write before it ends. With "in-box", it goes away
# while the close shows its box about a file kept as ".orig": every file of
# the close was written before that box.
#   lost_display.sh VORPASS VPFILE [in-box]
source "$(dirname "$0")/lib.sh"
prog=$1 vpfile=$2 mode=${3:-}
x_start

if [ "$mode" = in-box ]; then
    app=$(app_dir "$prog")
    # A comment: the first write keeps the file as it was, and says so in a box.
    printf '[Config]\r\nnPass=1\r\n;my note\r\n' >"$app/vorpass.ini"
    "$vpfile" put "$app/vorpass.sec" A1 Name first >/dev/null
    "$vpfile" put "$app/vorpass.sec" A2 Name second >/dev/null
    start_app "$app"
    sleep 0.5
    xdotool key --delay 100 Down
    sleep 0.3
    xdotool key alt+F4
    wait_until 10 test -e "$app/vorpass.ini.orig" || fail "no copy of the configuration was kept"
    wait_until 10 sh -c "[ \$(xdotool search --onlyvisible --name 'VorPass Ver1.8' | wc -l) -ge 2 ]" \
        || fail "no box at the close"
    sleep 0.3
    kill -KILL "${E2E_PIDS[0]}"  # the X server, while the box waits
    wait_until 20 sh -c "! kill -0 $pid" || fail "the program did not end without its display"
    wait "$pid"
    echo "the program ended with $?"
    for key in Main Row Max Keta CellH; do
        [ "$("$vpfile" get "$app/vorpass.ini" Config $key)" != "<none>" ] \
            || fail "$key was not written before the box: $(cat -A "$app/vorpass.ini")"
    done
    row=$("$vpfile" get "$app/vorpass.ini" Config Row)
    case "$row" in 2,*) ;; *) fail "the selected row was not written: Row=$row" ;; esac
    grep -q 'my note' "$app/vorpass.ini.orig" || fail "the kept copy lost the note"
    [ "$("$vpfile" get "$app/vorpass.sec" A2 Name)" = second ] || fail "the accounts changed"
    echo "ok: the close wrote its files before its box, and the lost display lost nothing"
    exit 0
fi

app=$(app_dir "$prog")
printf '[Config]\r\nnPass=1\r\n' >"$app/vorpass.ini"
"$vpfile" put "$app/vorpass.sec" A1 Name first >/dev/null
"$vpfile" put "$app/vorpass.sec" A2 Name second >/dev/null
"$vpfile" put "$app/vorpass.sec" A3 Name third >/dev/null

start_app "$app"
sleep 0.5
# Row 2 goes (the menu's "この行を削除(&D)", answered "はい(&Y)").
xdotool key --delay 100 Down shift+F10
sleep 0.3
xdotool key d
sleep 0.5
sleep 0.3
xdotool key y
sleep 0.5

kill -KILL "${E2E_PIDS[0]}"  # the X server
wait_until 20 sh -c "! kill -0 $pid" || fail "the program did not end without its display"
wait "$pid"
echo "the program ended with $?"

[ "$("$vpfile" get "$app/vorpass.sec" A2 Name)" = third ] || fail "the deleted row was not written: A2 is $("$vpfile" get "$app/vorpass.sec" A2 Name)"
[ "$("$vpfile" get "$app/vorpass.sec" A3 Name)" = "<none>" ] || fail "row 3 is still in the file"
for key in Main Row Max Keta CellH; do
    [ "$("$vpfile" get "$app/vorpass.ini" Config $key)" != "<none>" ] || fail "$key was not written"
done
grep -q 'connection broke' "$E2E_TMP/vorpass.log" || fail "no lost connection seen: $(cat "$E2E_TMP/vorpass.log")"
echo "ok: the row command and the window's values were written when the display went away"
