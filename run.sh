#!/usr/bin/env bash
# Installs what is missing, builds the game in release mode and starts it in its runtime folder.
# Arguments are passed on to the game: ./run.sh window lowres
set -euo pipefail
cd "$(dirname "$0")"
. scripts/common.sh
qv_install_packages

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(qv_jobs)" --target quorvane

cd "$build/game"
exec ./quorvane "$@"
