#!/usr/bin/env bash
# Builds the document-reader fuzz target with clang and runs it for the given number of seconds
# (default 600) on one core, at low priority. Usage: bash scripts/fuzz-documents.sh [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
seconds=${1:-600}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARN_FUZZ=ON \
  -DTARN_BUILD_GUI=OFF -DTARN_BUILD_TESTS=OFF -DTARN_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "${TARN_JOBS:-2}" --target fuzz_documents

mkdir -p build-fuzz/corpus build-fuzz/findings
nice -n 10 build-fuzz/bin/fuzz_documents build-fuzz/corpus fuzz/corpus \
  -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix=build-fuzz/findings/ -print_final_stats=1
