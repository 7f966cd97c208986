#!/usr/bin/env bash
# Two machines whose program folders a real Syncthing pair keeps alike: each
# program on a display of its own edits the rows while the other is open,
# closed or offline, and no row is lost; what came in from the other machine
# is said in a box. One Syncthing pair for all cases.
# With "sealed" the accounts are in the sealed file, opened with the startup
# password on each machine. GROUP picks the cases: open (both programs open),
# offline (the sync tool's conflict copies, a delete), files (the settings,
# encryption turned on elsewhere), or all.
#   machines.sh VORPASS VPFILE SHOTDIR [plain|sealed] [GROUP]
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/synclib.sh"
prog=$1 vpfile=$2 shots=${3:-$E2E_TMP} mode=${4:-plain} group=${5:-all}
for tool in Xvfb xdotool openbox; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool not installed" >&2; exit 77; }
done
machines_start "$prog"

config=$'[Config]\r\nMain=20,20,900,600,110,110,80,200,64,64,64,64,64,64,64,64,0\r\nRow=1,1,1\r\n[TabSet]\r\nPage=0\r\n'
startpw=Start-Pw7
printf '%s' "$startpw" >"$E2E_TMP/pw"

# seed NAME...: a's folder holds only the configuration and tab 1's rows
# named so (one row each), synced to b.
seed() {
    local dir row=1 sec
    dir=$(app a)
    find "$dir" -maxdepth 1 -type f -name 'vorpass.*' -delete
    printf '%s' "$config" >"$dir/vorpass.ini"
    sec="$dir/vorpass.sec"
    [ "$mode" = sealed ] && sec="$E2E_TMP/seed.sec" && rm -f "$sec"
    for name in "$@"; do
        "$vpfile" put "$sec" "A$row" Name "$name" >/dev/null
        "$vpfile" putpass "$sec" "A$row" Pass "pw-$name" >/dev/null
        row=$((row + 1))
    done
    if [ "$mode" = sealed ]; then
        "$vpfile" putpass "$dir/vorpass.ini" Config pPass "$startpw" >/dev/null
        "$vpfile" put "$dir/vorpass.ini" Config Crypt 1 >/dev/null
        "$vpfile" seal "$sec" "$dir/vorpass.enc" "$E2E_TMP/pw" >/dev/null || fail "cannot seal the seed"
    else
        "$vpfile" put "$dir/vorpass.ini" Config nPass 1 >/dev/null
    fi
    sync_wait
}

# accounts_of M: M's accounts as a readable file (the sealed one opened).
accounts_of() {
    if [ "$mode" = sealed ]; then
        rm -f "$E2E_TMP/opened-$1.sec"
        "$vpfile" open "$(app "$1")/vorpass.enc" "$E2E_TMP/pw" "$E2E_TMP/opened-$1.sec" >/dev/null 2>&1
        echo "$E2E_TMP/opened-$1.sec"
    else
        echo "$(app "$1")/vorpass.sec"
    fi
}
# names M: the access destinations of tab 1's rows 1..10 in M's file, "-" for none.
names() {
    local out="" row v file
    file=$(accounts_of "$1")
    for row in $(seq 1 10); do
        v=$("$vpfile" get "$file" "A$row" Name)
        [ "$v" = "<none>" ] && v=-
        out+="$v "
    done
    echo "${out% }"
}
# has_name M TEXT: some row of tab 1 is named TEXT (or TEXT marked as the other machine's version).
mark=$(printf '（他の端末）' | iconv -f UTF-8 -t CP932)
has_name() { local n; n=" $(names "$1") "; [[ "$n" == *" $2 "* || "$n" == *" $2$mark "* ]]; }

key() { on "$1" xdotool key --delay 40 "${@:2}"; sleep 0.15; }
# The program's boxes on M: its visible windows besides the main one.
boxes_of() {
    local id
    for id in $(on "$1" xdotool search --onlyvisible --pid "${VP_PID[$1]}" 2>/dev/null); do
        [ "$id" != "${VP_WIN[$1]}" ] && echo "$id"
    done
}
# dismiss M: closes M's boxes (Return); TOLD[M] counts them.
declare -A TOLD=([a]=0 [b]=0)
dismiss() {
    local n=0 id
    sleep 0.4
    while id=$(boxes_of "$1" | head -n1) && [ -n "$id" ]; do
        ((n == 0)) && screenshot_on "$1" "$shots/machines-$mode-$case_name-$1-box.png"
        on "$1" xdotool windowactivate --sync "$id" >/dev/null 2>&1
        key "$1" Return
        sleep 0.3
        n=$((n + 1))
        ((n > 5)) && { wrong "boxes on $1 do not close"; return; }
    done
    TOLD[$1]=$((TOLD[$1] + n))
}
# start M: the program, past the login in sealed mode.
start() {
    vp_start "$1"
    if [ "$mode" = sealed ]; then
        on "$1" xdotool type --delay 30 "$startpw"
        key "$1" Return
        sleep 1
    fi
    sleep 0.5
    dismiss "$1"
}
close() { dismiss "$1"; vp_close "$1"; }
screenshot_on() { mkdir -p "$(dirname "$2")"; on "$1" import -window root "$2"; }
front() { on "$1" xdotool windowactivate --sync "${VP_WIN[$1]}" >/dev/null 2>&1; sleep 0.2; }

