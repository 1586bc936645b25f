// The font viewer: its combo box lists the fonts of "Fonts" in order, the sample label sits
// 10 units under the edit box in the chosen font and follows the sample text, choosing
// another font rebuilds it, Escape is taken, and a template without its widgets or a tree
// without fonts leaves an empty viewer.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "game/FontViewerWindow.h"
#include "support/HeldWatchThreads.h"
#include "vq/core/Settings.h"
#include "vq/graphics/FontManager.h"
#include "vq/gui/ComboBoxWidget.h"
#include "vq/gui/EditWidget.h"
#include "vq/gui/LabelWidget.h"
#include "vq/gui/window/WindowTestSupport.h"

namespace {

using namespace k47test;
using k47::CFontViewerWindow;
using k47::CFontViewerWindowPtrT;
using vq::gui::CComboBoxWidget;
using vq::gui::CEditWidget;
using vq::gui::CLabelWidget;
using vq::misc::Vector;

// One 100 by 20 solid texture serves as the background of the list, the combo box and the edit
// box.
const CTextureDeclaration g_Back(SolidTexture("viewer_back", 100, 20, 0xFF202020u));

const char* const kTemplates =
    "<label_template id='viewer_text' font='sans12'/>"
    "<list_template id='viewer_list' font='sans12' background='viewer_back'/>"
    "<combobox_template id='viewer_combo' label_template='viewer_text' list_template='viewer_list' "
    "  back_image='viewer_back'/>"
    "<edit_template id='viewer_edit' font='sans12' back_image='viewer_back'/>";

// The edit box starts with "Sample", the text the sample label copies; its position is what the
// label's offset is measured from.
const char* const kWidgets =
    "<combobox_widget id='combobox_fonts' combobox_template='viewer_combo' x='10' y='10'/>"
    "<edit_widget id='edit_text' edit_template='viewer_edit' x='30' y='40' text='Sample'/>";

class FontViewerTest : public WindowTest {
 protected:
  // The Fonts group is removed before the base teardown, so no font declaration of one test
  // remains in the application's settings tree afterwards.
  void TearDown() override {
    SetFonts("");
    WindowTest::TearDown();
  }
  // Replaces the "Fonts" group of the settings tree with font declarations of the test font's
  // files under the ids given (other children as written).
  void SetFonts(const std::string& _children) {
    vq::core::CSettingsGroup& settings = m_App.GetSettings();
    while (vq::core::CSettingsGroup* old = settings.GetChildRef("Fonts")) settings.RemoveChild(old);
    // An empty string leaves the tree with no Fonts group at all, the case the empty viewer test
    // relies on.
    if (_children.empty()) return;
    const std::string xml = "<?xml version='1.0'?><Fonts>" + _children + "</Fonts>";
    ASSERT_TRUE(vq::core::CSettings::ParseXml(settings, xml.data(), xml.size()));
  }
  // Every font id points at the same test font file unless another file is given, so ids differ
  // while glyphs match.
  static std::string Font(const std::string& _id, const std::string& _file = DataPath("fonts/sans12.xml")) {
    return "<font id='" + _id + "' file='" + _file + "' image='sans12_glyphs'/>";
  }
  // Frames of 20 ms, with the real time the font watcher's one-second polling needs, for
  // up to 2.5 s or until _done.
  template <class F>
  void FramesWhileWatching(F _done) {
    // Each loop sleeps 50 ms of real time but advances the frame clock by 20 ms; the deadline
    // bounds the wait when _done never becomes true.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    while (!_done() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      Frame(20);
    }
  }
  CFontViewerWindowPtrT Open(const std::string& _widgets = kWidgets) {
    // The window is loaded from its own XML and the templates, then made the main window so frames
    // reach it.
    const CXmlSettings settings("<window id='viewer' width='400' height='300'>" + _widgets + "</window>");
    const CXmlSettings templates(std::string("<GUITemplates>") + kTemplates + "</GUITemplates>");
    const CFontViewerWindowPtrT viewer(new CFontViewerWindow());
    viewer->Load(settings.Node(), templates.Node());
    MakeMain(viewer);
    return viewer;
  }
  template <class W>
  static W* Child(const CFontViewerWindow& _viewer, const char* _id) {
    // dynamic_cast yields null both for a missing widget and for one of another type, so callers
    // check for null.
    return dynamic_cast<W*>(_viewer.GetWidget(_id).get());
  }
};

