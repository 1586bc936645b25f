# Fuzzing of the readers of outside data (XML, game.pack, string-table images, PVR/LZO
# textures, texture declarations, alpha-mask, particle and clip bindumps, Ogg Vorbis streams,
# the sound declarations dump, Ogg Theora video, input event files and the quest's image).
# The entry points are one library shared by the libFuzzer targets and by the corpus-replay
# test, which runs the committed corpus in every build. The libFuzzer targets need clang:
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DK47_FUZZ=ON -DK47_SANITIZE=address,undefined
option(K47_FUZZ "Build the libFuzzer targets (clang only)" OFF)

add_library(k47_fuzz_entries STATIC ${CMAKE_SOURCE_DIR}/fuzz/FuzzEntries.cpp)
target_link_libraries(k47_fuzz_entries PUBLIC k47_engine_dev)
target_include_directories(k47_fuzz_entries PUBLIC ${CMAKE_SOURCE_DIR}/fuzz)

if(TARGET test_fuzz)
  target_link_libraries(test_fuzz PRIVATE k47_fuzz_entries)
  target_compile_definitions(test_fuzz PRIVATE K47_FUZZ_CORPUS_DIR="${CMAKE_SOURCE_DIR}/fuzz/corpus")
endif()

if(K47_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "K47_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  # Coverage feedback from the engine code the entries reach, not only from the entries.
  target_compile_options(k47_engine_dev PRIVATE -fsanitize=fuzzer-no-link)
  target_compile_options(k47_fuzz_entries PRIVATE -fsanitize=fuzzer-no-link)
  foreach(name xml_reader pack_reader string_image pvr_reader texture_bindump alpha_bindump
               vorbis_stream sound_dump particle_bindump video clip_bindump event_file quest_bindump)
    add_executable(fuzz_${name} ${CMAKE_SOURCE_DIR}/fuzz/${name}_fuzz.cpp)
    target_link_libraries(fuzz_${name} PRIVATE k47_fuzz_entries)
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  endforeach()
endif()

# The script fuzzer: random calls over everything the engine publishes to the game's Lua
# states, run by the test program test_fuzz_script on a copy of the demo folder.
file(GLOB script_fuzzer_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/script/*.cpp)
add_library(k47_script_fuzzer STATIC ${script_fuzzer_srcs})
target_link_libraries(k47_script_fuzzer PUBLIC k47_engine_dev)
target_include_directories(k47_script_fuzzer PUBLIC ${CMAKE_SOURCE_DIR}/fuzz/script)
k47_quiet_sanitizer_guesses(k47_script_fuzzer)

if(TARGET test_fuzz_script)
  target_link_libraries(test_fuzz_script PRIVATE k47_script_fuzzer)
  target_compile_definitions(test_fuzz_script PRIVATE K47_DEMO_DIR="${K47_DEMO_DIR}")
  add_dependencies(test_fuzz_script k47_demo_data)

  # Beside the fixed seeds, a run of a few minutes in each mode on a seed taken from the commit
  # (its first 32 bits), so each commit that lands looks somewhere new: read at the configure
  # step, which scripts/test.sh runs every time; fixed outside a git checkout. The seed is in
  # the test's name, and its output says how to repeat the run. K47_FUZZ_COMMIT_SEED chooses
  # another seed for these runs.
  set(K47_FUZZ_COMMIT_SEED "" CACHE STRING "Seed of the script fuzzer's commit-seed runs (empty: from the commit)")
  execute_process(COMMAND git rev-parse HEAD WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE git_failed ERROR_QUIET)
  if(NOT K47_FUZZ_COMMIT_SEED STREQUAL "")
    if(NOT K47_FUZZ_COMMIT_SEED MATCHES "^[0-9]+$")
      message(FATAL_ERROR "K47_FUZZ_COMMIT_SEED is '${K47_FUZZ_COMMIT_SEED}', not a seed (a decimal number)")
    endif()
    set(commit "chosen by K47_FUZZ_COMMIT_SEED")
    set(commit_seed ${K47_FUZZ_COMMIT_SEED})
  elseif(NOT git_failed AND commit MATCHES "^[0-9a-f]+$")
    string(SUBSTRING ${commit} 0 8 commit_head)
    math(EXPR commit_seed "0x${commit_head}" OUTPUT_FORMAT DECIMAL)
    set(commit "from commit ${commit}")
  else()
    set(commit "fixed: no git checkout")
    set(commit_seed 4747)
  endif()
  # An entry runs one test through a filter. gtest exits 0 having run nothing when the filter
  # selects no test (a test renamed) or the test skips (no seed reached it), and Debian 12's
  # GoogleTest has no option to fail then: its summary "[  PASSED  ] 0 tests." fails the entry.
  # The summary is read without colours whatever GTEST_COLOR the caller set (the command line
  # wins over the environment): coloured, it would not match.
  function(k47_add_commit_seed_run name filter seed)
    add_test(NAME ${name} COMMAND test_fuzz_script --gtest_filter=${filter} --gtest_color=no
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES LABELS fuzz_commit_seed
      FAIL_REGULAR_EXPRESSION "\\[  PASSED  \\] 0 tests\\."
      ENVIRONMENT "SDL_VIDEODRIVER=offscreen;LIBGL_ALWAYS_SOFTWARE=1;ALSOFT_DRIVERS=null;EGL_PLATFORM=surfaceless;K47_SCRIPT_FUZZ_COMMIT_SEED=${seed};K47_SCRIPT_FUZZ_COMMIT=${commit};${ARGN}")
  endfunction()
  foreach(mode lifetime kept)
    set(name ScriptFuzzCommitSeed.${mode}_seed${commit_seed})
    k47_add_commit_seed_run(${name} CommitSeed/ScriptFuzzCommitSeed.*/${mode} ${commit_seed})
    set_tests_properties(${name} PROPERTIES TIMEOUT 900 COST 600)
  endforeach()
  # The entries as they would be with the test renamed, or with no seed for it: each must fail
  # (WILL_FAIL turns that into a pass; a crash still fails), also where the caller asks gtest
  # for colours. Both run in a second.
  k47_add_commit_seed_run(ScriptFuzzCommitSeed.fails_when_its_filter_selects_no_test
    CommitSeed/ScriptFuzzCommitSeed.*/renamed ${commit_seed} GTEST_COLOR=yes)
  k47_add_commit_seed_run(ScriptFuzzCommitSeed.fails_when_its_test_skips CommitSeed/ScriptFuzzCommitSeed.*/kept ""
    GTEST_COLOR=yes)
  set_tests_properties(ScriptFuzzCommitSeed.fails_when_its_filter_selects_no_test
    ScriptFuzzCommitSeed.fails_when_its_test_skips PROPERTIES WILL_FAIL TRUE TIMEOUT 60)
endif()
