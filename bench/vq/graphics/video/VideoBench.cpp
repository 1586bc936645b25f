// Video decoding at 640 x 480: through the kit's worker and through the main-thread opaque
// video, each beside a bare libtheora loop with a plain scalar colour conversion; and the
// main thread's cost of the video player's update while the worker decodes, beside the bare
// texture upload it makes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/HiddenWindowRenderer.h"
#include "vq/core/TextureManager.h"
#include "vq/core/TimeManager.h"
#include "vq/graphics/D3D9.h"
#include "vq/graphics/MemMapDataSource.h"
#include "vq/graphics/OpaqueVideo.h"
#include "vq/graphics/Renderer.h"
#include "vq/graphics/Surface.h"
#include "vq/graphics/VideoPlayer.h"
#include "vq/graphics/video/TheoraFixtures.h"
#include "vq/graphics/video/VideoClip.h"
#include "vq/graphics/video/VideoManager.h"
#include "vq/graphics/video/YuvToArgb.h"

namespace {

using namespace vq;
using namespace vq::graphics;

constexpr int Width = 640;
constexpr int Height = 480;
constexpr int Frames = 50;
constexpr double FrameMs = 40;

// The stream, written to a file, and its packets for the bare loop.
struct Stream {
  std::string folder;
  std::string path;
  th_info info;
  th_setup_info* setup = nullptr;
  std::vector<std::vector<unsigned char>> packets;

  Stream() {
    k47test::TheoraClipSpec spec;
    spec.width = Width;
    spec.height = Height;
    spec.frames = Frames;
    // Moving diagonal ramps in luma and chroma: every frame differs everywhere.
    spec.pixel = [](int _f, int _x, int _y) {
      return k47test::Yuv{static_cast<unsigned char>(_x + _y + 6 * _f), static_cast<unsigned char>(_x / 3 + _f),
                          static_cast<unsigned char>(_y / 2 + 2 * _f)};
    };
    const std::string bytes = k47test::EncodeTheora(spec);
    char pattern[] = "/tmp/k47bench-XXXXXX";
    folder = ::mkdtemp(pattern);
    path = folder + "/ramp.ogv";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);

    th_info_init(&info);
    th_comment comment;
    th_comment_init(&comment);
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, long(bytes.size()));
    std::memcpy(buffer, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, long(bytes.size()));
    ogg_stream_state stream;
    ogg_page page;
    ogg_packet packet;
    bool started = false;
    while (ogg_sync_pageout(&sync, &page) > 0) {
      if (!started) ogg_stream_init(&stream, ogg_page_serialno(&page));
      started = true;
      ogg_stream_pagein(&stream, &page);
      while (ogg_stream_packetout(&stream, &packet) > 0)
        if (th_decode_headerin(&info, &comment, &setup, &packet) == 0 || packet.bytes == 0 || !(packet.packet[0] & 0x80))
          packets.emplace_back(packet.packet, packet.packet + packet.bytes);
    }
    ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    th_comment_clear(&comment);
  }
  ~Stream() {
    std::remove(path.c_str());
    ::rmdir(folder.c_str());
  }
};

Stream& GetStream() {
  static Stream stream;
  return stream;
}

// A hidden window with its renderer, for the videos that upload into textures, and the game
// time they run on.
struct Screen {
  k47test::CHiddenWindowRenderer frame{Width, Height};
  double now = 0;

  Screen() { core::CTimeManager::Instance()->SetClock([this] { return now; }); }
  bool Ready() const { return frame.Ready(); }
  CRenderer& Renderer() { return frame.Renderer(); }
  // One frame of game time.
  void Tick(double _ms) {
    now += _ms;
    core::CTimeManager::Instance()->Tick();
  }
};

Screen& GetScreen() {
  static Screen screen;
  return screen;
}

inline u8 Clamp(int _v) { return u8(_v < 0 ? 0 : _v > 255 ? 255 : _v); }

