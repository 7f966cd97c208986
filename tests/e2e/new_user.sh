#!/usr/bin/env bash
# A new user's first session and the next start, through the built program:
# first password (typed twice: a second entry that differs and a prompt
# called off set nothing), three accounts on two tabs through the settings page, a
# generated password, a copy with Ctrl+P, close, start again, all as left.
#   new_user.sh VORPASS VPFILE SHOTDIR
source "$(dirname "$0")/lib.sh"
prog=$1 vpfile=$2 shots=${3:-$E2E_TMP}
x_start
command -v xclip >/dev/null || { echo "SKIP: xclip missing"; exit 77; }

app=$(app_dir "$prog")

start() { start_app "$app"; }
key() { xdotool key --delay 60 "$@"; sleep 0.2; }
type_text() { xdotool type --delay 30 "$1"; }
# As the program with the focus pastes: a password is served to no other.
clip_is() { [ "$(paste_clipboard)" = "$1" ]; }
generated() { paste_clipboard | grep -Eq '^[A-Za-z0-9]{8}$'; }

settings_tab() { click_settings_tab; }
# A box or prompt of the program over its window, with the focus; sets box.
box_up() {
    box=$(xdotool search --onlyvisible --name 'VorPass' | grep -vx "$vp" | head -n1)
    [ -n "$box" ] && [ "$(xdotool getactivewindow 2>/dev/null)" = "$box" ]
}
no_box() { ! xdotool search --onlyvisible --name 'VorPass' | grep -vx "$vp" >/dev/null; }
# The first password in the login field, Enter, and the prompt for the second entry.
first_entry() {
    type_text "$1"
    key Return
    wait_until 5 box_up || fail "the first password was not asked for again"
}

# Add an account on the settings page for the row selected now.
add_account() {
    settings_tab
    type_text "$1"; key Tab; type_text "$2"; key Tab Tab; type_text "$3"; key Tab; type_text "$4"
    key alt+s
}

start
sleep 0.5
screenshot_window "$vp" "$shots/login.png"
first_entry "first-pass"
sleep 0.3
screenshot "$shots/login-confirm.png"
# A second entry that differs: a box says so, nothing is set, and the login
# view takes the first password anew (its field emptied).
type_text "first-pazz"
key Return
wait_until 5 box_up || fail "no box after a second entry that differs"
sleep 0.3
screenshot "$shots/login-confirm-differs.png"
key Return
wait_until 5 no_box || fail "the box stayed"
wait_for_active "$vp" || fail "the login window did not get the focus back"
account_view_open && fail "a second entry that differs opened the account view"
# The prompt called off (Escape): nothing set, the field keeps what was typed.
first_entry "first-pass"
key Escape
wait_until 5 no_box || fail "Escape did not close the prompt"
wait_for_active "$vp" || fail "the login window did not get the focus back"
account_view_open && fail "a prompt called off opened the account view"
[ ! -e "$app/vorpass.ini" ] || fail "a first password was written before it was confirmed"
echo "ok: a second entry that differs and a prompt called off set no first password"
key Return
wait_until 5 box_up || fail "the first password was not asked for again"
type_text "first-pass"
key Return
wait_until 5 account_view_open || fail "the first password typed twice did not open the account view"
[ ! -e "$app/vorpass.ini" ] || fail "the configuration file was written before the close"

# Tab 1, rows 1 and 2; tab 2, row 1.
add_account "bank" "alice" "pw-bank-1" "https://bank.example/"
wait_until 5 grep -q '^\[A1\]' "$app/vorpass.sec" || fail "Save did not write the account file at once"
key Down
add_account "shop" "bob" "pw-shop-2" ""
key ctrl+Tab
add_account "mail" "carol" "pw-mail-3" "https://mail.example/"
sleep 0.3
key ctrl+shift+Tab
screenshot_window "$vp" "$shots/accounts.png"

# The generator, on the settings page.
settings_tab
click_at 78 "$(common_settings_y 63)"  # PW生成
wait_until 5 generated || fail "no generated password on the clipboard: '$(paste_clipboard)'"
xdotool windowactivate --sync "$vp" >/dev/null 2>&1
screenshot_window "$vp" "$shots/settings.png"
key $(repeat "$TAB_COUNT" ctrl+shift+Tab)  # back to tab 1

# Ctrl+P on row 1 of tab 1.
key Up
key ctrl+p
wait_until 5 clip_is pw-bank-1 || fail "Ctrl+P copied '$(paste_clipboard)'"

close_app

for v in pw-bank-1 pw-shop-2 pw-mail-3 first-pass; do
    ! grep -q "$v" "$app/vorpass.sec" "$app/vorpass.ini" || fail "'$v' stands in clear in a file"
done
check() {
    local got
    got=$("$vpfile" "$1" "$app/vorpass.$2" "$3" "$4")
    [ "$got" = "$5" ] || fail "$2 [$3] $4 is '$got', expected '$5'"
}
check getpass ini Config pPass first-pass
check get sec A1 Name bank
check getpass sec A1 Pass pw-bank-1
check get sec A2 U_ID bob
check getpass sec A2 Pass pw-shop-2
check get sec B1 URL https://mail.example/
check getpass sec B1 Pass pw-mail-3
echo "ok: the first session left its accounts, scrambled"

# Next start: the password opens what was left.
start
type_text "first-pass"
key Return
wait_until 5 account_view_open || fail "the stored password did not open the account view"
key ctrl+Tab
key ctrl+p
wait_until 5 clip_is pw-mail-3 || fail "after the restart Ctrl+P copied '$(paste_clipboard)'"
close_app
echo "ok: the next start finds everything as left"
