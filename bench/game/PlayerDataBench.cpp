// Saving and loading "saves.xml" with 100 profiles: the safe save (temporary file, flush,
// rename) against a bare fwrite of the same bytes, and the whole save and load of the manager.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "game/GameOptions.h"
#include "game/ProfileManager.h"
#include "vq/misc/Utf.h"
#include "vq/misc/sys/SafeSave.h"

namespace {

constexpr int kProfiles = 100;

// A saves folder holding the file of 100 profiles with every value set, and its bytes.
struct SavesFixture {
  std::string folder;
  std::string path;
  std::string bytes;
  k47::CGameOptions options;
  k47::CProfileManager manager{options};

  SavesFixture() {
    char pattern[] = "/tmp/k47_bench_saves_XXXXXX";
    folder = ::mkdtemp(pattern);
    path = folder + "/saves.xml";
    manager.SetSavesFolder(vq::misc::Utf8ToUtf16(folder));
    for (int i = 0; i < kProfiles; ++i) {
      k47::CProfile* p = manager.CreateProfile(u"Player " + vq::misc::Utf8ToUtf16(std::to_string(i)) + u" & \u00e9", false);
      p->SetGameGUID("a1b2c3d4e5f60718293a4b5c6d7e8f90");
      p->SetStep("level_" + std::to_string(i % 12));
      p->SetPointsCount(i * 1000);
      p->SetHintsCount(i % 5);
      p->SetStepType(i % 2);
      p->SetLevelState(i % 3);
    }
    manager.Save();
    FILE* in = std::fopen(path.c_str(), "rb");
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof(buffer), in)) > 0;) bytes.append(buffer, n);
    std::fclose(in);
  }
  ~SavesFixture() { std::filesystem::remove_all(folder); }
};

SavesFixture& Fixture() {
  static SavesFixture fixture;  // removes its folder at exit
  return fixture;
}

// The baseline: the same bytes written in place with stdio, as a program without crash
// safety would.
void BM_SavesBareFwrite(benchmark::State& _state) {
  SavesFixture& f = Fixture();
  for (auto _ : _state) {
    FILE* out = std::fopen(f.path.c_str(), "wb");
    std::fwrite(f.bytes.data(), 1, f.bytes.size(), out);
    std::fclose(out);
  }
  _state.SetBytesProcessed(_state.iterations() * static_cast<int64_t>(f.bytes.size()));
  _state.counters["file_bytes"] = static_cast<double>(f.bytes.size());
}
BENCHMARK(BM_SavesBareFwrite)->Unit(benchmark::kMicrosecond);

// The same bytes through the safe save: temporary file, fsync, rename, fsync of the folder.
void BM_SavesSafeSave(benchmark::State& _state) {
  SavesFixture& f = Fixture();
  for (auto _ : _state) vq::misc::sys::SaveFileSafely(f.path, f.bytes.data(), f.bytes.size());
  _state.SetBytesProcessed(_state.iterations() * static_cast<int64_t>(f.bytes.size()));
}
BENCHMARK(BM_SavesSafeSave)->Unit(benchmark::kMicrosecond);

// What the scripts wait for: the manager builds the document and saves it safely.
void BM_SavesManagerSave(benchmark::State& _state) {
  SavesFixture& f = Fixture();
  for (auto _ : _state) f.manager.Save();
}
BENCHMARK(BM_SavesManagerSave)->Unit(benchmark::kMicrosecond);

// Start-up's load of the same file (no profile is current, so no options are applied).
void BM_SavesManagerLoad(benchmark::State& _state) {
  SavesFixture& f = Fixture();
  f.manager.Save();
  for (auto _ : _state) {
    k47::CProfileManager manager(f.options);
    manager.SetSavesFolder(vq::misc::Utf8ToUtf16(f.folder));
    manager.Load();
    benchmark::DoNotOptimize(manager.EnumProfiles());
  }
}
BENCHMARK(BM_SavesManagerLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
