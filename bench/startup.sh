#!/usr/bin/env bash
# Start-up cost of the program beside `curl --version` measured in the same run: the median wall
# time and the largest peak resident memory over many runs of each command.
#   bench/startup.sh [runs]        (default 50; VANDREL=path picks another binary)
# Peak memory needs GNU time (/usr/bin/time); without it only wall times are shown (bench/measure.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-50}
bin=${VANDREL:-build/vandrel}
[[ -x $bin ]] || { echo "no binary at $bin: run scripts/setup first" >&2; exit 1; }
command -v curl >/dev/null || { echo "curl is needed as the reference" >&2; exit 1; }

# A home of its own, so that the runs neither read nor create the user's configuration.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

labels=("vandrel --version" "vandrel list --help" "vandrel __complete list \"\"" "curl --version")
c0=("$bin" --version)
c1=("$bin" list --help)
c2=("$bin" __complete list "")
c3=(curl --version)
source bench/measure.sh
measure_all "$runs" "command ($runs runs)" 3
