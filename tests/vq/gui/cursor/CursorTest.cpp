// The engine cursor: system cursors through the adapter's calls, drawn cursors on the
// recording device (and once through Mesa against an expected image), and the widget
// manager's moves that reset the type before the widgets choose theirs.
#include <gtest/gtest.h>

#include <memory>

#include "support/RecordingAdapter.h"
#include "support/RecordingRenderer.h"
#include "support/TestSupport.h"
#include "support/TestTextures.h"
#include "vq/core/TextureManager.h"
#include "vq/core/WindowMessages.h"
#include "vq/graphics/HiddenWindow.h"
#include "vq/graphics/PngImage.h"
#include "vq/graphics/Texture.h"
#include "vq/gui/Cursor.h"
#include "vq/gui/WidgetManager.h"
#include "vq/gui/WidgetTestSupport.h"

namespace {

using vq::gui::CCursor;
using Corners = std::set<std::pair<float, float>>;

// Every cursor type but the text beam, and a texture for custom cursors. The pointer is a
// picture of three bands (white, clear, black) so an image shows what is drawn over what.
const k47test::CTextureDeclaration g_Pointer(
    k47test::BandsTexture("gui_cursors_pointer", 3, 9, {0xFFFFFFFFu, 0x00000000u, 0xFF000000u}));
const k47test::CTextureDeclaration g_Hand(k47test::SolidTexture("gui_cursors_hand", 10, 10, 0xFF00FF00u));
const k47test::CTextureDeclaration g_Hourglass(k47test::SolidTexture("gui_cursors_hourglass", 4, 4, 0xFF0000FFu));
const k47test::CTextureDeclaration g_Custom(k47test::SolidTexture("custom_arrow", 6, 8, 0xFFFF0000u));

vq::graphics::CTexture* Texture(const char* _id) { return vq::core::CTextureManager::Instance()->GetItem(_id); }

// Custom cursors on, through the adapter, showing a type.
void ShowCustom(CCursor& _cursor, k47test::CRecordingAdapter& _adapter, int _type) {
  _cursor.SetSystemIntegration(&_adapter);
  _cursor.EnableCustomCursors(true);
  _cursor.SetCursor(_type);
  _cursor.Update();
}

// Corners of a w x h image centred on (x, y) on whole pixels.
Corners Centred(float _x, float _y, int _w, int _h) {
  const float left = _x - float(_w / 2), top = _y - float(_h / 2);
  return {{left, top}, {left + float(_w), top}, {left, top + float(_h)}, {left + float(_w), top + float(_h)}};
}

class CursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Textures.Ready());
    m_Adapter.ClientOrigin = {40, 30};
    m_Cursor.SetSystemIntegration(&m_Adapter);
  }

  // Draws the cursor with the pointer at a client position; returns the vertices drawn.
  std::vector<vq::graphics::ScreenVertex> DrawAt(int _x, int _y) {
    m_Renderer.ClearDraws();
    m_Adapter.PointAt(_x, _y);
    m_Cursor.Draw(&m_Renderer.Renderer());
    return m_Renderer.Vertices();
  }
  void ShowCustomCursors(int _type) { ShowCustom(m_Cursor, m_Adapter, _type); }
  const vq::graphics::CDeviceTexture* DrawnTexture() {
    return m_Renderer.Draws().empty() ? nullptr : m_Renderer.Draws().back().Texture;
  }

  k47test::CRecordingRenderer m_Renderer;
  k47test::CTestTexturesUse m_Textures;
  k47test::CRecordingAdapter m_Adapter;
  CCursor m_Cursor;
};

