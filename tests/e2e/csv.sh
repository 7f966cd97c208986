#!/usr/bin/env bash
# The row menu's CSV items in a real window: the export asks first, the save
# dialog takes a path, the file is the owner's only; a second, empty program
# imports it through the open dialog and holds the same rows.
#   csv.sh VORPASS VPFILE SHOTDIR
source "$(dirname "$0")/lib.sh"
prog=$1 vpfile=$2 shots=${3:-$E2E_TMP}
x_start
sjis() { printf '%s' "$1" | iconv -f UTF-8 -t CP932; }

app=$(app_dir "$prog")
config=$'[Config]\r\nnPass=1\r\nMain=20,20,700,420,110,110,80,200,64,64,64,64,64,64,64,64,0\r\n[TabSet]\r\n'
config+="Tab1=$(sjis 仕事)"$'\r\n'"Tab2=$(sjis 銀行)"$'\r\n'"Tab3=$(sjis 趣味)"$'\r\n'
printf '%s' "$config" >"$app/vorpass.ini"
put() { "$vpfile" "$1" "$app/vorpass.sec" "$2" "$3" "$4" >/dev/null; }
put put A1 Name "$(sjis '銀行　本店')"
put put A1 U_ID "$(sjis 山田)"
put putpass A1 Pass 'pw,"1"'
put put A1 URL 'https://bank.example/?a=1,b=2'
put put B1 Name 'a,b "c"'
put putpass B1 Pass 'x y'
put put C1 Name "$(sjis メール)"
put put C1 U_ID me@example.com

# The file dialogs start in the home folder: one of the test's own.
export HOME="$E2E_TMP/home"
mkdir -p "$HOME"
csv="$E2E_TMP/out/vorpass.csv"
mkdir -p "$(dirname "$csv")"

type_path() {
    xdotool key ctrl+a
    xdotool type --delay 20 "$1"
    sleep 0.3
    xdotool key Return
}

start_app "$app"
menu_item 4   # CSVへ書き出し... (終了 is the last item; the two imports lie between)
q=$(box)
screenshot "$shots/csv-question.png"
xdotool key y
dialog 'CSVへ書き出し' >/dev/null
screenshot "$shots/csv-save-dialog.png"
type_path "$csv"
box >/dev/null
screenshot "$shots/csv-exported.png"
xdotool key Return
wait_until 5 test -f "$csv" || fail "no CSV file written"
[ "$(stat -c %a "$csv")" = 600 ] || fail "the CSV file has mode $(stat -c %a "$csv")"
head -n1 "$csv" | grep -q '^"Group","Title","Username","Password","URL","Notes"' || fail "header: $(head -n1 "$csv")"
grep -q '"銀行","a,b ""c""","","x y","",""' "$csv" || fail "row of tab 2 missing: $(cat "$csv")"
close_app
echo "ok: the export asked first and wrote a 0600 file"

# An empty program, same tab names, imports it.
rm -f "$app/vorpass.sec"
printf '%s' "$config" >"$app/vorpass.ini"
start_app "$app"
menu_item 3   # CSVから読み込み...
dialog 'CSVから読み込み' >/dev/null
type_path "$csv"
box >/dev/null
screenshot "$shots/csv-imported.png"
xdotool key Return
sleep 0.3
get() { "$vpfile" "$1" "$app/vorpass.sec" "$2" "$3"; }
[ "$(get get A1 Name)" = "$(sjis '銀行　本店')" ] || fail "A1 Name is '$(get get A1 Name | iconv -f CP932 -t UTF-8)'"
[ "$(get getpass A1 Pass)" = 'pw,"1"' ] || fail "A1 Pass is '$(get getpass A1 Pass)'"
[ "$(get get A1 URL)" = 'https://bank.example/?a=1,b=2' ] || fail "A1 URL"
[ "$(get get B1 Name)" = 'a,b "c"' ] || fail "B1 Name is '$(get get B1 Name)'"
[ "$(get getpass B1 Pass)" = 'x y' ] || fail "B1 Pass"
[ "$(get get C1 U_ID)" = me@example.com ] || fail "C1 U_ID"
close_app
echo "ok: an empty program read the rows back into the same tabs"
