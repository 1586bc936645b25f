#!/usr/bin/env bash
# scripts/run.sh finds the working folder from where the user stands and the build folder from
# BUILD_DIR (absolute, or relative to the repository). Stand-ins for cmake and dpkg-query come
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

((failures == 0))
