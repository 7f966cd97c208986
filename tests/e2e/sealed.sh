#!/usr/bin/env bash
# The sealed account file through the real window: ticked on the settings
# page, closed; no account text or password in any file in any encoding; a
# wrong password gets the mismatch box and changes nothing; the right one
# opens the accounts, and Ctrl+P copies the password; the startup password's
# reset seals the file anew, after which only the new password opens it.
#   sealed.sh VORPASS VPFILE SHOTDIR
source "$(dirname "$0")/lib.sh"
prog=$1 vpfile=$2 shots=${3:-$E2E_TMP}
x_start
command -v xclip >/dev/null || { echo "SKIP: xclip missing"; exit 77; }
command -v iconv >/dev/null || { echo "SKIP: iconv missing"; exit 77; }

app=$(app_dir "$prog")
startpw='Start-Pw7'
printf '[Config]\r\nMain=20,20,900,600,110,110,80,200,64,64,64,64,64,64,64,64,0\r\n' >"$app/vorpass.ini"
"$vpfile" putpass "$app/vorpass.ini" Config pPass "$startpw" >/dev/null
"$vpfile" put "$app/vorpass.sec" A1 Name 'BankOfTokyo' >/dev/null
"$vpfile" put "$app/vorpass.sec" A1 U_ID 'yamadaTaro' >/dev/null
"$vpfile" putpass "$app/vorpass.sec" A1 Pass 'Pw4Yamada!' >/dev/null
"$vpfile" put "$app/vorpass.sec" A1 URL 'https://bank.example/login' >/dev/null

key() { xdotool key --delay 40 "$@"; sleep 0.15; }
log_in() {
    start_app "$app"
    sleep 0.4
    xdotool type --delay 30 "$1"
    xdotool key Return
}
# One " xx" per byte, so a match starts on a byte.
hex() { od -An -tx1 -v | tr -d '\n'; }
stands_in() { hex <"$1" | grep -qF "$(printf '%s' "$2" | iconv -f UTF-8 -t "$3" | hex)"; }
# As the program with the focus pastes: a password is served to no other.
clip_is() { [ "$(paste_clipboard 2>/dev/null)" = "$1" ]; }

# The search itself finds the plain file's texts.
stands_in "$app/vorpass.sec" yamadaTaro UTF-8 || fail "the byte search misses a plain text"

prompt() {
    box=$(xdotool search --onlyvisible --name 'VorPass' | grep -vx "$vp" | head -n1)
    [ -n "$box" ] && [ "$(xdotool getactivewindow 2>/dev/null)" = "$box" ]
}

# 1. Ticked on the settings page (the last tab; the focus starts in the
#    access field, the check box is the stop after the backup box): a box says what it means,
#    the startup password is asked once more; then closed.
log_in "$startpw"
wait_until 5 account_view_open || fail "the start password did not open the account view"
xdotool key --window "$vp" ctrl+shift+Tab
sleep 0.5
for _ in $(seq 1 $((FIELD_STOPS + 12 + TAB_COUNT))); do xdotool key Tab; done
sleep 0.2
key space
wait_until 5 prompt || fail "no question when the box was ticked"
sleep 0.3
screenshot "$shots/sealed-tick-question.png"
key y
wait_until 5 prompt || fail "no password prompt after the question"
xdotool type --delay 30 "$startpw"
key Return
sleep 0.3
screenshot_window "$vp" "$shots/sealed-settings.png"
key ctrl+Tab
close_app
[ -s "$app/vorpass.enc" ] || fail "no vorpass.enc after the close"
[ ! -e "$app/vorpass.sec" ] || fail "vorpass.sec is still there"
[ "$("$vpfile" get "$app/vorpass.ini" Config Crypt)" = 1 ] || fail "Crypt is not 1 in the .ini"
echo "ok: ticked through the settings page, the accounts moved into vorpass.enc"

# 2. No secret in any file of the folder: as bytes, UTF-16 LE and BE, and as
#    the .sec's scramble would write the passwords.
scratch="$E2E_TMP/scramble.sec"
secrets=(BankOfTokyo yamadaTaro 'Pw4Yamada!' 'bank.example/login' "$startpw")
for pw in 'Pw4Yamada!' "$startpw"; do
    "$vpfile" putpass "$scratch" S P "$pw" >/dev/null
    secrets+=("$("$vpfile" get "$scratch" S P)")