TEST_F(FontViewerTest, ListsTheDeclaredFontsInOrderAndShowsTheSampleUnderTheEditBox) {
  ASSERT_NE(Sans12Font(), nullptr);
  // The non-font child sits between the two fonts, so skipping it and keeping declaration order
  // are both checked.
  SetFonts(Font("viewer_first") + "<other id='x'/>" + Font("viewer_second"));
  const CFontViewerWindowPtrT viewer = Open();
  auto* combo = Child<CComboBoxWidget>(*viewer, "combobox_fonts");
  auto* edit = Child<CEditWidget>(*viewer, "edit_text");
  ASSERT_NE(combo, nullptr);
  ASSERT_NE(edit, nullptr);
  ASSERT_EQ(combo->EnumLines(), 2u) << "only \"font\" children are listed";
  EXPECT_EQ(combo->GetSelectedLine(), 0);
  EXPECT_EQ(combo->GetText(), u"viewer_first");
  vq::graphics::CFont* first = vq::core::CFontManager::Instance()->GetItem("viewer_first");
  ASSERT_NE(first, nullptr);

  const auto* label = Child<CLabelWidget>(*viewer, "label_text");
  ASSERT_NE(label, nullptr) << "selecting line 0 built the sample";
  EXPECT_EQ(label->GetFont(), first);
  EXPECT_EQ(label->GetText(), u"Sample");
  const Vector<float> edge = edit->GetOffset();
  EXPECT_GT(edit->GetSize().y, 0);
  // The label sits at the edit box's x and 10 units below its bottom edge, its y offset plus its
  // height.
  EXPECT_EQ(label->GetOffset(), Vector<float>(edge.x, edge.y + edit->GetSize().y + 10));

  // The label follows the edit text at once, before any frame runs.
  edit->SetText(u"Other words");
  EXPECT_EQ(Child<CLabelWidget>(*viewer, "label_text")->GetText(), u"Other words");

  // Selecting the second line rebuilds the sample; counting labels afterwards shows the old one
  // was removed rather than left beside the new one.
  combo->SelectLine(1, true);
  Frame(20);
  int labels = 0;
  for (auto child = viewer->GetWidgets(); !child.IsEnd(); child.Next())
    if (child.Get()->GetId() == "label_text") ++labels;
  EXPECT_EQ(labels, 1) << "the old sample was removed";
  label = Child<CLabelWidget>(*viewer, "label_text");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetFont(), vq::core::CFontManager::Instance()->GetItem("viewer_second"));
  EXPECT_EQ(label->GetText(), u"Other words");
}

TEST_F(FontViewerTest, AChangedFontFileRebuildsTheSampleOnlyWhenItsFontIsChosen) {
  const std::string font = ReadFile(DataPath("fonts/sans12.xml"));
  // Each font gets its own copy of the file, so a change to one can be told apart from a change to
  // the other.
  const std::string first = m_Folder.Path() + "/viewer_first.xml";
  const std::string second = m_Folder.Path() + "/viewer_second.xml";
  WriteFile(first, font);
  WriteFile(second, font);
  SetFonts(Font("viewer_first", first) + Font("viewer_second", second));
  const CFontViewerWindowPtrT viewer = Open();
  const vq::gui::WidgetPtrT sample = viewer->GetWidget("label_text");
  ASSERT_NE(sample, nullptr);

  WriteFile(second, font + "\n");
  // The predicate never becomes true, so the whole 2.5 s runs, giving the watcher time to notice
  // the change.
  FramesWhileWatching([] { return false; });
  EXPECT_EQ(viewer->GetWidget("label_text"), sample) << "the other font's change leaves the sample";

  WriteFile(first, font + "\n");
  // The wait stops as soon as the sample is replaced.
  FramesWhileWatching([&] { return viewer->GetWidget("label_text") != sample; });
  const auto* rebuilt = Child<CLabelWidget>(*viewer, "label_text");
  ASSERT_NE(rebuilt, sample.get()) << "the chosen font's change rebuilds the sample";
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(rebuilt->GetFont(), vq::core::CFontManager::Instance()->GetItem("viewer_first"));
  EXPECT_EQ(rebuilt->GetText(), u"Sample");
}

