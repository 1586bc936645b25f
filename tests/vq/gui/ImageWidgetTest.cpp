// Image widgets: the four stretch types, sizes taken from the texture when the settings give
// none, and the disabled start that lets clicks through to the widget behind.
#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "support/RecordingRenderer.h"
#include "support/TestTextures.h"
#include "vq/gui/ImageWidget.h"
#include "vq/gui/WidgetFactory.h"

namespace {

using namespace k47test;
using vq::gui::CImageWidget;
using vq::gui::CImageWidgetPtrT;
using vq::misc::Rect;
using Id = vq::String<char, 88>;

// Registers a plain 100x50 texture under this name; tests use it while a CTestTexturesUse is
// alive.
const CTextureDeclaration g_Picture(SolidTexture("picture_100x50", 100, 50, 0xFF3060C0u));

// Each call makes a new widget with id "image" on the top layer, showing the named texture.
CImageWidgetPtrT MakeImage(const char* _texture = "picture_100x50") {
  return CImageWidgetPtrT(new CImageWidget(Id(_texture), Id("image"), CWidget::LayerTop, 0));
}

TEST(ImageWidget, StretchTypesPlaceTheImageAsTheirTableSays) {
  CTestTexturesUse textures;
  struct Case {
    CImageWidget::StretchType type;
    float width, height;
    Rect<float> drawn;
    Vector<float> preferred;
  } const cases[] = {
      {CImageWidget::StretchMaximum, 200, 200, {0, 0, 200, 200}, {0, 0}},
      {CImageWidget::StretchProportional, 200, 200, {0, 50, 200, 100}, {0, 0}},
      {CImageWidget::StretchNo, 200, 200, {50, 75, 100, 50}, {100, 50}},
      {CImageWidget::StretchOnlyDecrease, 200, 200, {50, 75, 100, 50}, {0, 0}},
      {CImageWidget::StretchMaximum, 50, 50, {0, 0, 50, 50}, {0, 0}},
      {CImageWidget::StretchProportional, 50, 50, {0, 12.5f, 50, 25}, {0, 0}},
      {CImageWidget::StretchOnlyDecrease, 50, 50, {0, 12.5f, 50, 25}, {0, 0}},
      {CImageWidget::StretchNo, 50, 50, {-25, 0, 100, 50}, {100, 50}},
  };
  for (const Case& c : cases) {
    const CImageWidgetPtrT image = MakeImage();
    // Checked before SetSize: the size comes from the texture alone.
    EXPECT_EQ(image->GetSize(), Vector<float>(100, 50)) << "a new image widget takes its texture's size";
    image->SetStretchType(c.type);
    image->SetSize(c.width, c.height);
    EXPECT_EQ(image->GetImage().GetRect(), c.drawn) << c.type << " in " << c.width;
    EXPECT_EQ(image->GetPreferredSize(), c.preferred) << c.type;
  }
}

TEST(ImageWidget, DrawsTheImageWhereTheStretchPutsItAndTheChildrenOverIt) {
  CRecordingRenderer renderer;
  CTestTexturesUse textures;
  const CImageWidgetPtrT image = MakeImage();
  image->SetStretchType(CImageWidget::StretchProportional);
  image->SetSize(200, 200);
  const auto child = Probe("child", 10, 10, 5, 5);
  child->Fill = 0xFFFF0000u;
  image->AddWidget(child);
  image->Draw(&renderer.Renderer());
  const auto& draws = renderer.Draws();
  // The image is drawn first with its texture, then the child's untextured fill over it.
  ASSERT_EQ(draws.size(), 2u) << "the textured image, then the child's fill";
  EXPECT_EQ(DrawBounds(draws[0]), Rect<float>(0, 50, 200, 100));
  EXPECT_NE(draws[0].Texture, nullptr);
  EXPECT_EQ(draws[1].Texture, nullptr);
}

TEST(ImageWidget, FitsStartFromTheCurrentRectangleUntilTheImageIsSetAgain) {
  CTestTexturesUse textures;
  const CImageWidgetPtrT image = MakeImage();
  image->SetStretchType(CImageWidget::StretchProportional);
  image->SetSize(200, 200);
  image->SetStretchType(CImageWidget::StretchNo);
  // Switching to StretchNo after a fit keeps the fitted 200x100 at (0, 50) instead of going back
  // to the texture's 100x50.
  EXPECT_EQ(image->GetImage().GetRect(), Rect<float>(0, 50, 200, 100)) << "the fitted size stays";
  image->SetImage(Id("picture_100x50"));
  // Setting the image again by id starts from the texture's 100x50, centred in the 200x200 box.
  EXPECT_EQ(image->GetImage().GetRect(), Rect<float>(50, 75, 100, 50)) << "by id it starts from the texture";
}

TEST(ImageWidget, LoadsItsImageAndTakesTheTextureSizeWhereTheSettingsGiveNone) {
  CTestTexturesUse textures;
  vq::gui::RegisterStandardWidgetTypes();
  struct Case {
    const char* xml;
    Vector<float> size;
  } const cases[] = {
      {"<image_widget image='picture_100x50'/>", {100, 50}},
      {"<image_widget image='picture_100x50' width='300'/>", {300, 50}},
      {"<image_widget image='picture_100x50' height='80'/>", {100, 80}},
      {"<image_widget image='picture_100x50' width='30' height='20'/>", {30, 20}},
      {"<image_widget image='no_such_texture' width='300'/>", {300, 0}},
      {"<image_widget/>", {0, 0}},
  };
  const CXmlSettings templates("<GUITemplates/>");
  for (const Case& c : cases) {
    const CXmlSettings settings("<window>" + std::string(c.xml) + "</window>");
    CBaseWidget* made = nullptr;
    // A new window for each case, so its child list holds only that case's widget.
    vq::gui::CBaseWindow window;
    window.Load(settings.Node(), templates.Node());
    ASSERT_EQ(window.GetChildWidgets().size(), 1u) << c.xml;
    made = window.GetChildWidgets().front().get();
    auto* image = dynamic_cast<CImageWidget*>(made);
    ASSERT_NE(image, nullptr) << "the factory makes \"image_widget\" an image widget";
    EXPECT_EQ(image->GetSize(), c.size) << c.xml;
    // The drawn rectangle starts at the origin and covers the widget's whole size.
    EXPECT_EQ(image->GetImage().GetRect(), Rect<float>(0, 0, c.size.x, c.size.y)) << c.xml;
    EXPECT_TRUE(image->GetFlags() & CBaseWidget::FlagDisabled);
  }
}

TEST(ImageWidget, StartsDisabledSoAClickReachesTheWidgetBehind) {
  CTestTexturesUse textures;
  EventLog log;
  vq::gui::CBaseWindow window;
  window.SetSize(300, 300);
  window.AddWidget(Probe("behind", 0, 0, 300, 300, 0, &log));
  const CImageWidgetPtrT image = MakeImage();
  image->SetOffset(10, 10);
  image->AddWidget(Probe("on_image", 0, 0, 100, 50, 0, &log));
  window.AddWidget(image);

  // The image starts disabled, so neither it nor its child takes the click at (20, 20), and it
  // reaches "behind".
  window.OnMouseDown(Vector<int>(20, 20), CBaseWidget::LeftButton, 0, false);
  EXPECT_EQ(log, EventLog({"behind down0 20,20"}));
  log.clear();
  image->RemFlags(CBaseWidget::FlagDisabled);
  window.OnMouseDown(Vector<int>(20, 20), CBaseWidget::LeftButton, 0, false);
  // Once enabled, the child at the image's offset 10 sees the click at (10, 10), and "behind"
  // still gets it afterwards.
  EXPECT_EQ(log, EventLog({"on_image down0 10,10", "behind down0 20,20"}));
}

}  // namespace
