/*
 * Builds the inventory widget with no id, on the top layer, hearing broadcast mouse-ups.
 */
#include "quest/ObjectsBoxWidget.h"

namespace qe {

CObjectsBoxWidget::CObjectsBoxWidget() : CLuaWidget(IdT(), LayerTop, BroadcastOnMouseUp) {}

CObjectsBoxWidget::~CObjectsBoxWidget() = default;

}  // namespace qe
