// The game's window effects on the stepped clock: registration before the entry point, the
// show effect's scaling, colour and shade with its shift, the hide effect's stand-in that
// shrinks, fades and goes, the simple scene effect's pivot, and effects.xml missing or odd.
#include <gtest/gtest.h>

#include "game/WindowEffects.h"
#include "support/AppTestSupport.h"
#include "support/RecordingRenderer.h"
#include "support/SteppedClock.h"
#include "support/TestSupport.h"
#include "support/TestTextures.h"
#include "vq/core/Application.h"
#include "vq/core/Settings.h"
#include "vq/gui/EffectFactory.h"
#include "vq/gui/WidgetManager.h"
#include "vq/gui/Window.h"

namespace {

using namespace k47test;
using vq::graphics::Color;
using vq::gui::CBaseWidget;
using vq::gui::CWindow;
using vq::gui::CWindowPtrT;
using vq::misc::Vector;

// Registration is checked first, before any code of the tests could have registered anything.
TEST(WindowEffectFactory, BothWindowEffectsAreRegisteredBeforeTheEntryPoint) {
  // The factory is a singleton, and this test relies on both names having been registered during
  // static initialisation, before main.
  vq::gui::CEffectFactory& factory = vq::gui::g_EffectFactory::Instance();
  EXPECT_TRUE(factory.IsRegistered(u"show_window_effect"));
  EXPECT_TRUE(factory.IsRegistered(u"hide_window_effect"));
  // Registering a name that is already taken returns false and must leave the first creator in
  // place, which the cast below checks.
  EXPECT_FALSE(factory.Register(u"show_window_effect", []() -> vq::gui::CEffect* { return new vq::gui::CEffect(); }));
  const vq::gui::EffectPtrT show(factory.CreateObject(u"show_window_effect"));
  EXPECT_NE(dynamic_cast<k47::CWindowShowEffect*>(show.get()), nullptr) << "the first creator stays";
  const vq::gui::EffectPtrT hide(factory.CreateObject(u"hide_window_effect"));
  EXPECT_NE(dynamic_cast<k47::CWindowHideEffect*>(hide.get()), nullptr);
}

// The dialog template uses this texture as its background, which is where the dialog's 200 x 100
// size comes from.
const CTextureDeclaration g_Dialog(SolidTexture("effects_dialog", 200, 100, 0xFF406080u));

// The show effect sits inside a nested windows element while the other two are direct children of
// Effects, so the effects are found at either depth. Show takes 1000 ms after a 200 ms shift, hide
// takes 400 ms after 100 ms, and the shade is black at alpha 128.
const char* const kEffects =
    "<?xml version='1.0' encoding='utf-8'?>"
    "<Effects><windows>"
    "  <gui_effect id='show_window_effect' begin_scale='0.5 0.5' end_scale='1 1' time='1000' shift_time='200' "
    "              begin_color='#0 255 255 255'/></windows>"
    "  <gui_effect id='hide_window_effect' begin_scale='1 1' end_scale='0 0' time='400' shift_time='100' "
    "              end_color='#0 255 255 255'/>"
    "  <gui_effect id='shadow_window_effect' shadow_color='#128 0 0 0' no_shadow_color='#0 0 0 0'/>"
    "</Effects>";

class WindowEffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Textures.Ready());
    SetEffects(kEffects);
    // The logical screen matches the main window's 1024 x 768, which is why the shade's bounds are
    // expected to be (0, 0, 1024, 768).
    m_App.GetRenderer()->SetSourceResolution(1024, 768);
    m_Main->SetSize(1024, 768);
    Manager().SetMainWindow(m_Main);
    Manager().Update();
    m_Clock.Frame(20);
  }
  // Clearing the manager drops the windows held by the application's widget tree while the members
  // they refer to are still alive.
  void TearDown() override { Manager().Clear(); }

  vq::gui::CWidgetManager& Manager() { return *m_App.GetWidgetManager(); }
  // Replaces the "Effects" group of the settings tree (none for empty text).
  void SetEffects(const std::string& _xml) {
    vq::core::CSettingsGroup& settings = m_App.GetSettings();
    while (vq::core::CSettingsGroup* old = settings.GetChildRef("Effects")) settings.RemoveChild(old);
    // Empty text leaves no Effects group at all, which stands for a missing effects.xml.
    if (!_xml.empty()) vq::core::CSettings::ParseXml(settings, _xml.data(), _xml.size());
  }
  // A 200 x 100 dialog at (100, 100) whose template names the game's window effects, opened
  // over the main window.
  CWindowPtrT OpenDialog() {
    const std::string window = "<?xml version='1.0'?><window window_template='dialog' x='100' y='100'/>";
    const std::string templates =
        "<?xml version='1.0'?><GUITemplates><window_template id='dialog' background='effects_dialog' show_effect='show_window_effect' "
        "hide_effect='hide_window_effect'/></GUITemplates>";
    vq::core::CSettingsGroup root;
    EXPECT_TRUE(vq::core::CSettings::ParseXml(root, window.data(), window.size()));
    vq::core::CSettingsGroup guiTemplates;
    EXPECT_TRUE(vq::core::CSettings::ParseXml(guiTemplates, templates.data(), templates.size()));
    const CWindowPtrT dialog(new CWindow());
    // Load reads the window element together with the template root, and the template supplies the
    // background and both effect ids. Adding the dialog to the main window is what starts its show
    // effect.
    dialog->Load(root.GetFirstChild(), guiTemplates.GetFirstChild());
    m_Main->AddChildWindow(dialog);
    return dialog;
  }
  // Frames of 20 ms, each updating the widget tree.
  void Frames(double _ms) {
    // The last step is shortened so that exactly _ms passes in total; Frames(50), for example,
    // steps 20, 20 and then 10.
    for (double done = 0; done < _ms; done += 20) {
      m_Clock.Frame(std::min(20.0, _ms - done));
      Manager().Update();
    }
  }
  template <class T>
  static int Count(CBaseWidget& _widget) {
    int count = 0;
    for (auto effect = _widget.GetEffects(); !effect.IsEnd(); effect.Next())
      if (dynamic_cast<T*>(effect.Get().get()) && !effect.Get()->IsDead()) ++count;
    return count;
  }
  // The scale is read as the top-left entry of the widget's rotation matrix; the second diagonal
  // entry is read separately where the y scale matters.
  static float ScaleOf(const CBaseWidget& _widget) { return _widget.GetRotation().m[0][0]; }

  CWorkingFolder m_Folder{"<?xml version='1.0'?><settings product=''/>"};
  vq::core::CApplication m_App;
  CRecordingRenderer m_Renderer;
  CTestTexturesUse m_Textures;
  CSteppedClock m_Clock;
  CWindowPtrT m_Main{new CWindow()};
};

