#!/usr/bin/env bash
# Checks that the English translation of the window is complete:
#   1. translations/tarn_en.ts has no entry left unfinished, obsolete or vanished, and no empty
#      translation;
#   2. lupdate run on the window's sources (src/app, src/chart) over a copy of the .ts adds nothing and
#      removes nothing: every text marked for translation has its entry, and every entry still has
#      its text in the sources.
# Runs offline; the argument is the lupdate to use (default: lupdate of Qt 6 on the path).
# Usage: bash scripts/check-translations.sh [LUPDATE]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# (the plain "lupdate" on the path may be qtchooser's, which runs Qt 5's)
if [ -n "${1:-}" ]; then
  lupdate=$1
elif [ -x /usr/lib/qt6/bin/lupdate ]; then
  lupdate=/usr/lib/qt6/bin/lupdate
else
  lupdate=$(command -v lupdate6 || command -v lupdate)
fi
ts=$here/translations/tarn_en.ts
status=0

fail() {
  echo "translations: $*" >&2
  status=1
}

# The entries of a .ts as "context | source" lines, sorted; a message spans several lines, so the
# file is read as a whole.
entries() {
  tr '\n' '\r' <"$1" | sed 's#<context>#\n<context>#g' | while IFS= read -r context; do
    name=$(printf '%s' "$context" | sed -n 's#.*<name>\([^<]*\)</name>.*#\1#p')
    printf '%s' "$context" | grep -o '<source>[^<]*</source>' | sed "s#^#$name | #" || true
  done | sed "s/&quot;/\"/g; s/&apos;/'/g" | sort
}

[ -f "$ts" ] || { echo "translations: $ts is missing" >&2; exit 1; }

# ---- 1. the .ts itself
if grep -nE 'type="(unfinished|obsolete|vanished)"' "$ts" >&2; then
  fail "$ts has unfinished, obsolete or vanished entries (above)"
fi
if grep -nE '<translation>[[:space:]]*</translation>|<translation */>' "$ts" >&2; then
  fail "$ts has empty translations (above)"
fi

# ---- 2. against the sources
work=$(mktemp -d "${TMPDIR:-/tmp}/tarn-ts-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$ts" "$work/tarn_en.ts"
if ! "$lupdate" -silent -no-obsolete -locations none -I "$here/src" "$here/src/app" "$here/src/chart" \
  -ts "$work/tarn_en.ts" >"$work/lupdate.log" 2>&1; then
  cat "$work/lupdate.log" >&2
  fail "lupdate failed"
  exit 1
fi
entries "$ts" >"$work/before"
entries "$work/tarn_en.ts" >"$work/after"
if ! diff "$work/before" "$work/after" >"$work/diff"; then
  sed -n 's/^< /  no longer in the sources: /p; s/^> /  not translated: /p' "$work/diff" >&2
  fail "$ts does not match the texts of the sources; run: cmake --build <build> --target tarn_gui_lupdate"
fi
if grep -q 'type="unfinished"' "$work/tarn_en.ts"; then
  fail "the sources have texts without a finished translation"
fi
[ "$status" -eq 0 ] && echo "translations: $ts is complete ($(wc -l <"$work/before") entries)"
exit "$status"
