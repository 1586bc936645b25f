// How script values reach the GUI's parameters: holders stand for what they hold, plain objects
// become temporary holders that adopt them, nil is a null pointer but no object, read-only
// objects reach only const references, and the type texts of the "Can't match" reports.
#include "GuiBindTestSupport.h"

#include "vq/lua/GuiLuaBindConversions.h"

namespace {

using namespace k47test;

using GuiConversionBindTest = GuiBindTest;

TEST_F(GuiConversionBindTest, EnumerationTypeTexts) {
  using vexbind::i::PM;
  EXPECT_STREQ(PM<vq::gui::CLabelWidget::JustificationH>::GetTypeName(nullptr).c_str(),
               "enum vq::gui::JustificationH");
  EXPECT_STREQ(PM<vq::gui::CLabelWidget::JustificationV>::GetTypeName(nullptr).c_str(),
               "enum vq::gui::JustificationV");
  EXPECT_STREQ(PM<vq::gui::CButtonWidget::ButtonState>::GetTypeName(nullptr).c_str(),
               "enum vq::gui::CButtonWidget::States");
  EXPECT_STREQ(PM<vq::gui::CBaseWidget::MouseButtons>::GetTypeName(nullptr).c_str(),
               "enum vq::gui::CBaseWidget::MouseButtons");
}

TEST_F(GuiConversionBindTest, HoldersAndPlainObjectsCrossIntoEachOther) {
  Run("p = vq.gui.CWidget('p', 0, 0) w = test.CCountedWidget() h = vq.gui.CWidgetPtrT(w) "
      "p.AddWidget(h) p.AddWidget(test.CCountedWidget())");
  Collect();
  EXPECT_EQ(CCountedWidget::Alive(), 2) << "the temporary holder adopted the unnamed widget";
  ExpectResults({
      {"p.RemoveWidget(h)", "true"},
      {"p.RemoveWidget(vq.gui.CWidgetPtrT(nil))", "false"},
      {"vq.gui.CWidgetPtrT(nil).get()", "nil"},
      {"vq.gui.CBaseWidgetPtrT(h).get() ~= nil", "true"},
  });
  Run("p = nil w = nil h = nil");
  Collect();
  EXPECT_TRUE(Errors().empty()) << LastError();
}

}  // namespace