// What one writes by hand: BT.601 in 8-bit fixed point, one pixel at a time.
void PlainConvert(const th_ycbcr_buffer _p, const th_info& _info, u32* _out) {
  for (u32 y = 0; y < _info.pic_height; ++y) {
    const u8* luma = _p[0].data + std::ptrdiff_t(y) * _p[0].stride;
    const u8* cb = _p[1].data + std::ptrdiff_t(y / 2) * _p[1].stride;
    const u8* cr = _p[2].data + std::ptrdiff_t(y / 2) * _p[2].stride;
    for (u32 x = 0; x < _info.pic_width; ++x) {
      const int c = luma[x] - 16, d = cb[x / 2] - 128, e = cr[x / 2] - 128;
      *_out++ = 0xFF000000u | u32(Clamp((298 * c + 409 * e + 128) >> 8)) << 16 |
                u32(Clamp((298 * c - 100 * d - 208 * e + 128) >> 8)) << 8 | Clamp((298 * c + 516 * d + 128) >> 8);
    }
  }
}

// One decoded picture, converted by the engine's tables and by the plain loop.
struct Picture {
  th_ycbcr_buffer planes;
  std::vector<u8> bytes;
  Picture() {
    Stream& stream = GetStream();
    th_dec_ctx* decoder = th_decode_alloc(&stream.info, stream.setup);
    ogg_packet packet{};
    packet.packet = stream.packets[0].data();
    packet.bytes = long(stream.packets[0].size());
    th_decode_packetin(decoder, &packet, nullptr);
    th_ycbcr_buffer out;
    th_decode_ycbcr_out(decoder, out);
    std::size_t total = 0;
    for (const th_img_plane& p : out) total += std::size_t(p.stride) * p.height;
    bytes.resize(total);
    u8* at = bytes.data();
    for (int i = 0; i < 3; ++i) {
      planes[i] = out[i];
      std::memcpy(at, out[i].data, std::size_t(out[i].stride) * out[i].height);
      planes[i].data = at;
      at += std::size_t(out[i].stride) * out[i].height;
    }
    th_decode_free(decoder);
  }
};

