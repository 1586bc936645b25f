// The quest engine's widget types, known to the widget factory before the entry point runs.
#include "quest/AlphaImageWidget.h"
#include "quest/ObjectsBoxWidget.h"
#include "quest/SceneWidget.h"
#include "vq/gui/WidgetFactory.h"

namespace qe {

namespace {

vq::gui::CWidget* CreateSceneWidget() { return new CSceneWidget(); }
vq::gui::CWidget* CreateObjectsBoxWidget() { return new CObjectsBoxWidget(); }
vq::gui::CWidget* CreateAlphaImageWidget() { return new CAlphaImageWidget(std::string(), std::string(), 0, 0); }

const vq::gui::CWidgetTypeRegistrar g_RegisterSceneWidget("scene_widget", &CreateSceneWidget);
const vq::gui::CWidgetTypeRegistrar g_RegisterObjectsBoxWidget("objects_box_widget", &CreateObjectsBoxWidget);
const vq::gui::CWidgetTypeRegistrar g_RegisterAlphaImageWidget("alpha_image_widget", &CreateAlphaImageWidget);

}  // namespace

}  // namespace qe
