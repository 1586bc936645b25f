// Scripts against a host bound by vq::lua::BindVQ, with the table "test" handing them what
// the engine would: the recording renderer, the program's test textures, the mono font and
// timers and groups of the time manager (made and destroyed on request).
#pragma once
#include <memory>

#include "MiscBindFixture.h"
#include "support/RecordingRenderer.h"
#include "support/SteppedClock.h"
#include "support/TestSupport.h"
#include "support/TestTextures.h"
#include "vq/core/TextureManager.h"
#include "vq/core/TimeManager.h"
#include "vq/graphics/FontTestFonts.h"
#include "vq/lua/ProcessWideClasses.h"
#include "vq/lua/vexbind/impl/Push.h"

namespace k47test {

// A red 4x2 picture and an animated strip of three 2x2 frames (red, green, blue).
inline const CTextureDeclaration g_BindRed(SolidTexture("bind_red", 4, 2, 0xFFFF0000));
inline const CTextureDeclaration g_BindStrip(StripTexture("bind_strip", 2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF}));

class GraphicsBindTest : public BoundLuaTest {
 protected:
  void SetUp() override {
    BoundLuaTest::SetUp();
    s_Fixture = this;
    // Text draws need a glyph texture; where the glyphs sit in it does not matter here.
    m_Font->font.m_Texture = vq::core::CTextureManager::Instance()->GetItem("bind_red");
    Bind([](vexbind::CHost& _host) {
      vexbind::Namespace test("test");
      // The core binder publishes the timer classes; until it runs here the test does.
      if (!vexbind::i::ClassOf<vq::core::CTimer>(&_host)) test.AddClass(vexbind::Class<vq::core::CTimer>("CTimer"));
      if (!vexbind::i::ClassOf<vq::core::CGroupTimer>(&_host)) {
        test.AddClass(vexbind::Class<vq::core::CGroupTimer>("CGroupTimer"));
      }
      test.AddFunction(vexbind::Function("Renderer", &RendererForScripts))
          .AddFunction(vexbind::Function("Texture", &TextureForScripts))
          .AddFunction(vexbind::Function("Font", &FontForScripts))
          .AddFunction(vexbind::Function("NewTimer", &NewTimer))
          .AddFunction(vexbind::Function("RemoveTimer", &RemoveTimer))
          .AddFunction(vexbind::Function("NewGroup", &NewGroup))
          .AddFunction(vexbind::Function("RemoveGroup", &RemoveGroup));
      _host.Bind(test);
    });
  }
  void TearDown() override {
    BoundLuaTest::TearDown();
    s_Fixture = nullptr;
  }

  vq::graphics::CRenderer& Renderer() { return m_Renderer.Renderer(); }
  const std::vector<RecordedDraw>& Draws() { return m_Renderer.Draws(); }
  vq::graphics::CFont& Font() { return m_Font->font; }

  CSteppedClock m_Clock;
  CRecordingRenderer m_Renderer;
  CTestTexturesUse m_Textures;
  std::unique_ptr<TestFont> m_Font = MakeMonoFont();

 private:
  static vq::graphics::CRenderer* RendererForScripts() { return &s_Fixture->Renderer(); }
  static vq::graphics::CTexture* TextureForScripts(const char* _id) {
    return vq::core::CTextureManager::Instance()->GetItem(_id);
  }
  static vq::graphics::CFont* FontForScripts() { return &s_Fixture->Font(); }
  static vq::core::CTimer* NewTimer() { return vq::core::CTimeManager::Instance()->AttachTimer(nullptr); }
  static void RemoveTimer(vq::core::CTimer* _timer) { vq::core::CTimeManager::Instance()->RemoveTimer(_timer); }
  static vq::core::CGroupTimer* NewGroup() { return vq::core::CTimeManager::Instance()->AttachGroupTimer("", nullptr); }
  static void RemoveGroup(vq::core::CGroupTimer* _group) {
    vq::core::CTimeManager::Instance()->RemoveGroupTimer(_group);
  }

  static inline GraphicsBindTest* s_Fixture = nullptr;
};

}  // namespace k47test
