// What the GUI binding tests share: a Lua host with every engine binding (BindVQ) and the
// class test.CCountedWidget, a plain widget that scripts create and whose destructor is
// counted, and engine objects handed to scripts as globals.
#pragma once
#include <string>

#include "vq/gui/Widget.h"
#include "vq/lua/BindVQ.h"
#include "vq/lua/LuaTestFixture.h"
#include "vq/lua/vexbind/impl/Push.h"

namespace k47test {

class CCountedWidget : public vq::gui::CWidget {
 public:
  CCountedWidget() : CWidget("counted") { ++Alive(); }
  ~CCountedWidget() override { --Alive(); }
  static int& Alive() {
    static int alive = 0;
    return alive;
  }
};

class GuiBindTest : public LuaTest {
 protected:
  // The host takes a name, so that widgets and windows can find it by its name.
  static constexpr const char* HOST_NAME = "gui_bind";

  void SetUp() override {
    vq::diag::message::Supress(true);
    m_Host = std::make_unique<CRecordingLua>(HOST_NAME);
    vq::lua::BindVQ(Host());
    Bind([](vexbind::CHost& _host) {
      _host.Bind(vexbind::Namespace("test").AddClass(
          vexbind::Class<CCountedWidget>("CCountedWidget").Base<vq::gui::CWidget>().Constructor<>()));
    });
    CCountedWidget::Alive() = 0;
    m_Top = lua_gettop(L());
  }
  void TearDown() override {
    LuaTest::TearDown();
    EXPECT_EQ(CCountedWidget::Alive(), 0) << "a counted widget outlived the Lua state";
  }

  // Sets the global _name to the engine object, which Lua does not own (const: read-only).
  template <class T>
  void Global(const char* _name, T* _object) {
    vexbind::i::PushByPtr<T>(L(), &Host(), _object);
    lua_setglobal(L(), _name);
  }
};

}  // namespace k47test
