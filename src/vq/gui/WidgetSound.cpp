#include "vq/gui/WidgetSound.h"

#include "vq/core/AudioManager.h"

namespace vq::gui {

namespace {

// The audio manager keeps the declared value of every argument given as -2.
constexpr float KeepDeclared = -2.0f;

}  // namespace

void PlayWidgetSound(const String<char, 88>& _name) {
  if (_name.empty()) return;
  core::CAudioManager::Instance()->Play(_name.c_str(), KeepDeclared, KeepDeclared, static_cast<int>(KeepDeclared),
                                        static_cast<int>(KeepDeclared), KeepDeclared);
}

}  // namespace vq::gui
