// The program's run from its entry point to its end: start-up, the loading window as the first
// main window, the message loop and the orderly shutdown.
#pragma once
#include <boost/intrusive_ptr.hpp>

namespace vq::core {
class CSettingsGroup;
}

namespace k47 {

class CLoadWindow;

// The loading window loaded from the first "window" whose "id" is "loading", searched through
// the whole settings tree, with the tree's "GUITemplates" as its templates. Without such an
// element the window loads from the empty group: the logos still play and loading still runs.
boost::intrusive_ptr<CLoadWindow> CreateLoadWindow(const vq::core::CSettingsGroup& _settings);

// The whole game. The exit code: 0 after a normal run, 1 when the start-up failed (another
// instance runs, say); the shutdown runs either way.
int RunGame();

}  // namespace k47
