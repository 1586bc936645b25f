#!/usr/bin/env bash
# Installs what is missing, builds the development program and the demo's generated data and
# runs the program on a working folder (the shipped demo by default).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target k47_dev k47_demo_data
WORK=$(realpath "${1:-demo}")
cd "$WORK"
exec "$OLDPWD/$BUILD_DIR/k47_dev"
