// The objects box widget: a Lua-driven widget that hears mouse-ups anywhere on the screen in
// the widget manager's broadcast pass, with its behaviour from the scripts' table.
#include <memory>

#include "quest/ObjectsBoxWidget.h"
#include "vq/gui/LuaWidget.h"
#include "vq/gui/WidgetScriptSupport.h"
#include "vq/gui/controls/ControlTestSupport.h"
#include "vq/lua/LuaTestFixture.h"

namespace {

using namespace k47test;
using qe::CObjectsBoxWidget;

// A control fixture with a recording Lua state named "ui", whose table Box notes every mouse-up it
// hears into g_Notes.
class ObjectsBoxWidgetTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    g_Notes.clear();
    // The bindings sit between BeginBinding and EndBinding: the test namespace gives scripts Note
    // and IdOf, and CLuaWidget is bound with CWidget as its base.
    m_Lua->BeginBinding();
    vexbind::Namespace test("test");
    AddWidgetScriptBindings(test);
    m_Lua->Bind(test.AddClass(vexbind::Class<vq::gui::CLuaWidget>("CLuaWidget").Base<CWidget>()));
    m_Lua->EndBinding();
    // Box.OnMouseUp returns false, so it never takes the release; each note holds the widget's id,
    // the local point and the broadcast flag.
    EXPECT_TRUE(m_Lua->Run(
        "Box = {} function Box.__CreateInstance() return '' end function Box.OnMouseUp(w, pos, button, mods, broadcast) "
        "  test.Note('up ' .. test.IdOf(w) .. ' ' .. pos.x .. ',' .. pos.y .. ' ' .. tostring(broadcast)) return false end"));
  }

  std::unique_ptr<CRecordingLua> m_Lua = std::make_unique<CRecordingLua>("ui");
};

TEST_F(ObjectsBoxWidgetTest, AMouseUpElsewhereReachesItInTheBroadcastPass) {
  Show("<objects_box_widget id='box' lua='ui' lua_overload_table='Box' x='0' y='668' width='1024' height='100'/>");
  const boost::intrusive_ptr<CObjectsBoxWidget> box = Find<CObjectsBoxWidget>(m_Window, "box");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetBroadcastMask(), CWidget::BroadcastOnMouseUp);

  Release(500, 300);
  // The release lies above the box (its top is at 668), so only the broadcast reaches it, at local
  // y 300 - 668 = -368.
  EXPECT_EQ(g_Notes, std::vector<std::string>({"up box 500,-368 true"}));
  g_Notes.clear();
  // Over the box, the local point is (10, 700 - 668) = (10, 32).
  Release(10, 700);
  EXPECT_EQ(g_Notes, std::vector<std::string>({"up box 10,32 false", "up box 10,32 true"}))
      << "over it: the pointer pass, then the broadcast";
  EXPECT_TRUE(m_Lua->m_Errors.empty()) << m_Lua->m_Errors.front();
}

}  // namespace