TEST_F(CursorTest, WithoutCustomCursorsTheTypesShowSystemCursors) {
  const struct {
    int type;
    std::vector<std::string> calls;
  } cases[] = {{CCursor::CursorPointer, {"type 0 apply"}}, {CCursor::CursorHand, {"type 1 apply"}},
               {CCursor::CursorText, {"type 2 apply"}},    {CCursor::CursorHourglass, {"type 3 apply"}},
               {CCursor::CursorCustom, {"type 0 apply"}},  {CCursor::CursorNone, {"type 0 apply"}},
               {7, {}},                                    {-1, {}}};
  EXPECT_EQ(m_Cursor.GetCursor(), CCursor::CursorNone) << "a new cursor";
  for (const auto& c : cases) {
    m_Adapter.Calls.clear();
    m_Cursor.SetCursor(c.type);
    m_Cursor.Update();
    EXPECT_EQ(m_Adapter.Calls, c.calls) << c.type;
    EXPECT_EQ(m_Cursor.GetCursor(), c.type);
    EXPECT_TRUE(DrawAt(100, 100).empty());
  }
}

TEST_F(CursorTest, CustomCursorsHideTheSystemCursorAndDrawTheImageCentredOnThePointer) {
  ShowCustomCursors(CCursor::CursorHand);
  EXPECT_EQ(m_Adapter.Calls, (std::vector<std::string>{"show 0"}));
  EXPECT_EQ(k47test::DrawnCorners(DrawAt(100, 200)), Centred(100, 200, 10, 10));
  EXPECT_EQ(DrawnTexture(), Texture("gui_cursors_hand")->GetSurface()->GetDeviceTexture());

  m_Cursor.SetCursor(CCursor::CursorPointer);
  EXPECT_EQ(DrawnTexture(), Texture("gui_cursors_hand")->GetSurface()->GetDeviceTexture()) << "until the update";
  m_Cursor.Update();
  EXPECT_EQ(k47test::DrawnCorners(DrawAt(7, 9)), Centred(7, 9, 9, 9));
  EXPECT_EQ(DrawnTexture(), Texture("gui_cursors_pointer")->GetSurface()->GetDeviceTexture());

  // Off again: the system cursor comes back and nothing is drawn.
  m_Adapter.Calls.clear();
  m_Cursor.EnableCustomCursors(false);
  m_Cursor.Update();
  EXPECT_EQ(m_Adapter.Calls, (std::vector<std::string>{"type 0 apply"}));
  EXPECT_TRUE(DrawAt(7, 9).empty());
}

// None draws nothing; a type whose texture is not declared has no image; a hidden cursor
// draws nothing; a type outside the table changes nothing that is shown.
TEST_F(CursorTest, TypesWithoutAnImageDrawNothingAndUnknownTypesChangeNothing) {
  const struct {
    int type;
    bool hidden;
    const char* shows;  // texture id, or null for nothing drawn
  } cases[] = {{CCursor::CursorNone, false, nullptr},
               {CCursor::CursorText, false, nullptr},
               {CCursor::CursorHourglass, true, nullptr},
               {CCursor::CursorHourglass, false, "gui_cursors_hourglass"},
               {7, false, "gui_cursors_hand"},
               {-3, false, "gui_cursors_hand"}};
  for (const auto& c : cases) {
    ShowCustomCursors(CCursor::CursorHand);
    m_Cursor.HideCursor(c.hidden);
    m_Cursor.SetCursor(c.type);
    m_Cursor.Update();
    EXPECT_EQ(m_Cursor.GetCursor(), c.type);
    const bool drawn = !DrawAt(50, 50).empty();
    EXPECT_EQ(drawn, c.shows != nullptr) << c.type;
    if (c.shows && drawn) {
      EXPECT_EQ(DrawnTexture(), Texture(c.shows)->GetSurface()->GetDeviceTexture()) << c.type;
    }
  }
}

TEST_F(CursorTest, AMoveResetsTheTypeToThePointerUnlessHidden) {
  m_Cursor.SetCursor(CCursor::CursorHand);
  m_Cursor.OnMouseMove({3, 4});
  EXPECT_EQ(m_Cursor.GetCursor(), CCursor::CursorPointer);
  EXPECT_EQ(m_Cursor.GetPosition(), vq::misc::Vector<int>(3, 4));
  m_Cursor.HideCursor(true);
  m_Cursor.SetCursor(CCursor::CursorHand);
  m_Cursor.OnMouseMove({5, 6});
  EXPECT_EQ(m_Cursor.GetCursor(), CCursor::CursorHand);
  EXPECT_EQ(m_Cursor.GetPosition(), vq::misc::Vector<int>(5, 6));
}

