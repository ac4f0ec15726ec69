#!/usr/bin/env bash
# Start-up cost of the program beside `curl --version` measured in the same run: the median wall
# time and the largest peak resident memory over many runs of each command.
#   bench/startup.sh [runs]        (default 50; VANDREL=path picks another binary)
# Peak memory needs GNU time (/usr/bin/time); without it only wall times are shown.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-50}
bin=${VANDREL:-build/vandrel}
[[ -x $bin ]] || { echo "no binary at $bin: run scripts/setup first" >&2; exit 1; }
command -v curl >/dev/null || { echo "curl is needed as the reference" >&2; exit 1; }
gnu_time=""
/usr/bin/time -f %M true >/dev/null 2>&1 && gnu_time=/usr/bin/time

# A home of its own, so that the runs neither read nor create the user's configuration.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

labels=("vandrel --version" "vandrel list --help" "vandrel __complete list \"\"" "curl --version")
c0=("$bin" --version)
c1=("$bin" list --help)
c2=("$bin" __complete list "")
c3=(curl --version)
declare -A times memory
peakfile="$home/peak"

measure() {  # index: appends one wall time (microseconds) and one peak (KiB)
  local i=$1 start end peak=0
  local -n cmd="c$i"
  start=${EPOCHREALTIME/[.,]/}
  if [[ -n $gnu_time ]]; then
    HOME=$home $gnu_time -f %M -o "$peakfile" "${cmd[@]}" >/dev/null 2>&1 || true
  else
    HOME=$home "${cmd[@]}" >/dev/null 2>&1 || true
  fi
  end=${EPOCHREALTIME/[.,]/}
  [[ -n $gnu_time ]] && peak=$(tail -n 1 "$peakfile")
  times[$i]+="$((end - start)) "
  memory[$i]+="$peak "
}

# Interleaved, so that a change in machine load touches every command alike.
for ((r = 0; r < runs; r++)); do
  for i in 0 1 2 3; do measure "$i"; done
done

median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : int((a[NR/2]+a[NR/2+1])/2)}'; }
maximum() { tr ' ' '\n' | grep -v '^$' | sort -n | tail -n 1; }

reference=$(median <<<"${times[3]}")
printf '%-32s %12s %10s %14s\n' "command ($runs runs)" "median ms" "vs curl" "peak memory"
for i in 0 1 2 3; do
  t=$(median <<<"${times[$i]}")
  peak="n/a"
  [[ -n $gnu_time ]] && peak="$(awk -v k="$(maximum <<<"${memory[$i]}")" 'BEGIN {printf "%.1f MiB", k/1024}')"
  awk -v l="${labels[$i]}" -v t="$t" -v ref="$reference" -v p="$peak" \
    'BEGIN {printf "%-32s %12.2f %9.2fx %14s\n", l, t/1000, t/ref, p}'
done
