// Labels: texts from settings and the string table, justification words, wrapping, font
// scale, fitting to the text, and what they draw (text, line background, underline, frame).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "WidgetTestSupport.h"
#include "support/RecordingRenderer.h"
#include "support/Sans12Font.h"
#include "support/TestSupport.h"
#include "support/TestTextures.h"
#include "vq/core/TextureManager.h"
#include "vq/graphics/FontTestFonts.h"
#include "vq/gui/LabelWidget.h"
#include "vq/gui/WidgetFactory.h"
#include "vq/misc/GeometryFunctions.h"
#include "vq/misc/StringTable.h"
#include "vq/misc/Utf.h"

namespace {

using namespace k47test;
using vq::gui::CLabelWidget;
using vq::gui::CLabelWidgetPtrT;
using Id = vq::String<char, 88>;

// A plain white texture for the mono font's glyphs, so drawn text takes the widget's colour
// unchanged.
const CTextureDeclaration g_MonoGlyphs(SolidTexture("mono_glyphs", 256, 512, 0xFFFFFFFFu));

// 10 units a character, 20 a line.
class LabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stops the test if the declared textures are not loaded, since the glyph texture below would
    // be missing.
    ASSERT_TRUE(m_Textures.Ready());
    // Labels made by Label() draw their glyphs with this texture.
    m_Mono->font.m_Texture = vq::core::CTextureManager::Instance()->GetItem("mono_glyphs");
  }
  CLabelWidgetPtrT Label(const std::u16string& _text, float _width = 0, float _height = 0) {
    // Made with the mono font of 10 units a character and 20 a line; SetSize follows, so a width
    // of 0 means no width was given.
    CLabelWidgetPtrT label(new CLabelWidget(&m_Mono->font, _text, Id("label"), CWidget::LayerTop, 0));
    label->SetSize(_width, _height);
    return label;
  }
  // A label loaded from an element and label templates.
  static CLabelWidgetPtrT Loaded(const std::string& _element, const std::string& _templates = "") {
    // Registering on each call lets Loaded work in any test. The local window goes away, but the
    // returned intrusive pointer keeps the label alive. A failed load is recorded by the EXPECT
    // and gives nullptr, which the callers check.
    vq::gui::RegisterStandardWidgetTypes();
    const CXmlSettings settings("<window>" + _element + "</window>");
    const CXmlSettings templates("<GUITemplates>" + _templates + "</GUITemplates>");
    vq::gui::CBaseWindow window;
    window.Load(settings.Node(), templates.Node());
    EXPECT_EQ(window.GetChildWidgets().size(), 1u) << _element;
    if (window.GetChildWidgets().empty()) return nullptr;
    return CLabelWidgetPtrT(dynamic_cast<CLabelWidget*>(window.GetChildWidgets().front().get()));
  }

  CRecordingRenderer m_Renderer;
  CTestTexturesUse m_Textures;
  std::unique_ptr<TestFont> m_Mono = MakeMonoFont();
};

TEST_F(LabelTest, WithoutAFontItDrawsNothingAndPrefersNoSize) {
  const CLabelWidgetPtrT label(new CLabelWidget(nullptr, u"Hello", Id("bare"), CWidget::LayerTop, 0));
  label->SetSize(100, 40);
  EXPECT_EQ(label->GetPreferredSize(), Vector<float>(0, 0));
  label->Draw(&m_Renderer.Renderer());
  EXPECT_TRUE(m_Renderer.Draws().empty());
  const CLabelWidgetPtrT loaded = Loaded("<label_widget label_template='none' text='Hello'/>");
  ASSERT_NE(loaded, nullptr);
  // An unknown template is not an error: the label loads, with no font and a size of 0.
  EXPECT_EQ(loaded->GetFont(), nullptr) << "a template that does not exist gives no font";
  EXPECT_EQ(loaded->GetSize(), Vector<float>(0, 0));
}

