#!/usr/bin/env bash
# Installs what is missing, builds both programs, the tools and the tests, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${K47_CMAKE_ARGS:-} >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"
# Tests bring up their own headless devices: offscreen SDL, software GL and the null audio driver.
export SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null EGL_PLATFORM=surfaceless
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --timeout 300
