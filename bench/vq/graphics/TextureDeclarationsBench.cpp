// The texture declarations at start-up: compiling a large resources.xml, checking a bindump
// of the same size before it is used, and looking textures up by id.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "vq/core/TextureDeclarationsCompiler.h"
#include "vq/core/TextureDeclarationsLoader.h"

namespace {

using vq::core::CTextureDeclarationsCompiler;
using vq::core::CTextureDeclarationsLoader;

constexpr int kSurfaces = 5000;

// 5,000 surfaces, each with a still image and a four-frame animation cut from it.
const std::string& LargeXml() {
  static const std::string xml = [] {
    std::string s = "<?xml version=\"1.0\"?>\n<resources><surfaces>";
    // Surface i lives in folder scene(i/50): 50 surfaces per folder, in folders 0 to 99.
    for (int i = 0; i < kSurfaces; ++i)
      s += "<surface path='scenes/scene" + std::to_string(i / 50) + "/object" + std::to_string(i) + ".png'/>";
    s += "</surfaces><group id='scenes' flags='load_on_demand'>";
    for (int i = 0; i < kSurfaces; ++i) {
      const std::string path = "scenes/scene" + std::to_string(i / 50) + "/object" + std::to_string(i) + ".png";
      s += "<image id='object" + std::to_string(i) + "' path='" + path + "'/>";
      // A 2x2 grid gives the four animation frames; every surface yields two images, 10,000 in
      // all.
      s += "<image id='object" + std::to_string(i) + "_anim' path='" + path +
           "' anim_type='pingpong' cols='2' rows='2' frame_delay='80'/>";
    }
    return s + "</group></resources>";
  }();
  return xml;
}

// Answers 256x128 and format 1 for every path, so compiling needs no image files.
CTextureDeclarationsCompiler::SurfaceInfoReader FixedSizes() {
  return [](const char*, vq::u32& _w, vq::u32& _h, vq::u8& _format) {
    _w = 256;
    _h = 128;
    _format = 1;
    return true;
  };
}

void BM_CompileDeclarations(benchmark::State& _state) {
  const std::string& xml = LargeXml();
  for (auto _ : _state) {
    vq::u8* block = nullptr;
    vq::u32 size = 0;
    // Builds a new compiler each iteration, so its setup is timed too, and frees the block every
    // time.
    CTextureDeclarationsCompiler(FixedSizes()).Compile(xml.data(), xml.size(), block, size);
    std::free(block);
  }
  _state.counters["xml_MiB"] = double(xml.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_CompileDeclarations)->Unit(benchmark::kMillisecond);

const std::string& LargeBindump() {
  static const std::string bytes = [] {
    vq::u8* block = nullptr;
    vq::u32 size = 0;
    CTextureDeclarationsCompiler(FixedSizes()).Compile(LargeXml().data(), LargeXml().size(), block, size);
    // Copied into a string so the compiled bytes live for the process and the block can be freed.
    std::string s(reinterpret_cast<char*>(block), size);
    std::free(block);
    return s;
  }();
  return bytes;
}

void BM_LoadCheckedBindump(benchmark::State& _state) {
  const std::string& bytes = LargeBindump();
  for (auto _ : _state) {
    // Uses a fresh loader each iteration, so every pass checks the whole bindump from scratch.
    CTextureDeclarationsLoader loader;
    benchmark::DoNotOptimize(loader.LoadBindumpFromMemory(bytes.data(), vq::u32(bytes.size())));
  }
  _state.counters["bindump_MiB"] = double(bytes.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_LoadCheckedBindump)->Unit(benchmark::kMillisecond);

void BM_FindTexture(benchmark::State& _state) {
  CTextureDeclarationsLoader loader;
  loader.LoadBindumpFromMemory(LargeBindump().data(), vq::u32(LargeBindump().size()));
  int i = 0;
  for (auto _ : _state) {
    // Cycles from object0_anim to object4999_anim, so every id looked up was declared; building
    // the id is inside the timed loop.
    const vq::String<char, 88> id(("object" + std::to_string(i++ % kSurfaces) + "_anim").c_str());
    benchmark::DoNotOptimize(loader.Find(id));
  }
}
BENCHMARK(BM_FindTexture);

}  // namespace