TEST_F(LabelTest, JustificationWordsGiveAlignmentFlags) {
  using namespace align;
  const struct {
    const char* text;
    vq::u32 flags;
  } cases[] = {{"center", CenterH | CenterV}, {"right bottom", Right | Bottom}, {"", 0},
               {"left,top", Left | Top},    {"bottom center", CenterH | Bottom}, {"middle", 0},
               {"RIGHT", 0},                {"leftright", Left}};
  for (const auto& c : cases) {
    EXPECT_EQ(CLabelWidget::ParseJustification(c.text), c.flags) << c.text;
    const CLabelWidgetPtrT label = Loaded(std::string("<label_widget justification='") + c.text + "'/>");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetJustification(), c.flags) << c.text;
  }
  const struct {
    int h, v;
    vq::u32 flags;
  } pairs[] = {{-1, -1, Left | Top}, {0, 0, CenterH | CenterV}, {1, 1, Right | Bottom}, {1, 5, Right}, {7, -1, Top}};
  const CLabelWidgetPtrT label = Label(u"x");
  for (const auto& p : pairs) {
    label->SetJustifications(static_cast<CLabelWidget::JustificationH>(p.h),
                             static_cast<CLabelWidget::JustificationV>(p.v));
    EXPECT_EQ(label->GetJustification(), p.flags) << p.h << " " << p.v;
  }
}

TEST_F(LabelTest, FontScaleIsHeldWithinItsRange) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float set, stored;
  } cases[] = {{0.01f, 0.1f}, {500, 100}, {2, 2}, {0, 0.1f}, {-3, 0.1f}, {inf, 100}, {nan, 1}};
  for (const auto& c : cases) {
    const CLabelWidgetPtrT label = Label(u"x");
    label->SetFontScale(c.set);
    EXPECT_FLOAT_EQ(label->GetFontScale(), c.stored) << c.set;
  }
  const struct {
    const char* value;
    float stored;
  } loaded[] = {{"0", 1}, {"0.0005", 1}, {"0.001", 0.1f}, {"2.5", 2.5f}, {"1000", 100}, {"nan", 1}, {"abc", 1}};
  for (const auto& c : loaded) {
    const CLabelWidgetPtrT label = Loaded(std::string("<label_widget label_font_scale='") + c.value + "'/>");
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(label->GetFontScale(), c.stored) << c.value;
  }
}

TEST_F(LabelTest, PreferredSizeFollowsTheTextTheInsetsAndWrapping) {
  const struct {
    const char16_t* text;
    bool wrap;
    float width;
    Vector<float> preferred;
  } cases[] = {
      {u"Hello", false, 0, {50, 20}},
      {u"Hello\n", false, 0, {50, 20}},  // a trailing line feed adds no line
      {u"Hello\nWorld.", false, 0, {60, 40}},
      {u"", false, 0, {0, 0}},
      {u"aaa bbb ccc", true, 65, {65, 60}},  // three lines in 65 units, the width kept
      {u"aaa bbb ccc", true, 75, {75, 40}},
      {u"aaa bbb ccc", true, 200, {200, 20}},
      {u"Hello\n", true, 200, {200, 20}},
  };
  for (const auto& c : cases) {
    const CLabelWidgetPtrT label = Label(c.text, c.width, 100);
    label->SetWordBreak(c.wrap);
    EXPECT_EQ(label->GetPreferredSize(), c.preferred) << vq::misc::Utf16ToUtf8(c.text) << " wrap " << c.wrap;
  }
  // Insets add to both sides; with wrapping the top inset counts twice.
  const CLabelWidgetPtrT label = Label(u"aaa bbb ccc", 85, 100);
  vq::gui::Insets<float> insets;
  insets.Left = 10;
  insets.Right = 10;
  insets.Top = 3;
  insets.Bottom = 4;
  label->SetInsets(insets);
  // Without wrapping, the 110 of text plus 10 + 10 of side insets gives 130, and the 20 of height
  // plus 3 + 4 gives 27.
  EXPECT_EQ(label->GetPreferredSize(), Vector<float>(110 + 20, 20 + 7)) << "no wrap: text + insets";
  label->SetWordBreak(true);
  // With wrapping, 85 - 20 leaves 65 for text, so there are three lines (60). The height adds 3 +
  // 4 and then the top inset again.
  EXPECT_EQ(label->GetPreferredSize(), Vector<float>(85, 3 + 60 + 4 + 3));
  // The text rectangle is inset by 10 and 3, with width 65 and height 100 - 3 - 4 = 93.
  EXPECT_EQ(label->GetTextRect(), vq::misc::Rect<int>(10, 3, 65, 93));
}

