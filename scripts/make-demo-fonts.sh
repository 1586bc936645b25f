#!/usr/bin/env bash
# Renders the demo's fonts with k47_fontgen from Debian's DejaVu fonts into demo/fonts/
# (glyph texture, font properties and its .bindump image). The files are made, not kept.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" --target k47_fontgen
DEJAVU=/usr/share/fonts/truetype/dejavu
mkdir -p demo/fonts
make_font() {  # name, file, pixel size
  "$BUILD_DIR/k47_fontgen" --font "$DEJAVU/$2" --size "$3" --out demo/fonts --name "$1" --bindump
}
make_font white_font_16 DejaVuSans.ttf 16
make_font white_font_24 DejaVuSans.ttf 24
make_font bold_font_24 DejaVuSans-Bold.ttf 24
