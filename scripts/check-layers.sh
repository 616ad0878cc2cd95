#!/usr/bin/env bash
# Refuses an include of a header from a layer above: each folder of src/ may include only the folders
# listed for it. The linker catches calls into a layer above; this catches the headers that compile
# without one (inline functions, types, constants). Run by the tests; prints every offending line.
set -euo pipefail
src="$(cd "$(dirname "$0")/../src" && pwd)"

declare -A allowed=(
  [base]="base"
  [statistics]="base statistics"
  [optimisation]="base optimisation"
  [solvers]="base optimisation solvers"
  [series]="base statistics series"
  [fitting]="base statistics optimisation series fitting"
  [regional]="base statistics regional"
  [document]="base statistics series document"
  [cli]="base statistics optimisation solvers series fitting regional document cli"
  [chart]="base statistics optimisation series document chart"
  [app]="base statistics optimisation solvers series fitting regional document chart app"
)

status=0
for layer in "${!allowed[@]}"; do
  [ -d "$src/$layer" ] || continue
  while IFS= read -r line; do
    file=${line%%:*}
    rest=${line#*:}
    rest=${rest#*:}
    target=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([a-z]*\)\/.*/\1/p' <<<"$rest")
    [ -n "$target" ] || continue
    if [[ " ${allowed[$layer]} " != *" $target "* ]]; then
      echo "src/$layer may not include $target/: ${file#"$src"/}: $rest"
      status=1
    fi
  done < <(grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z]*/' "$src/$layer"/*.h "$src/$layer"/*.cpp 2>/dev/null || true)
done
exit $status