TEST_F(LabelTest, ResizeToFitTextGrowsOnlyUnlessShrinkingIsAllowed) {
  const struct {
    Vector<float> size;
    bool shrink;
    Vector<float> result;
  } cases[] = {{{10, 10}, false, {50, 20}}, {{80, 10}, false, {80, 20}}, {{80, 30}, false, {80, 30}},
               {{80, 30}, true, {50, 20}},  {{10, 10}, true, {50, 20}}};
  for (const auto& c : cases) {
    const CLabelWidgetPtrT label = Label(u"Hello", c.size.x, c.size.y);
    label->ResizeToFitText(c.shrink);
    EXPECT_EQ(label->GetSize(), c.result) << c.size.x << "x" << c.size.y << " shrink " << c.shrink;
  }
}

TEST_F(LabelTest, ReferencesToTheStringTableAreResolved) {
  TempDir folder;
  const std::filesystem::path previous = std::filesystem::current_path();
  // Load reads properties/strings.xml from the current directory, so the directory is changed just
  // for the load and restored right after.
  std::filesystem::current_path(folder.Path());
  WriteFile(folder.File("properties/strings.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<strings><s id='12'>Twelve</s></strings>");
  vq::misc::g_StringTable::Instance().Load();
  std::filesystem::current_path(previous);

  const CLabelWidgetPtrT label = Label(u"$12 apples");
  // "$12" is replaced from the table both when text is set on construction and when it is loaded.
  EXPECT_EQ(label->GetText(), u"Twelve apples");
  const CLabelWidgetPtrT loaded = Loaded("<label_widget text='$12'/>");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetText(), u"Twelve");
}

TEST_F(LabelTest, LoadsFontAndUnderlineFromItsTemplateAndFitsItsText) {
  vq::graphics::CFont* font = Sans12Font();
  ASSERT_NE(font, nullptr);
  const std::string templates =
      "<label_template id='title' font='sans12' label_underline='true'/><label_template id='plain' font='sans12'/>";
  const CLabelWidgetPtrT title =
      Loaded("<label_widget label_template='title' text='Caf\xC3\xA9' multi_string_flag='true' width='120'/>", templates);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->GetFont(), font);
  EXPECT_TRUE(title->GetUnderline());
  EXPECT_TRUE(title->GetWordBreak());
  EXPECT_EQ(title->GetText(), u"Caf\u00e9");
  EXPECT_EQ(title->GetSize().x, 120) << "fitting never shrinks a width the settings gave";
  EXPECT_GT(title->GetSize().y, 0);

  // The underline is one line per text line, under the glyphs.
  auto lines = [&](const CLabelWidget& _label) {
    m_Renderer.ClearDraws();
    _label.Draw(&m_Renderer.Renderer());
    int count = 0;
    for (const RecordedDraw& draw : m_Renderer.Draws())
      if (draw.Type == vq::graphics::PrimitiveLineList) count += static_cast<int>(draw.Primitives);
    return count;
  };
  EXPECT_EQ(lines(*title), 1);

  const CLabelWidgetPtrT plain = Loaded("<label_widget label_template='plain' text='Hello'/>", templates);
  EXPECT_EQ(lines(*plain), 0);
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->GetUnderline());
  EXPECT_FALSE(plain->GetWordBreak());
  const CLabelWidgetPtrT measured(new CLabelWidget(font, u"Hello", Id(), CWidget::LayerTop, 0));
  // A label with the same font and no size given prefers the same size, so the loaded label was
  // fitted exactly to its text.
  EXPECT_EQ(plain->GetSize(), measured->GetPreferredSize());
  EXPECT_GT(plain->GetSize().x, 0);
}

