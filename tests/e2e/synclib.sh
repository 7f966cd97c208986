# Two machines on one host, for the tests of a synced folder: each machine a
# display of its own (Xvfb with openbox), a runtime folder of its own (so the
# two programs are not one instance) and a portable copy of the program whose
# folder a real Syncthing instance keeps alike with the other machine's, over
# 127.0.0.1 only (no discovery, relays, NAT or usage reports).
# Source it after lib.sh; everything started is ended on exit, every folder
# lies in the test's own temporary folder.
#
#   machines_start PROGRAM     both displays, both program folders, both Syncthings, connected
#   on M CMD...                runs CMD on machine M (a or b): its display and runtime folder
#   app M                      machine M's program folder (the synced folder)
#   sync_wait [TIMEOUT_S]      both folders scanned now and in sync, the same files on both
#   sync_offline / sync_online the two machines stop / start seeing each other
#   vp_start M                 starts M's program and waits for its window (VP_WIN[M])
#   vp_close M                 Alt+F4, waits until M's program has ended
#   vp_running M               M's program still runs

command -v syncthing >/dev/null || { echo "SKIP: syncthing not installed" >&2; exit 77; }
command -v curl >/dev/null || { echo "SKIP: curl not installed" >&2; exit 77; }

declare -A DISP RUNDIR APPDIR ST_HOME ST_GUI ST_PORT ST_KEY ST_ID VP_PID VP_WIN
MACHINES=(a b)
other() { [ "$1" = a ] && echo b || echo a; }

# A TCP port of 127.0.0.1 that nothing listens on now.
free_port() {
    local p
    while :; do
        p=$((20000 + RANDOM % 40000))
        (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return; }
    done
}

# display_start M: a private Xvfb on a free display number, with openbox.
display_start() {
    local m=$1 fifo="$E2E_TMP/displayfd-$1" number
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$fifo" 2>"$E2E_TMP/xvfb-$m.log" &
    track_pid $!
    read -r -t 10 number <"$fifo" || { cat "$E2E_TMP/xvfb-$m.log" >&2; fail "Xvfb of $m did not start"; }
    DISP[$m]=":$number"
    RUNDIR[$m]="$E2E_TMP/$m/runtime"
    mkdir -p "${RUNDIR[$m]}" && chmod 700 "${RUNDIR[$m]}"
    wait_until 10 on "$m" xdotool getdisplaygeometry || fail "display of $m not ready"
    # shellcheck disable=SC2046
    env -u WAYLAND_DISPLAY $(menv "$m") openbox --sm-disable >"$E2E_TMP/openbox-$m.log" 2>&1 &
    track_pid $!
    wait_until 10 on "$m" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' \
        || fail "openbox of $m did not start"
}

# menv M: machine M's environment, as arguments of env.
menv() { echo "DISPLAY=${DISP[$1]} XDG_RUNTIME_DIR=${RUNDIR[$1]} QT_QPA_PLATFORM=xcb"; }
# shellcheck disable=SC2046
on() {
    local m=$1; shift
    env -u WAYLAND_DISPLAY $(menv "$m") "$@"
}
app() { echo "${APPDIR[$1]}"; }

# st_api M PATH [METHOD [BODY]]: machine M's Syncthing REST interface.
st_api() {
    local m=$1 path=$2 method=${3:-GET} body=${4:-}
    curl -sf -m 5 -X "$method" -H "X-API-Key: ${ST_KEY[$m]}" ${body:+-H 'Content-Type: application/json' -d "$body"} \
        "http://127.0.0.1:${ST_GUI[$m]}$path"
}
# json_value KEY: the first value of KEY in the JSON on stdin (numbers, strings, booleans).
json_value() { grep -o "\"$1\": *[^,}]*" | head -n1 | sed 's/^[^:]*: *//; s/"//g'; }

