// The basic widgets from scripts: constructor choice, views against copies, the button's
// label and its adoption, clamped values, radio groups and their event, read-only buttons,
// the image and Flash views.
#include "WidgetsBindTestSupport.h"

#include "vq/gui/ButtonWidget.h"
#include "vq/gui/LabelWidget.h"
#include "vq/gui/ProgressBarWidget.h"
#include "vq/gui/RadioButtonGroupWidget.h"
#include "vq/gui/WidgetTestSupport.h"
#include "vq/lua/vexbind/impl/CustomLuaVariable.h"

namespace {

using namespace k47test;

class CCountedLabel : public vq::gui::CLabelWidget {
 public:
  // Counts live labels, so the tests can see when the button frees the label it adopted.
  CCountedLabel() { ++Alive(); }
  ~CCountedLabel() override { --Alive(); }
  static int& Alive() {
    static int alive = 0;
    return alive;
  }
};

class BasicWidgetsBindTest : public WidgetsBindTest {
 protected:
  void SetUp() override {
    WidgetsBindTest::SetUp();
    Bind([](vexbind::CHost& _host) {
      _host.Bind(vexbind::Namespace("counted").AddClass(
          vexbind::Class<CCountedLabel>("CCountedLabel").Base<vq::gui::CLabelWidget>().Constructor<>()));
    });
    // Resets the counter so that labels from earlier tests do not skew this one.
    CCountedLabel::Alive() = 0;
  }
  void TearDown() override {
    WidgetsBindTest::TearDown();
    // Runs after the base TearDown, so every label Lua or a widget held must be gone by then.
    EXPECT_EQ(CCountedLabel::Alive(), 0) << "a counted label outlived the Lua state";
  }
  // Whether Lua owns the script object in the global _name.
  bool OwnedByLua(const char* _name) {
    lua_getglobal(L(), _name);
    // ToBlock gives null for a value that is no bound object, which counts as not owned.
    const vexbind::i::CustomLuaVariable* block = vexbind::i::ToBlock(L(), -1);
    const bool owned = block && block->IsOwned();
    lua_pop(L(), 1);
    return owned;
  }
};

TEST_F(BasicWidgetsBindTest, ConstructorsViewsCopiesAndClamps) {
  // label's GetText gives a view that follows the later SetText('two'). The button's GetText, read
  // after two collections, is a copy that keeps "x" after SetText('y'). bare has an empty label
  // holder, so SetText('z') leaves its text empty.
  Run("byId = vq.gui.CImageWidget('widgets_red', 'a', 0, 0) byImage = vq.gui.CImageWidget(img, 'b', 0, 0) "
      "label = vq.gui.CLabelWidget(font, 'one', 'l', 0, 0) view = label.GetText() label.SetText('two') "
      "button = vq.gui.CButtonWidget(img, vq.gui.CLabelWidget(font, 'x', 'bl', 0, 0), 'b', 0, 0) "
      "collectgarbage() collectgarbage() copy = button.GetText() button.SetText('y') "
      "bare = vq.gui.CButtonWidget(img, vq.gui.CLabelWidgetPtrT(nil), 'n', 0, 0) bare.SetText('z') "
      "progress = vq.gui.CProgressBarWidget('p', 0, 0) parent.AddWidget(label) parent.AddWidget(progress)");
  ExpectResults({
      {"byId.GetSize().X .. ',' .. byImage.GetSize().Y", "40,20"},
      {"tostring(view)", "two"},
      {"tostring(copy) .. '/' .. tostring(button.GetText())", "x/y"},
      {"tostring(bare.GetText())", ""},
      {"button.GetBroadcastMask()", "72"},
      {"vq.gui.CFlashWidget('movie.swf', 30, 40, '', 'f', 0, 0).GetSize().Y", "40"},
      {"vq.gui.CCheckboxWidget(img, img, nil, 'c', 'c', 0, 0).IsChecked()", "false"},
      {"(function() local c = vq.gui.CCheckboxWidget(img, img, font, 'c', 'c', 0, 0) c.Check(true, false) "
       "c.SetUnspecifiedState() return c.IsChecked() end)()",
       "false"},
      {"button.GetButtonState() == button.GetButtonStateInt()", "true"},
      {"(function() button.DisableButton(true) return button.GetButtonStateInt() end)()", "3"},
  });
  const auto label = boost::static_pointer_cast<vq::gui::CLabelWidget>(m_Parent->GetWidget("l", false));
  const auto progress = boost::static_pointer_cast<vq::gui::CProgressBarWidget>(m_Parent->GetWidget("p", false));
  ASSERT_TRUE(label && progress);
  // Chunks that push each value past both ends, with the clamped values expected back in C++.
  const struct {
    const char* chunk;
    float fontScale, value;
  } CLAMPS[] = {
      {"label.SetFontScale(0) progress.SetValue(-1)", 0.1f, 0.0f},
      {"label.SetFontScale(1000) progress.SetValue(2)", 100.0f, 1.0f},
  };
  for (const auto& c : CLAMPS) {
    Run(c.chunk);
    EXPECT_FLOAT_EQ(label->GetFontScale(), c.fontScale) << c.chunk;
    EXPECT_FLOAT_EQ(progress->GetValue(), c.value) << c.chunk;
  }
  // Clears every global that holds a widget, so Lua lets go of them before the fixture is torn
  // down.
  Run("byId = nil byImage = nil label = nil view = nil button = nil copy = nil bare = nil progress = nil");
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// The button's constructor turns the label into the label holder it takes, which adopts it;
// the image is only read, and stays Lua's.
TEST_F(BasicWidgetsBindTest, AButtonAdoptsItsLabelAndLeavesTheImageToLua) {
  Run("image = vq.graphics.CImage('widgets_red') label = counted.CCountedLabel() "
      "button = vq.gui.CButtonWidget(image, label, 'b', 0, 0) label = nil");
  Collect();
  // After collection the label lives on in the button, while the image is still Lua's.
  EXPECT_EQ(CCountedLabel::Alive(), 1) << "the button holds its label";
  EXPECT_TRUE(OwnedByLua("image"));
  ExpectResults({{"(function() button.SetText('kept') return tostring(button.GetText()) end)()", "kept"}});
  Run("button = nil");
  Collect();
  // Dropping the button frees its label too, but the image stays usable from Lua.
  EXPECT_EQ(CCountedLabel::Alive(), 0) << "the label went with its button";
  EXPECT_TRUE(OwnedByLua("image"));
  ExpectResults({{"image.GetTextureSize().X", "40"}});
  Run("image = nil");
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// GetImage and GetFlash hand out the widget's own image and Flash object, not copies, which
// Lua does not own; through a read-only widget they are read-only.
TEST_F(BasicWidgetsBindTest, ImageAndFlashAreViewsOfTheWidgetsOwn) {
  Run("iw = vq.gui.CImageWidget(img, 'a', 0, 0) view = iw.GetImage() view.SetFlags(vq.graphics.CImage.FlagBoxImage) "
      "fw = vq.gui.CFlashWidget('movie.swf', 30, 40, '', 'f', 0, 0) flash = fw.GetFlash()");
  // Neither the image view nor the Flash object is owned by Lua.
  EXPECT_FALSE(OwnedByLua("view"));
  EXPECT_FALSE(OwnedByLua("flash"));
  // A flag set through the view shows up in the widget's image, which shows the view is the
  // widget's own image, not a copy.
  ExpectResults({
      {"iw.GetImage().GetFlags() == vq.graphics.CImage.FlagBoxImage", "true"},
      {"__get_type(view) .. ' ' .. __get_type(flash)", "vq.graphics.CImage vq.graphics.CFlash"},
      {"view.GetTextureSize().X", "40"},
  });
  Run("iw = nil fw = nil");
  Collect();
  // The view still answers after the widgets' globals were cleared and a collection ran.
  ExpectResults({{"view.GetTextureSize().Y", "20"}});
  Run("view = nil flash = nil");
  const boost::intrusive_ptr<vq::gui::CImageWidget> shown(new vq::gui::CImageWidget(m_Image, "ro", 0, 0));
  // The widget is published as const, so GetImage gives a const image.
  Global<const vq::gui::CImageWidget>("ro", shown.get());
  ExpectResults({{"ro.GetImage().GetTextureSize().X", "40"}});
  Errors().clear();
  Host().Run("ro.GetImage().SetFlags(0)");
  ASSERT_EQ(Errors().size(), 1u);
  // SetFlags is not const, so it does not match through the const image, and the call is reported.
  EXPECT_EQ(Errors()[0].rfind("Can't match method to call 'vq.graphics.CImage.SetFlags const'", 0), 0u) << Errors()[0];
  Run("ro = nil");
}

TEST_F(BasicWidgetsBindTest, RadioGroupRaisesChangeCheckedOnce) {
  Run("group = vq.gui.CRadioButtonGroupWidget('', '', nil, 'group', 0, 0) parent.AddWidget(group)");
  // A group without buttons has nothing checked, which reads as -1.
  ExpectResults({{"group.GetChecked()", "-1"}});
  // With no buttons, Check(0) and Check(-2) change nothing and raise no event.
  Run("group.Check(0) group.Check(-2)");
  ExpectResults({{"group.GetChecked()", "-1"}});
  EXPECT_TRUE(Events().empty());
  // Calling OnChangeChecked directly raises exactly one change_checked event, named after the
  // group.
  Run("group.OnChangeChecked()");
  EXPECT_EQ(Events(), std::vector<std::string>{"change_checked:group"});
  const CXmlSettings templates(
      "<GUITemplates><checkbox_template id='radio' box_image='widgets_red' check_image='widgets_red' font='mono'/>"
      "</GUITemplates>");
  const CXmlSettings settings(
      "<radio_group_widget id='loaded' checkbox_template='radio'><buttons><b caption='A'/><b caption='B'/>"
      "</buttons></radio_group_widget>");
  const boost::intrusive_ptr<vq::gui::CRadioButtonGroupWidget> loaded(
      new vq::gui::CRadioButtonGroupWidget(u"", u"", nullptr, "loaded", 0, 0));
  // Loading gives the group the two buttons A and B from the template.
  loaded->Load(settings.Node(), templates.Node());
  m_Parent->AddWidget(loaded);
  // Clears events from adding the loaded group, so the next check counts only its own.
  Events().clear();
  Global<vq::gui::CRadioButtonGroupWidget>("loaded", loaded.get());
  Run("loaded.Check(0)");
  EXPECT_EQ(Events(), std::vector<std::string>{"change_checked:loaded"});
  // Check(5) is past the two buttons and leaves nothing checked.
  ExpectResults({{"loaded.GetChecked()", "0"}, {"(function() loaded.Check(5) return loaded.GetChecked() end)()", "-1"}});
  Run("loaded = nil");
  // Five arguments cannot match the only constructor, which takes six.
  ExpectReports({{"vq.gui.CRadioButtonGroupWidget('', nil, 'g', 0, 0)",
                  "Can't match constructor to create vq.gui.CRadioButtonGroupWidget, candidates are:\n"
                  "CRadioButtonGroupWidget(const std.wstring&, const std.wstring&, vq.graphics.CFont*, "
                  "const vq.StringA88&, unsigned, int)\nParameters are:\n* string\n* lua type: nil\n* string\n"
                  "* number\n* number\nCaused by: no one can be used."}});
  Run("group = nil");
}

TEST_F(BasicWidgetsBindTest, AReadOnlyButtonRefusesItsStateWrapper) {
  const boost::intrusive_ptr<vq::gui::CButtonWidget> button(
      new vq::gui::CButtonWidget(m_Image, nullptr, "ro", 0, 0));
  Global<const vq::gui::CButtonWidget>("ro", button.get());
  // GetButtonState is reachable through the const button, but GetButtonStateInt matches no const
  // member and is reported.
  ExpectResults({{"ro.GetButtonState()", "0"}});
  Errors().clear();
  Host().Run("ro.GetButtonStateInt()");
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].rfind("Can't match method to call", 0), 0u) << Errors()[0];
  Run("ro = nil");
}

}  // namespace
