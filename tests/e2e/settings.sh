#!/usr/bin/env bash
# The settings page in a real window: the Unix line-edit keys that wipe a
# field (Ctrl+U, Ctrl+K, Ctrl+W) leave every field and the clipboard alone,
# so 保存 writes the row as it was; and shots of the page at the designed
# font, at IPA Mincho 20 and at the largest size the font dialog offers, for
# a person to look at. Leaving the page with a typed row asks whether to
# save it, each answer and Enter tried. On a first start the three grids' default column
# widths agree (their headers are in one font), and the delete question is shot.
#   settings.sh VORPASS VPFILE SHOTDIR
source "$(dirname "$0")/lib.sh"
prog=$1 vpfile=$2 shots=${3:-$E2E_TMP}
x_start
command -v xclip >/dev/null || { echo "SKIP: xclip missing"; exit 77; }

app=$(app_dir "$prog")
config=$'[Config]\r\nnPass=1\r\nMain=10,10,900,600,110,110,80,200,64,64,64,64,64,64,64,64,0\r\n'
printf '%s' "$config" >"$app/vorpass.ini"
"$vpfile" put "$app/vorpass.sec" A1 Name bank >/dev/null
"$vpfile" put "$app/vorpass.sec" A1 U_ID alice >/dev/null
"$vpfile" putpass "$app/vorpass.sec" A1 Pass 'pw-Secret1' >/dev/null
"$vpfile" put "$app/vorpass.sec" A1 URL 'https://bank.example/' >/dev/null

key() { xdotool key --delay 40 "$@"; sleep 0.15; }
clip() { xclip -o -selection clipboard 2>/dev/null; }
# The settings tab is the last: Ctrl+Shift+Tab wraps round to it, with the
# focus in the access field.
open_settings() {
    start_app "$app"
    sleep 0.4
    xdotool key --window "$vp" ctrl+shift+Tab
    sleep 0.5
}

open_settings
printf 'kept' | xclip -selection clipboard
wait_until 5 sh -c '[ "$(xclip -o -selection clipboard)" = kept ]' || fail "xclip could not take the clipboard"
# In each of the row's fields (the password past the mask box) and the first
# row count: the wipe keys at the end and at the start.
steps=("")
for ((k = 1; k < FIELD_COUNT; ++k)); do
    [ "$k" = 2 ] && steps+=("Tab Tab") || steps+=(Tab)
done
for step in "${steps[@]}" Tab; do
    # shellcheck disable=SC2086
    [ -n "$step" ] && key $step
    key End ctrl+u ctrl+w Home ctrl+k
done
[ "$(clip)" = kept ] || fail "a wipe key changed the clipboard: '$(clip)'"
screenshot_window "$vp" "$shots/settings-default.png"
# 保存(&S): the row as it was, every field whole.
key alt+s
sleep 0.5
for kv in "Name bank" "U_ID alice" "URL https://bank.example/"; do
    set -- $kv
    got=$("$vpfile" get "$app/vorpass.sec" A1 "$1")
    [ "$got" = "$2" ] || fail "$1 saved as '$got' after the wipe keys, not '$2'"
done
got=$("$vpfile" getpass "$app/vorpass.sec" A1 Pass)
[ "$got" = 'pw-Secret1' ] || fail "the password saved as '$got' after the wipe keys"
close_app
got=$("$vpfile" get "$app/vorpass.ini" Config Max)
[ "$got" = "$(per_tab 5)" ] || fail "the row counts saved as '$got' after the wipe keys"
echo "ok: Ctrl+U, Ctrl+K and Ctrl+W left every field and the clipboard alone"

# Leaving for a grid tab with a typed, unsaved user ID asks first: Escape
# (キャンセル) stays on the page with the text, いいえ drops it, はい saves it;
# Enter in a field saves as 保存 does.
question() {
    local end=$((SECONDS + 5)) id
    while ((SECONDS < end)); do
        for id in $(xdotool search --onlyvisible --name 'VorPass Ver1.8' 2>/dev/null); do
            [ "$id" != "$vp" ] && { echo "$id"; return 0; }
        done
        sleep 0.05
    done
    return 1
}
saved_id() { "$vpfile" get "$app/vorpass.sec" A1 U_ID; }
open_settings
key Tab End
xdotool type --delay 40 -- '-typed'
key ctrl+Tab
box=$(question) || fail "leaving with an edit asked nothing"
sleep 0.3
screenshot "$shots/settings-save-question.png"
key Escape
wait_until 5 sh -c "! xwininfo -id $box 2>/dev/null | grep -q IsViewable" || fail "Escape did not close the question"
# Still the page with the text: 保存 takes it.
key alt+s
[ "$(saved_id)" = alice-typed ] || fail "after キャンセル the page or its text was gone: '$(saved_id)'"
# answer SUFFIX KEY SAVED NAME: back on the page, SUFFIX typed at the user
# ID's end, a grid tab chosen, the question answered with KEY; the row then
# holds SAVED and the question is gone.
answer() {
    key ctrl+shift+Tab Tab End
    xdotool type --delay 40 -- "$1"
    key ctrl+Tab
    question >/dev/null || fail "no question before $4"
    key "$2"
    sleep 0.3
    [ "$(saved_id)" = "$3" ] || fail "after $4 the row holds '$(saved_id)', not '$3'"
    question >/dev/null && fail "$4 left the question open"
}
answer -dropped n alice-typed いいえ
answer -yes y alice-typed-yes はい
key ctrl+shift+Tab Tab End
xdotool type --delay 40 -- '2'
key Return
sleep 0.3
[ "$(saved_id)" = alice-typed-yes2 ] || fail "Enter in the user ID did not save: '$(saved_id)'"
question >/dev/null && fail "Enter asked a question"
close_app
"$vpfile" put "$app/vorpass.sec" A1 U_ID alice >/dev/null
echo "ok: leaving with an edit asks; キャンセル, いいえ, はい and Enter do as they say"

# Larger fonts: the page grows with them; shots only.
for font in "IPAMincho 20" "IPAMincho 72"; do
    set -- $font
    printf '%sFontName=%s\r\nFontSize=%s\r\n' "$config" "$1" "$2" >"$app/vorpass.ini"
    open_settings
    screenshot_window "$vp" "$shots/settings-$1-$2.png"
    close_app
done
# A first start without stored widths, closed at once: the same widths for
# all grids.
printf '[Config]\r\nnPass=1\r\n' >"$app/vorpass.ini"
start_app "$app"
sleep 0.5
# The delete question names the row in its text (the caption may be cut).
xdotool key shift+F10
sleep 0.4
key Down Down Down Down Return
box=$(wait_for_window 'No1' 5) || fail "no delete question"
sleep 0.3
screenshot "$shots/delete-question.png"
key Escape
close_app
main=$("$vpfile" get "$app/vorpass.ini" Config Main)
IFS=, read -r -a n <<<"$main"
[ "${#n[@]}" = $((4 + TAB_COUNT * FIELD_COUNT + 1)) ] || fail "Main is '$main'"
for ((c = 4; c < 4 + FIELD_COUNT; ++c)); do
    for ((t = 1; t < TAB_COUNT; ++t)); do
        [ "${n[c]}" = "${n[c + t * FIELD_COUNT]}" ] || fail "the grids' default widths differ: $main"
    done
done
echo "ok: the grids' default widths agree ($main)"
echo "PASS: shots in $shots"