# select_row M R: row R of the open grid (tab 1 after seed).
select_row() {
    dismiss "$1"
    front "$1"
    key "$1" ctrl+Home
    for _ in $(seq 2 "$2"); do key "$1" Down; done
}
# edit_row M R TEXT: row R's access destination becomes TEXT through the
# settings page, saved with 保存.
edit_row() {
    select_row "$1" "$2"
    key "$1" ctrl+shift+Tab
    sleep 0.3
    key "$1" ctrl+a
    on "$1" xdotool type --delay 30 "$3"
    key "$1" alt+s
    sleep 0.5
}
# delete_row M R: the row menu's この行を削除, answered はい.
delete_row() {
    select_row "$1" "$2"
    key "$1" shift+F10
    sleep 0.3
    key "$1" d
    local end=$((SECONDS + 5))
    until [ -n "$(boxes_of "$1")" ]; do ((SECONDS < end)) || fail "no delete question on $1"; sleep 0.1; done
    key "$1" y
    sleep 0.5
}

# A case's findings: each case goes on to the end, the script fails at the end.
failed=()
wrong() { echo "FAIL: $case_name: $*" >&2; case_ok=0; }
expect_names() {
    local got
    got=$(names "$1")
    [ "$got" = "$2" ] || wrong "rows of $1 are '$got', not '$2'"
}
# run_case NAME FUNCTION GROUP: from no running program, the case, its verdict.
run_case() {
    local m
    [ "$group" = all ] || [ "$group" = "$3" ] || return 0
    case_name=$1 case_ok=1
    "$2"
    for m in "${MACHINES[@]}"; do
        if [ -n "${VP_PID[$m]:-}" ] && vp_running "$m"; then kill "${VP_PID[$m]}"; wait "${VP_PID[$m]}" 2>/dev/null; fi
    done
    if ((case_ok)); then echo "ok: $case_name"; else failed+=("$case_name"); fi
}

# A open; B adds a row and closes; the sync carries it over.
b_adds_a_row() {
    seed one two
    start a
    start b
    edit_row b 3 from-b
    close b
    sync_wait
}

case_add_then_save() {  # ... and A saves another row.
    b_adds_a_row
    edit_row a 4 from-a
    close a
    sync_wait
    expect_names a "one two from-b from-a - - - - - -"
}
run_case add-then-save case_add_then_save open

case_add_then_close() {  # ... and A closes without any edit.
    b_adds_a_row
    dismiss a
    close a
    sync_wait
    expect_names a "one two from-b - - - - - - -"
}
run_case add-then-close case_add_then_close open

# Both open, sync on, each edits a different row; both close orders.
case_different_rows() {
    seed one two
    start a
    start b
    edit_row a 1 one-a
    sync_wait
    dismiss b
    edit_row b 2 two-b
    sync_wait
    dismiss a
    for m in $order; do
        close "$m"
        sync_wait
    done
    expect_names a "one-a two-b - - - - - - - -"
}
order="a b" run_case different-rows-ab case_different_rows open
order="b a" run_case different-rows-ba case_different_rows open

# Both offline, then in sync again: the sync tool's conflict copy is merged
# at the next start and goes.
case_offline_different() {
    seed one two
    sync_offline
    start a
    start b
    edit_row a 1 one-off-a
    edit_row b 2 two-off-b
    close a
    close b
    sync_online
    sync_wait
    ls "$(app a)" | grep -q 'sync-conflict' || wrong "no conflict copy made: the case tries nothing"
    TOLD[a]=0
    start a
    [ "${TOLD[a]}" -ge 1 ] || wrong "the merge of the conflict copy was not said"
    close a
    sync_wait
    # Without a shared base every differing row of the copy is kept beside this one's.
    has_name a one-off-a || wrong "one-off-a lost: $(names a)"
    has_name a two-off-b || wrong "two-off-b lost: $(names a)"
    ls "$(app a)" | grep -q 'sync-conflict' && wrong "the conflict copy is still there: $(ls "$(app a)" | tr '\n' ' ')"
}
run_case offline-different case_offline_different offline

