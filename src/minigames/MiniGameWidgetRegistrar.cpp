// The mini-game widget type, known to the widget factory before the entry point runs.
#include "minigames/MiniGameWidget.h"
#include "vq/gui/WidgetFactory.h"

namespace kminigames {

namespace {

vq::gui::CWidget* CreateMiniGameWidget() { return new CMiniGameWidget(); }

const vq::gui::CWidgetTypeRegistrar g_RegisterMiniGameWidget("minigame_widget", &CreateMiniGameWidget);

}  // namespace

}  // namespace kminigames
