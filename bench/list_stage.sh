#!/usr/bin/env bash
# "vandrel list stage" on a project of many stages, served by the standalone fake platform, beside
# curl fetching the same answer in the same run: median wall time and largest peak resident memory.
#   bench/list_stage.sh [runs] [stages]   (defaults 20 and 10000; VANDREL=path and
#                                          FAKE_PLATFORM=path pick other binaries)
# Peak memory needs GNU time (/usr/bin/time); without it only wall times are shown (bench/measure.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-20}
stages=${2:-10000}
bin=${VANDREL:-build/vandrel}
fake=${FAKE_PLATFORM:-build/tests/fake-platform}
[[ -x $bin && -x $fake ]] || { echo "no binaries at $bin and $fake: run scripts/setup first" >&2; exit 1; }
command -v curl >/dev/null || { echo "curl is needed as the reference" >&2; exit 1; }

home=$(mktemp -d)
"$fake" --stages "$stages" >"$home/fake.log" &
fake_pid=$!
trap 'kill "$fake_pid" 2>/dev/null; wait "$fake_pid" 2>/dev/null; rm -rf "$home"' EXIT
endpoint=""
for ((i = 0; i < 100; i++)); do
  [[ -z $endpoint ]] || break
  endpoint=$(grep -o 'http://127.0.0.1:[0-9]*/v1' "$home/fake.log" || true)
  [[ -n $endpoint ]] || sleep 0.05
done
[[ -n $endpoint ]] || { echo "the fake platform did not start" >&2; exit 1; }
mkdir -p "$home/.vandrel"
printf '{"active_config":"default","configs":{"default":{"endpoint":"%s"}}}\n' "$endpoint" >"$home/.vandrel/config.json"

url="$endpoint/pipeline/projects/demo/stages?archived=false"
labels=("vandrel list stage (table)" "vandrel list stage -o json" "curl (same request)")
c0=("$bin" --access-key k:s list stage -p demo)
c1=("$bin" --access-key k:s list stage -p demo -o json)
c2=(curl -sS -H "Accept: application/json" -H "Authorization: access-key k:s" "$url")
HOME=$home "${c0[@]}" >"$home/table" 2>&1
rows=$(grep -c '^| stage-' "$home/table" || true)
[[ $rows -eq $stages ]] || { echo "expected $stages rows, got $rows" >&2; exit 1; }

source bench/measure.sh
measure_all "$runs" "$stages stages ($runs runs)" 2
