# libFuzzer targets for the texture readers (PVR/LZO, declarations and alpha-mask bindumps).
# Their entries (fuzz/TextureFuzzEntries.h) also run in the corpus-replay test of every build.
# Build with clang:
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DK47_FUZZ=ON -DK47_SANITIZE=address,undefined
#   cmake --build build-fuzz --target fuzz_pvr_reader && build-fuzz/fuzz_pvr_reader fuzz/corpus/pvr_reader
option(K47_FUZZ "Build the libFuzzer targets (clang only)" OFF)

function(k47_add_texture_fuzz_targets)
  if(NOT K47_FUZZ)
    return()
  endif()
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "K47_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  target_compile_options(k47_engine_dev PRIVATE -fsanitize=fuzzer-no-link)
  foreach(name pvr_reader texture_bindump alpha_bindump)
    add_executable(fuzz_${name} ${CMAKE_SOURCE_DIR}/fuzz/${name}_fuzz.cpp)
    target_link_libraries(fuzz_${name} PRIVATE k47_engine_dev)
    target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  endforeach()
endfunction()

# The engine targets are made later in the top-level list; add ours once they exist.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL k47_add_texture_fuzz_targets)