// A save of the chosen font's file that lands while the viewer reloads it is reloaded by the
// next check: the sample is rebuilt once for each.
TEST_F(FontViewerTest, AFontSavedWhileItReloadsIsReloadedByTheNextCheck) {
  const std::string font = ReadFile(DataPath("fonts/sans12.xml"));
  const std::string file = m_Folder.Path() + "/viewer_first.xml";
  WriteFile(file, font);
  SetFonts(Font("viewer_first", file));
  const CFontViewerWindowPtrT viewer = Open();
  CHeldWatchThreads threads;
  ASSERT_TRUE(threads.Step(file));
  const vq::gui::WidgetPtrT sample = viewer->GetWidget("label_text");
  ASSERT_NE(sample, nullptr);
  // Each save longer than the last: a change whatever the file system's time resolution.
  WriteFile(file, font + "\n");
  ASSERT_TRUE(threads.Step(file));
  // The second, longer save is written inside AtNextReset's callback, so it lands while the first
  // save is being reloaded.
  threads.AtNextReset([&] {
    WriteFile(file, font + "\n\n");
    ASSERT_TRUE(threads.Step(file));
  });
  // The first frame reloads the first save; the second must reload again for the save written
  // meanwhile.
  Frame(20);
  const vq::gui::WidgetPtrT reloaded = viewer->GetWidget("label_text");
  ASSERT_NE(reloaded, sample) << "the first save was not reloaded";
  Frame(20);
  EXPECT_NE(viewer->GetWidget("label_text"), reloaded) << "the save during the reload was never reloaded";
}

TEST_F(FontViewerTest, EscapeIsTakenAndOtherKeysGoToTheWindow) {
  SetFonts(Font("viewer_first"));
  const CFontViewerWindowPtrT viewer = Open();
  // 'A' returns false, so the window gets it; 27, the Escape key code, returns true as taken.
  EXPECT_FALSE(viewer->OnKeyDown('A', 0, 0, false));
  EXPECT_TRUE(viewer->OnKeyDown(27, 0, 0, false));
}

TEST_F(FontViewerTest, MissingFontsOrWidgetsLeaveAnEmptyViewer) {
  struct Case {
    const char* what;
    std::string fonts;
    std::string widgets;
    unsigned lines;
  };
  // Only the case with a combo box and a declared font lists a line; without the edit box no
  // sample is built even so.
  const Case cases[] = {
      {"no Fonts group", "", kWidgets, 0},
      {"no font children", "<other id='x'/>", kWidgets, 0},
      {"no combo box", Font("viewer_first"), "<edit_widget id='edit_text' edit_template='viewer_edit'/>", 0},
      {"no edit box", Font("viewer_first"),
       "<combobox_widget id='combobox_fonts' combobox_template='viewer_combo'/>", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetFonts(c.fonts);
    const CFontViewerWindowPtrT viewer = Open(c.widgets);
    EXPECT_EQ(viewer->GetWidget("label_text"), nullptr);
    if (auto* combo = Child<CComboBoxWidget>(*viewer, "combobox_fonts")) {
      EXPECT_EQ(combo->EnumLines(), c.lines);
    }
    // Typing and rebuilding by hand must still create no label when a widget or font is missing.
    if (auto* edit = Child<CEditWidget>(*viewer, "edit_text")) edit->SetText(u"typed");
    viewer->RebuildLabel();
    EXPECT_EQ(viewer->GetWidget("label_text"), nullptr);
    // The manager is cleared so each case opens its viewer on an empty manager.
    Manager().Clear();
  }
}

}  // namespace