TEST_F(WindowEffectsTest, TheShowEffectWaitsItsShiftThenScalesAboutTheCentreAndFadesIn) {
  const CWindowPtrT dialog = OpenDialog();
  EXPECT_TRUE(dialog->GetFlags() & CBaseWidget::FlagDisabled);
  EXPECT_EQ(dialog->GetColor().Alpha, 0) << "it starts at begin_color";
  // 100 ms lies within the 200 ms shift, so the dialog keeps full scale and its place rather than
  // jumping to begin_scale.
  Frames(100);
  EXPECT_EQ(dialog->GetOffset(), Vector<float>(100, 100)) << "nothing moves before the shift has passed";
  EXPECT_FLOAT_EQ(ScaleOf(*dialog), 1);
  EXPECT_TRUE(dialog->GetFlags() & CBaseWidget::FlagDisabled);
  // Now 500 of the 1000 ms past the shift have run. The scale is 0.5 + 0.5 * 0.5 = 0.75, so the
  // 200 x 100 dialog shrinks to 150 x 75 about its centre (200, 150), giving an offset of (200 -
  // 75, 150 - 37.5) = (125, 112.5). The alpha is 255 * 0.5, truncated to 127.
  Frames(600);  // 500 ms into the 1000
  EXPECT_FLOAT_EQ(ScaleOf(*dialog), 0.75f);
  EXPECT_EQ(dialog->GetOffset(), Vector<float>(125, 112.5f)) << "scaled about its centre";
  EXPECT_EQ(dialog->GetColor().Alpha, 127);
  EXPECT_EQ(dialog->GetSize(), Vector<float>(200, 100)) << "its size stays";
  // At 1200 ms the shift and the time are both over: full scale, home position, the default
  // colour, and the dialog enabled again.
  Frames(500);
  EXPECT_FLOAT_EQ(ScaleOf(*dialog), 1);
  EXPECT_EQ(dialog->GetOffset(), Vector<float>(100, 100));
  EXPECT_EQ(dialog->GetColor(), Color());
  EXPECT_FALSE(dialog->GetFlags() & CBaseWidget::FlagDisabled);
  // One more update lets the finished show and shade-change effects be removed, while the lasting
  // shade stays.
  Frames(20);
  EXPECT_EQ(Count<k47::CWindowShadowEffect>(*dialog), 1) << "the shade stays while the window is open";
  EXPECT_EQ(Count<k47::CWindowShowEffect>(*dialog), 0);
  EXPECT_EQ(Count<k47::CWindowChangeShadowEffect>(*dialog), 0);
}

