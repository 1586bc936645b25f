#!/usr/bin/env bash
# Installs what is missing, then runs the parts named, or all three in turn (what CI runs):
# "plain" builds both programs, the tools, the demo's data and the benchmarks; alone it also
# builds the test programs and runs every test, beside "asan" only the tests labelled
# "shipped" (the release program as players get it) and "script_values" (script values,
# positions and list entries, whose address-reuse cases AddressSanitizer hides), since "asan"
# runs every test itself (PLAIN_TESTS=all or rest chooses). "asan" builds the tests (with the tools and programs they
# run) again under AddressSanitizer and UndefinedBehaviorSanitizer and runs every test there;
# "tsan" runs the threaded programs under ThreadSanitizer. Arguments choose parts, in order.
# Estimated from CPU seconds (the README has them, 2026-12-15): from nothing about 34 minutes
# on 8 cores and 107 on 2; with a warm compiler cache about 30 on 2 cores, the tests most of
# it. Each part says on stderr how long its build and its tests took.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
# Tests bring up their own headless devices: offscreen SDL, software GL and the null audio driver.
export SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null EGL_PLATFORM=surfaceless

configure() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

# Runs a command and says on stderr how long it took, so CI logs show where the time goes.
timed() {
  local what=$1 start=$SECONDS status=0
  shift
  "$@" || status=$?
  echo "test.sh: $what took $((SECONDS - start)) s" >&2
  return $status
}

# The script fuzzer's runs that could not confine themselves passed on their guards alone: each
# says so in its output, which ctest shows only for a failure, so the lines are repeated here.
say_guarded_only() {
  local log=$1/Testing/Temporary/LastTest.log lines
  [[ -f $log ]] || return 0
  lines=$(grep -a '^script fuzzer: guarded only' "$log" | sort -u) || return 0
  echo "test.sh: script fuzzer runs in $1 were guarded only, not confined (the file system outside their folders stayed writable):" >&2
  sed 's/^/  /' <<<"$lines" >&2
}

# Runs ctest (its part of the work named $1) in the build folder $2 with the arguments after
# them, then says which fuzz runs were guarded only; fails as ctest did.
run_ctest() {
  local what=$1 dir=$2 status=0
  shift 2
  timed "$what" ctest --test-dir "$dir" --output-on-failure "$@" || status=$?
  say_guarded_only "$dir"
  return $status
}

run_plain() {
  # shellcheck disable=SC2086 # K47_CMAKE_ARGS holds several arguments on purpose
  configure "$BUILD_DIR" ${K47_CMAKE_ARGS:-}
  if [[ $PLAIN_TESTS == all ]]; then
    timed "build" cmake --build "$BUILD_DIR" -j "$JOBS"
    run_ctest "tests" "$BUILD_DIR" -j "$JOBS" --timeout 300
  else
    timed "build" cmake --build "$BUILD_DIR" -j "$JOBS" --target k47_programs k47_script_value_tests
    run_ctest "tests" "$BUILD_DIR" -j "$JOBS" --timeout 300 \
      --label-regex '^(shipped|script_values)$' --no-tests=error
  fi
}

run_asan() {
  # Leak reports are off because Mesa's software driver leaks a little per OpenGL context.
  # -O1 with line tables only: the sanitizer's own advice, and about 40 % less compile time
  # than the plain build's -O2 -g, with file and line in every report still.
  configure build-asan -DK47_SANITIZE=address,undefined -DK47_BENCHMARKS=OFF \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
  timed "sanitizer build" cmake --build build-asan -j "$JOBS" --target k47_tests
  ASAN_OPTIONS=detect_leaks=0 run_ctest "sanitizer tests" build-asan -j "$JOBS" --timeout 600
}

# The threads the engine starts (the audio update thread, the video kit's worker, the
# application's shutdown of both) against the main thread, and the game's quit signals at each
# stage of its start, which the runtime's own handling of signals once dropped. Each run: a
# program and the tests it runs.
TSAN_RUNS=("test_vq_sound *" "test_vq_graphics_video *" "test_vq_core_app *" "test_game_app QuitSignal.*")

run_tsan() {
  configure build-tsan -DK47_SANITIZE=thread -DK47_BENCHMARKS=OFF
  local programs=() run
  for run in "${TSAN_RUNS[@]}"; do programs+=("${run%% *}"); done
  timed "ThreadSanitizer build" cmake --build build-tsan -j "$JOBS" --target "${programs[@]}"
  local start=$SECONDS failed=0 suppressions=$PWD/tests/tsan.supp
  for run in "${TSAN_RUNS[@]}"; do
    (cd build-tsan && TSAN_OPTIONS="suppressions=$suppressions halt_on_error=1" \
      "./${run%% *}" --gtest_brief=1 "--gtest_filter=${run#* }") || failed=1
  done
  echo "test.sh: ThreadSanitizer tests took $((SECONDS - start)) s" >&2
  return $failed
}

parts=("$@")
((${#parts[@]})) || parts=(plain asan tsan)
for part in "${parts[@]}"; do
  case $part in
    plain | asan | tsan) ;;
    *) echo "test.sh: unknown part '$part' (plain, asan, tsan)" >&2; exit 1 ;;
  esac
done
# The plain part alone runs every test; beside the asan part, which runs every test itself, it
# runs only those that need the shipped build or the plain allocator.
if [[ -z ${PLAIN_TESTS:-} ]]; then
  PLAIN_TESTS=all
  for part in "${parts[@]}"; do [[ $part == asan ]] && PLAIN_TESTS=rest; done
fi
case $PLAIN_TESTS in
  all | rest) ;;
  *) echo "test.sh: PLAIN_TESTS is '$PLAIN_TESTS' (all, rest)" >&2; exit 1 ;;
esac
for part in "${parts[@]}"; do "run_$part"; done
