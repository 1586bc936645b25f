// Loading widget trees from settings: the common keys, child widgets created by type name
// through the factory, templates found among the GUI templates, and bad values.
#include <gtest/gtest.h>

#include <cmath>

#include "WidgetTestSupport.h"
#include "support/TestSupport.h"
#include "vq/gui/LayoutBox.h"
#include "vq/gui/WidgetSettings.h"

namespace {

using namespace k47test;
using vq::gui::CBaseWindow;

// The other_template entry shares the id 'fancy' with a probe_template entry but has a different
// pref. A lookup that ignored the kind would therefore read 99 instead of 70.
const char* kTemplates =
    "<GUITemplates>"
    "  <probe_template id='plain' pref='10'/>"
    "  <probe_template id='fancy' pref='70'/>"
    "  <other_template id='fancy' pref='99'/>"
    "</GUITemplates>";

// A widget with a template of its own, as the toolkit's widgets have.
class CTemplatedProbe : public CProbeWidget {
 public:
  void Load(const vq::core::CSettingsGroup& _settings, const vq::core::CSettingsGroup& _templates) override {
    // Finds the template named by this widget's "probe_template" attribute among the
    // probe_template entries. Its pref is read before the base Load runs.
    const vq::core::CSettingsGroup& tpl = vq::gui::FindWidgetTemplate(_settings, _templates, "probe_template");
    Preferred = Vector<float>(tpl.GetFloat("pref"), 0);
    CProbeWidget::Load(_settings, _templates);
  }
};

class WidgetLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs before every test, but the process-wide factory refuses repeated names, so the first
    // creator registered for each name stays.
    RegisterProbeType();
    vq::gui::g_WidgetFactory::Instance().Register(vq::String<char, 88>("templated_probe"),
                                                  []() -> CWidget* { return new CTemplatedProbe(); });
  }
  CXmlSettings m_Templates{kTemplates};
};

