#!/usr/bin/env bash
# Japanese typed into the settings page of a real window reaches the account
# file (and the tab names the configuration file) as code page 932 bytes.
# Each character gets a key of its own (keys.sh), so Qt receives them as X
# key events with text, as from a desktop keyboard layout or an input
# method's direct commit.
# Usage: japanese_input.sh VORPASS
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/keys.sh"
export LC_ALL=C.UTF-8
program=$1
for tool in iconv xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool not installed" >&2; exit 77; }
done
x_start

# A private runtime folder: other tests' instances must not answer our start.
export XDG_RUNTIME_DIR="$E2E_TMP/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
app="$E2E_TMP/app"
mkdir "$app"
copy_program "$program" "$app"
# Start without a password: the account view opens at once.
printf '[Config]\r\nnPass=1\r\n' >"$app/vorpass.ini"

# 〜 is U+301C as Linux input methods give it (Windows writes U+FF5E; both
# are 0x8160); ① and 髙 are in code page 932 but not in plain Shift_JIS.
name='日本語〜アカウント①髙'
uid='ユーザー名'
url='https://例え.jp/パス'
tab='銀行'

bind_chars "$name$uid$url$tab"
delay=20

"$app/vorpass" &
pid=$!
track_pid $pid
win=$(wait_for_window 'VorPass Ver' 10) || fail "no window"
wait_for_active "$win" 5 || fail "window not active"

# The settings tab is the last: Ctrl+Shift+Tab wraps round to it.
xdotool key --window "$win" ctrl+shift+Tab
sleep 0.3
# The access field is the page's first row: click into it (tab bar ~33 px,
# field at 136,4 size 517x27 on the page).
xdotool mousemove --window "$win" 394 60 click 1
sleep 0.2
xdotool type --delay "$delay" "$name"
xdotool key Tab
xdotool type --delay "$delay" "$uid"
# User ID -> password check box -> password -> URL.
xdotool key Tab Tab Tab
xdotool type --delay "$delay" "$url"
# URL (the fifth stop) -> any field after it -> the row counts -> cell height
# -> generated password -> length -> 4 kinds of characters -> marks ->
# clipboard delay -> look-alikes -> backup -> first tab name, whose default
# text is replaced (entering a field selects nothing; no startup password:
# the lock and the sealing are off).
xdotool key $(repeat $((FIELD_STOPS - 5 + TAB_COUNT + 12)) Tab) ctrl+a
xdotool type --delay "$delay" "$tab"
sleep 0.2
screenshot "$E2E_TMP/typed.png"
# 保存(&S)
xdotool key alt+s
wait_until 5 test -s "$app/vorpass.sec" || fail "the account file was not written"
# Closing (SIGTERM closes like 終了) writes the tab names.
kill -TERM $pid
# Ended: gone, or a zombie waiting for us.
ended() { ! kill -0 "$1" 2>/dev/null || [[ $(ps -o stat= -p "$1") == Z* ]]; }
wait_until 5 ended $pid || fail "the program did not close"

cp932() { printf '%s' "$1" | iconv -f UTF-8 -t CP932; }
# Whether FILE has the line KEY=VALUE, VALUE as code page 932 bytes.
has_line() {
    local file=$1 key=$2 value=$3
    local want
    want=$(printf '%s=' "$key"; cp932 "$value") || fail "iconv cannot encode $value"
    tr -d '\r' <"$file" | LC_ALL=C grep -qxF -- "$want"
}
status=0
for kv in "Name:$name" "U_ID:$uid" "URL:$url"; do
    if ! has_line "$app/vorpass.sec" "${kv%%:*}" "${kv#*:}"; then
        echo "FAIL: vorpass.sec lacks ${kv%%:*}=${kv#*:} as code page 932" >&2
        status=1
    fi
done
has_line "$app/vorpass.ini" Tab1 "$tab" || { echo "FAIL: vorpass.ini lacks Tab1=$tab" >&2; status=1; }
# The whole file is code page 932: it decodes without error.
iconv -f CP932 -t UTF-8 "$app/vorpass.sec" >/dev/null || { echo "FAIL: vorpass.sec is not code page 932" >&2; status=1; }
# The Windows form of 〜 (0x81 0x60), not a UTF-8 byte in the file.
LC_ALL=C grep -q $'\x81\x60' "$app/vorpass.sec" || { echo "FAIL: 〜 not written as 0x8160" >&2; status=1; }
if ((status)); then
    echo "--- vorpass.sec (decoded)" >&2
    iconv -f CP932 -t UTF-8 "$app/vorpass.sec" >&2
    mkdir -p "${E2E_SHOTS:-/tmp}"
    cp "$E2E_TMP/typed.png" "${E2E_SHOTS:-/tmp}/japanese_input_failed.png"
    echo "screenshot: ${E2E_SHOTS:-/tmp}/japanese_input_failed.png" >&2
    exit 1
fi
echo "PASS: Japanese from X key events stored as code page 932"
