#!/usr/bin/env bash
# Refuses an include of a header from a layer above: each folder of src/ may include only the folders
# listed for it. The linker catches calls into a layer above; this catches the headers that compile
# without one (inline functions, types, constants). Run by the tests; prints every offending line.
#
# One grep reads every source file and one awk judges every include line, so the check costs the same
# whatever the number of includes.
set -euo pipefail
src="$(cd "$(dirname "$0")/../src" && pwd)"

allowed='
base: base
statistics: base statistics
optimisation: base optimisation
solvers: base optimisation solvers
series: base statistics series
fitting: base statistics optimisation series fitting
regional: base statistics regional
document: base statistics series document
cli: base statistics optimisation solvers series fitting regional document cli
chart: base statistics optimisation series fitting document chart
app: base statistics optimisation solvers series fitting regional document cli chart app
'

cd "$src"
# Lines "layer/file:line:#include "target/..."" of the layers' own files (not of their subfolders).
{ grep -Hn -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z]+/' -- */*.h */*.cpp || true; } |
  awk -v allowed="$allowed" '
    BEGIN {
      n = split(allowed, rows, "\n")
      for (i = 1; i <= n; ++i) {
        if (split(rows[i], parts, ": ") != 2)
          continue
        m = split(parts[2], names, " ")
        for (j = 1; j <= m; ++j)
          ok[parts[1] "|" names[j]] = 1
        known[parts[1]] = 1
      }
      status = 0
    }
    {
      file = $0
      sub(/:.*/, "", file)
      layer = file
      sub(/\/.*/, "", layer)
      rest = $0
      sub(/^[^:]*:[^:]*:/, "", rest)
      target = rest
      sub(/^[^"]*"/, "", target)
      sub(/\/.*/, "", target)
      if ((layer in known) && !((layer "|" target) in ok)) {
        printf "src/%s may not include %s/: %s: %s\n", layer, target, file, rest
        status = 1
      }
    }
    END { exit status }
  '
