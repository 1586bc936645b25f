// A Flash control of the tests' own behind the Flash player: it logs the calls ("load
// /a.swf", "play", "stop", "goto 0", "size 8x8", "quality High"), plays until the test ends
// the movie, keeps its movie variables and paints a chosen colour.
#pragma once
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vq/graphics/flash/FlashControl.h"
#include "vq/misc/Utf.h"

namespace k47test {

// What the test's controls did and what they answer; shared by every control made (each
// keeps its own movie variables).
struct FakeMovie {
  std::vector<std::string> calls;
  bool loads = true;
  bool playing = false;
  // What Paint writes, and over how many leading rows.
  vq::u32 paint = 0xFF112233u;
  vq::u32 paintRows = 0xFFFFFFFFu;
};

class CFakeFlashControl : public vq::graphics::CFlashControl {
 public:
  explicit CFakeFlashControl(FakeMovie& _movie) : m_Movie(_movie) {}
  bool LoadMovie(const std::u16string& _path) override {
    Log("load " + vq::misc::Utf16ToUtf8(_path));
    return m_Movie.loads;
  }
  void SetSize(vq::u32 _w, vq::u32 _h) override { Log("size " + std::to_string(_w) + "x" + std::to_string(_h)); }
  void Play() override {
    Log("play");
    m_Movie.playing = true;
  }
  void StopPlay() override {
    Log("stop");
    m_Movie.playing = false;
  }
  void GotoFrame(int _frame) override { Log("goto " + std::to_string(_frame)); }
  bool IsPlaying() override { return m_Movie.playing; }
  void SetVariable(const std::u16string& _name, const std::u16string& _value) override {
    m_Variables[_name] = _value;
  }
  std::u16string GetVariable(const std::u16string& _name) override { return m_Variables[_name]; }
  int GetTotalFrames() override { return 40; }
  int GetCurrentFrame() override { return 7; }
  void SetQuality(const char* _quality) override { Log(std::string("quality ") + _quality); }
  void Paint(vq::u32* _pixels, vq::u32 _width, vq::u32 _height) override {
    for (vq::u32 y = 0; y < std::min(_height, m_Movie.paintRows); ++y)
      for (vq::u32 x = 0; x < _width; ++x) _pixels[y * _width + x] = m_Movie.paint;
  }

 private:
  void Log(const std::string& _call) { m_Movie.calls.push_back(_call); }
  FakeMovie& m_Movie;
  std::map<std::u16string, std::u16string> m_Variables;
};

// While alive, every Flash player made gets a fake control on the movie.
class CFakeFlashScope {
 public:
  explicit CFakeFlashScope(FakeMovie& _movie) {
    vq::graphics::SetFlashControlFactory([&_movie] { return std::make_unique<CFakeFlashControl>(_movie); });
  }
  ~CFakeFlashScope() { vq::graphics::SetFlashControlFactory(nullptr); }
  CFakeFlashScope(const CFakeFlashScope&) = delete;
  CFakeFlashScope& operator=(const CFakeFlashScope&) = delete;
};

}  // namespace k47test
