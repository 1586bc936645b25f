# Target helpers: sources are found by folder, so adding a file needs no CMake edit.

function(k47_add_engine name dev)
  add_library(${name} OBJECT ${K47_ENGINE_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC k47_deps)
  if(dev)
    target_compile_definitions(${name} PUBLIC VQ_DEV=1)
  endif()
endfunction()

# Turns a folder below a root into a target-name suffix: tests/vq/misc -> vq_misc.
function(k47_folder_suffix root dir out)
  file(RELATIVE_PATH rel ${root} ${dir})
  string(REPLACE "/" "_" rel "${rel}")
  if(rel STREQUAL "")
    set(rel "root")
  endif()
  set(${out} ${rel} PARENT_SCOPE)
endfunction()

# Every folder under tools/ is one command-line tool built on the development engine, but
# tools/shared: the frame every tool runs in (log on stderr, exit status, staged outputs),
# linked into each of them.
function(k47_add_tools)
  file(GLOB frame_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/shared/*.cpp)
  add_library(k47_tool_frame OBJECT ${frame_srcs})
  target_link_libraries(k47_tool_frame PUBLIC k47_engine_dev)
  target_include_directories(k47_tool_frame PUBLIC ${CMAKE_SOURCE_DIR}/tools/shared)
  file(GLOB tool_dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/*)
  foreach(dir ${tool_dirs})
    get_filename_component(tool ${dir} NAME)
    if(IS_DIRECTORY ${dir} AND NOT tool STREQUAL "shared")
      file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
      if(srcs)
        add_executable(${tool} ${srcs})
        target_link_libraries(${tool} PRIVATE k47_tool_frame k47_engine_dev)
        add_dependencies(k47_programs ${tool})
      endif()
    endif()
  endforeach()
endfunction()

# GCC's guesses at uninitialised reads go astray in instrumented test-side code (libstdc++'s
# regex and strings in optionals at -O1); the plain build, whose analysis they are, keeps them.
function(k47_quiet_sanitizer_guesses target)
  if(K47_SANITIZE)
    target_compile_options(${target} PUBLIC -Wno-maybe-uninitialized)
  endif()
endfunction()

# Every folder holding *Test.cpp files becomes one test program; tests/support is shared.
function(k47_add_tests)
  file(GLOB_RECURSE support CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
  add_library(k47_test_support OBJECT ${support})
  target_link_libraries(k47_test_support PUBLIC k47_engine_dev k47_test_deps GTest::gtest GTest::gmock)
  target_include_directories(k47_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(k47_test_support PUBLIC
    K47_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
    K47_BINARY_DIR="${CMAKE_BINARY_DIR}")
  k47_quiet_sanitizer_guesses(k47_test_support)

  # One target builds every test program and what they run, without the release flavour or
  # the benchmarks (the sanitizer builds need nothing else).
  add_custom_target(k47_tests)
  # The programs of script values, positions and list entries. A position or an entry that
  # named its element by an address would read a new element that took the freed one's place
  # only where freed memory comes back at once, which AddressSanitizer's quarantine (and its
  # bypass of the cell pool) prevents: the plain part of CI runs these too (label
  # script_values).
  set(script_value_programs test_vq_misc test_vq_lua test_vq_lua_bind test_quest_bind test_game)
  add_custom_target(k47_script_value_tests)

  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*Test.cpp)
  set(dirs "")
  foreach(t ${tests})
    get_filename_component(d ${t} DIRECTORY)
    list(APPEND dirs ${d})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  foreach(d ${dirs})
    k47_folder_suffix(${CMAKE_SOURCE_DIR}/tests ${d} suffix)
    file(GLOB srcs CONFIGURE_DEPENDS ${d}/*Test.cpp)
    set(exe test_${suffix})
    add_executable(${exe} ${srcs})
    target_link_libraries(${exe} PRIVATE k47_test_support k47_engine_dev)
    add_dependencies(k47_tests ${exe})
    # Each demo test plays the whole level, which under AddressSanitizer goes past the usual
    # limit. Its software renderer runs threads of its own, so a demo test counts as two jobs
    # (a full -j run would otherwise stack every whole-game run on the same cores at once), and
    # it starts before the short tests, which fill the gaps around it.
    set(properties TIMEOUT 300)
    set(discovery "")
    if(exe STREQUAL "test_demo")
      set(properties TIMEOUT 1200 PROCESSORS 2 COST 1000)
    endif()
    # Each script fuzzer test runs the game for tens of thousands of calls (a few minutes under
    # AddressSanitizer on a busy machine); they start early, beside the whole-game runs.
    # The runs on the commit's seed are tests of their own (cmake/Fuzz.cmake), named by it.
    if(exe STREQUAL "test_fuzz_script")
      set(properties TIMEOUT 900 COST 500)
      set(discovery TEST_FILTER "-CommitSeed/*")
    endif()
    if(exe IN_LIST script_value_programs)
      list(APPEND properties LABELS script_values)
      add_dependencies(k47_script_value_tests ${exe})
    endif()
    gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST ${discovery}
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
      PROPERTIES ${properties} ENVIRONMENT "SDL_VIDEODRIVER=offscreen;LIBGL_ALWAYS_SOFTWARE=1;ALSOFT_DRIVERS=null;EGL_PLATFORM=surfaceless")
  endforeach()
endfunction()

# Every folder under bench/ holding *Bench.cpp files becomes one Google Benchmark program.
function(k47_add_benchmarks)
  find_package(benchmark REQUIRED)
  file(GLOB_RECURSE benches CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*Bench.cpp)
  set(dirs "")
  foreach(b ${benches})
    get_filename_component(d ${b} DIRECTORY)
    list(APPEND dirs ${d})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  foreach(d ${dirs})
    k47_folder_suffix(${CMAKE_SOURCE_DIR}/bench ${d} suffix)
    file(GLOB srcs CONFIGURE_DEPENDS ${d}/*Bench.cpp)
    add_executable(bench_${suffix} ${srcs})
    target_link_libraries(bench_${suffix} PRIVATE k47_engine_release k47_test_deps benchmark::benchmark_main)
    target_include_directories(bench_${suffix} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(bench_${suffix} PRIVATE K47_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
    add_dependencies(k47_programs bench_${suffix})
  endforeach()
endfunction()