// The cursor keeps its own copy of a custom texture: the copy holds the surface, so the
// texture a script gave may go; the new image shows from the next update.
TEST_F(CursorTest, ACustomCursorShowsItsOwnCopyFromTheNextUpdate) {
  ShowCustomCursors(CCursor::CursorPointer);
  vq::graphics::CSurface* surface = Texture("custom_arrow")->GetSurface();
  const int held = surface->GetRefCount();
  auto given = std::make_unique<vq::graphics::CTexture>(*Texture("custom_arrow"));
  m_Cursor.SetCustomCursor(given.get());
  EXPECT_EQ(m_Cursor.GetCursor(), CCursor::CursorCustom);
  given.reset();
  EXPECT_EQ(surface->GetRefCount(), held + 1) << "the cursor's copy holds the surface";
  DrawAt(20, 20);
  EXPECT_EQ(DrawnTexture(), Texture("gui_cursors_pointer")->GetSurface()->GetDeviceTexture()) << "until the update";

  m_Cursor.Update();
  EXPECT_EQ(k47test::DrawnCorners(DrawAt(20, 20)), Centred(20, 20, 6, 8));
  EXPECT_EQ(DrawnTexture(), surface->GetDeviceTexture());

  // Without a texture the custom cursor draws nothing. Scripts may give nil: found by the script
  // fuzzer, this reached a development assertion, which failed the test without a recorder.
  m_Cursor.SetCustomCursor(nullptr);
  m_Cursor.Update();
  EXPECT_TRUE(DrawAt(20, 20).empty());
  EXPECT_EQ(surface->GetRefCount(), held) << "the copy is gone with the image";
}

// The drawn cursor in GUI coordinates: letterbox bars of a window show none, the edges of the
// logical screen count as on it, and the window's scale is taken out.
TEST(CursorPlacement, NoImageOverTheBarsOfAWindowAndGuiCoordinatesInside) {
  const struct {
    vq::u32 width, height;
    int x, y;
    bool drawn;
    float guiX, guiY;
  } cases[] = {
      {1280, 768, 100, 300, false, 0, 0},   // over the left bar (the screen starts at 128)
      {1280, 768, 127, 300, false, 0, 0},   {1280, 768, 128, 300, true, 0, 300},
      {1280, 768, 1152, 767, true, 1024, 767}, {1280, 768, 1153, 300, false, 0, 0},
      {1024, 900, 500, 67, true, 500, 0},   {1024, 900, 500, 66, false, 0, 0},  // bars above and below (66.5)
      {2048, 1536, 201, 101, true, 100, 50},  // twice the size: halved, truncated
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.x) + "," +
                 std::to_string(c.y));
    k47test::CRecordingRenderer renderer(c.width, c.height);
    k47test::CTestTexturesUse textures;
    k47test::CRecordingAdapter adapter;
    CCursor cursor;
    ShowCustom(cursor, adapter, CCursor::CursorHourglass);
    adapter.PointAt(c.x, c.y);
    cursor.Draw(&renderer.Renderer());
    const std::vector<vq::graphics::ScreenVertex> drawn = renderer.Vertices();
    ASSERT_EQ(!drawn.empty(), c.drawn);
    if (c.drawn) {
      // The 4 x 4 image's top-left corner in window pixels, back in logical pixels.
      const vq::misc::Vector<float>& scale = renderer.Renderer().GetScale();
      const vq::misc::Rect<float> active = renderer.Renderer().GetActiveRect();
      float left = drawn[0].x, top = drawn[0].y;
      for (const auto& v : drawn) {
        left = std::min(left, v.x);
        top = std::min(top, v.y);
      }
      EXPECT_NEAR((left + 0.5f - active.X) / scale.x + 2, c.guiX, 0.01f);
      EXPECT_NEAR((top + 0.5f - active.Y) / scale.y + 2, c.guiY, 0.01f);
    }
  }
}

