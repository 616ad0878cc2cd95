#!/usr/bin/env bash
# The single default fit against SciPy's differential_evolution with the same population and
# generations on the same least-squares Pearson III objective, at n = 50 and n = 200 (goals: at least
# 25 and 10 times faster). Not run by ctest. SciPy is not a dependency of the product; install it by
# hand where it is missing:
#
#   sudo apt-get install -y python3-scipy
#
#   bash bench/scipy_compare.sh [BUILD_DIR] [--sizes 50,200] [--tarn-runs N] [--scipy-runs N]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
CLI="$BUILD/bin/tarn-cli"
# Debian's interpreter, which sees Debian's SciPy (another python3 first on PATH may not); PYTHON
# chooses another.
PY="${PYTHON:-/usr/bin/python3}"
if ! "$PY" -c 'import scipy, numpy' 2>/dev/null; then
  echo "SciPy is missing: sudo apt-get install -y python3-scipy" >&2
  exit 2
fi
[ -x "$CLI" ] || cmake --build "$BUILD" -j2 --target tarn-cli
"$PY" bench/scipy_compare.py "$CLI" "${@:2}"
