#!/usr/bin/env bash
# local-connect under load: many connections at once, each moving its bytes both ways and
# checked byte for byte, one client dropped in the middle; prints the program's peak memory.
#   bench/local_connect_load.sh [--connections N] [--mib M]
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANDREL_SANITIZE=OFF >/dev/null
cmake --build build-rel -j3 --target bench_local_connect_load >/dev/null
build-rel/bench/bench_local_connect_load "$@"
