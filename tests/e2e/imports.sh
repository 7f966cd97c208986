#!/usr/bin/env bash
# Moving in, in a real window: each password manager's own CSV export picked
# in the open dialog and read back from the account file; a file that fills
# a tab and runs on into the next; KeePassXC databases made here by
# keepassxc-cli, one with a key file, opened with their master password.
#   imports.sh VORPASS VPFILE FIXTURES SHOTDIR
source "$(dirname "$0")/lib.sh"
prog=$1 vpfile=$2 fixtures=$3 shots=${4:-$E2E_TMP}
command -v keepassxc-cli >/dev/null || { echo "SKIP: keepassxc-cli not installed (scripts/deps installs keepassxc)" >&2; exit 77; }
x_start
sjis() { printf '%s' "$1" | iconv -f UTF-8 -t CP932; }

app=$(app_dir "$prog")
config=$'[Config]\r\nnPass=1\r\nMain=20,20,700,420,110,110,80,200,64,64,64,64,64,64,64,64,0\r\n[TabSet]\r\n'
config+="Tab1=$(sjis 仕事)"$'\r\n'"Tab2=$(sjis 銀行)"$'\r\n'"Tab3=$(sjis 趣味)"$'\r\n'
export HOME="$E2E_TMP/home"
mkdir -p "$HOME"

type_path() {
    xdotool key ctrl+a
    xdotool type --delay 20 "$1"
    sleep 0.3
    xdotool key Return
}
fresh() {
    rm -f "$app/vorpass.sec"
    printf '%s' "$config" >"$app/vorpass.ini"
}
get() { "$vpfile" "$1" "$app/vorpass.sec" "$2" "$3"; }
# expect SECTION KEY TEXT: the account file holds TEXT (UTF-8 here, code page 932 there).
expect() {
    local verb=get got
    [ "$2" = Pass ] && verb=getpass
    got=$(get "$verb" "$1" "$2" | iconv -f CP932 -t UTF-8)
    [ "$got" = "$3" ] || fail "$what: $1 $2 is '$got', not '$3'"
}
CSV_ITEM=3    # CSVから読み込み... (終了, then the database's item below it)
KDBX_ITEM=2   # KeePassXCデータベースから読み込み...

# import_csv FILE: imports FILE through the menu into a fresh program and closes it.
import_csv() {
    fresh
    start_app "$app"
    menu_item $CSV_ITEM
    dialog 'CSVから読み込み' >/dev/null
    type_path "$1"
    box >/dev/null
    [ -n "${2:-}" ] && screenshot "$shots/$2"
    xdotool key Return
    box_gone
    close_app
}

what=Firefox; import_csv "$fixtures/firefox.csv" import-firefox.png
expect A1 Name amazon.co.jp; expect A1 U_ID hanako@example.jp; expect A1 Pass 'p@ss,1'
expect A1 URL https://www.amazon.co.jp; expect A3 Name intra.example.com
what=Chrome; import_csv "$fixtures/chrome.csv"
expect A2 Name bank.example.jp; expect A2 Pass s3cret; expect A3 Name com.example.app; expect A3 Pass 'q"uote'
what=Edge; import_csv "$fixtures/edge.csv"
expect A2 U_ID taro
what=Safari; import_csv "$fixtures/safari.csv"
expect A1 Name 'www.amazon.co.jp (hanako@example.jp)'; expect A2 URL https://bank.example.jp/
what=Bitwarden; import_csv "$fixtures/bitwarden.csv" import-bitwarden.png
expect A1 Name Amazon; expect B1 Name 三井住友; expect C1 Name Steam; expect C1 Pass 'q"uote'; expect A2 Name '<none>'
what=1Password; import_csv "$fixtures/1password.csv"
expect A2 Name 三井住友; expect A2 URL https://bank.example.jp/login
what=LastPass; import_csv "$fixtures/lastpass.csv"
expect A1 Name Amazon; expect A2 Name Git; expect B1 Pass s3cret; expect A3 Name '<none>'
what=KeePassXC; import_csv "$fixtures/keepassxc.csv"
expect A1 Name ルート項目; expect A2 Name アマゾン; expect B1 Name 三井住友; expect B1 Pass s3cret
what=KeePass; import_csv "$fixtures/keepass.csv"
expect A1 Name 三井住友; expect A2 Pass 'p@ss,1'; expect A3 Pass 'q"uote\x'
what='Excel (Shift-JIS)'; import_csv "$fixtures/excel-sjis.csv" import-sjis.png
expect A1 Name 三井住友銀行; expect A3 Name '～ー－の店'
echo "ok: every manager's export came in as it is"