void BM_VideoConvertTables(benchmark::State& _state) {
  static Picture picture;
  std::vector<u32> pixels(std::size_t(Width) * Height);
  for (auto _ : _state) {
    video::ConvertToArgb(picture.planes, TH_PF_420, video::PictureRegion{0, 0, Width, Height}, pixels.data(), Width);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_VideoConvertTables)->Unit(benchmark::kMicrosecond);

void BM_VideoConvertPlain(benchmark::State& _state) {
  static Picture picture;
  std::vector<u32> pixels(std::size_t(Width) * Height);
  for (auto _ : _state) {
    PlainConvert(picture.planes, GetStream().info, pixels.data());
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_VideoConvertPlain)->Unit(benchmark::kMicrosecond);

// Every packet decoded and converted; with a surface, each frame is also uploaded into it.
void DecodeBare(Stream& _stream, std::vector<u32>& _pixels, CSurface* _surface) {
  th_dec_ctx* decoder = th_decode_alloc(&_stream.info, _stream.setup);
  for (auto& bytes : _stream.packets) {
    ogg_packet packet{};
    packet.packet = bytes.data();
    packet.bytes = long(bytes.size());
    th_ycbcr_buffer picture;
    if (th_decode_packetin(decoder, &packet, nullptr) < 0 || th_decode_ycbcr_out(decoder, picture) != 0) continue;
    PlainConvert(picture, _stream.info, _pixels.data());
    if (_surface) _surface->SetBits(_pixels.data());
  }
  th_decode_free(decoder);
  benchmark::DoNotOptimize(_pixels.data());
}

void BM_VideoBareLibtheoraLoop(benchmark::State& _state) {
  std::vector<u32> pixels(std::size_t(Width) * Height);
  for (auto _ : _state) DecodeBare(GetStream(), pixels, nullptr);
  _state.SetItemsProcessed(_state.iterations() * Frames);
}
BENCHMARK(BM_VideoBareLibtheoraLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline of the main-thread video, whose frames end in a texture too.
void BM_VideoBareLoopWithUpload(benchmark::State& _state) {
  if (!GetScreen().Ready()) {
    _state.SkipWithError("no OpenGL context");
    return;
  }
  CSurface* surface = core::CTextureManager::Instance()->CreateSurface(Width, Height);
  std::vector<u32> pixels(std::size_t(Width) * Height);
  for (auto _ : _state) DecodeBare(GetStream(), pixels, surface);
  surface->ReleaseSurface();
  _state.SetItemsProcessed(_state.iterations() * Frames);
}
BENCHMARK(BM_VideoBareLoopWithUpload)->Unit(benchmark::kMillisecond)->UseRealTime();

// Wall time from making the clip to its last frame, the main thread taking each frame and
// otherwise leaving the processor to the worker, as a game's frame loop does.
void BM_VideoThroughKit(benchmark::State& _state) {
  Stream& stream = GetStream();
  static video::CVideoManager manager;
  for (auto _ : _state) {
    auto* source = new CMemMapDataSource();
    source->Open(stream.path.c_str());
    video::CVideoClip* clip = manager.CreateClip(source, video::OutputModeArgb32);
    if (!clip) {
      _state.SkipWithError("the kit refused the stream");
      return;
    }
    manager.Update(1e9);
    while (!clip->IsFinished()) {
      if (const video::CVideoFrame* frame = clip->GetNextFrame()) {
        benchmark::DoNotOptimize(frame->GetBuffer()[0]);
        clip->PopFrame();
      } else {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
    }
    manager.DestroyClip(clip);
  }
  _state.SetItemsProcessed(_state.iterations() * Frames);
}
BENCHMARK(BM_VideoThroughKit)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole video on the main thread: load, then a frame of 40 ms each until its end, each
// update and draw converting and uploading one frame into the texture. It is drawn one pixel
// large, so that the software rasteriser's filling does not count.
void BM_VideoOpaqueOnMainThread(benchmark::State& _state) {
  Stream& stream = GetStream();
  Screen& screen = GetScreen();
  if (!screen.Ready()) {
    _state.SkipWithError("no OpenGL context");
    return;
  }
  COpaqueVideo video;
  for (auto _ : _state) {
    screen.Renderer().BeginScene();
    if (!video.LoadFromFile(stream.path.c_str())) {
      _state.SkipWithError("the video did not load");
      return;
    }
    while (video.GetDuration() != 0) {
      screen.Tick(FrameMs);
      video.Update();
      video.Draw(screen.Renderer(), 0, 0, 1, 1);
    }
    screen.Renderer().EndScene();
  }
  video.Release();
  _state.SetItemsProcessed(_state.iterations() * Frames);
}
BENCHMARK(BM_VideoOpaqueOnMainThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// Main-thread time of one player update that copies a frame, the worker having had time to
// decode it; the clip starts again when it ends.
void BM_VideoPlayerUpdate(benchmark::State& _state) {
  Stream& stream = GetStream();
  Screen& screen = GetScreen();
  if (!screen.Ready()) {
    _state.SkipWithError("no OpenGL context");
    return;
  }
  CVideoPlayer player;
  player.LoadFromFile(stream.path.c_str());
  for (auto _ : _state) {
    if (player.GetTime() >= player.GetDuration()) player.LoadFromFile(stream.path.c_str());
    screen.Tick(FrameMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    const auto start = std::chrono::steady_clock::now();
    player.Update();
    _state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_VideoPlayerUpdate)->Unit(benchmark::kMicrosecond)->UseManualTime();

// The upload alone: one 640 x 480 frame into a texture.
void BM_VideoBareTextureUpload(benchmark::State& _state) {
  Screen& screen = GetScreen();
  if (!screen.Ready()) {
    _state.SkipWithError("no OpenGL context");
    return;
  }
  CSurface* surface = core::CTextureManager::Instance()->CreateSurface(Width, Height);
  std::vector<u32> pixels(std::size_t(Width) * Height, 0xFF808080u);
  for (auto _ : _state) {
    pixels[0] ^= 1;
    surface->SetBits(pixels.data());
  }
  surface->ReleaseSurface();
}
BENCHMARK(BM_VideoBareTextureUpload)->Unit(benchmark::kMicrosecond);

}  // namespace