TEST_F(WindowEffectsTest, TheShadeCoversTheLogicalScreenUnderTheWindowWhateverItsScale) {
  const CWindowPtrT dialog = OpenDialog();
  // At 700 ms the effects are half way. The shade's alpha is half of 128, which is 64, and
  // multiplying by the dialog's 127/255 gives 8128 / 255, truncated to 31 in integer arithmetic.
  Frames(700);
  m_Renderer.ClearDraws();
  Manager().Draw(m_Renderer.Renderer());
  const auto& draws = m_Renderer.Draws();
  ASSERT_GE(draws.size(), 2u);
  // The first of the dialog's drawings is the shade, half way from no shade to #128 0 0 0,
  // times the dialog's half faded colour.
  const auto& shade = draws.front();
  // The shade's bounds are those of the whole logical screen, not of the dialog scaled to 0.75.
  EXPECT_EQ(DrawBounds(shade), vq::misc::Rect<float>(0, 0, 1024, 768));
  EXPECT_EQ(shade.Vertices.front().diffuse, Color(64 * 127 / 255, 0, 0, 0).ToARGB());
}

TEST_F(WindowEffectsTest, ClosingHandsTheWindowToAStandInThatShrinksFadesAndGoes) {
  const CWindowPtrT dialog = OpenDialog();
  // After 1300 ms the show effect and its shift are over, leaving only the lasting shade.
  Frames(1300);
  ASSERT_EQ(Count<k47::CWindowShadowEffect>(*dialog), 1);
  dialog->AddFlags(CBaseWidget::FlagDead);
  Frames(20);  // the main window removes its dead child window, which starts the hide effect
  EXPECT_EQ(m_Main->GetChildWindow(), nullptr);
  EXPECT_EQ(Count<k47::CWindowShadowEffect>(*dialog), 0) << "the lasting shade goes";
  EXPECT_FALSE(dialog->GetFlags() & CBaseWidget::FlagDead);
  ASSERT_EQ(m_Main->GetChildWidgets().size(), 1u);
  auto* proxy = dynamic_cast<k47::CDrawWindowWidget*>(m_Main->GetChildWidgets().front().get());
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->GetWindow(), dialog);
  EXPECT_EQ(proxy->GetOffset(), Vector<float>(100, 100)) << "it takes the window's place";
  EXPECT_EQ(dialog->GetOffset(), Vector<float>(0, 0));

  // At 200 of the 400 ms the scale is 1 - 0.5 = 0.5. About the centre (200, 150) with half size 50
  // x 25, that gives (150, 125), and the alpha is 255 * 0.5 truncated to 127.
  Frames(300);  // 200 ms into the 400 after the 100 ms shift
  EXPECT_FLOAT_EQ(ScaleOf(*proxy), 0.5f);
  EXPECT_EQ(proxy->GetOffset(), Vector<float>(150, 125));
  EXPECT_EQ(proxy->GetColor().Alpha, 127);
  m_Renderer.ClearDraws();
  Manager().Draw(m_Renderer.Renderer());
  EXPECT_EQ(DrawBounds(m_Renderer.Draws().back()), vq::misc::Rect<float>(150, 125, 100, 50))
      << "the window is drawn where the stand-in is, at its scale";

  Frames(180);
  EXPECT_EQ(m_Main->GetChildWidgets().size(), 1u);
  Frames(40);
  EXPECT_TRUE(m_Main->GetChildWidgets().empty()) << "the stand-in is removed after time and shift";
  // A reference count of 1 means only this test's pointer still holds the dialog.
  EXPECT_EQ(dialog->GetRefCount(), 1) << "and lets the window go";
}

