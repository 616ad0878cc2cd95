#!/usr/bin/env bash
# The L-moment ratio diagram of a region for the README: runs tarn-cli region on INPUT (any of its input
# forms) and draws the sites, the regional average and the five candidates' curves as an SVG picture.
#   scripts/region-diagram.sh INPUT OUT.svg [BUILD]    (BUILD: the build folder, default build)
set -euo pipefail
input=${1:?usage: region-diagram.sh INPUT OUT.svg [BUILD]}
out=${2:?usage: region-diagram.sh INPUT OUT.svg [BUILD]}
build=${3:-build}
status=0
"$build/bin/tarn-cli" region "$input" --sims 100 --json >"$out.json" || status=$?
# Status 1 still prints the whole analysis (a heterogeneous region, a distribution that fits badly).
if [ "$status" -gt 1 ]; then rm -f "$out.json"; exit "$status"; fi
"$build/bin/region-diagram" <"$out.json" >"$out"
rm -f "$out.json"
