// Audio speed: decoding through our stream against libvorbisfile's ov_read on the same
// memory, one refill pass of the pool with 32 playing sources, and starting a sound.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "vq/diag/Message.h"
#include "vq/sound/OggFixture.h"
#include "vq/sound/OggVorbis.h"
#include "vq/sound/OpenAlPool.h"

namespace {

// One generated file per length, written once into a private temporary folder.
struct ToneFile {
  std::string bytes;
  std::string path;
};

const ToneFile& Tone(double _seconds) {
  static std::vector<std::pair<double, ToneFile>> files;
  for (auto& f : files)
    if (f.first == _seconds) return f.second;
  static std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "k47bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
  }();
  k47test::ToneParams params;
  params.seconds = _seconds;
  params.quality = 0.5f;
  ToneFile file{k47test::MakeTone(params), folder + "/tone" + std::to_string(int(_seconds)) + ".ogg"};
  std::FILE* out = std::fopen(file.path.c_str(), "wb");
  std::fwrite(file.bytes.data(), 1, file.bytes.size(), out);
  std::fclose(out);
  files.emplace_back(_seconds, std::move(file));
  return files.back().second;
}

void BM_DecodeStream60s(benchmark::State& _state) {
  const ToneFile& file = Tone(60);
  vq::sound::COggVorbisStream stream(8192);
  if (!stream.Open(file.path.c_str())) _state.SkipWithError("open failed");
  std::vector<char> pcm(8192);
  int64_t bytes = 0;
  for (auto _ : _state) {
    stream.Rewind();
    while (vq::u32 n = stream.Read(pcm.data(), 8192)) bytes += n;
    benchmark::DoNotOptimize(pcm.data());
  }
  _state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_DecodeStream60s)->Unit(benchmark::kMillisecond);

struct Memory {
  const char* data;
  size_t size;
  size_t pos;
};

size_t MemRead(void* _out, size_t _size, size_t _count, void* _source) {
  auto* m = static_cast<Memory*>(_source);
  const size_t n = std::min(_size * _count, m->size - m->pos);
  std::memcpy(_out, m->data + m->pos, n);
  m->pos += n;
  return _size ? n / _size : 0;
}

int MemSeek(void* _source, ogg_int64_t _offset, int _whence) {
  auto* m = static_cast<Memory*>(_source);
  const ogg_int64_t base = _whence == SEEK_SET ? 0 : _whence == SEEK_CUR ? m->pos : m->size;
  if (base + _offset < 0 || base + _offset > static_cast<ogg_int64_t>(m->size)) return -1;
  m->pos = static_cast<size_t>(base + _offset);
  return 0;
}

long MemTell(void* _source) { return static_cast<long>(static_cast<Memory*>(_source)->pos); }

void BM_DecodeOvRead60s(benchmark::State& _state) {
  const ToneFile& file = Tone(60);
  std::vector<char> pcm(8192);
  int64_t bytes = 0;
  for (auto _ : _state) {
    Memory memory{file.bytes.data(), file.bytes.size(), 0};
    OggVorbis_File vf;
    if (ov_open_callbacks(&memory, &vf, nullptr, 0, {MemRead, MemSeek, nullptr, MemTell}) != 0) {
      _state.SkipWithError("ov_open failed");
      break;
    }
    int section = 0;
    long n;
    while ((n = ov_read(&vf, pcm.data(), 8192, 0, 2, 1, &section)) > 0) bytes += n;
    benchmark::DoNotOptimize(pcm.data());
    ov_clear(&vf);
  }
  _state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_DecodeOvRead60s)->Unit(benchmark::kMillisecond);

// Both decoders in turn in every iteration, so that the load of the machine falls on both
// alike; the counter is the stream's time over ov_read's (goal: at most 1.1).
void BM_DecodeRatio60s(benchmark::State& _state) {
  const ToneFile& file = Tone(60);
  vq::sound::COggVorbisStream stream(8192);
  if (!stream.Open(file.path.c_str())) return _state.SkipWithError("open failed");
  std::vector<char> pcm(8192);
  double streamSeconds = 0, ovSeconds = 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : _state) {
    const auto t0 = Clock::now();
    stream.Rewind();
    while (stream.Read(pcm.data(), 8192)) benchmark::DoNotOptimize(pcm.data());
    const auto t1 = Clock::now();
    Memory memory{file.bytes.data(), file.bytes.size(), 0};
    OggVorbis_File vf;
    if (ov_open_callbacks(&memory, &vf, nullptr, 0, {MemRead, MemSeek, nullptr, MemTell}) != 0)
      return _state.SkipWithError("ov_open failed");
    int section = 0;
    while (ov_read(&vf, pcm.data(), 8192, 0, 2, 1, &section) > 0) benchmark::DoNotOptimize(pcm.data());
    ov_clear(&vf);
    const auto t2 = Clock::now();
    streamSeconds += std::chrono::duration<double>(t1 - t0).count();
    ovSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  _state.counters["stream_over_ov_read"] = ovSeconds > 0 ? streamSeconds / ovSeconds : 0;
}
BENCHMARK(BM_DecodeRatio60s)->Unit(benchmark::kMillisecond);

// Offline device: the mixer consumes exactly what the benchmark renders.
struct LoopbackAudio {
  LoopbackAudio() {
    vq::diag::message::Supress(true);
    ok = vq::sound::InitOpenALLoopback(44100);
  }
  ~LoopbackAudio() { vq::sound::ShutdownOpenAL(); }
  bool ok;
};

// Each pass renders one buffer's worth of stereo (2048 frames) and refills one buffer on
// each of the 32 sources, the heaviest steady pass. The background thread also wakes every
// 20 ms and may take a few of the refills.
void BM_UpdatePass32Sources(benchmark::State& _state) {
  const ToneFile& file = Tone(60);
  LoopbackAudio audio;
  if (!audio.ok) return _state.SkipWithError("no loopback device");
  auto& pool = vq::sound::CAlSourcePool::Instance();
  for (int i = 0; i < vq::sound::CAlSourcePool::SourcesCount; ++i) {
    vq::sound::CAlSource* source = pool.OpenSource(file.path.c_str());
    if (!source) return _state.SkipWithError("open failed");
    source->SetLooping(true);
    source->Play();
  }
  std::vector<vq::s16> out(2048 * 2);
  for (auto _ : _state) {
    _state.PauseTiming();
    vq::sound::RenderLoopback(out.data(), 2048);
    _state.ResumeTiming();
    pool.UpdateAll();
  }
}
BENCHMARK(BM_UpdatePass32Sources)->Unit(benchmark::kMicrosecond);

// Opening a source and starting it: the file is read and the first four buffers
// (at most 32 KiB of PCM) are decoded on the calling thread.
void BM_StartSound(benchmark::State& _state) {
  const ToneFile& file = Tone(60);
  LoopbackAudio audio;
  if (!audio.ok) return _state.SkipWithError("no loopback device");
  auto& pool = vq::sound::CAlSourcePool::Instance();
  for (auto _ : _state) {
    vq::sound::CAlSource* source = pool.OpenSource(file.path.c_str());
    if (!source) return _state.SkipWithError("open failed");
    source->Play();
    _state.PauseTiming();
    pool.CloseSource(source);
    _state.ResumeTiming();
  }
}
BENCHMARK(BM_StartSound)->Unit(benchmark::kMicrosecond);

}  // namespace
