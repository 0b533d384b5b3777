#!/usr/bin/env bash
# The real program idling at the main menu: the CPU time of the process (user + system, from
# /proc/<pid>/stat) over a span of seconds once the menu is up, as a share of one core. Runs the
# release build headless (offscreen video, dummy audio), pinned to one core, several times.
#
#   bench/menu_idle.sh          # environment: CORE (7), SPAN (20 s), RUNS (3),
#                               # GAME (build/release/game)
set -euo pipefail
cd "$(dirname "$0")/.."
core=${CORE:-7}
span=${SPAN:-20}
runs=${RUNS:-3}
game=$(realpath "${GAME:-build/release/game}")
ticks=$(getconf CLK_TCK)

cpu_ticks() { # utime + stime of a process
    awk '{ print $14 + $15 }' "/proc/$1/stat"
}

for run in $(seq "$runs"); do
    # The program writes the digest in its runtime folder.
    name=menu_idle$run.digest
    digest=$game/$name
    rm -f "$digest"
    (cd "$game" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
        exec taskset -c "$core" ./quorvane "digest=$name") >/dev/null 2>&1 &
    pid=$!
    # The digest names the current screen every second; 3 is the main menu.
    for _ in $(seq 120); do
        grep -qx "screen 3" "$digest" 2>/dev/null && break
        sleep 0.5
    done
    if ! grep -qx "screen 3" "$digest" 2>/dev/null; then
        kill "$pid"; echo "run $run: the main menu never came up" >&2; exit 1
    fi
    sleep 2 # the menu's first frames settle
    before=$(cpu_ticks "$pid")
    sleep "$span"
    after=$(cpu_ticks "$pid")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    rm -f "$digest" "$digest.tmp"
    awk -v b="$before" -v a="$after" -v t="$ticks" -v s="$span" -v r="$run" \
        'BEGIN { printf "run %d: %.1f %% of a core (%.2f s of CPU in %d s at the main menu)\n", r, 100 * (a - b) / t / s, (a - b) / t, s }'
done
