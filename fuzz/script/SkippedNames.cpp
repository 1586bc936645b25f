#include "SkippedNames.h"

#include <cstring>

namespace k47fuzz {

namespace {

struct CSkipped {
  const char* name;
  const char* reason;
};

const CSkipped kAlwaysSkipped[] = {
    {"vq.core.CApplication.Stop", "ends the game's message loop, and with it the run"},
    {"vq.core.CApplication.Shutdown", "shuts the application down at its next frame, which ends the run"},
    {"vq.gui.CBaseWindow.DoModal", "runs a nested message loop until the window ends it"},
    {"vq.gui.CBaseWindow.EndModal", "without a modal loop to end, stops the application, which ends the run"},
    {"k47.misc.ExecuteFile", "starts an outside program (xdg-open) on a file"},
    {"vq.diag.message.Supress", "turns message boxes back on, and a box waits for a click"},
};

// Method names that remove or free what they name: without the lifetime actions, objects a
// script keeps must not lose their owner under it.
const char* const kRemovingPrefixes[] = {"Remove", "Clear", "Delete", "Destroy", "Release", "Unload",
                                         "erase", "clear", "pop_", "remove", "swap", "reset"};

}  // namespace

const char* SkipReason(const std::string& _name, bool _lifetime) {
  for (const CSkipped& skipped : kAlwaysSkipped)
    if (_name == skipped.name) return skipped.reason;
  if (_lifetime) return nullptr;
  const std::size_t dot = _name.rfind('.');
  const std::string last = dot == std::string::npos ? _name : _name.substr(dot + 1);
  for (const char* prefix : kRemovingPrefixes)
    if (last.rfind(prefix, 0) == 0) return "removes or frees objects that scripts may hold (lifetime actions only)";
  return nullptr;
}

}  // namespace k47fuzz
