#!/usr/bin/env bash
# scripts/run.sh finds the working folder from where the user stands, the build folder from
# BUILD_DIR (absolute, or relative to the repository) and the build's parallel jobs from JOBS. Stand-ins for cmake and dpkg-query come
# first in PATH, so nothing is installed or built: the "build" leaves a k47_dev that says where
# it ran and which file it was.
# Usage: run_sh_paths_test.sh <repository>
set -euo pipefail
REPO=$(realpath -e -- "$1")
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
mkdir -p "$SCRATCH/bin" "$SCRATCH/caller/my work" "$SCRATCH/elsewhere"

cat >"$SCRATCH/bin/cmake" <<'EOF'
#!/usr/bin/env bash
echo "cmake $*" >>"$STAND_IN_LOG"
if [[ $1 == --build ]]; then
  mkdir -p "$2"
  printf '#!/usr/bin/env bash\necho "$0 in $PWD"\n' >"$2/k47_dev"
  chmod +x "$2/k47_dev"
fi
EOF
printf '#!/bin/sh\nprintf "install ok installed"\n' >"$SCRATCH/bin/dpkg-query"
chmod +x "$SCRATCH/bin/cmake" "$SCRATCH/bin/dpkg-query"
export STAND_IN_LOG=$SCRATCH/cmake.log
export PATH=$SCRATCH/bin:$PATH

failures=0
# expect <case> <expected output> <expected status> <build dir> <run.sh arguments...>, run from
# $SCRATCH/caller
expect() {
  local name=$1 expected=$2 status=$3 build=$4 seen code=0
  shift 4
  : >"$STAND_IN_LOG"
  seen=$(cd "$SCRATCH/caller" && BUILD_DIR=$build bash "$REPO/scripts/run.sh" "$@" 2>&1) || code=$?
  if [[ $seen != "$expected" || $code != "$status" ]]; then
    echo "FAIL $name: status $code (expected $status), output:" >&2
    echo "  $seen" >&2
    echo "expected:" >&2
    echo "  $expected" >&2
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

ABS="$SCRATCH/elsewhere/absolute build"
REL_TARGET=$SCRATCH/elsewhere/relative
REL=$(realpath -m --relative-to="$REPO" -- "$REL_TARGET")

expect "a relative folder is taken from where the user stands" \
  "$ABS/k47_dev in $SCRATCH/caller/my work" 0 "$ABS" "my work"
expect "an absolute folder" \
  "$ABS/k47_dev in $SCRATCH/caller/my work" 0 "$ABS" "$SCRATCH/caller/my work"
expect "no folder runs the demo" \
  "$ABS/k47_dev in $REPO/demo" 0 "$ABS"
expect "a relative BUILD_DIR is taken from the repository" \
  "$REL_TARGET/k47_dev in $SCRATCH/caller/my work" 0 "$REL" "my work"

for missing in "no such folder" "$SCRATCH/caller/no such folder"; do
  expect "a missing folder ($missing) is refused" \
    "run.sh: no working folder '$missing' (from $SCRATCH/caller)" 1 "$ABS" "$missing"
  [[ ! -s $STAND_IN_LOG ]] ||
    { echo "FAIL a missing folder still built: $(cat "$STAND_IN_LOG")" >&2; failures=$((failures + 1)); }
done
touch "$SCRATCH/caller/a file"
expect "a file is no working folder" \
  "run.sh: no working folder 'a file' (from $SCRATCH/caller)" 1 "$ABS" "a file"

# JOBS is the build's number of parallel jobs, every core when unset or empty, as for
# scripts/test.sh; a number that is not the core count shows it was passed on.
expect_jobs() {
  local name=$1 wanted=$2
  shift 2
  : >"$STAND_IN_LOG"
  (cd "$SCRATCH/caller" && env "$@" BUILD_DIR="$ABS" bash "$REPO/scripts/run.sh" >/dev/null 2>&1) || true
  if grep -qxF "cmake --build $ABS -j $wanted --target k47_dev k47_demo_data" "$STAND_IN_LOG"; then
    echo "ok   $name"
  else
    echo "FAIL $name: expected -j $wanted, the build was: $(grep -- --build "$STAND_IN_LOG")" >&2
    failures=$((failures + 1))
  fi
}
cores=$(nproc)
expect_jobs "JOBS chooses the build's jobs" $((cores + 2)) JOBS=$((cores + 2))
expect_jobs "without JOBS the build uses every core" "$cores" -u JOBS
expect_jobs "an empty JOBS uses every core" "$cores" JOBS=

((failures == 0))
