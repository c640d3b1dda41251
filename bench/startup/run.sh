#!/usr/bin/env bash
# Start-up time and resident memory of the game itself, as a player meets them.
#   bench/startup/run.sh BUILD_DIR [DISPLAY]
# Prints the median wall time of a one-frame menu run (start to exit, so an upper bound on the
# time to the menu's first frame), headless and in the window, and the peak resident set of
# window runs of the menu, the four-player match and the combat demo. Window rows need an X
# display (e.g. Xvfb :66 -screen 0 1600x900x24 &, then DISPLAY :66).
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR [DISPLAY]}
display=${2:-${DISPLAY:-}}
game="$build/castlefront"
[ -x "$game" ] || { echo "no $game" >&2; exit 1; }
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export CASTLEFRONT_DATA_DIR="$work/data"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

# One run under /usr/bin/time: "<seconds> <peak KiB>".
measure() {
    /usr/bin/time -f '%e %M' -o "$work/t" "$@" > "$work/out" 2>&1 || {
        echo "failed: $*" >&2
        cat "$work/out" >&2
        exit 1
    }
    cat "$work/t"
}

median_time() {
    for _ in $(seq "$runs"); do measure "$@" | cut -d' ' -f1; done | sort -n |
        awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'
}

printf '%-44s %s\n' "what" "figure"
printf '%-44s %s s\n' "menu, headless, 1 frame (median of $runs)" \
    "$(median_time "$game" --headless --scene 0 --frames 1)"
if [ -n "$display" ]; then
    export DISPLAY=$display
    printf '%-44s %s s\n' "menu, window, 1 frame (median of $runs)" \
        "$(median_time "$game" --scene 0 --frames 1)"
    for row in "0 60 menu" "5 600 four-player match" "101 600 combat demo"; do
        read -r scene frames name <<< "$row"
        kib=$(measure "$game" --scene "$scene" --frames "$frames" --seed 1 | cut -d' ' -f2)
        printf '%-44s %s MB\n' "$name, window, $frames frames: peak resident" "$((kib / 1024))"
    done
fi
kib=$(measure "$game" --headless --scene 5 --frames 600 --seed 1 | cut -d' ' -f2)
printf '%-44s %s MB\n' "four-player match, headless, 600 frames: peak" "$((kib / 1024))"