TEST_F(LabelTest, DrawsLineBackgroundTextUnderlineAndFrameInsideItsRectangle) {
  const CLabelWidgetPtrT label = Label(u"Hi", 100, 40);
  label->SetOffset(10, 20);
  label->SetJustifications(CLabelWidget::JustifyRight, CLabelWidget::JustifyBottom);
  label->SetBackColor(0xFF102030u);
  label->SetDrawFrame(true);
  label->SetColor(0xFF00FF00u);
  label->Draw(&m_Renderer.Renderer());
  const auto vertices = m_Renderer.Vertices();
  bool background = false, glyphs = false, frame = false;
  for (const RecordedDraw& draw : m_Renderer.Draws()) {
    const vq::u32 colour = draw.Vertices.empty() ? 0 : draw.Vertices.front().diffuse;
    if (draw.Type == vq::graphics::PrimitiveLineList) {
      frame = true;
      EXPECT_EQ(colour, 0xFF00FF00u) << "the frame in the widget's colour";
      // The frame follows the widget's own rectangle at (10, 20), 100x40.
      EXPECT_EQ(DrawBounds(draw), vq::misc::Rect<float>(10, 20, 100, 40));
    } else if (draw.Texture) {
      glyphs = true;
      EXPECT_EQ(colour, 0xFF00FF00u) << "white text times the widget's colour";
      // "Hi" is 20x20. Right and bottom justification put it at 10 + 100 - 20 = 90 and 20 + 40 -
      // 20 = 40.
      EXPECT_EQ(DrawBounds(draw), vq::misc::Rect<float>(90, 40, 20, 20)) << "right and bottom";
    } else {
      background = true;
      // Per channel, 0x102030 times the widget's 0x00FF00 keeps only green 0x20, since red and
      // blue are 0 in the widget's colour.
      EXPECT_EQ(colour, 0xFF002000u) << "the line background times the widget's colour";
    }
  }
  EXPECT_TRUE(background && glyphs && frame);
}

TEST_F(LabelTest, FontScaleScalesTheDrawingAndShrinksTheTextRectangle) {
  const CLabelWidgetPtrT label = Label(u"Hi", 200, 40);
  label->SetJustifications(CLabelWidget::JustifyRight, CLabelWidget::JustifyTop);
  label->SetFontScale(2);
  // The scale reaches the rotation matrix on Update, before the draw.
  label->Update();
  const vq::misc::FloatMatrix& scale = label->GetRotation();
  EXPECT_EQ(std::vector<float>({scale.m[0][0], scale.m[0][1], scale.m[1][0], scale.m[1][1], scale.m[2][0], scale.m[2][1]}),
            std::vector<float>({2, 0, 0, 2, 0, 0}));
  label->Draw(&m_Renderer.Renderer());
  ASSERT_EQ(m_Renderer.Draws().size(), 1u);
  // The text ends at the rectangle's right edge: 100 units scaled by 2.
  EXPECT_EQ(DrawBounds(m_Renderer.Draws()[0]), vq::misc::Rect<float>(160, 0, 40, 40));
}

TEST_F(LabelTest, AHundredThousandCharactersLayOutAndDraw) {
  const CLabelWidgetPtrT label = Label(std::u16string(100000, u'a'));
  label->ResizeToFitText(true);
  // 100000 characters at 10 units is 1000000 wide, all on one line of 20.
  EXPECT_EQ(label->GetSize(), Vector<float>(1000000, 20));
  label->SetWordBreak(true);
  // With wrapping on and a width of 1000, fitting without shrinking keeps the width and grows the
  // height.
  label->SetSize(1000, 0);
  label->ResizeToFitText(false);
  EXPECT_EQ(label->GetSize().x, 1000);
  EXPECT_GT(label->GetSize().y, 20) << "a word wider than the line still lays out";
  label->Draw(&m_Renderer.Renderer());
  EXPECT_FALSE(m_Renderer.Draws().empty());
}

}  // namespace
