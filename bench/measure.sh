# Shared by the benchmarks: runs commands c0, c1, ... (arrays, named by their labels in `labels`)
# interleaved with HOME=$home, and prints each one's median wall time, its ratio to the reference
# command and its largest peak resident memory. Peak memory needs GNU time (/usr/bin/time).

gnu_time=""
/usr/bin/time -f %M true >/dev/null 2>&1 && gnu_time=/usr/bin/time
declare -A times memory

measure() {  # index: appends one wall time (microseconds) and one peak (KiB)
  local i=$1 start end peak=0
  local -n cmd="c$i"
  start=${EPOCHREALTIME/[.,]/}
  if [[ -n $gnu_time ]]; then
    HOME=$home $gnu_time -f %M -o "$home/peak" "${cmd[@]}" >/dev/null 2>&1 || true
  else
    HOME=$home "${cmd[@]}" >/dev/null 2>&1 || true
  fi
  end=${EPOCHREALTIME/[.,]/}
  [[ -n $gnu_time ]] && peak=$(tail -n 1 "$home/peak")
  times[$i]+="$((end - start)) "
  memory[$i]+="$peak "
}

median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : int((a[NR/2]+a[NR/2+1])/2)}'; }
maximum() { tr ' ' '\n' | grep -v '^$' | sort -n | tail -n 1; }

# runs, title, index of the reference command
measure_all() {
  local runs=$1 title=$2 ref=$3 r i t peak reference
  # Interleaved, so that a change in machine load touches every command alike.
  for ((r = 0; r < runs; r++)); do
    for i in "${!labels[@]}"; do measure "$i"; done
  done
  reference=$(median <<<"${times[$ref]}")
  printf '%-32s %12s %10s %14s\n' "$title" "median ms" "vs curl" "peak memory"
  for i in "${!labels[@]}"; do
    t=$(median <<<"${times[$i]}")
    peak="n/a"
    [[ -n $gnu_time ]] && peak="$(awk -v k="$(maximum <<<"${memory[$i]}")" 'BEGIN {printf "%.1f MiB", k/1024}')"
    awk -v l="${labels[$i]}" -v t="$t" -v ref="$reference" -v p="$peak" \
      'BEGIN {printf "%-32s %12.2f %9.2fx %14s\n", l, t/1000, t/ref, p}'
  done
}
