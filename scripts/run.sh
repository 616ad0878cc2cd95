#!/usr/bin/env bash
# Sets up a machine, builds the programs and runs them on the example data.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "${TARN_JOBS:-2}"

echo "tarn-cli lookup: the 1 % and 0.1 % design values of a Pearson III curve (Ex 1000, Cv 0.5, Cs/Cv 2)"
build/bin/tarn-cli lookup --type p3 --ex 1000 --cv 0.5 --cs-cv 2 --p 0.01 0.001
