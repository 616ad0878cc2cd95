#!/usr/bin/env bash
# Sets up a machine, builds everything and runs every test:
#   1. the full build (core, command line, desktop application) and all its tests;
#   2. the Debian package of that build, unpacked into a fresh folder and started (scripts/package.sh);
#   3. the core alone, without Qt, under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

bash scripts/install-deps.sh
# shellcheck source=build-options.sh
source scripts/build-options.sh

jobs=${TARN_JOBS:-2}

cmake -S . -B build "${TARN_BUILD_OPTIONS[@]}"
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")
bash scripts/package.sh build

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTARN_BUILD_GUI=OFF -DTARN_BUILD_BENCH=OFF -DTARN_SANITIZE=ON \
  -DTARN_PCH=ON
cmake --build build-asan -j "$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$jobs")
