#!/usr/bin/env bash
# Runs the seeded walk tests and the demo victory over many seeds, to weigh a change to the walks
# beyond the few seeds the tests keep. Needs a test build (QV_BUILD_TESTS=ON, Release is quick).
#
#   G=1-400 S=1-300 D=1-192 J=4 scripts/walk_survey.sh BUILD_DIR OUT_PREFIX
#
# G: seeds of the groups of ten, S: of the single units, D: of the demo victory; any may be left
# out. J: programs run at once. Writes OUT_PREFIX_g.log, _s.log and _d.log, one line a seed;
# scripts/walk_survey_compare.py compares two surveys seed by seed. Do not rebuild the test
# programs while a survey runs.
set -uo pipefail
[ $# -eq 2 ] || { sed -n '2,11p' "$0"; exit 2; }
build=$(readlink -f "$1")
out=$(readlink -f -m "$2")
jobs=${J:-4}
[ -x "$build/test_ai" ] && [ -x "$build/test_ui" ] || { echo "no test programs in $build" >&2; exit 2; }
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

tasks=$(mktemp)
trap 'rm -f "$tasks"' EXIT
# kind first last seeds-per-run
chunks() {
    local from=$2 to=$3
    [[ $from =~ ^[0-9]+$ && $to =~ ^[0-9]+$ && $from -le $to ]] || { echo "bad range $2-$3" >&2; exit 2; }
    for ((s = from; s <= to; s += $4)); do
        local e=$((s + $4 - 1))
        ((e > to)) && e=$to
        echo "$1 $s $e"
    done
}
[ -n "${G:-}" ] && chunks g "${G%-*}" "${G#*-}" 5 >>"$tasks"
[ -n "${S:-}" ] && chunks s "${S%-*}" "${S#*-}" 5 >>"$tasks"
[ -n "${D:-}" ] && chunks d "${D%-*}" "${D#*-}" 1 >>"$tasks"
rm -f "${out}"_{g,s,d}.log "${out}"_*.part

run_one() {
    local kind=$1 first=$2 last=$3
    cd "$build" || exit 1
    case $kind in
    g) QV_SURVEY_SEEDS=$first-$last ./test_ui --gtest_filter='WalksRoundBuildingsInGroupsTest.*' 2>&1 |
        grep -E 'groups of ten, seed' >"${out}_g.$first.part" ;;
    s) QV_SURVEY_SEEDS=$first-$last ./test_ai --gtest_filter='WalksRoundBuildingsTest.*' 2>&1 |
        grep -E 'single units, seed' >"${out}_s.$first.part" ;;
    d)
        local text code took
        text=$(QV_SURVEY_SEEDS=$first-$first timeout 2400 ./test_ai --gtest_filter='Seeds/DemoVictoryTest.*' 2>&1)
        code=$?
        took=$(grep -o 'fell after [0-9.]*' <<<"$text" | head -1)
        if [ $code -eq 0 ]; then
            echo "demo seed $first: won $took"
        elif [ $code -eq 124 ]; then
            echo "demo seed $first: timeout (not counted)"
        else
            echo "demo seed $first: lost $took"
        fi >"${out}_d.$first.part"
        ;;
    esac
}
export -f run_one
export build out
xargs -P "$jobs" -L 1 bash -c 'run_one "$0" "$1" "$2"' <"$tasks"
for kind in g s d; do
    if compgen -G "${out}_$kind.*.part" >/dev/null; then
        cat "${out}_$kind".*.part | sort -t: -k1,1 >"${out}_$kind.log"
    fi
done
rm -f "${out}"_*.part
wc -l "${out}"_*.log
