#!/usr/bin/env bash
# The resident memory of a long "logs component --follow", on a release build: after the first
# 100 polls and after the last, which should stay within 10% of each other.
#   bench/follow_memory.sh [polls]   (default 2000)
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANDREL_SANITIZE=OFF >/dev/null
cmake --build build-rel -j3 --target bench_follow_memory >/dev/null
build-rel/bench/bench_follow_memory "$@"
