// Numbers that scripts pass for enumerations: the roles and justifications whose setters
// ignore what they do not know take any number and change nothing for one outside; mouse
// buttons, stretch types, list colour roles and log levels outside their values are refused
// by the binding ("Can't match"), and their values at both ends are taken.
#include "WidgetsBindTestSupport.h"
#include "support/TestSupport.h"
#include "vq/gui/ButtonWidget.h"
#include "vq/gui/EditWidget.h"
#include "vq/gui/ImageWidget.h"
#include "vq/gui/ListWidget.h"
#include "vq/gui/Window.h"

namespace k47test {
namespace {

using vq::graphics::Color;
using vq::gui::CButtonWidget;
using vq::gui::CEditWidget;
using vq::gui::CImageWidget;
using vq::gui::CListWidget;

class EnumArgumentsBindTest : public WidgetsBindTest {
 protected:
  void SetUp() override {
    WidgetsBindTest::SetUp();
    // The four widgets are exposed to scripts under these global names.
    Global<CEditWidget>("edit", m_Edit.get());
    Global<CListWidget>("list", m_List.get());
    Global<CImageWidget>("image", m_ImageWidget.get());
    Global<CButtonWidget>("button", m_Button.get());
    Run("window = vq.gui.CWindow() pos = vq.misc.IntVector(1, 1) green = vq.graphics.Color(0, 255, 0)");
  }
  void TearDown() override {
    // The globals are cleared before the base TearDown, so the script no longer refers to the
    // widgets or the window when the base fixture tears down.
    Run("edit = nil list = nil image = nil button = nil window = nil pos = nil green = nil");
    WidgetsBindTest::TearDown();
  }

  // Built when the fixture is constructed, before SetUp, from the base fixture's image and font.
  boost::intrusive_ptr<CEditWidget> m_Edit{
      new CEditWidget(m_Image, m_Image, u"abc", MonoFont(), vq::gui::Insets<float>(), "edit", 0, 0)};
  boost::intrusive_ptr<CListWidget> m_List{
      new CListWidget(m_Image, vq::gui::CScrollWidgetPtrT(), MonoFont(), "list", 0, 0)};
  boost::intrusive_ptr<CImageWidget> m_ImageWidget{new CImageWidget(m_Image, "image", 0, 0)};
  boost::intrusive_ptr<CButtonWidget> m_Button{new CButtonWidget(m_Image, vq::gui::CLabelWidgetPtrT(), "button", 0, 0)};
};

TEST_F(EnumArgumentsBindTest, NumbersOutsideAnEnumerationAreIgnoredOrRefusedAtTheBinding) {
  // Kept to show afterwards that no ignored number changed these colours.
  const Color editText = m_Edit->GetEditColor(CEditWidget::EditColorText);
  const Color labelNormal = m_Button->GetLabelColor(CButtonWidget::StateNormal);
  // Edit colours and button label colours take -1, 3, 9 and 2^31 without a report, while list
  // colours, stretch types, mouse buttons and log levels outside their range, including NaN, 2^31
  // and 1e10, are refused.
  const struct {
    const char* call;
    const char* refusal;  // the start of the report; null: ignored without one
  } cases[] = {
      {"edit.SetEditColors(-1, green)", nullptr},
      {"edit.SetEditColors(3, green)", nullptr},
      {"edit.SetEditColors(9, green)", nullptr},
      {"edit.SetEditColors(2^31, green)", nullptr},
      {"edit.SetTextJustification(5)", nullptr},
      {"list.SetLineJustifications(-2, 7)", nullptr},
      {"button.SetLabelColor(-1, green)", nullptr},
      {"button.SetLabelColor(7, green)", nullptr},
      {"list.SetListColors(-1, green)", "Can't match method to call 'vq.gui.CListWidget.SetListColors'"},
      {"list.SetListColors(4, green)", "Can't match method to call 'vq.gui.CListWidget.SetListColors'"},
      {"image.SetStretchType(-1)", "Can't match method to call 'vq.gui.CImageWidget.SetStretchType'"},
      {"image.SetStretchType(4)", "Can't match method to call 'vq.gui.CImageWidget.SetStretchType'"},
      {"image.SetStretchType(0/0)", "Can't match method to call 'vq.gui.CImageWidget.SetStretchType'"},
      {"image.OnMouseDown(pos, 3, 0, false)", "Can't match method to call 'vq.gui.CBaseWidget.OnMouseDown'"},
      {"image.OnMouseUp(pos, -1, 0, false)", "Can't match method to call 'vq.gui.CBaseWidget.OnMouseUp'"},
      {"window.SuperOnMouseDown(pos, 2^31, 0, false)", "Can't match method to call 'vq.gui.CWindow.SuperOnMouseDown'"},
      {"window.SuperOnMouseUp(pos, -2^31, 0, false)", "Can't match method to call 'vq.gui.CWindow.SuperOnMouseUp'"},
      {"vq.diag.LogA('lua', 4, 'x')", "Can't match function to call vq.diag.LogA"},
      {"vq.diag.LogA('lua', -1, 'x')", "Can't match function to call vq.diag.LogA"},
      {"vq.diag.LogW('lua', 1e10, 'x')", "Can't match function to call vq.diag.LogW"},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so the count and the first report belong to that call alone.
    Errors().clear();
    Host().Run(c.call);
    if (!c.refusal) {
      EXPECT_TRUE(Errors().empty()) << c.call << ": " << LastError();
      continue;
    }
    ASSERT_EQ(Errors().size(), 1u) << c.call;
    // rfind at position 0 only matches at the start, so this checks that the report begins with
    // the refusal text.
    EXPECT_EQ(Errors()[0].rfind(c.refusal, 0), 0u) << c.call << ": " << Errors()[0];
  }
  EXPECT_EQ(m_Edit->GetEditColor(CEditWidget::EditColorText), editText);
  EXPECT_EQ(m_Button->GetLabelColor(CButtonWidget::StateNormal), labelNormal);
  // StretchMaximum is still in place, so the refused SetStretchType calls changed nothing.
  EXPECT_EQ(m_ImageWidget->GetStretchType(), CImageWidget::StretchMaximum);

  // The first and last values are taken.
  LogCapture log;
  Errors().clear();
  // The values at both ends: list colours 0 and 3 reach TextNormal and Selection, stretch type 3
  // is StretchNo, edit colour 2 is Selection, and levels 0 and 3 log.
  Run("list.SetListColors(0, green) list.SetListColors(3, green) image.SetStretchType(3) "
      "edit.SetEditColors(2, green) image.OnMouseDown(pos, 0, 0, false) window.SuperOnMouseUp(pos, 2, 0, false) "
      "vq.diag.LogA('lua', 0, 'trace') vq.diag.LogA('lua', 3, 'error line')");
  EXPECT_TRUE(Errors().empty()) << LastError();
  EXPECT_EQ(m_List->GetListColor(CListWidget::ListColorTextNormal), Color(0, 255, 0));
  EXPECT_EQ(m_List->GetListColor(CListWidget::ListColorSelection), Color(0, 255, 0));
  EXPECT_EQ(m_ImageWidget->GetStretchType(), CImageWidget::StretchNo);
  EXPECT_EQ(m_Edit->GetEditColor(CEditWidget::EditColorSelection), Color(0, 255, 0));
  EXPECT_TRUE(log.Contains("[lua][3]: error line")) << log.Text();
}

}  // namespace
}  // namespace k47test
