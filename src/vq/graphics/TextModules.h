// The seven walk modules of the text render: drawing glyphs, selection, underline and
// strike-through, and finding a character's rectangle, hit-testing and measuring.
#pragma once
#include "vq/graphics/TextRender.h"

namespace vq::graphics {

// Collects glyph quads during the walk and draws them at End. The colours and the texture check
// are fixed at Begin.
class CTextRender::WalkModuleNormalRender : public WalkModule {
 public:
  bool Begin(WalkContext& _ctx) override;
  bool OnLine(WalkContext& _ctx, u32 _line, u32 _y, u32 _x, u32 _width) override;
  bool OnChar(WalkContext& _ctx, const CharInfo& _info) override;
  bool End(WalkContext& _ctx) override;

 private:
  bool m_HasTexture = false;
  std::vector<TextVertex> m_Vertices;
  u32 m_PlainColor = 0;
  u32 m_SelectedColor = 0;
};

class CTextRender::WalkModuleSelectionRender : public WalkModule {
 public:
  bool Begin(WalkContext& _ctx) override;
  bool OnLine(WalkContext& _ctx, u32 _line, u32 _y, u32 _x, u32 _width) override;
  bool OnChar(WalkContext& _ctx, const CharInfo& _info) override;
  bool End(WalkContext& _ctx) override;

 private:
  void Flush(WalkContext& _ctx);
  bool m_RunOpen = false;
  // Meaningful only while m_RunOpen is set; the width grows as further selected characters follow.
  float m_Run[4] = {};  // x, y, width, height
};

class CTextRender::WalkModuleCharPosCalculator : public WalkModule {
 public:
  // The result is written on every visited character, so it must outlive the walk.
  void Setup(vq::misc::Rect<int>* _result, s32 _wanted) {
    m_Result = _result;
    m_Wanted = _wanted;
  }
  bool OnChar(WalkContext& _ctx, const CharInfo& _info) override;

 private:
  vq::misc::Rect<int>* m_Result = nullptr;
  s32 m_Wanted = 0;
};

class CTextRender::WalkModuleHitTester : public WalkModule {
 public:
  // The starting best distance. In inexact mode, a character farther than this from the point is
  // never chosen.
  static constexpr u32 kNoDistance = 1000000;
  void Setup(s32 _px, s32 _py, bool _exact, s32* _index, bool* _leftHalf, bool* _upperHalf);
  bool OnChar(WalkContext& _ctx, const CharInfo& _info) override;

 private:
  u32 m_Best = kNoDistance;
  bool m_Exact = false;
  // Output pointers, written on a hit or on a nearer centre; they must outlive the walk.
  s32* m_Index = nullptr;
  bool* m_LeftHalf = nullptr;
  bool* m_UpperHalf = nullptr;
  s32 m_Px = 0;
  s32 m_Py = 0;
};

class CTextRender::WalkModuleTextSizeCalculator : public WalkModule {
 public:
  // Both outputs are only raised, never reset, so the caller zeroes them first.
  void Setup(s32* _width, s32* _height) {
    m_Width = _width;
    m_Height = _height;
  }
  bool OnLine(WalkContext& _ctx, u32 _line, u32 _y, u32 _x, u32 _width) override;

 private:
  s32* m_Width = nullptr;
  s32* m_Height = nullptr;
};

// Draws one line per text line from OnLine, without any per-character calls.
class CTextRender::WalkModuleUnderlineRender : public WalkModule {
 public:
  bool OnLine(WalkContext& _ctx, u32 _line, u32 _y, u32 _x, u32 _width) override;
};

class CTextRender::WalkModuleStrikethroughRender : public WalkModule {
 public:
  bool OnLine(WalkContext& _ctx, u32 _line, u32 _y, u32 _x, u32 _width) override;
};

}  // namespace vq::graphics
