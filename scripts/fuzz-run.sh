#!/usr/bin/env bash
# Builds one libFuzzer target with clang (build-fuzz/, core instrumented) and runs it on one core at
# low priority, for the given number of seconds, on a scratch corpus seeded from SEEDS.
# Usage: bash scripts/fuzz-run.sh TARGET SEEDS [SECONDS] [libFuzzer options...]
# Defaults: 600 s, -max_len=8192, -timeout=10, -rss_limit_mb=2048, the format's dictionary; options
# given after SECONDS are passed on and win over the defaults (libFuzzer takes the last of a flag).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
target=$1
seeds=$2
seconds=${3:-600}
shift $(( $# < 3 ? $# : 3 ))

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARN_FUZZ=ON \
  -DTARN_BUILD_GUI=OFF -DTARN_BUILD_TESTS=OFF -DTARN_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "${TARN_JOBS:-2}" --target "$target"

mkdir -p "build-fuzz/corpus-$target" build-fuzz/findings
nice -n 10 "build-fuzz/bin/$target" "build-fuzz/corpus-$target" "$seeds" \
  -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -dict=fuzz/documents.dict -artifact_prefix="build-fuzz/findings/$target-" -print_final_stats=1 "$@"
