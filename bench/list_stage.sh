#!/usr/bin/env bash
# "vandrel list stage" on a project of many stages, as a table, JSON and YAML, beside curl fetching
# the same answer from the same server in the same run: median wall time, the ratio to curl and
# peak resident memory, for a list of short stages and for one with every field filled (display
# names and outpost addresses). The answer is prepared once and served as the same bytes every
# time, so that the ratio measures the client.
#   bench/list_stage.sh [runs] [stages]   (defaults 20 and 10000; VANDREL=path and
#                                          ANSWER_SERVER=path pick other binaries, by default those
#                                          of build/: cmake --build build --target bench_answer_server;
#                                          OUTPUTS=folder keeps each list's three outputs there)
# Needs hyperfine and jq; peak memory needs GNU time (/usr/bin/time). See bench/measure.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-20}
stages=${2:-10000}
bin=${VANDREL:-build/vandrel}
server=${ANSWER_SERVER:-build/bench/bench_answer_server}
[[ -x $bin && -x $server ]] || { echo "no binaries at $bin and $server: run scripts/setup, then build bench_answer_server" >&2; exit 1; }
command -v curl >/dev/null || { echo "curl is needed as the reference" >&2; exit 1; }

home=$(mktemp -d)
server_pid=""
stop_server() {
  [[ -z $server_pid ]] || { kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null || true; }
  server_pid=""
}
trap 'stop_server; rm -rf "$home"' EXIT

endpoint=""
start_server() {  # the answer server's arguments after the number of stages
  "$server" "$stages" "$@" >"$home/server.log" &
  server_pid=$!
  endpoint=""
  # A million filled stages take the server some seconds to prepare.
  for ((i = 0; i < 600; i++)); do
    endpoint=$(grep -o 'http://127.0.0.1:[0-9]*/v1' "$home/server.log" || true)
    [[ -z $endpoint ]] || break
    sleep 0.05
  done
  [[ -n $endpoint ]] || { echo "the answer server did not start" >&2; exit 1; }
  mkdir -p "$home/.vandrel"
  printf '{"active_config":"default","configs":{"default":{"endpoint":"%s"}}}\n' "$endpoint" >"$home/.vandrel/config.json"
}

source bench/measure.sh
labels=("vandrel list stage (table)" "vandrel list stage -o json" "vandrel list stage -o yaml" "curl (same request)")
for list in short filled; do
  stop_server
  if [[ $list == filled ]]; then start_server filled; else start_server; fi
  url="$endpoint/pipeline/projects/demo/stages?archived=false"
  c0=("$bin" --access-key k:s list stage -p demo)
  c1=("$bin" --access-key k:s list stage -p demo -o json)
  c2=("$bin" --access-key k:s list stage -p demo -o yaml)
  c3=(curl -sS -H "Accept: application/json" -H "Authorization: access-key k:s" "$url")
  HOME=$home "${c0[@]}" >"$home/table" 2>&1
  rows=$(grep -c '^| stage-' "$home/table" || true)
  [[ $rows -eq $stages ]] || { echo "expected $stages rows, got $rows" >&2; exit 1; }
  if [[ -n ${OUTPUTS:-} ]]; then
    mkdir -p "$OUTPUTS"
    for i in 0 1 2; do
      declare -n cmd="c$i"
      HOME=$home "${cmd[@]}" >"$OUTPUTS/$list.$i" 2>&1
      unset -n cmd
    done
  fi
  size=$("${c3[@]}" | wc -c)
  measure_all "$runs" "$stages stages, $list, $((size / 1024)) KiB" 3
  echo
done