# Fifty-seven rows for the first tab: fifty there, the rest in the next; the
# row counts grow to show them.
what=overflow
csv="$E2E_TMP/many.csv"
{
    echo 'name,url,username,password'
    for i in $(seq 1 57); do echo "site$i,https://s$i.example/,user$i,pw$i"; done
} >"$csv"
import_csv "$csv" import-overflow.png
expect A50 Name site50; expect B1 Name site51; expect B7 Pass pw57; expect B8 Name '<none>'
grep -a -q '^Max=50,7,5' "$app/vorpass.ini" || fail "row counts: $(grep -a '^Max=' "$app/vorpass.ini")"
echo "ok: the rows past the tab's fifty went into the next tab"

# KeePassXC databases, as its command line makes them.
export XDG_CONFIG_HOME="$E2E_TMP/xdg" XDG_CACHE_HOME="$E2E_TMP/xdg"
db="$E2E_TMP/db.kdbx"
kx() { keepassxc-cli "$1" -q "${@:2}"; }
make_entries() {  # DB AUTH...: the groups and entries every database gets
    local db=$1; shift
    kx mkdir "$@" "$db" 銀行 <<<"$pw" && kx mkdir "$@" "$db" Web <<<"$pw" &&
        printf '%s\n%s\n' "$pw" 's3cret' | kx add "$@" -u taro --url https://bank.example.jp/login -p "$db" 銀行/三井住友 &&
        printf '%s\n%s\n' "$pw" 'p@ss,1' | kx add "$@" -u hanako@example.jp --url https://www.amazon.co.jp/ -p "$db" Web/Amazon &&
        printf '%s\n%s\n' "$pw" 'r00t' | kx add "$@" -u root -p "$db" ルート
}
pw='master pw 1'
printf '%s\n%s\n' "$pw" "$pw" | kx db-create -p -t 100 "$db" || fail "keepassxc-cli db-create"
make_entries "$db" || fail "keepassxc-cli add"
key="$E2E_TMP/key.keyx"
keydb="$E2E_TMP/keyed.kdbx"
printf '%s\n%s\n' "$pw" "$pw" | kx db-create -p --set-key-file "$key" -t 100 "$keydb" || fail "keepassxc-cli db-create with a key file"
make_entries "$keydb" --key-file "$key" || fail "keepassxc-cli add with a key file"

# import_kdbx DB PASSWORD KEYFILE [SHOT]: KEYFILE empty for none.
import_kdbx() {
    menu_item $KDBX_ITEM
    dialog 'KeePassXCデータベースから読み込み' >/dev/null
    type_path "$1"
    box >/dev/null   # the master password
    [ -n "${4:-}" ] && screenshot "$shots/${4%.png}-password.png"
    xdotool type --delay 20 "$2"
    xdotool key Return
    box >/dev/null   # a key file?
    if [ -n "$3" ]; then
        xdotool key y
        dialog 'キーファイル' >/dev/null
        type_path "$3"
    else
        xdotool key n
    fi
    box >/dev/null   # what came in, or why not
    [ -n "${4:-}" ] && screenshot "$shots/$4"
    xdotool key Return
    box_gone
}

what='KeePassXC database'
fresh
start_app "$app"
import_kdbx "$db" 'wrong' '' import-kdbx-wrong.png
[ -e "$app/vorpass.sec" ] && [ -n "$(get get A1 Name)" ] && fail "a wrong password imported rows"
import_kdbx "$db" "$pw" '' import-kdbx.png
close_app
expect A1 Name ルート; expect A1 Pass r00t; expect A2 Name Amazon; expect A2 U_ID hanako@example.jp
expect B1 Name 三井住友; expect B1 Pass s3cret; expect B1 URL https://bank.example.jp/login

what='KeePassXC database with a key file'
fresh
start_app "$app"
import_kdbx "$keydb" "$pw" "$key"
close_app
expect B1 Name 三井住友; expect A2 Pass 'p@ss,1'
# Nothing of the databases was written in clear text beside the program or in its home.
if grep -r -a -l -e 's3cret' -e 'p@ss,1' "$app" "$HOME" 2>/dev/null | grep -v '\.kdbx$'; then
    fail "a password lies in clear text in a file"
fi
echo "ok: KeePassXC databases came in, with and without a key file, and a wrong password brought nothing"