// Through the widget manager: the type goes back to the pointer before the widgets see a
// move, and a type a widget chooses during the move is shown at once and stays for the frame.
TEST(CursorThroughWidgets, ATypeChosenDuringAMoveShowsAtOnceAndStaysForTheFrame) {
  class CHandWidget : public k47test::CProbeWidget {
   public:
    using CProbeWidget::CProbeWidget;
    bool OnMouseMove(const vq::misc::Vector<int>& _pos, int _modifiers, bool _broadcast) override {
      CCursor::Instance()->SetCursor(CCursor::CursorHand);
      return CProbeWidget::OnMouseMove(_pos, _modifiers, _broadcast);
    }
  };
  using namespace vq::core::win;
  k47test::CRecordingAdapter adapter;
  CCursor& cursor = *CCursor::Instance();
  cursor.SetSystemIntegration(&adapter);
  boost::intrusive_ptr<vq::gui::CBaseWindow> window(new vq::gui::CBaseWindow("main"));
  boost::intrusive_ptr<CHandWidget> hand(new CHandWidget("hand"));
  hand->SetOffset(100, 100);
  hand->SetSize(50, 50);
  window->AddWidget(hand);
  vq::gui::CWidgetManager manager;
  manager.SetScreenTransform(vq::misc::Rect<float>(100, 50, 512, 384), vq::misc::Vector<float>(0.5f, 0.5f));
  manager.SetMainWindow(window);
  manager.Update();

  manager.ProcessMessage(nullptr, WM_MOUSEMOVE, 0, MakeLParam(160, 110));  // logical (120, 120)
  EXPECT_EQ(cursor.GetCursor(), CCursor::CursorHand);
  EXPECT_EQ(cursor.GetPosition(), vq::misc::Vector<int>(120, 120));
  EXPECT_EQ(adapter.Calls, (std::vector<std::string>{"type 1 apply"}));
  manager.Update();
  cursor.Update();
  EXPECT_EQ(adapter.Calls.back(), "type 1 apply") << "the frame's update keeps it";

  manager.ProcessMessage(nullptr, WM_MOUSEMOVE, 0, MakeLParam(110, 60));  // logical (20, 20)
  EXPECT_EQ(cursor.GetCursor(), CCursor::CursorPointer);
  EXPECT_EQ(adapter.Calls.back(), "type 0 apply");
  cursor.SetSystemIntegration(nullptr);
}

// The drawn cursor through Mesa: the clear band of the pointer shows the frame under it.
class CursorImageTest : public k47test::HiddenWindowSuite<64, 48> {};

TEST_F(CursorImageTest, TheDrawnPointerMatchesTheExpectedImage) {
  ASSERT_NE(s_Window, nullptr) << "no OpenGL 3.3 context (SDL_VIDEODRIVER=offscreen?)";
  vq::graphics::CRenderer renderer;
  renderer.SetLinks(WindowLinks());
  renderer.SetSourceResolution(32, 24);  // shown at twice its size
  ASSERT_TRUE(renderer.InitWindow(false, true, 64, 48));
  ASSERT_TRUE(renderer.BeginScene());
  k47test::CTestTexturesUse textures;
  renderer.RenderFilledPoly4(vq::misc::Poly4FromRect(vq::misc::Rect<float>(0, 0, 32, 24)), 0xFF3050A0u);
  k47test::CRecordingAdapter adapter;
  CCursor cursor;
  ShowCustom(cursor, adapter, CCursor::CursorPointer);
  adapter.PointAt(30, 20);  // logical (15, 10)
  cursor.Draw(&renderer);
  const std::string difference =
      k47test::CompareWithExpected(Capture(renderer), k47test::DataPath("gui/cursor_pointer.png"), 2);
  EXPECT_TRUE(difference.empty()) << difference;
}

}  // namespace
