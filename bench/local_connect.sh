#!/usr/bin/env bash
# Throughput and round-trip latency of local-connect through the fake platform beside a direct
# connection to the same echo server, measured in one run on an optimised build.
#   bench/local_connect.sh [--bytes MiB] [--rounds N]
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANDREL_SANITIZE=OFF >/dev/null
cmake --build build-bench -j4 --target bench_local_connect >/dev/null
build-bench/bench/bench_local_connect "$@"
