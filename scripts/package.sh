#!/usr/bin/env bash
# Builds the Debian package from an existing build tree and checks it the way a fresh machine would
# meet it:
#   1. the file list is exactly the two programs and their data, in their standard places;
#   2. the declared dependencies name the libraries the programs use and a CJK font;
#   3. unpacked (dpkg -x) into a fresh folder, tarn-cli runs on the example series and answers as the
#      build tree's does, and tarn starts offscreen on the example document, makes the user's settings
#      from the packaged defaults and closes cleanly.
# Usage: bash scripts/package.sh [BUILD_DIR]   (default: build; configured and built with the GUI)
# The package is left in BUILD_DIR as tarn_<version>_<arch>.deb.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)

fail() {
  echo "package: $*" >&2
  exit 1
}

rm -f "$build"/tarn_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/tarn_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single tarn_*.deb in $build"
deb=${debs[0]}
echo "package: built $deb"

# ---- 1. the file list: a new file of the package belongs in this list, and nothing else may slip in.
# The manual is the README with the pictures of docs/ (every .png and .svg there).
manual=$(cd "$here" && { echo README.md; ls docs/*.png docs/*.svg 2>/dev/null; } | sed 's|^|./usr/share/tarn/manual/|')
expected=$(printf '%s\n' "./usr/bin/tarn
./usr/bin/tarn-cli
./usr/share/applications/tarn.desktop
./usr/share/icons/hicolor/scalable/apps/tarn.svg
./usr/share/mime/packages/tarn-hfrq.xml
./usr/share/tarn/Tarn.tcfg" "$manual" | LC_ALL=C sort)
actual=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  fail "the file list differs from the expected one (< expected, > in the package)"
fi
for program in tarn tarn-cli; do
  perms=$(dpkg-deb -c "$deb" | awk -v f="./usr/bin/$program" '$6 == f {print $1}')
  [ "$perms" = "-rwxr-xr-x" ] || fail "/usr/bin/$program has mode $perms"
done

# ---- 2. the dependencies: read from the programs by dpkg-shlibdeps, the font named by the build.
depends=$(dpkg-deb -f "$deb" Depends)
echo "package: Depends: $depends"
for needed in libqt6widgets6 libqt6gui6 libqt6svg6 libqt6printsupport6 libqt6network6 libqcustomplot \
  zlib1g libxlsxwriter libnlopt 'fonts-noto-cjk | fonts-wqy-microhei'; do
  case ", $depends" in
    *", $needed"*) ;;
    *) fail "Depends lacks $needed" ;;
  esac
done

# ---- 3. unpacked into a fresh root, with a home of its own so the user's real folders stay untouched.
work=$(mktemp -d "${TMPDIR:-/tmp}/tarn-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
root=$work/root
dpkg -x "$deb" "$root"
for program in tarn tarn-cli; do
  if readelf -d "$root/usr/bin/$program" | grep -Eq 'RPATH|RUNPATH'; then
    fail "$program carries a library search path into the installation"
  fi
done
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
run_clean() {
  env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME="$work/home" XDG_CONFIG_HOME="$work/config" \
    XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime" "$@"
}

# tarn-cli answers as the build tree's does (the elapsed time aside).
for args in "freq $here/examples/annual-peaks.csv" "fit $here/examples/annual-peaks.csv --seed 1"; do
  # shellcheck disable=SC2086
  packaged=$(run_clean "$root/usr/bin/tarn-cli" $args | grep -v '^elapsed') || fail "tarn-cli $args failed"
  # shellcheck disable=SC2086
  built=$(run_clean "$build/bin/tarn-cli" $args | grep -v '^elapsed')
  [ -n "$packaged" ] || fail "tarn-cli $args printed nothing"
  [ "$packaged" = "$built" ] || fail "the packaged tarn-cli $args answers otherwise than the build tree's"
done
echo "package: tarn-cli runs from the unpacked package"

# tarn comes up offscreen on the example document and closes itself; a modal message box (a settings
# problem) would hold it open, which the time limit turns into a failure.
status=0
run_clean QT_QPA_PLATFORM=offscreen TARN_QUIT_AFTER_START=1 \
  timeout 120 "$root/usr/bin/tarn" "$here/examples/shimen-annual-peaks.hfrq" || status=$?
[ "$status" -eq 0 ] || fail "tarn from the unpacked package ended with status $status"
user_settings=$work/config/Tarn/Tarn.tcfg
[ -s "$user_settings" ] || fail "tarn did not make the user's settings $user_settings"
echo "package: tarn starts from the unpacked package and made $user_settings"
# A start writes no desktop files of its own: the packaged entry and MIME type are the association.
if [ -e "$work/data/applications" ] || [ -e "$work/data/mime" ]; then
  fail "tarn wrote a per-user desktop entry or MIME type at start ($work/data)"
fi
echo "package: $deb is good"