TEST_F(WindowEffectsTest, WithoutEffectElementsWindowsOnlyJumpToTheirEnd) {
  // The two cases are no Effects group at all and an empty one; both must act alike.
  for (const char* xml : {"", "<?xml version='1.0'?><Effects/>"}) {
    SetEffects(xml);
    const CWindowPtrT dialog = OpenDialog();
    EXPECT_EQ(dialog->GetColor(), Color()) << "no colour change without the element";
    Frames(20);
    EXPECT_FALSE(dialog->GetFlags() & CBaseWidget::FlagDisabled) << "time 0 ends at the first update";
    EXPECT_FLOAT_EQ(ScaleOf(*dialog), 1);
    // Without a shadow_window_effect element, no shade effect of either kind is attached.
    EXPECT_EQ(Count<k47::CWindowChangeShadowEffect>(*dialog) + Count<k47::CWindowShadowEffect>(*dialog), 0);
    dialog->AddFlags(CBaseWidget::FlagDead);
    Frames(20);
    EXPECT_EQ(m_Main->GetChildWindow(), nullptr);
    // The hide effect reads a time of 0 and ends on the same update that removes the window, so
    // the main window is left with no children.
    EXPECT_TRUE(m_Main->GetChildWidgets().empty()) << "no stand-in that nothing would ever remove: " << xml;
  }
}

TEST_F(WindowEffectsTest, MalformedValuesAreReadAsTheSettingsGiveThemAndNeverStallTheWindow) {
  LogCapture log;
  SetEffects(
      "<?xml version='1.0'?><Effects>"
      "<gui_effect id='show_window_effect' begin_scale='abc' end_scale='2' time='nan' shift_time='inf' "
      "            begin_color='#x'/>"
      "<gui_effect id='shadow_window_effect' shadow_color='#'/></Effects>");
  const CWindowPtrT dialog = OpenDialog();
  // This message is logged by the settings reader while the dialog's effects read their values
  // during OpenDialog.
  EXPECT_TRUE(log.Contains("[core][2]: Settings value time=\"nan\" is not a number")) << log.Text();
  Frames(20);
  EXPECT_FALSE(dialog->GetFlags() & CBaseWidget::FlagDisabled) << "bad times read as 0";
  EXPECT_FLOAT_EQ(dialog->GetRotation().m[1][1], 0) << "end_scale '2' gives (2, 0) as the settings read it";
  // This shadow effect is attached to no widget, yet it reports the colour read from the malformed
  // settings above.
  EXPECT_EQ(k47::CWindowShadowEffect().GetShadowColor(), Color()) << "'#' leaves every channel at 255";
}

