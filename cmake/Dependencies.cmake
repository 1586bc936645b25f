# Every library of the project, gathered behind one interface target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
# Xlib draws the message box where SDL cannot show one on an X display.
find_package(X11 REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
find_package(glslang CONFIG REQUIRED)
find_package(spirv_cross_core CONFIG REQUIRED)
find_package(spirv_cross_glsl CONFIG REQUIRED)
find_package(OpenAL REQUIRED)
find_package(Boost 1.74 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Freetype REQUIRED)
pkg_check_modules(K47PC REQUIRED IMPORTED_TARGET
  lua5.1-c++ ogg vorbis vorbisfile vorbisenc theoradec lzo2 epoxy)
find_library(LOKI_LIBRARY loki REQUIRED)
find_library(LFS_LIBRARY NAMES liblua5.1-filesystem.a REQUIRED)

add_library(k47_deps INTERFACE)
target_compile_definitions(k47_deps INTERFACE ENABLE_HLSL BOOST_BIND_GLOBAL_PLACEHOLDERS)
target_link_libraries(k47_deps INTERFACE
  PkgConfig::K47PC ${LFS_LIBRARY} ${LOKI_LIBRARY}
  SDL2::SDL2 X11::X11 OpenGL::GL OpenGL::EGL
  glslang::glslang glslang::SPIRV glslang::glslang-default-resource-limits
  spirv-cross-glsl spirv-cross-core
  OpenAL::OpenAL Boost::headers ZLIB::ZLIB PNG::PNG JPEG::JPEG Freetype::Freetype
  Threads::Threads)

# The tests, the benchmarks and the demo generator make their videos with libtheora's encoder;
# the engine only decodes.
pkg_check_modules(K47TESTPC REQUIRED IMPORTED_TARGET theoraenc)
add_library(k47_test_deps INTERFACE)
target_link_libraries(k47_test_deps INTERFACE PkgConfig::K47TESTPC)
