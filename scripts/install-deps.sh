#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the tools need, and only what is missing.
# Safe to run again: a machine that has everything is left untouched.
set -euo pipefail

PACKAGES=(
  # build and tests
  build-essential cmake pkg-config
  # the format check of changed sources (scripts/check-format.sh)
  clang-format git
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # core libraries
  zlib1g-dev nlohmann-json3-dev libnlopt-dev
  # reference values for the tests only
  libboost-dev
  # desktop application
  qt6-base-dev qt6-svg-dev libqcustomplot-dev libgl-dev
  libxlsxwriter-dev
  fonts-wqy-microhei
  # the interface's translations (lupdate, lrelease) and Qt's own dialogs (file, print) in the
  # interface language
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  # the Debian package: dpkg-shlibdeps reads the libraries the programs need, found with file
  dpkg-dev file
  # headless runs of the desktop application and its screenshots
  xvfb xauth
  # fuzzing the document reader (libFuzzer comes with clang)
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