TEST_F(WindowEffectsTest, AHideEffectOnAWidgetOrAnOrphanWindowActsForOneUpdate) {
  const boost::intrusive_ptr<vq::gui::CWidget> widget(new vq::gui::CWidget("plain"));
  widget->SetSize(100, 50);
  m_Main->AddWidget(widget);
  widget->AddEffect(vq::gui::EffectPtrT(new k47::CWindowHideEffect()));
  EXPECT_TRUE(widget->GetFlags() & CBaseWidget::FlagDisabled);
  EXPECT_EQ(m_Main->GetChildWidgets().size(), 1u) << "no stand-in for a widget";
  Frames(20);
  EXPECT_EQ(Count<k47::CWindowHideEffect>(*widget), 0);
  const CWindowPtrT orphan(new CWindow());
  orphan->AddEffect(vq::gui::EffectPtrT(new k47::CWindowHideEffect()));
  orphan->Update();
  EXPECT_EQ(Count<k47::CWindowHideEffect>(*orphan), 0);
  EXPECT_EQ(m_Main->GetChildWidgets().size(), 1u);
}

TEST_F(WindowEffectsTest, TheColourChangeTruncatesEachChannel) {
  const boost::intrusive_ptr<vq::gui::CWidget> widget(new vq::gui::CWidget("fading"));
  widget->SetColor(Color(0u));
  m_Main->AddWidget(widget);
  // The colour goes from all channels 0 to the default colour over 1000 ms with no shift. At 500
  // ms each channel is 255 * 0.5 = 127.5, truncated to 127.
  widget->AddEffect(vq::gui::EffectPtrT(new k47::CColorChangeEffect(Color(), 1000, 0)));
  Frames(500);
  EXPECT_EQ(widget->GetColor(), Color(127, 127, 127, 127));
  Frames(500);
  EXPECT_EQ(widget->GetColor(), Color());
}

// The pivot is given in the parent's coordinates, and the widget's point under it stays fixed, so
// offset = pivot - (pivot - (10, 20)) * scale. For (60, 45) at scale 2 that is (60 - 50 * 2, 45 -
// 25 * 2) = (-40, -5). At scale 1.5 it is (60 - 75, 45 - 37.5) = (-15, 7.5), and for (0, 0) it is
// (20, 40). Per the case's comment, (-1000, -1000) means the size (100, 50), giving (100 - 180, 50
// - 60) = (-80, -10).
TEST_F(WindowEffectsTest, TheSimpleSceneEffectScalesAboutItsPivot) {
  const struct {
    Vector<float> pivot;
    float time;
    float after;
    Vector<float> offset;
    float scale;
  } cases[] = {
      {{-1000, -1000}, 1000, 1000, {-80, -10}, 2},  // the pivot at the widget's own size
      {{60, 45}, 1000, 1000, {-40, -5}, 2},         // its centre: it grows about the centre
      {{60, 45}, 1000, 500, {-15, 7.5f}, 1.5f},
      {{0, 0}, 0, 0, {20, 40}, 2},                  // time 0 ends inside InitWidget
  };
  for (const auto& c : cases) {
    const boost::intrusive_ptr<vq::gui::CWidget> widget(new vq::gui::CWidget("scaled"));
    widget->SetOffset(10, 20);
    widget->SetSize(100, 50);
    m_Main->AddWidget(widget);
    widget->AddEffect(vq::gui::EffectPtrT(new k47::CSimpleSceneEffect(c.time, c.pivot, {1, 1}, {2, 2})));
    if (c.after > 0) {
      EXPECT_TRUE(widget->GetFlags() & CBaseWidget::FlagDisabled);
      Frames(c.after);
    }
    EXPECT_EQ(widget->GetOffset(), c.offset) << c.pivot.x << " after " << c.after;
    EXPECT_FLOAT_EQ(ScaleOf(*widget), c.scale);
    // The widget stays disabled exactly while its scale has not yet reached the end value of 2.
    EXPECT_EQ((widget->GetFlags() & CBaseWidget::FlagDisabled) != 0, c.scale != 2) << c.after;
    // Removing the widget lets each case start with a fresh widget and no leftover effect.
    m_Main->RemoveWidget(widget);
  }
}

}  // namespace
