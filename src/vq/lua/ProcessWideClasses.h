// The engine's classes of which scripts only ever see objects that live until
// the process ends (the application, the managers and the other singletons): a
// script value of one needs no count or watch. Every file that binds one of
// them, or hands one to a script, includes this.
#pragma once
#include "vq/lua/vexbind/Lifetime.h"

namespace vq::core {
class CApplication;
class CAudioManager;
class CFontManager;
class CTextureManager;
class CTimeManager;
}  // namespace vq::core
namespace vq::replay {
class CPlayback;
class CRecord;
}  // namespace vq::replay
namespace vq::graphics {
class CRenderer;
}  // namespace vq::graphics
namespace vq::gui {
class CCursor;
class CWidgetManager;
}  // namespace vq::gui

VEXBIND_LIVES_WITH_PROCESS(vq::core::CApplication);
VEXBIND_LIVES_WITH_PROCESS(vq::core::CAudioManager);
VEXBIND_LIVES_WITH_PROCESS(vq::core::CFontManager);
VEXBIND_LIVES_WITH_PROCESS(vq::core::CTextureManager);
VEXBIND_LIVES_WITH_PROCESS(vq::core::CTimeManager);
VEXBIND_LIVES_WITH_PROCESS(vq::replay::CPlayback);
VEXBIND_LIVES_WITH_PROCESS(vq::replay::CRecord);
VEXBIND_LIVES_WITH_PROCESS(vq::graphics::CRenderer);
VEXBIND_LIVES_WITH_PROCESS(vq::gui::CCursor);
VEXBIND_LIVES_WITH_PROCESS(vq::gui::CWidgetManager);
