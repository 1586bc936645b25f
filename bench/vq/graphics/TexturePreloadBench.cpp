// Preloading a queue of textures over frames: the time each frame spends must stay near the
// 10 ms budget (one surface may overrun it). Also the resident memory once 100 surfaces of
// 512x512 are loaded, with their system copies released as the surfaces do.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "vq/core/TextureManager.h"
#include "vq/graphics/ImageFixtures.h"
#include "vq/graphics/RecordingDevice.h"

namespace {

using vq::graphics::CSurface;

// Owns a fresh directory under the system temp path and removes it, with everything inside, when
// destroyed; path is left empty when mkdtemp fails.
struct Folder {
  std::string path;
  Folder() {
    // mkdtemp needs the six trailing X characters and rewrites them in place in the buffer of
    // pattern, which is why pattern itself becomes the path.
    std::string pattern = (std::filesystem::temp_directory_path() / "k47bench-XXXXXX").string();
    path = ::mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// Surfaces named after PNG files of the given side, as the declarations would make them.
std::vector<CSurface*> MakeSurfaces(const Folder& _folder, int _count, int _side,
                                    std::vector<vq::String<char, 120>>& _names) {
  k47test::PngLayout png;
  png.width = png.height = _side;
  png.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  // RGB_ALPHA takes four bytes per pixel, and the size_t cast makes the product unsigned, so a
  // side of 512 gives 512 x 512 x 4 = 1,048,576 bytes.
  png.rows.resize(std::size_t(_side) * _side * 4);
  // A fixed but varying fill: bytes 0 to 4 get 0, byte 5 gets 35 >> 5 = 1, and the cast wraps
  // larger values into 0 to 255.
  for (std::size_t i = 0; i < png.rows.size(); ++i) png.rows[i] = static_cast<unsigned char>((i * 7) >> 5);
  const std::string bytes = k47test::EncodePng(png);
  // Sized once, before any element's address is passed to SetFileName, because later growth of the
  // vector would move the names.
  _names.resize(_count);
  std::vector<CSurface*> surfaces;
  auto& pool = vq::core::CTextureManager::Instance()->GetPool();
  for (int i = 0; i < _count; ++i) {
    const std::string file = _folder.path + "/t" + std::to_string(i) + ".png";
    // Every file gets the same encoded bytes, and the temporary stream is closed at the end of the
    // statement, before the surface is given the name.
    std::ofstream(file, std::ios::binary) << bytes;
    _names[i] = file.c_str();
    CSurface* s = pool.CreateSurface(vq::u16(_side), vq::u16(_side), CSurface::FlagLoadOnDemand | CSurface::FlagUnloaded);
    s->SetFileName(&_names[i]);
    surfaces.push_back(s);
  }
  return surfaces;
}

// Reads the second field of /proc/self/statm, the resident page count, and scales it by the page
// size: 25,600 pages of 4,096 bytes give 100 MiB.
double ResidentMiB() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_PreloadFrameOf50Textures(benchmark::State& _state) {
  k47test::RecordingDeviceScope device;
  device.CreateDevice();
  Folder folder;
  std::vector<vq::String<char, 120>> names;
  std::vector<CSurface*> surfaces = MakeSurfaces(folder, 50, 512, names);
  auto& manager = *vq::core::CTextureManager::Instance();
  // Both accumulate over every iteration: frames is averaged per queue at the end, and worst is
  // the single slowest Update seen.
  double worst = 0, frames = 0;
  for (auto _ : _state) {
    // Unloading and queueing run untimed, so only the Update calls that drain the queue count,
    // each one taken as a frame.
    _state.PauseTiming();
    manager.UnloadAllOnDemandSurfaces();
    manager.PreloadSurfacesByPrefix(folder.path.c_str());
    _state.ResumeTiming();
    while (manager.IsPreloading()) {
      const auto start = std::chrono::steady_clock::now();
      manager.Update();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      worst = ms > worst ? ms : worst;
      ++frames;
    }
  }
  _state.counters["frames_per_queue"] = frames / double(_state.iterations());
  _state.counters["worst_frame_ms"] = worst;
  for (CSurface* s : surfaces) s->ReleaseSurface();
}
BENCHMARK(BM_PreloadFrameOf50Textures)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ResidentMemoryAfter100Textures(benchmark::State& _state) {
  k47test::RecordingDeviceScope device;
  device.CreateDevice();
  Folder folder;
  std::vector<vq::String<char, 120>> names;
  std::vector<CSurface*> surfaces = MakeSurfaces(folder, 100, 512, names);
  // Taken after the surfaces exist but before any GetDeviceTexture call, so the growth covers what
  // those calls load.
  const double before = ResidentMiB();
  for (auto _ : _state)
    for (CSurface* s : surfaces) benchmark::DoNotOptimize(s->GetDeviceTexture());
  _state.counters["resident_MiB"] = ResidentMiB();
  _state.counters["growth_MiB"] = ResidentMiB() - before;
  _state.counters["system_copies"] = double(std::count_if(surfaces.begin(), surfaces.end(), [](CSurface* _s) {
    return _s->GetBuffer() != nullptr;
  }));
  for (CSurface* s : surfaces) s->ReleaseSurface();
}
BENCHMARK(BM_ResidentMemoryAfter100Textures)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
