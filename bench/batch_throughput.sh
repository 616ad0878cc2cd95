#!/usr/bin/env bash
# Batch fitting speed and memory, measured side by side in one run (not run by ctest):
#   1. throughput of `tarn-cli batch` with 1 and with 2 threads on the same synthetic stations, and the
#      ratio (the goal on a 2-core machine: at least 1.8);
#   2. 10,000 synthetic 50-value stations with the default fit, streamed to a file, with the peak
#      resident memory, next to the peak of 1,000 stations (flat memory: the two stay close);
#   3. stations with bootstrap intervals (--ci 0.9 --ci-method bootstrap, 1,000 replicates) on one
#      thread: stations per second per core (the goal: at least 0.25 for 50-value stations).
#
#   bash bench/batch_throughput.sh [BUILD_DIR] [STATIONS_FOR_THROUGHPUT] [STATIONS_WITH_BOOTSTRAP]
#   (defaults: build, 400, 4)
#
# Needs GNU time (/usr/bin/time) for the peak memory. Inputs and outputs go to a temporary folder.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
N="${2:-400}"
NCI="${3:-4}"
CLI="$BUILD/bin/tarn-cli"
[ -x "$CLI" ] || cmake --build "$BUILD" -j2 --target tarn-cli
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# A long CSV of $1 stations with 50 values each: skewed values around a level that varies by station,
# from a fixed-seed generator so every run measures the same work.
make_input() {
  awk -v n="$1" 'BEGIN {
    srand(20261215); print "station,label,value";
    for (s = 1; s <= n; ++s) {
      level = 200 + 50 * (s % 37);
      for (y = 1; y <= 50; ++y) {
        u = rand(); v = level * exp(0.7 * (u - 0.35) + 0.25 * (rand() - 0.5));
        printf "st%05d,%d,%.1f\n", s, 1970 + y, v;
      }
    }
  }' > "$2"
}

seconds() { # wall-clock seconds of a command, its output discarded
  local t0 t1
  t0=$(date +%s.%N)
  "$@" > /dev/null
  t1=$(date +%s.%N)
  echo "$t1 - $t0" | bc -l
}

make_input "$N" "$WORK/throughput.csv"
t1=$(seconds "$CLI" batch "$WORK/throughput.csv" --seed 1 --threads 1 --out "$WORK/t1.jsonl")
t2=$(seconds "$CLI" batch "$WORK/throughput.csv" --seed 1 --threads 2 --out "$WORK/t2.jsonl")
cmp -s "$WORK/t1.jsonl" "$WORK/t2.jsonl" || { echo "1 and 2 threads gave different lines" >&2; exit 1; }
printf 'throughput, %d stations of 50 values, default fit:\n' "$N"
printf '  1 thread   %8.2f s  %8.1f stations/s\n' "$t1" "$(echo "$N / $t1" | bc -l)"
printf '  2 threads  %8.2f s  %8.1f stations/s\n' "$t2" "$(echo "$N / $t2" | bc -l)"
printf '  speed-up   %8.2f x  (goal: at least 1.8 on 2 cores)\n' "$(echo "$t1 / $t2" | bc -l)"

run_measured() { # wall-clock seconds and peak resident memory (MiB) of a batch run over the input $1
  /usr/bin/time -f '%e %M' -o "$WORK/time" "$CLI" batch "$1" --seed 1 --out "$WORK/measured.jsonl"
  read -r wall kib < "$WORK/time"
  echo "$wall $(echo "$kib / 1024" | bc -l) $(wc -l < "$WORK/measured.jsonl")"
}
make_input 1000 "$WORK/s1000.csv"
make_input 10000 "$WORK/s10000.csv"
read -r w1 m1 l1 <<< "$(run_measured "$WORK/s1000.csv")"
read -r w10 m10 l10 <<< "$(run_measured "$WORK/s10000.csv")"
printf 'memory, default fit, all cores:\n'
printf '   1,000 stations  peak RSS %6.1f MiB  (%d lines, %.1f s)\n' "$m1" "$l1" "$w1"
printf '  10,000 stations  peak RSS %6.1f MiB  (%d lines, %.1f s)\n' "$m10" "$l10" "$w10"

make_input "$NCI" "$WORK/ci.csv"
tci=$(seconds "$CLI" batch "$WORK/ci.csv" --seed 1 --threads 1 --ci 0.9 --ci-method bootstrap --replicates 1000 \
  --out "$WORK/ci.jsonl")
rate=$(echo "$NCI / $tci" | bc -l)
met=$(echo "$rate >= 0.25" | bc -l)
printf 'bootstrap intervals, %d stations of 50 values, 1,000 replicates each, one thread:\n' "$NCI"
printf '  %8.2f s  %8.3f stations/s per core  (goal: at least 0.25) %s\n' "$tci" "$rate" \
  "$([ "$met" = 1 ] && echo met || echo 'NOT MET')"
