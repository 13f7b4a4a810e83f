#!/usr/bin/env bash
# Renders the application's picture data/icons/pagelens.svg into the PNG sizes of the hicolor
# theme (data/icons/hicolor/NxN/apps/). The PNGs are kept in the repository, so building needs
# no SVG renderer; run this again after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v rsvg-convert >/dev/null || scripts/install-deps.sh librsvg2-bin
for size in 16 22 24 32 48 64 128 256; do
  out=data/icons/hicolor/${size}x${size}/apps
  mkdir -p "$out"
  rsvg-convert --width "$size" --height "$size" --output "$out/org.example.pagelens.png" data/icons/pagelens.svg
done
