// The shape of vq.gui: nested classes inside their class tables, the free constants, the
// cursor's plain table, base constants in derived tables, the nameless pair, and classes that
// scripts cannot construct.
#include "GuiBindTestSupport.h"

namespace {

using namespace k47test;

using GuiFrameBindTest = GuiBindTest;

// Nested classes sit only inside their outer class's table, not at the top of vq.gui. An
// empty-string key exists in neither table, so the nameless pair has no table.
TEST_F(GuiFrameBindTest, NestedClassesAreFieldsOfTheirClassTables) {
  ExpectResults({
      {"type(vq.gui.CBaseWidget.WidgetIteratorT)", "table"},
      {"type(vq.gui.CBaseWidget.ConstWidgetIteratorT)", "table"},
      {"type(vq.gui.CTreeWidget.CNode)", "table"},
      {"type(vq.gui.CTimeLineWidget.CKeyPointWidget)", "table"},
      {"type(vq.gui.CTimeLineWidget.CAnimationBarWidgetPtrT)", "table"},
      {"type(vq.gui.CTimeLineWidget.ConstAnimationBarIteratorT)", "table"},
      {"vq.gui.CTimeLineWidget[''] == nil and vq.gui[''] == nil", "true"},
      {"vq.gui.CKeyPointWidgetPtrT == nil and vq.gui.WidgetIteratorT == nil", "true"},
  });
}

// Values are compared as text. FlagHidden reads 1 through both CButtonWidget and CWidget.
// AnchorLeft is nil on CBaseWidget.
TEST_F(GuiFrameBindTest, FreeAndClassConstants) {
  ExpectResults({
      {"vq.gui.JustifyLeft", "-1"},
      {"vq.gui.JustifyCenterH", "0"},
      {"vq.gui.JustifyRight", "1"},
      {"vq.gui.JustifyTop", "-1"},
      {"vq.gui.JustifyBottom", "1"},
      {"vq.gui.VQ_NONE", "0"},
      {"vq.gui.VQ_LEFT", "10000"},
      {"vq.gui.VQ_PGDOWN", "10007"},
      {"vq.gui.VQ_ESC", "10014"},
      {"vq.gui.VQ_F12", "10026"},
      {"vq.gui.VQ_OEM_2", "10027"},
      {"vq.gui.CButtonWidget.FlagHidden", "1"},
      {"vq.gui.CWindow.AltPressed", "4"},
      {"vq.gui.CLuaWidget.BroadcastOnMouseWheel", "256"},
      {"vq.gui.CWidget.LayerAlwaysOnTop", "-1"},
      {"vq.gui.CCursor.CursorNone", "5"},
      {"vq.gui.CWidget.FlagHidden", "1"},
      {"vq.gui.CBaseWidget.AnchorLeft", "nil"},
  });
}

// g_Cursor has no metatable and exactly one key, its accessor. Instance() gives the same cursor on
// each call.
TEST_F(GuiFrameBindTest, TheCursorTableHoldsOnlyItsAccessor) {
  ExpectResults({
      {"getmetatable(vq.gui.g_Cursor) == nil", "true"},
      {"(function() local n = 0 for k in pairs(vq.gui.g_Cursor) do n = n + 1 end return n end)()", "1"},
      {"vq.gui.g_Cursor.Instance().GetCursor() == vq.gui.g_Cursor.Instance().GetCursor()", "true"},
  });
}

// Calling a class table that has no constructor raises Lua's own "attempt to call" error, once per
// chunk.
TEST_F(GuiFrameBindTest, ClassesWithoutConstructorsCannotBeCalled) {
  for (const char* chunk : {"vq.gui.CToolbarWidget()", "vq.gui.CBaseWidget()", "vq.gui.CCursor()",
                            "vq.gui.CBaseWidget.WidgetIteratorT()"}) {
    Errors().clear();
    // Run returns false because the chunk raised an error.
    EXPECT_FALSE(Host().Run(chunk)) << chunk;
    ASSERT_EQ(Errors().size(), 1u) << chunk;
    EXPECT_NE(Errors()[0].find("attempt to call"), std::string::npos) << Errors()[0];
  }
}

}  // namespace
