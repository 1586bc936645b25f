// The Flash control of a platform without a Flash player: it accepts every call and keeps
// the movie variables, loads no movie and paints nothing. The first one made says so once
// in the log.
#pragma once
#include <map>

#include "vq/graphics/flash/FlashControl.h"

namespace vq::graphics {

class CInertFlashControl : public CFlashControl {
 public:
  CInertFlashControl();

  bool LoadMovie(const std::u16string& /*_path*/) override { return false; }
  void SetSize(u32, u32) override {}
  void Play() override {}
  void StopPlay() override {}
  void GotoFrame(int) override {}
  bool IsPlaying() override { return false; }
  void SetVariable(const std::u16string& _name, const std::u16string& _value) override { m_Variables[_name] = _value; }
  std::u16string GetVariable(const std::u16string& _name) override;
  int GetTotalFrames() override { return -1; }
  int GetCurrentFrame() override { return -1; }
  void SetQuality(const char*) override {}
  void Paint(u32*, u32, u32) override {}

 private:
  std::map<std::u16string, std::u16string> m_Variables;
};

}  // namespace vq::graphics
