#include "SkippedNames.h"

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
    {"os.execute", "starts an outside program (the engine's, in place of Lua's own, which the walk leaves out)"},
    {"io.popen", "starts an outside program (the engine's, in place of Lua's own, which the walk leaves out)"},
    {"vq.diag.message.Supress", "turns message boxes back on, and a box waits for a click"},
};

// A timeline loaded from settings a script made: the development build names each panel its
// settings lack, as for the game's own settings; it then shows no bars.
const char* const kTimeLinePanel =
    "a time line loaded from settings that lack one of its panels; the release build logs it and the time line "
    "shows no bars";

// Development-build reports that a script may rightly cause: the engine reports them and goes on.
const CSkipped kKnownAssertions[] = {
    {"m_RefCount < 255",
     "the leak alarm on more than 255 engine holders, which copies of a holder a script keeps can pass; the "
     "counts are wide and never wrap"},
    {"button_close", kTimeLinePanel},
    {"panel_labels", kTimeLinePanel},
    {"panel_main", kTimeLinePanel},
    {"panel_scale", kTimeLinePanel},
    {"panel_animations", kTimeLinePanel},
    {"panel_animation_bar", kTimeLinePanel},
};

// Method names that remove or free what they name.
const char* const kRemovingPrefixes[] = {"Remove", "Clear", "Delete", "Destroy", "Release", "Unload",
                                         "erase", "clear", "pop_", "remove", "swap", "reset"};

}  // namespace

const char* SkipReason(const std::string& _name) {
  for (const CSkipped& skipped : kAlwaysSkipped)
    if (_name == skipped.name) return skipped.reason;
  return nullptr;
}

bool MayRemove(const std::string& _name) {
  const std::size_t dot = _name.rfind('.');
  const std::string last = dot == std::string::npos ? _name : _name.substr(dot + 1);
  for (const char* prefix : kRemovingPrefixes)
    if (last.rfind(prefix, 0) == 0) return true;
  return false;
}

const char* KnownAssertion(const std::string& _expression) {
  for (const CSkipped& known : kKnownAssertions)
    if (_expression == known.name) return known.reason;
  return nullptr;
}

}  // namespace k47fuzz
