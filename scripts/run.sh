#!/usr/bin/env bash
# Installs what is missing, builds the development program and the demo's generated data and
# runs the program on a working folder: the one given, taken from the folder the command is run
# in (so `bash ~/k47/scripts/run.sh mygame` runs ./mygame), or the shipped demo. BUILD_DIR
# (default build) may be absolute; a relative one is taken from the repository's root, as
# scripts/test.sh takes it, wherever the command is run from. JOBS (default: every core) is how
# many compile jobs the build runs at once, as for scripts/test.sh.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/.." && pwd)
if (($#)); then
  # Checked before anything is built: a mistyped folder is said at once.
  if ! WORK=$(realpath -e -- "$1" 2>/dev/null) || [[ ! -d $WORK ]]; then
    echo "run.sh: no working folder '$1' (from $PWD)" >&2
    exit 1
  fi
else
  WORK=$REPO/demo
fi
cd "$REPO"
BUILD=$(realpath -m -- "${BUILD_DIR:-build}")
bash scripts/install-deps.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "${JOBS:-$(nproc)}" --target k47_dev k47_demo_data
cd "$WORK"
exec "$BUILD/k47_dev"