st_write_config() {
    local m=$1 o address=dynamic
    o=$(other "$m")
    # Only a dials (b has no address for it and no discovery): two dials crossing
    # each other can both be dropped, and then neither tries again for a while.
    [ "$m" = a ] && address="tcp://127.0.0.1:${ST_PORT[$o]}"
    cat >"${ST_HOME[$m]}/config.xml" <<EOF
<configuration version="36">
    <folder id="vorpass" label="vorpass" path="${APPDIR[$m]}" type="sendreceive" rescanIntervalS="3600" fsWatcherEnabled="true" fsWatcherDelayS="1" ignorePerms="false" autoNormalize="true">
        <filesystemType>basic</filesystemType>
        <device id="${ST_ID[a]}" introducedBy=""></device>
        <device id="${ST_ID[b]}" introducedBy=""></device>
        <minDiskFree unit="%">0</minDiskFree>
        <maxConflicts>10</maxConflicts>
        <markerName>.stfolder</markerName>
    </folder>
    <device id="${ST_ID[$m]}" name="machine-$m" compression="metadata" introducer="false" skipIntroductionRemovals="false" introducedBy="">
        <address>dynamic</address>
    </device>
    <device id="${ST_ID[$o]}" name="machine-$o" compression="metadata" introducer="false" skipIntroductionRemovals="false" introducedBy="">
        <address>$address</address>
        <paused>true</paused>
    </device>
    <gui enabled="true" tls="false" debugging="false">
        <address>127.0.0.1:${ST_GUI[$m]}</address>
        <apikey>${ST_KEY[$m]}</apikey>
    </gui>
    <options>
        <listenAddress>tcp://127.0.0.1:${ST_PORT[$m]}</listenAddress>
        <globalAnnounceEnabled>false</globalAnnounceEnabled>
        <localAnnounceEnabled>false</localAnnounceEnabled>
        <relaysEnabled>false</relaysEnabled>
        <natEnabled>false</natEnabled>
        <urAccepted>-1</urAccepted>
        <autoUpgradeIntervalH>0</autoUpgradeIntervalH>
        <startBrowser>false</startBrowser>
        <crashReportingEnabled>false</crashReportingEnabled>
        <reconnectionIntervalS>1</reconnectionIntervalS>
        <progressUpdateIntervalS>1</progressUpdateIntervalS>
        <minHomeDiskFree unit="%">0</minHomeDiskFree>
        <setLowPriority>false</setLowPriority>
    </options>
</configuration>
EOF
}

machines_start() {
    local prog=$1 m
    for m in "${MACHINES[@]}"; do
        display_start "$m"
        APPDIR[$m]="$E2E_TMP/$m/app"
        ST_HOME[$m]="$E2E_TMP/$m/syncthing"
        mkdir -p "${APPDIR[$m]}" "${ST_HOME[$m]}"
        copy_program "$prog" "${APPDIR[$m]}"
        # The program itself is not synced (each machine has its own), its files are.
        printf '/vorpass\n/libvorpass-*\n' >"${APPDIR[$m]}/.stignore"
        HOME="$E2E_TMP/$m" syncthing generate --home="${ST_HOME[$m]}" --no-default-folder --skip-port-probing \
            >"$E2E_TMP/st-generate-$m.log" 2>&1 || fail "syncthing generate for $m"
        ST_ID[$m]=$(HOME="$E2E_TMP/$m" syncthing serve --home="${ST_HOME[$m]}" --device-id 2>/dev/null)
        [ -n "${ST_ID[$m]}" ] || fail "no device ID for $m"
        ST_KEY[$m]="vorpass-test-key-$m-$RANDOM$RANDOM"
    done
    ST_GUI[a]=$(free_port)
    ST_GUI[b]=$(free_port)
    ST_PORT[a]=$(free_port)
    ST_PORT[b]=$(free_port)
    for m in "${MACHINES[@]}"; do
        st_write_config "$m"
        HOME="$E2E_TMP/$m" STNOUPGRADE=1 STNORESTART=1 syncthing serve --home="${ST_HOME[$m]}" --no-browser \
            --no-restart --no-upgrade --logfile="$E2E_TMP/st-$m.log" >>"$E2E_TMP/st-$m.out" 2>&1 &
        track_pid $!
    done
    for m in "${MACHINES[@]}"; do
        wait_until 20 st_api "$m" /rest/system/ping || { tail -n 20 "$E2E_TMP/st-$m.log" >&2; fail "Syncthing of $m does not answer"; }
    done
    # a dials b only once both listen: a failed first dial waits long.
    sync_online
}

# Whether M sees the other machine now.
st_connected() {
    st_api "$1" /rest/system/connections | tr -d '\n' | grep -o "\"${ST_ID[$(other "$1")]}\": *{[^}]*" \
        | grep -q '"connected": *true'
}