TEST_F(WidgetLoadTest, CommonKeysAndChildWidgetsOfRegisteredTypes) {
  // '#128 255 0 0' is expected to give Color(128, 255, 0, 0). The child's decimal 4278190335
  // equals 0xFF0000FF.
  CXmlSettings gui(
      "<window id='main' x='10' y='20' color='#128 255 0 0' width='300' height='200'>"
      "  <probe_widget id='a' x='5' y='6' layer='3' width='50' height='40' color='4278190335'/>"
      "  <probewidget id='misspelt'/>"
      "  <Probe_Widget id='capitals'/>"
      "  <hbox><probe_widget id='nested'/></hbox>"
      "  <probe_widget id='b'><probe_widget id='grandchild'/></probe_widget>"
      "</window>");
  LogCapture log;
  CBaseWindow window;
  window.Load(gui.Node(), m_Templates.Node());
  EXPECT_STREQ(window.GetId().c_str(), "main");
  EXPECT_EQ(window.GetOffset(), Vector<float>(10, 20));
  EXPECT_EQ(window.GetColor(), vq::graphics::Color(128, 255, 0, 0));
  EXPECT_EQ(window.GetSize(), Vector<float>(300, 200));

  const vq::gui::WidgetPtrT a = window.GetWidget("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetParentWidget(), &window);
  EXPECT_EQ(a->GetOffset(), Vector<float>(5, 6));
  EXPECT_EQ(a->GetLayer(), 3u);
  EXPECT_EQ(a->GetColor(), vq::graphics::Color(0xFF0000FFu));
  // A child's width and height become its layout box's minimum size.
  EXPECT_EQ(a->GetLayoutBox()->GetMinSize(), Vector<float>(50, 40));
  // The children of hbox are added to the window itself; the grandchild belongs to b alone.
  EXPECT_NE(window.GetWidget("nested"), nullptr) << "widgets in nested boxes belong to the same parent";
  EXPECT_EQ(window.GetWidget("grandchild"), nullptr);
  EXPECT_NE(window.GetWidget("b")->GetWidget("grandchild"), nullptr);
  // Only a, nested and b are created; the misspelt and capitalised names match no registration.
  EXPECT_EQ(window.GetChildWidgets().size(), 3u) << "unregistered names are skipped";
  // Skipping an unregistered name while loading writes no [gui] log line.
  EXPECT_FALSE(log.Contains("[gui]")) << log.Text();
}

TEST_F(WidgetLoadTest, AbsentKeysKeepWhatTheWidgetHad) {
  CXmlSettings gui("<probe_widget/>");
  CProbeWidget probe("kept");
  probe.SetOffset(3, 4);
  probe.SetColor(0x80FFFFFFu);
  probe.SetLayer(9);
  // Every key is absent, so every value set before Load must survive, and a layout box must still
  // exist.
  probe.Load(gui.Node(), m_Templates.Node());
  EXPECT_STREQ(probe.GetId().c_str(), "kept");
  EXPECT_EQ(probe.GetOffset(), Vector<float>(3, 4));
  EXPECT_EQ(probe.GetColor(), vq::graphics::Color(0x80FFFFFFu));
  EXPECT_EQ(probe.GetLayer(), 9u);
  ASSERT_NE(probe.GetLayoutBox(), nullptr);
}

TEST_F(WidgetLoadTest, WidgetsFindTheirTemplateByKindAndName) {
  CXmlSettings gui(
      "<window>"
      "  <templated_probe id='f' probe_template='fancy'/>"
      "  <templated_probe id='p' probe_template='plain'/>"
      "  <templated_probe id='none' probe_template='missing'/>"
      "</window>");
  CBaseWindow window;
  window.Load(gui.Node(), m_Templates.Node());
  // Reads the preferred width that the template lookup stored.
  auto pref = [&](const char* _id) {
    return static_cast<CProbeWidget&>(*window.GetWidget(_id)).GetPreferredSize().x;
  };
  EXPECT_EQ(pref("f"), 70);
  EXPECT_EQ(pref("p"), 10);
  // A missing template yields an empty group, whose pref reads as 0.
  EXPECT_EQ(pref("none"), 0) << "without a template every key is absent";
}

TEST_F(WidgetLoadTest, NumbersThatAreNotFiniteAreIgnoredWithALogLine) {
  // NaN and infinite values are rejected with a log line, while finite negatives such as
  // right='-5' are accepted.
  CXmlSettings gui(
      "<window x='nan' y='inf' width='-inf' height='25'>"
      "  <probe_widget id='a' width='nan' height='-40' flex='-1'/>"
      "  <probe_widget id='b' flex='1'/>"
      "  <named_object name='insets'><insets left='nan' right='-5' top='inf'/></named_object>"
      "</window>");
  LogCapture log;
  CBaseWindow window;
  window.SetOffset(1, 2);
  window.Load(gui.Node(), m_Templates.Node());
  // Lays the window out after loading, so that the child checks below see finished sizes.
  window.SetSize(100, 25);
  // Both x='nan' and y='inf' are rejected, so the offset set before Load stays.
  EXPECT_EQ(window.GetOffset(), Vector<float>(1, 2));
  EXPECT_TRUE(log.Contains("[core][2]: Settings value x=\"nan\" is not a number")) << log.Text();
  for (const auto& child : window.GetChildWidgets()) {
    EXPECT_TRUE(std::isfinite(child->GetOffset().x) && std::isfinite(child->GetOffset().y));
    EXPECT_TRUE(std::isfinite(child->GetSize().x) && std::isfinite(child->GetSize().y));
  }
  // Right keeps the finite -5; left was NaN and stays 0.
  EXPECT_EQ(window.GetInsets().Right, -5);
  EXPECT_EQ(window.GetInsets().Left, 0);
}

TEST_F(WidgetLoadTest, ReloadingAWidgetKeepsItsParentsLayoutSafe) {
  CXmlSettings gui("<window width='100' height='10'><probe_widget id='a' flex='1'/></window>");
  CXmlSettings reload("<probe_widget width='30'/>");
  CBaseWindow window;
  window.Load(gui.Node(), m_Templates.Node());
  {
    // Scoped so that this reference is released at the closing brace.
    const vq::gui::WidgetPtrT a = window.GetWidget("a");
    a->Load(reload.Node(), m_Templates.Node());
    window.SetSize(100, 10);
    // flex='1' stretches the widget to the parent's full 100, although the reload set its width to
    // 30.
    EXPECT_EQ(a->GetSize().x, 100) << "the parent's box still places the widget";
    window.RemoveWidget(a);
    window.Update();
  }
  // The box the widget had before sits in the parent's layout without a widget now.
  ASSERT_EQ(window.GetLayoutBox()->GetChildren().size(), 1u);
  EXPECT_EQ(window.GetLayoutBox()->GetChildren().front()->GetWidget(), nullptr);
  // Laying out again must cope with that empty box.
  window.SetSize(200, 10);
  window.UpdateLayout();
  EXPECT_TRUE(window.GetChildWidgets().empty());
}

}  // namespace
