// Shared pieces of the video tests: generated clips written into a fresh working folder
// (where the data pack finds them as loose files), and a bounded wait for the kit's worker.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/TestSupport.h"
#include "vq/graphics/MemMapDataSource.h"
#include "vq/graphics/video/TheoraFixtures.h"
#include "vq/graphics/video/VideoClip.h"
#include "vq/graphics/video/VideoManager.h"
#include "support/WorkingFolder.h"

namespace k47test {

// Long enough for the slowest sanitizer build to decode a frame; a passing test waits less.
constexpr std::chrono::seconds kWorkerPatience{20};

// Frame _frame of a clip shows luma 40 + 20 x _frame (wrapping within 40..220), so a
// decoded picture tells which frame it is.
inline unsigned char FrameLuma(int _frame) { return static_cast<unsigned char>(40 + 20 * (_frame % 10)); }

inline TheoraClipSpec NumberedClip(int _width, int _height, int _frames) {
  TheoraClipSpec spec;
  spec.width = _width;
  spec.height = _height;
  spec.frames = _frames;
  spec.pixel = [](int _frame, int, int) { return Yuv{FrameLuma(_frame), 128, 128}; };
  return spec;
}

// The frame the picture's luma names (grey pixels: the luma maps to one value per channel).
inline int FrameOfGrey(vq::u32 _argb) {
  const int grey = static_cast<int>((_argb >> 8) & 0xFF);
  for (int k = 0; k < 10; ++k) {
    const int expected = static_cast<int>((vq::graphics::video::YuvToArgb(FrameLuma(k), 128, 128) >> 8) & 0xFF);
    if (std::abs(grey - expected) <= 3) return k;
  }
  return -1;
}

class VideoFolder : public WorkingFolder {
 public:
  // Writes the clip and returns its name; the test fails at once when it cannot be encoded.
  std::string Clip(const std::string& _name, const TheoraClipSpec& _spec) {
    const std::string bytes = EncodeTheora(_spec);
    EXPECT_FALSE(bytes.empty()) << "the encoder refused " << _name;
    Put(_name, bytes);
    return _name;
  }
};

inline vq::graphics::CMemMapDataSource* OpenSource(const std::string& _name) {
  auto* source = new vq::graphics::CMemMapDataSource();
  EXPECT_TRUE(source->Open(_name.c_str())) << _name;
  return source;
}

// The kit's decoding workers running in this process, found by their thread name.
inline int VideoWorkers() {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string name = ReadFile((task.path() / "comm").string());
    if (name == std::string(vq::graphics::video::CVideoManager::WorkerThreadName) + "\n") ++count;
  }
  return count;
}

// Polls until the clip hands out a frame (its clock must already have reached one).
inline const vq::graphics::video::CVideoFrame* WaitForFrame(const vq::graphics::video::CVideoClip& _clip) {
  const auto deadline = std::chrono::steady_clock::now() + kWorkerPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    if (const auto* frame = _clip.GetNextFrame()) return frame;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ADD_FAILURE() << "the worker delivered no frame";
  return nullptr;
}

// Polls until the worker has reached the clip's end and every frame was taken.
inline bool WaitUntilFinished(const vq::graphics::video::CVideoClip& _clip) {
  const auto deadline = std::chrono::steady_clock::now() + kWorkerPatience;
  while (!_clip.IsFinished() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return _clip.IsFinished();
}

// Recomputes the checksum of every whole page, so that bytes changed inside a page reach the
// decoder instead of the page being dropped.
inline void RepairOggChecksums(std::string& _file) {
  for (std::size_t at = 0; at + 27 <= _file.size(); ++at) {
    if (_file.compare(at, 4, "OggS") != 0) continue;
    const std::size_t segments = static_cast<unsigned char>(_file[at + 26]);
    if (at + 27 + segments > _file.size()) break;
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) body += static_cast<unsigned char>(_file[at + 27 + i]);
    if (at + 27 + segments + body > _file.size()) break;
    ogg_page page;
    page.header = reinterpret_cast<unsigned char*>(&_file[at]);
    page.header_len = static_cast<long>(27 + segments);
    page.body = reinterpret_cast<unsigned char*>(&_file[at + 27 + segments]);
    page.body_len = static_cast<long>(body);
    ogg_page_checksum_set(&page);
    at += 27 + segments + body - 1;
  }
}

// Where each Ogg page of a file begins.
inline std::vector<std::size_t> PageOffsets(const std::string& _file) {
  std::vector<std::size_t> pages;
  for (std::size_t at = _file.find("OggS"); at != std::string::npos; at = _file.find("OggS", at + 1))
    pages.push_back(at);
  return pages;
}

// The offset of the first Theora header packet's body (0x80 "theora") in a file.
inline std::size_t TheoraIdHeader(const std::string& _file) {
  return _file.find(std::string("\x80theora", 7));
}

}  // namespace k47test