# st_settled M: M has nothing to pull and the other machine has all of M's.
st_settled() {
    local m=$1 o s c
    o=$(other "$m")
    s=$(st_api "$m" "/rest/db/status?folder=vorpass") || return 1
    [ "$(json_value state <<<"$s")" = idle ] || return 1
    [ "$(json_value needTotalItems <<<"$s")" = 0 ] || return 1
    c=$(st_api "$m" "/rest/db/completion?folder=vorpass&device=${ST_ID[$o]}") || return 1
    [ "$(json_value completion <<<"$c")" = 100 ] && [ "$(json_value needItems <<<"$c")" = 0 ] \
        && [ "$(json_value needDeletes <<<"$c")" = 0 ]
}

# The synced files of machine M, as names and checksums.
folder_state() {
    (cd "${APPDIR[$1]}" && find . -maxdepth 1 -type f ! -name vorpass ! -name 'libvorpass-*' ! -name '.syncthing.*' \
        ! -name '.stignore' -printf '%f\n' | LC_ALL=C sort | while read -r f; do printf '%s %s\n' "$(md5sum <"$f" | cut -c1-32)" "$f"; done)
}
same_files() { [ "$(folder_state a)" = "$(folder_state b)" ]; }
in_sync() { st_settled a && st_settled b && same_files; }

sync_wait() {
    local timeout=${1:-30} m
    for m in "${MACHINES[@]}"; do st_api "$m" "/rest/db/scan?folder=vorpass" POST >/dev/null; done
    sleep 0.3
    if ! wait_until "$timeout" in_sync; then
        echo "a: $(folder_state a | tr '\n' ' ')" >&2
        echo "b: $(folder_state b | tr '\n' ' ')" >&2
        fail "the two folders did not come in sync within ${timeout}s"
    fi
}

# Each machine stops (starts) talking to the other: the devices paused.
st_pause_other() {
    st_api "$1" "/rest/config/devices/${ST_ID[$(other "$1")]}" PATCH "{\"paused\": $2}" >/dev/null \
        || fail "could not set paused=$2 on $1"
}
sync_offline() {
    st_pause_other a true
    st_pause_other b true
    local end=$((SECONDS + 10))
    while st_connected a || st_connected b; do ((SECONDS < end)) || fail "the machines still see each other"; sleep 0.1; done
}
# b first: a's dial then finds b listening for it. A round that still does not connect (a dial
# that failed waits long for its next try) pauses both again and starts over.
sync_online() {
    local round end
    for round in 1 2 3; do
        st_pause_other b false
        st_pause_other a false
        end=$((SECONDS + 8))
        until st_connected a && st_connected b; do
            ((SECONDS < end)) || break
            sleep 0.1
        done
        st_connected a && st_connected b && return 0
        echo "the two Syncthings did not connect in round $round" >&2
        st_pause_other a true
        st_pause_other b true
        sleep 1
    done
    tail -n 8 "$E2E_TMP/st-a.log" "$E2E_TMP/st-b.log" >&2
    fail "the two Syncthings did not connect"
}

vp_start() {
    local m=$1 id end
    # shellcheck disable=SC2046
    (cd "${APPDIR[$m]}" && exec env -u WAYLAND_DISPLAY $(menv "$m") ./vorpass) >>"$E2E_TMP/vorpass-$m.log" 2>&1 &
    VP_PID[$m]=$!
    track_pid "${VP_PID[$m]}"
    end=$((SECONDS + 10))
    while :; do
        id=$(on "$m" xdotool search --onlyvisible --name 'VorPass Ver1.8' 2>/dev/null | head -n1)
        [ -n "$id" ] && break
        ((SECONDS < end)) || fail "no VorPass window on $m"
        sleep 0.05
    done
    VP_WIN[$m]=$id
    on "$m" xdotool windowactivate --sync "$id" >/dev/null 2>&1
    sleep 0.3
}
vp_running() { kill -0 "${VP_PID[$1]}" 2>/dev/null; }
vp_close() {
    local m=$1
    on "$m" xdotool windowactivate --sync "${VP_WIN[$m]}" >/dev/null 2>&1
    on "$m" xdotool key alt+F4
    local end=$((SECONDS + 10))
    while vp_running "$m"; do
        ((SECONDS < end)) || fail "the program of $m did not close"
        sleep 0.05
    done
    wait "${VP_PID[$m]}" 2>/dev/null
}
