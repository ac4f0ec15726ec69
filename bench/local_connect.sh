#!/usr/bin/env bash
# Throughput of each direction, of an echo (both directions at once) and round-trip latency of
# local-connect through the fake platform, beside a direct WebSocket client of the same stream
# sending messages of the same size, measured in one run on an optimised build.
#   bench/local_connect.sh [--bytes MiB] [--rounds N] [--runs N]
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANDREL_SANITIZE=OFF >/dev/null
cmake --build build-rel -j3 --target bench_local_connect >/dev/null
build-rel/bench/bench_local_connect "$@"
