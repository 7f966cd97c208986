#!/usr/bin/env bash
# The lock through the real window, with the accounts sealed: a folder
# picker open on the settings page when the minute is up is closed and the
# lock follows; the lock view says it is locked, centred in the window; the
# unlock brings back what was typed on the page and not saved; nothing typed
# reached a file.
# As root it also reads the locked program's memory for the account texts,
# the startup password and the unsaved input.
#   lock.sh VORPASS VPFILE SHOTDIR MEMSCAN
source "$(dirname "$0")/lib.sh"
prog=$1 vpfile=$2 shots=${3:-$E2E_TMP} memscan=${4:-}
x_start
command -v xclip >/dev/null || { echo "SKIP: xclip missing"; exit 77; }

app=$(app_dir "$prog")
startpw='Lock-Pw7'
printf '[Config]\r\nMain=20,20,900,600,110,110,80,200,64,64,64,64,64,64,64,64,0\r\nLockMin=1\r\nCrypt=1\r\n' >"$app/vorpass.ini"
plain="$E2E_TMP/plain.sec"
"$vpfile" put "$plain" A1 Name 'BankOfTokyo' >/dev/null
"$vpfile" put "$plain" A1 U_ID 'yamadaTaro' >/dev/null
"$vpfile" putpass "$plain" A1 Pass 'Pw4Yamada!' >/dev/null
printf '%s' "$startpw" >"$E2E_TMP/pw"
"$vpfile" seal "$plain" "$app/vorpass.enc" "$E2E_TMP/pw" >/dev/null || fail "cannot seal the fixture"

key() { xdotool key --delay 40 "$@"; sleep 0.15; }
clip_is() { [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$1" ]; }
picker_open() { xdotool search --onlyvisible --name 'バックアップ' >/dev/null 2>&1; }

start_app "$app"
sleep 0.4
xdotool type --delay 30 "$startpw"
key Return
wait_until 10 account_view_open || fail "the password did not open the sealed accounts"

# The settings page: the access field gets a new name, not saved; then the
# backup box (the stop after the look-alikes box) opens the folder picker, left open.
xdotool key --window "$vp" ctrl+shift+Tab
sleep 0.5
key ctrl+a
xdotool type --delay 30 'TypedShop'
for _ in $(seq 1 $((FIELD_STOPS + 11 + TAB_COUNT))); do xdotool key Tab; done
key space
wait_until 5 picker_open || fail "the folder picker did not open"
echo "ok: the folder picker is open on the settings page"

# The minute is up (no input meanwhile): the picker goes and the view locks.
wait_until 80 sh -c '! xdotool search --onlyvisible --name "バックアップ" >/dev/null 2>&1' \
    || fail "the lock did not close the folder picker"
sleep 1
screenshot_window "$vp" "$shots/lock-view.png"
[ "$(width)" -gt 600 ] || fail "the window shrank at the lock"
echo "ok: the lock closed the picker (shot: $shots/lock-view.png)"
grep -q TypedShop "$app"/* && fail "the unsaved name reached a file"

# The process's memory while locked: no account text, no password, no unsaved input.
if [ "$memscan" = sanitized ]; then
    echo "SKIP (part): a sanitizer build keeps freed memory; the memory check runs in the normal build"
elif [ "$(id -u)" != 0 ]; then
    echo "SKIP (part): the memory check reads another process's memory and needs root"
elif [ -n "$memscan" ]; then
    "$memscan" "$pid" BankOfTokyo yamadaTaro 'Pw4Yamada!' "$startpw" TypedShop >"$E2E_TMP/memscan.out"
    case $? in
    0) echo "ok: nothing of the accounts, the password or the unsaved input in the locked process's memory" ;;
    1) cat "$E2E_TMP/memscan.out" >&2; fail "secrets stand in the locked process's memory" ;;
    *) fail "the memory check could not read the process" ;;
    esac
fi

# The unlock: the page again, the typed name in the access field, unsaved.
xdotool windowactivate --sync "$vp" >/dev/null 2>&1
xdotool type --delay 30 "$startpw"
key Return
sleep 1.5
printf 'other' | xclip -selection clipboard
key ctrl+a
key ctrl+c
wait_until 5 clip_is 'TypedShop' || fail "after the unlock the access field holds '$(xclip -o -selection clipboard 2>/dev/null)'"
echo "ok: after the unlock the settings page shows what was typed"
screenshot_window "$vp" "$shots/lock-unlocked.png"
# Leaving the page with the kept, unsaved name asks whether to save it: いいえ.
key ctrl+Tab
wait_until 5 sh -c '[ "$(xdotool search --onlyvisible --name "VorPass Ver1.8" | wc -l)" -ge 2 ]' \
    || fail "leaving with the kept input asked nothing"
key n
wait_until 5 sh -c '[ "$(xdotool search --onlyvisible --name "VorPass Ver1.8" | wc -l)" -eq 1 ]' \
    || fail "the question stayed open"
close_app
out="$E2E_TMP/out.sec"
"$vpfile" open "$app/vorpass.enc" "$E2E_TMP/pw" "$out" >/dev/null || fail "cannot open the sealed file after the close"
[ "$("$vpfile" get "$out" A1 Name)" = BankOfTokyo ] || fail "the unsaved name was saved"
echo "PASS: the lock closes an open dialog, keeps the page's unsaved work and writes none of it"
