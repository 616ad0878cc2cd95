#!/usr/bin/env bash
# Sets up a machine, builds the programs and starts the desktop program on the example document.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

bash scripts/install-deps.sh
# shellcheck source=build-options.sh
source scripts/build-options.sh
cmake -S . -B build "${TARN_BUILD_OPTIONS[@]}" >/dev/null
cmake --build build -j "${TARN_JOBS:-2}"

echo "tarn-cli lookup: the 1 % and 0.1 % design values of a Pearson III curve (Ex 1000, Cv 0.5, Cs/Cv 2)"
build/bin/tarn-cli lookup --type p3 --ex 1000 --cv 0.5 --cs-cv 2 --p 0.01 0.001

example="examples/shimen-annual-peaks.hfrq"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo
  echo "No display here, so the desktop program is not started. On a machine without a screen run it"
  echo "on a virtual one (the window is then invisible, but the program runs):"
  echo "    xvfb-run -a build/bin/tarn $example"
  echo "On a desktop:"
  echo "    build/bin/tarn $example"
  exit 0
fi
echo "Starting the desktop program on $example"
exec build/bin/tarn "$example"
