#!/usr/bin/env bash
# Installs what is missing, builds everything with the sanitizers and -Werror, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/common.sh
qv_install_packages

# The compiler cache keys on paths relative to the clone, so another clone of the tree reuses it.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

build=build/test
# -O1 with line tables keeps the sanitizer build quick on a small machine and its reports readable.
# The benchmarks are not built here: no test runs them, and they are measured in release builds.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -g1" \
    -DQV_SANITIZE=ON -DQV_WERROR=ON -DQV_BUILD_TESTS=ON -DQV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(qv_jobs)"

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
export LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp"
cd "$build"
ctest --output-on-failure -j "$(qv_jobs)" --timeout 300