done
find "$app" -type f -not -name vorpass -not -name '*.so' | while read -r file; do
    for s in "${secrets[@]}"; do
        for enc in UTF-8 UTF-16LE UTF-16BE; do
            ! stands_in "$file" "$s" "$enc" || fail "'$s' stands in $file as $enc"
        done
    done
done || exit 1
echo "ok: no account text and no password in any file (${#secrets[@]} texts, 3 encodings)"

# 3. A wrong password: the mismatch box, the program ends, the files unchanged.
cp -a "$app" "$E2E_TMP/before"
log_in 'Wrong-Pw7'
box=""
find_box() { box=$(xdotool search --onlyvisible --name 'VorPass' | grep -vx "$vp" | head -n1); [ -n "$box" ]; }
wait_until 10 find_box || fail "no box after a wrong password"
sleep 0.3
screenshot "$shots/sealed-wrong-password.png"
key Return
wait_until 10 sh -c "! kill -0 $pid" || fail "the program did not end after the wrong password"
diff -r "$E2E_TMP/before" "$app" >/dev/null || fail "a wrong password changed the folder"
echo "ok: a wrong password gets the box and changes nothing (shot: $shots/sealed-wrong-password.png)"

# 4. The right one opens the accounts; Ctrl+P copies the first row's password.
log_in "$startpw"
wait_until 10 account_view_open || fail "the right password did not open the sealed accounts"
xdotool windowactivate --sync "$vp" >/dev/null 2>&1
key ctrl+p
wait_until 5 clip_is 'Pw4Yamada!' || fail "Ctrl+P copied '$(paste_clipboard 2>/dev/null)'"
echo "ok: the right password opens the accounts and Ctrl+P copies the password"

# 5. 「起動時パスワードの初期化」 (the 9th item of the row menu): yes, the
#    current password, a new one typed twice. A second entry that differs
#    changes nothing and asks again; a new one longer than the login field
#    takes is cut where the login field cuts it, so the same keys open the
#    accounts at the next start.
newpw='Neu-Pw8-abcdefghijklmnopqrstuvw'  # 31 bytes: the fields keep the first 28
key shift+F10
sleep 0.3
for _ in $(seq 1 9); do xdotool key Down; done
key Return
wait_until 5 prompt || fail "no question for the reset"
key y
wait_until 5 prompt || fail "no prompt for the current password"
sleep 0.3
screenshot "$shots/sealed-current-password.png"
xdotool type --delay 30 "$startpw"
key Return
sleep 0.3
wait_until 5 prompt || fail "no prompt for the new password"
xdotool type --delay 30 "$newpw"
key Return
wait_until 5 prompt || fail "no prompt for the new password's second entry"
xdotool type --delay 30 "Other-Pw9"
key Return
wait_until 5 prompt || fail "no box after a second entry that differs"
sleep 0.3
screenshot "$shots/sealed-second-entry-differs.png"
key Return
wait_until 5 prompt || fail "the new password was not asked again"
xdotool type --delay 30 "$newpw"
key Return
wait_until 5 prompt || fail "no prompt for the second entry"
xdotool type --delay 30 "$newpw"
key Return
wait_until 10 prompt || fail "no box after the new password"
sleep 0.3
screenshot "$shots/sealed-reset-done.png"
key Return
close_app
cp -a "$app" "$E2E_TMP/before2"
log_in "$startpw"
wait_until 10 find_box || fail "no box after the old password"
key Return
wait_until 10 sh -c "! kill -0 $pid" || fail "the program did not end after the old password"
diff -r "$E2E_TMP/before2" "$app" >/dev/null || fail "the old password changed the folder"
log_in "$newpw"
wait_until 10 account_view_open || fail "the new password did not open the accounts"
xdotool windowactivate --sync "$vp" >/dev/null 2>&1
printf 'other' | xclip -selection clipboard
key ctrl+p
wait_until 5 clip_is 'Pw4Yamada!' || fail "after the reset Ctrl+P copied '$(paste_clipboard 2>/dev/null)'"
close_app
echo "ok: the reset reseals the file: the old password is refused, the new one opens it"
echo "PASS: sealed through the settings page, opened only with the right password"