case_offline_same_row() {
    seed one two
    sync_offline
    start a
    start b
    edit_row a 1 same-a
    edit_row b 1 same-b
    close a
    close b
    sync_online
    sync_wait
    TOLD[a]=0
    start a
    [ "${TOLD[a]}" -ge 1 ] || wrong "the conflict was not said"
    close a
    sync_wait
    has_name a same-a || wrong "same-a lost: $(names a)"
    has_name a same-b || wrong "same-b lost: $(names a)"
    has_name a two || wrong "row two lost: $(names a)"
    ls "$(app a)" | grep -q 'sync-conflict' && wrong "the conflict copy is still there"
}
run_case offline-same-row case_offline_same_row offline

case_delete_and_edit() {  # A deletes a row, B edits another.
    seed one two three
    start a
    start b
    delete_row a 1
    sync_wait
    # B's grid shows the other machine's rows: "three" is row 2 now.
    edit_row b 2 three-b
    close b
    sync_wait
    close a
    sync_wait
    expect_names a "two three-b - - - - - - - -"
}
run_case delete-and-edit case_delete_and_edit offline

case_encrypted_elsewhere() {  # A turns encryption on while B is open in plain mode.
    seed one two
    start b
    # What A's close with the box ticked leaves: the sealed file, Crypt=1, no .sec, no pPass.
    local dir
    dir=$(app a)
    "$vpfile" seal "$dir/vorpass.sec" "$dir/vorpass.enc" "$E2E_TMP/pw" >/dev/null || fail "cannot seal"
    printf '%s' "$config" >"$dir/vorpass.ini"
    "$vpfile" put "$dir/vorpass.ini" Config Crypt 1 >/dev/null
    rm -f "$dir/vorpass.sec"
    sync_wait
    edit_row b 2 two-b
    # B asks for the sealed file's startup password, then writes its row there.
    local id="" end=$((SECONDS + 10))
    until id=$(boxes_of b | head -n1) && [ -n "$id" ]; do
        ((SECONDS < end)) || { wrong "b asked for no password"; break; }
        sleep 0.1
    done
    if [ -n "$id" ]; then
        screenshot_on b "$shots/machines-$mode-$case_name-b-prompt.png"
        on b xdotool windowactivate --sync "$id" >/dev/null 2>&1
        on b xdotool type --delay 30 "$startpw"
        key b Return
        sleep 1
    fi
    TOLD[b]=0
    dismiss b
    [ "${TOLD[b]}" -ge 1 ] || wrong "b did not say where its row went"
    close b
    sync_wait
    [ -e "$dir/vorpass.sec" ] && wrong "b wrote vorpass.sec back"
    [ "$("$vpfile" get "$dir/vorpass.ini" Config Crypt)" = 1 ] || wrong "b undid Crypt=1"
    [ "$("$vpfile" get "$dir/vorpass.ini" Config pPass)" = "<none>" ] || wrong "b wrote pPass back"
    rm -f "$E2E_TMP/opened.sec"
    "$vpfile" open "$dir/vorpass.enc" "$E2E_TMP/pw" "$E2E_TMP/opened.sec" >/dev/null 2>&1 || wrong "the sealed file does not open"
    [ "$("$vpfile" get "$E2E_TMP/opened.sec" A2 Name)" = two-b ] || wrong "b's row is not in the sealed file"
    [ "$("$vpfile" get "$E2E_TMP/opened.sec" A1 Name)" = one ] || wrong "a's row is not in the sealed file"
    rm -f "$E2E_TMP/opened.sec"
}
[ "$mode" = plain ] && run_case encrypted-elsewhere case_encrypted_elsewhere files

case_settings() {  # Settings changed on A while B is open: B's close keeps them.
    seed one
    start a
    start b
    close a
    "$vpfile" put "$(app a)/vorpass.ini" Config Keta 17
    "$vpfile" put "$(app a)/vorpass.ini" TabSet Tab2 elsewhere
    sync_wait
    dismiss b
    close b
    sync_wait
    [ "$("$vpfile" get "$(app a)/vorpass.ini" Config Keta)" = 17 ] || wrong "the password length was reset"
    [ "$("$vpfile" get "$(app a)/vorpass.ini" TabSet Tab2)" = elsewhere ] || wrong "the tab name was reset"
}
run_case settings case_settings files

((${#failed[@]} == 0)) || fail "cases that lost something: ${failed[*]}"
echo "PASS"
