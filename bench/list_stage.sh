#!/usr/bin/env bash
# "vandrel list stage" on a project of many stages, as a table, JSON and YAML, beside curl fetching
# the same answer in the same run: median wall time and largest peak resident memory. The answer is
# prepared once and served as the same bytes every time, so that the ratio measures the client.
#   bench/list_stage.sh [runs] [stages]   (defaults 20 and 10000; VANDREL=path and
#                                          ANSWER_SERVER=path pick other binaries, by default those
#                                          of build/: cmake --build build --target bench_answer_server)
# Peak memory needs GNU time (/usr/bin/time); without it only wall times are shown (bench/measure.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-20}
stages=${2:-10000}
bin=${VANDREL:-build/vandrel}
server=${ANSWER_SERVER:-build/bench/bench_answer_server}
[[ -x $bin && -x $server ]] || { echo "no binaries at $bin and $server: run scripts/setup, then build bench_answer_server" >&2; exit 1; }
command -v curl >/dev/null || { echo "curl is needed as the reference" >&2; exit 1; }

home=$(mktemp -d)
"$server" "$stages" >"$home/server.log" &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null; rm -rf "$home"' EXIT
endpoint=""
for ((i = 0; i < 100; i++)); do
  [[ -z $endpoint ]] || break
  endpoint=$(grep -o 'http://127.0.0.1:[0-9]*/v1' "$home/server.log" || true)
  [[ -n $endpoint ]] || sleep 0.05
done
[[ -n $endpoint ]] || { echo "the answer server did not start" >&2; exit 1; }
mkdir -p "$home/.vandrel"
printf '{"active_config":"default","configs":{"default":{"endpoint":"%s"}}}\n' "$endpoint" >"$home/.vandrel/config.json"

url="$endpoint/pipeline/projects/demo/stages?archived=false"
labels=("vandrel list stage (table)" "vandrel list stage -o json" "vandrel list stage -o yaml" "curl (same request)")
c0=("$bin" --access-key k:s list stage -p demo)
c1=("$bin" --access-key k:s list stage -p demo -o json)
c2=("$bin" --access-key k:s list stage -p demo -o yaml)
c3=(curl -sS -H "Accept: application/json" -H "Authorization: access-key k:s" "$url")
HOME=$home "${c0[@]}" >"$home/table" 2>&1
rows=$(grep -c '^| stage-' "$home/table" || true)
[[ $rows -eq $stages ]] || { echo "expected $stages rows, got $rows" >&2; exit 1; }

source bench/measure.sh
measure_all "$runs" "$stages stages ($runs runs)" 3
