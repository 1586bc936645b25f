// The renderer's drawing state: matrix, colour, clip region, blend mode and pixel shader,
// each on a fixed stack, and the screen matrix from the logical screen to window pixels.
#pragma once
#include "vq/graphics/ClipPoly.h"
#include "vq/graphics/Color.h"
#include "vq/graphics/DeviceTypes.h"
#include "vq/graphics/StateStack.h"
#include "vq/misc/FloatMatrix.h"
#include "vq/misc/Poly.h"

namespace vq::graphics {

class CPixelShader;

class CRendererState {
 public:
  CRendererState();

  void Reset();
  void Push();
  void Pop();
  // Entries pushed above the base ones (the least of the stacks, which single pushes of a
  // matrix or colour may leave apart); Push keeps every entry readable up to MaxDepth.
  s32 GetDepth() const;
  static constexpr s32 MaxDepth = StateStack<int>::MaxSize - 2;
  // Pops until the depth is _depth again; nothing when it is there or below.
  void PopTo(s32 _depth);

  void ApplyMatrix(const misc::FloatMatrix& _matrix);
  const misc::FloatMatrix& GetMatrix() const { return m_Matrices.GetTop(); }
  void PushMatrix() { m_Matrices.Push(m_Matrices.GetTop()); }
  void PopMatrix() { m_Matrices.Pop(); }

  void SetColor(const Color& _color) { m_Colors.GetTop() = _color; }
  const Color& GetColor() const { return m_Colors.GetTop(); }
  void PushColor() { m_Colors.Push(m_Colors.GetTop()); }
  void PopColor() { m_Colors.Pop(); }

  void SetBlendMode(int _mode) { m_BlendModes.GetTop() = _mode; }
  int GetBlendMode() const { return m_BlendModes.GetTop(); }
  void PushBlendMode() { m_BlendModes.Push(m_BlendModes.GetTop()); }
  void PopBlendMode() { m_BlendModes.Pop(); }

  void SetPixelShader(CPixelShader* _shader) { m_Shaders.GetTop() = _shader; }
  CPixelShader* GetPixelShader() const { return m_Shaders.GetTop(); }

  void SetClipPoly(const misc::Poly<4>& _quad);
  // The current clip region; null when nothing is clipped.
  const ClipPoly* GetClipPoly() const;
  void SetScreenMatrix(const misc::Vector<float>& _scale, const misc::Vector<float>& _offset);
  // From the logical screen to window pixels; drawers that transform their own batches
  // (particles) apply the top matrix, then this one.
  const misc::FloatMatrix& GetScreenMatrix() const { return m_ScreenMatrix; }

  // To window pixels, clipped, shifted by half a pixel; room for MaxClippedVertices.
  void TransformAndClip(ScreenVertex* _vertices, u32& _count) const;
  // The clipping alone, on vertices already in window pixels.
  void ClipVertices(ScreenVertex* _vertices, u32& _count) const;

 private:
  StateStack<misc::FloatMatrix> m_Matrices;
  StateStack<Color> m_Colors;
  StateStack<ClipPoly> m_Clips;
  StateStack<int> m_BlendModes;
  // Pointers, not ints: a pointer never travels through an integer of another width.
  StateStack<CPixelShader*> m_Shaders;
  misc::FloatMatrix m_ScreenMatrix;
};

}  // namespace vq::graphics
