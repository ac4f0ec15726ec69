# Shared by the benchmarks: times commands c0, c1, ... (arrays, named by their labels in `labels`)
# with HOME=$home and prints each one's median wall time, its ratio to the reference command and
# its peak resident memory.
# hyperfine starts each process itself, without a shell, so that a time is the process alone; it
# runs in rounds that take every command in turn, so that a change in machine load touches them
# alike. Peak memory comes from runs of their own under GNU time (/usr/bin/time), never timed.

command -v hyperfine >/dev/null || { echo "hyperfine is needed to time the commands" >&2; exit 1; }
command -v jq >/dev/null || { echo "jq is needed to read hyperfine's timings" >&2; exit 1; }
gnu_time=""
/usr/bin/time -f %M true >/dev/null 2>&1 && gnu_time=/usr/bin/time
declare -A times memory

median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
maximum() { tr ' ' '\n' | grep -v '^$' | sort -n | tail -n 1; }

# One command line for hyperfine, which splits it as a shell would, without running one.
command_line() { local -n cmd="c$1"; printf '%q ' "${cmd[@]}"; }

peak_of() {  # index: appends one peak resident memory (KiB)
  local -n cmd="c$1"
  HOME=$home $gnu_time -f %M -o "$home/peak" "${cmd[@]}" >/dev/null 2>&1 || true
  memory[$1]+="$(tail -n 1 "$home/peak") "
}

# runs, title, index of the reference command; may be called again with other commands
measure_all() {
  local runs=$1 title=$2 ref=$3 rounds per r i t peak reference lines=()
  times=() memory=()
  rounds=$((runs < 5 ? 1 : 5))
  per=$(((runs + rounds - 1) / rounds))
  ((per >= 2)) || per=2
  for i in "${!labels[@]}"; do lines+=("$(command_line "$i")"); done
  for ((r = 0; r < rounds; r++)); do
    HOME=$home hyperfine -N --style none --output pipe --warmup 1 --runs "$per" \
      --export-json "$home/round.json" "${lines[@]}" >/dev/null
    for i in "${!labels[@]}"; do
      times[$i]+="$(jq -r ".results[$i].times[] * 1e6 | floor" "$home/round.json" | tr '\n' ' ')"
    done
  done
  if [[ -n $gnu_time ]]; then
    for i in "${!labels[@]}"; do
      for ((r = 0; r < 3; r++)); do peak_of "$i"; done
    done
  fi
  reference=$(median <<<"${times[$ref]}")
  printf '%-36s %10s %9s %13s\n' "$title" "median ms" "vs curl" "peak memory"
  for i in "${!labels[@]}"; do
    t=$(median <<<"${times[$i]}")
    peak="n/a"
    [[ -n $gnu_time ]] && peak="$(awk -v k="$(maximum <<<"${memory[$i]}")" 'BEGIN {printf "%.1f MiB", k/1024}')"
    awk -v l="${labels[$i]}" -v t="$t" -v ref="$reference" -v p="$peak" \
      'BEGIN {printf "%-36s %10.2f %8.2fx %13s\n", l, t/1000, t/ref, p}'
  done
}
