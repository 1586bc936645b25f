// Entry point for the readers of Ogg Theora video, shared by the libFuzzer target and the
// corpus-replay test. One input goes both ways the engine reads a video: as a clip of the
// video kit, decoded by its worker thread, and as the Theora stream the main-thread videos
// drive (headers, length scan, every frame converted, a restart from the beginning). Every
// pixel handed out is read, so sanitizers see any byte a reader should not touch. The input
// runs as it stands and once more with its page checksums made right, so that damage reaches
// the decoders. Returns whether the kit accepted the input as it stands.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "OggPages.h"
#include "vq/graphics/video/TheoraStream.h"
#include "vq/graphics/video/VideoClip.h"
#include "vq/graphics/video/VideoDataSource.h"
#include "vq/graphics/video/VideoManager.h"
#include "vq/graphics/video/YuvToArgb.h"

namespace k47fuzz {

namespace video_detail {

inline volatile unsigned g_Sink = 0;

inline void Touch(const vq::u32* _pixels, std::size_t _count) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < _count; ++i) sum += _pixels[i];
  g_Sink = g_Sink + sum;
}

// The input in an exact-size block, so a read one byte past it is caught.
class CBytesSource : public vq::graphics::video::CVideoDataSource {
 public:
  CBytesSource(const std::uint8_t* _data, std::size_t _size)
      : m_Bytes(new std::uint8_t[_size ? _size : 1]), m_Size(vq::u32(_size)) {
    if (_size) std::memcpy(m_Bytes.get(), _data, _size);
  }
  vq::u32 Read(void* _buffer, vq::u32 _count) override {
    const vq::u32 count = m_Position >= m_Size ? 0 : std::min(_count, m_Size - m_Position);
    if (count) std::memcpy(_buffer, m_Bytes.get() + m_Position, count);
    m_Position += count;
    return count;
  }
  const char* Repr() const override { return "fuzz"; }
  void Seek(vq::u32 _position) override { m_Position = _position; }
  vq::u32 Size() const override { return m_Size; }
  vq::u32 Tell() const override { return m_Position; }

 private:
  std::unique_ptr<std::uint8_t[]> m_Bytes;
  vq::u32 m_Size;
  vq::u32 m_Position = 0;
};

// Larger frames are decoded but not converted here: one picture of 4096 x 4096 is 64 MiB.
constexpr vq::u64 MaxConvertedPixels = 1024 * 1024;
// Damaged files may hold very many packets; this bounds the time of one input.
constexpr int MaxPackets = 4000;

inline void ReadOnMainThread(const std::uint8_t* _data, std::size_t _size) {
  using vq::graphics::video::CTheoraStream;
  CBytesSource source(_data, _size);
  CTheoraStream stream;
  if (!stream.Open(source, CTheoraStream::ChunkSizeFor(source.Size()), "fuzz")) return;
  const vq::s64 last = stream.FindLastGranule();
  if (last >= 0) g_Sink = g_Sink + unsigned(stream.GranuleTime(last) > 0);
  stream.SkipHeaders();
  const th_info& info = stream.Info();
  const vq::u64 pixels = vq::u64(info.frame_width) * info.frame_height;
  std::vector<vq::u32> frame(pixels <= MaxConvertedPixels ? pixels : 0);
  for (int i = 0; i < MaxPackets && stream.DecodePacket() != CTheoraStream::DecodeEnd; ++i) {
    th_ycbcr_buffer picture;
    if (frame.empty() || !stream.GetPicture(picture)) continue;
    const vq::graphics::video::PictureRegion whole{0, 0, info.frame_width, info.frame_height};
    vq::graphics::video::ConvertToArgb(picture, info.pixel_fmt, whole, frame.data(), info.frame_width, &picture[0]);
    Touch(frame.data(), frame.size());
    g_Sink = g_Sink + unsigned(stream.FrameTime() > 0);
  }
  // Back to the beginning, as moving to an earlier time does.
  stream.ResetDecoder();
  stream.Rewind();
  stream.SkipHeaders();
  for (int i = 0; i < 3; ++i) stream.DecodePacket();
}

inline bool PlayThroughTheKit(const std::uint8_t* _data, std::size_t _size) {
  using namespace vq::graphics::video;
  // One kit for the process; its worker is joined when the process ends.
  static CVideoManager manager;
  CVideoClip* clip = manager.CreateClip(new CBytesSource(_data, _size), OutputModeArgb32);
  if (!clip) return false;
  // Every frame at once (the clock stops at the duration the file claims, which damage can
  // make short): each frame is read and taken, due or not, until the stream is done.
  manager.Update(1e9);
  while (!clip->IsFinished()) {
    manager.Update(0);
    if (const CVideoFrame* frame = clip->GetNextFrame())
      Touch(frame->GetBuffer(), std::size_t(frame->GetWidth()) * std::size_t(frame->GetHeight()));
    clip->PopFrame();
    std::this_thread::yield();
  }
  manager.DestroyClip(clip);
  return true;
}

}  // namespace video_detail

inline bool FuzzVideo(const std::uint8_t* _data, std::size_t _size) {
  using namespace video_detail;
  if (_size > 0xFFFFFFFFu) return false;
  ReadOnMainThread(_data, _size);
  const bool accepted = PlayThroughTheKit(_data, _size);
  std::vector<std::uint8_t> repaired(_data, _data + _size);
  RepairOggPageChecksums(repaired.data(), _size);
  if (_size && std::memcmp(repaired.data(), _data, _size) != 0) {
    ReadOnMainThread(repaired.data(), _size);
    PlayThroughTheKit(repaired.data(), _size);
  }
  return accepted;
}

}  // namespace k47fuzz
