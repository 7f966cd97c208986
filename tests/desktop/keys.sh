# bind_chars TEXT: gives each non-ASCII character of TEXT a key of its own on
# the X server, all in one change. xdotool alone binds a spare key per
# character and rebinds it for the next; Qt reads the keymap when told it
# changed, so under load it reads a later binding and a character is lost or
# swapped. With every character bound beforehand xdotool rebinds nothing.
# Needs xmodmap (x11-xserver-utils); source after lib.sh, call after x_start.
bind_chars() {
    local text=$1 free=() lines=() c cp i n=0
    local -A seen=()
    command -v xmodmap >/dev/null || { echo "SKIP: xmodmap not installed" >&2; exit 77; }
    # Free: keys with no symbol, or only multimedia ones nobody presses here.
    mapfile -t free < <(xmodmap -pke | awk '{ ok = 1; for (i = 4; i <= NF; i++)
        if ($i != "NoSymbol" && $i !~ /^XF86/) ok = 0; if (ok) print $2 }')
    for ((i = 0; i < ${#text}; i++)); do
        c=${text:i:1}
        printf -v cp '%d' "'$c"
        ((cp < 128)) || [ -n "${seen[$c]:-}" ] && continue
        seen[$c]=1
        ((n < ${#free[@]})) || fail "no free key left for $c"
        lines+=("keycode ${free[n]} = $(printf 'U%04X' "$cp")")
        ((n++))
    done
    ((n == 0)) || printf '%s\n' "${lines[@]}" | xmodmap - || fail "xmodmap"
}
