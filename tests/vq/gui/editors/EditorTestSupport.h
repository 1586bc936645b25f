// What the tests of the timeline and the transformation gizmo share: the control fixture
// (window, widget manager, recording renderer, stepped clock), input with modifiers through
// the widget manager, the clock font in the font manager, and lines read back from the draws.
#pragma once
#include <algorithm>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "../controls/ControlTestSupport.h"
#include "vq/graphics/FontManager.h"
#include "vq/graphics/FontTestFonts.h"
#include "vq/graphics/ResourceDeclarations.h"

namespace k47test {

// A font of MakeClockFont in the font manager under _id, declared at the first call for that
// id from its block written as a font image file; its glyph texture is "clock_glyphs", which
// the program declares (a white square: each glyph draws as a box).
inline vq::graphics::CFont* DeclaredClockFont(const std::string& _id, vq::s16 _advance) {
  static std::map<std::string, std::unique_ptr<TestFont>> s_Built;
  static std::vector<std::unique_ptr<vq::core::CResourceDeclarations>> s_Declarations;
  vq::core::CFontManager& fonts = *vq::core::CFontManager::Instance();
  if (s_Built.count(_id)) return fonts.GetItem(_id.c_str());
  const TestFont& built = *(s_Built[_id] = MakeClockFont(_advance));
  const std::string file = TestTexturesFolder() + "/" + _id + ".xml";
  WriteFile(file + ".bindump", std::string(built.block.begin(), built.block.end()));
  const std::string xml = "<?xml version='1.0'?><fonts><font id='" + _id + "' file='" + file +
                          "' image='clock_glyphs'/></fonts>";
  s_Declarations.push_back(std::make_unique<vq::core::CResourceDeclarations>());
  s_Declarations.back()->LoadFromMemory(xml.data(), xml.size(), nullptr);
  fonts.LoadResources(s_Declarations.back()->GetFonts(), nullptr);
  return fonts.GetItem(_id.c_str());
}

inline const CTextureDeclaration g_ClockGlyphs(SolidTexture("clock_glyphs", 256, 256, 0xFFFFFFFFu));

// "00:00" 30 pixels wide, and 60.
constexpr const char* ClockFontId = "clock";
constexpr const char* WideClockFontId = "wide_clock";

struct Line {
  float x1, y1, x2, y2;
  bool operator==(const Line& _other) const {
    return x1 == _other.x1 && y1 == _other.y1 && x2 == _other.x2 && y2 == _other.y2;
  }
};

inline std::ostream& operator<<(std::ostream& _out, const Line& _line) {
  return _out << "(" << _line.x1 << ", " << _line.y1 << ")-(" << _line.x2 << ", " << _line.y2 << ")";
}

// The lines drawn, in logical coordinates, in order.
inline std::vector<Line> DrawnLines(CRecordingRenderer& _renderer) {
  std::vector<Line> lines;
  for (const RecordedDraw& draw : _renderer.Draws()) {
    if (draw.Type != vq::graphics::PrimitiveLineList) continue;
    for (std::size_t v = 0; v + 1 < draw.Vertices.size(); v += 2)
      lines.push_back({draw.Vertices[v].x + 0.5f, draw.Vertices[v].y + 0.5f, draw.Vertices[v + 1].x + 0.5f,
                       draw.Vertices[v + 1].y + 0.5f});
  }
  return lines;
}

class EditorTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    ASSERT_NE(DeclaredClockFont(ClockFontId, 6), nullptr);
    ASSERT_NE(DeclaredClockFont(WideClockFontId, 12), nullptr);
  }

  // Input through the widget manager, both passes, with modifiers.
  void MoveWith(int _x, int _y, int _modifiers) { Manager().OnMouseMove(Vector<int>(_x, _y), _modifiers); }
  void PressWith(int _x, int _y, int _modifiers) {
    Manager().OnMouseDown(Vector<int>(_x, _y), CBaseWidget::LeftButton, _modifiers);
  }
  void ReleaseWith(int _x, int _y, int _modifiers) {
    Manager().OnMouseUp(Vector<int>(_x, _y), CBaseWidget::LeftButton, _modifiers);
  }
  // A press, moves in steps of at most 4 pixels along x and y, and the release.
  void Drag(int _fromX, int _fromY, int _toX, int _toY, int _modifiers = 0) {
    PressWith(_fromX, _fromY, _modifiers);
    int x = _fromX, y = _fromY;
    while (x != _toX || y != _toY) {
      x += std::clamp(_toX - x, -4, 4);
      y += std::clamp(_toY - y, -4, 4);
      MoveWith(x, y, _modifiers);
    }
    ReleaseWith(_toX, _toY, _modifiers);
  }
  // The events that reached the window since the last call.
  std::vector<std::string> TakeEvents() {
    std::vector<std::string> events;
    events.swap(m_Window->Events);
    return events;
  }
};

}  // namespace k47test
