// The on-screen inventory: a Lua-driven widget (the scripts supply its behaviour and fill it
// from the inventory box) that also hears mouse-ups anywhere on the screen, so that an item
// dropped elsewhere can be handled.
#pragma once
#include "vq/gui/LuaWidget.h"

namespace qe {

class CObjectsBoxWidget : public vq::gui::CLuaWidget {
 public:
  CObjectsBoxWidget();
  ~CObjectsBoxWidget() override;
};

using CObjectsBoxWidgetPtrT = boost::intrusive_ptr<CObjectsBoxWidget>;

}  // namespace qe
