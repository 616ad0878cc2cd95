#!/usr/bin/env bash
# Makes the README's picture of the window: runs the window on the example document under a virtual
# X server (a real window, not the offscreen platform), fits the selected curve, points at the 1 %
# frequency and grabs the window with Qt (scripts/window_pictures.cpp); the picture lands in
# docs/window.png. The panel "序列审查" on the same document lands in docs/review.png, and a bootstrap
# band following its curve (moved, then computed again) in docs/band-moved.png and
# docs/band-followed.png; the region view "区域分析" on the North Cascades region in docs/region.png
# and docs/region-growth.png; the fit's landscape of the example's curve (after a bootstrap band) in
# docs/landscape.png and, in English, docs/landscape-en.png.
#
#   bash scripts/screenshot.sh [BUILD_DIR]        (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
bash scripts/install-deps.sh
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD" -j2 --target window-pictures
mkdir -p docs
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1400x900x24" \
  "$BUILD/bin/window-pictures" readme docs/window.png
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1400x900x24" \
  "$BUILD/bin/window-pictures" review docs/review.png
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1400x900x24" \
  "$BUILD/bin/window-pictures" band-follow docs
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1400x900x24" \
  "$BUILD/bin/window-pictures" region docs
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1400x900x24" \
  "$BUILD/bin/window-pictures" landscape docs/landscape.png
TARN_PICTURE_LANG=en QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1400x900x24" \
  "$BUILD/bin/window-pictures" landscape docs/landscape-en.png
echo "screenshots: docs/window.png, docs/review.png, docs/band-moved.png, docs/band-followed.png," \
  "docs/region.png, docs/region-growth.png, docs/landscape.png, docs/landscape-en.png"
