#!/usr/bin/env bash
# Our rasteriser against the speed peer (Mesa's llvmpipe through OSMesa, one thread) on the same
# workload, pinned to one core and interleaved (ours, peer, ours, peer ...). Prints per area and
# variant the median Mpix/s of each and the median of the per-pair ratios; then, the same way,
# our bilinear filtering against our nearest on the same workload.
#
#   bench/raster_peer_compare.sh            # environment: CORE (2), PAIRS (6), SECONDS_EACH (2),
#                                           # AREAS ("20 200 2000"), OURS (a built raster_peer),
#                                           # BILINEAR (1; 0 leaves out the filtering table)
# About five minutes with the defaults (two and a half without the filtering table).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
core=${CORE:-2}
pairs=${PAIRS:-6}
seconds=${SECONDS_EACH:-2}
bilinear=${BILINEAR:-1}
areas=${AREAS:-"20 200 2000"}
peer_src=${PEER_DIR:-$root/../shared/bench/peer-raster}
[ -d "$peer_src" ] || peer_src=/work/shared/bench/peer-raster
work=/tmp/raster_peer
mkdir -p "$work"

if ! dpkg -s libosmesa6-dev >/dev/null 2>&1; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq libosmesa6-dev
fi
for p in osmesa_fill osmesa_allpass; do
    gcc -O2 "$peer_src/$p.c" -o "$work/$p" -lOSMesa -lm
done

# The peer's set-up drawing the first triangles untextured and additive, dumped for the
# coverage check.
{
    sed -e 's|glEnable(GL_TEXTURE_2D);glEnable(GL_DEPTH_TEST);|glEnable(GL_BLEND);glBlendFunc(GL_ONE,GL_ONE);|' \
        -e '/^  long tris=0;/,$d' "$peer_src/osmesa_fill.c"
    cat <<'EOF'
  glClear(GL_COLOR_BUFFER_BIT);glBegin(GL_TRIANGLES);
  for(int i=0;i<(int)secs;i++){float*p=v+i*27;
    for(int k=0;k<3;k++){glColor3f(1.0f/31,0,0);glVertex3f(p[k*9+0],p[k*9+1],p[k*9+2]);}}
  glEnd();glFinish();fwrite(buf,2,W*H,stdout);return 0;}
EOF
} >"$work/osmesa_cover.c"
gcc -O2 "$work/osmesa_cover.c" -o "$work/osmesa_cover" -lOSMesa -lm

ours=${OURS:-}
if [ -z "$ours" ]; then
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF >/dev/null
    cmake --build build/release --target bench_raster_peer -j 4 >/dev/null
    ours=build/release/bench_raster_peer
fi

echo "coverage of the first 24 triangles (summed per pixel; ours flipped to the peer's rows):"
for a in $areas; do
    LP_NUM_THREADS=0 "$work/osmesa_cover" "$a" 24 >"$work/cover_$a.raw"
    "$ours" cover "$a" 24 "$work/cover_$a.raw"
done

mpix() { sed -n 's/.*Mpix\/s=\([0-9.]*\).*/\1/p'; }
median() { sort -g | awk '{v[NR]=$1} END {print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }

# One row per variant and area: the medians of two programs' Mpix/s, run in interleaved pairs,
# and the median of the per-pair ratios first / second. $1, $2: column names; $3, $4: functions
# running each for a variant and an area.
pairs_table() {
    printf '%-8s %6s %12s %12s %8s  %s\n' variant area "$1" "$2" ratio "ratios"
    for variant in fill allpass; do
        for a in $areas; do
            local o=() p=() r=() x y
            for ((i = 0; i < pairs; i++)); do
                x=$("$3" "$variant" "$a" | mpix)
                y=$("$4" "$variant" "$a" | mpix)
                o+=("$x") p+=("$y") r+=("$(awk -v x="$x" -v y="$y" 'BEGIN {printf "%.2f", x / y}')")
            done
            printf '%-8s %6s %12s %12s %8s  %s\n' "$variant" "$a" \
                "$(printf '%s\n' "${o[@]}" | median)" "$(printf '%s\n' "${p[@]}" | median)" \
                "$(printf '%s\n' "${r[@]}" | median)" "${r[*]}"
        done
    done
}
ours_nearest() { taskset -c "$core" "$ours" "$2" "$seconds" "$1"; }
ours_bilinear() { taskset -c "$core" "$ours" "$2" "$seconds" "$1" bilinear; }
peer() { LP_NUM_THREADS=0 taskset -c "$core" "$work/osmesa_$1" "$2" "$seconds"; }

echo
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "pinned to core $core, $pairs interleaved pairs of ${seconds}s runs each"
pairs_table "ours Mpix/s" "peer Mpix/s" ours_nearest peer
[ "$bilinear" = 1 ] || exit 0
echo
echo "ours, bilinear against nearest, the same way"
pairs_table "bilinear" "nearest" ours_bilinear ours_nearest
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
