#!/usr/bin/env bash
# Refuses C++ sources that .clang-format would change, among the files changed since a base commit:
#   bash scripts/check-format.sh [BASE]
# Changed means added, modified or renamed between BASE and the working tree (uncommitted and new
# files included), so the check judges what a landing brings, not files nobody touched. BASE is the
# argument, else $TARN_FORMAT_BASE, else the commit in .ci/format-base: the commit from which every
# changed file is held to the format (what was in the tree before it is left as it was). A clean clone
# of any later commit therefore checks every file changed since then, whatever was landed in one go.
#
# Exit status 0 all formatted, 1 files to format (each is named, with the command that fixes it),
# 77 the check cannot run here (no git work tree, no clang-format, or a shallow clone whose history
# does not reach the base), which CTest reports as skipped.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

if ! command -v clang-format >/dev/null 2>&1; then
  echo "check-format: clang-format is not installed (scripts/install-deps.sh installs it)"
  exit 77
fi
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "check-format: $root is not a git work tree; nothing to compare with"
  exit 77
fi

base="${1:-${TARN_FORMAT_BASE:-$(tr -d '[:space:]' < .ci/format-base)}}"
sources=':(glob)**/*.cpp :(glob)**/*.h'
if git rev-parse --verify -q "$base^{commit}" >/dev/null; then
  # shellcheck disable=SC2086
  mapfile -t files < <({ git diff --name-only --diff-filter=ACMR "$base" -- $sources
                         git ls-files --others --exclude-standard -- $sources; } | sort -u |
                       while IFS= read -r f; do [ -f "$f" ] && echo "$f"; done)
  what="changed since ${base:0:12}"
else
  echo "check-format: the base ${base:0:12} is not in this clone's history (a shallow clone?);" \
    "fetch it, or name a base: bash scripts/check-format.sh BASE"
  exit 77
fi

# One clang-format for every file; it names each file it would change.
bad=()
if [ ${#files[@]} -ne 0 ]; then
  mapfile -t bad < <(clang-format --dry-run --Werror -- "${files[@]}" 2>&1 |
    sed -n 's/^\(.*\):[0-9]*:[0-9]*: [a-z]*: code should be clang-formatted.*/\1/p' | sort -u)
fi

if [ ${#bad[@]} -ne 0 ]; then
  echo "check-format: ${#bad[@]} of ${#files[@]} C++ files $what differ from .clang-format:"
  printf '  %s\n' "${bad[@]}"
  echo "fix with: clang-format -i ${bad[*]}"
  exit 1
fi
echo "check-format: ${#files[@]} C++ files $what follow .clang-format"
