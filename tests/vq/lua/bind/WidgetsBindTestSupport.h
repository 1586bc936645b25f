// What the widget binding tests share: a 40 x 20 image and the fixed-advance font as script
// globals ("img", "font"), and a parent widget ("parent") that records its children's events.
#pragma once
#include <string>
#include <vector>

#include "GuiBindTestSupport.h"
#include "support/MonoFont.h"
#include "support/TestTextures.h"
#include "vq/graphics/Font.h"
#include "vq/graphics/Image.h"

namespace k47test {

inline const CTextureDeclaration g_WidgetsRed(SolidTexture("widgets_red", 40, 20, 0xFFFF0000));

class CEventParent : public vq::gui::CWidget {
 public:
  CEventParent() : CWidget("parent") {}
  void OnChildAction(const char* _event, vq::gui::CWidget* _child) override {
    m_Events.push_back(std::string(_event) + ":" + (_child ? _child->GetId().c_str() : "?"));
  }
  std::vector<std::string> m_Events;
};

class WidgetsBindTest : public GuiBindTest {
 protected:
  void SetUp() override {
    GuiBindTest::SetUp();
    m_Image = vq::graphics::CImage("widgets_red");
    Global<vq::graphics::CImage>("img", &m_Image);
    Global<vq::graphics::CFont>("font", MonoFont());
    Global<vq::gui::CWidget>("parent", m_Parent.get());
  }
  void TearDown() override {
    Run("img = nil font = nil parent = nil");
    Collect();
    m_Parent->RemoveAllWidgets();
    m_Parent->Update();
    GuiBindTest::TearDown();
  }
  std::vector<std::string>& Events() { return m_Parent->m_Events; }

  CTestTexturesUse m_Textures;
  vq::graphics::CImage m_Image;
  boost::intrusive_ptr<CEventParent> m_Parent{new CEventParent};
};

}  // namespace k47test
