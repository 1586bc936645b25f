// The engine's 2-D renderer: maps the logical screen onto the window with a uniform scale
// and letterbox bars, creates and recovers the device, frames each scene and draws lines,
// rectangles, quads and textured pieces through the state stacks.
#pragma once
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "vq/graphics/Color.h"
#include "vq/graphics/RenderDevice.h"
#include "vq/graphics/RendererState.h"
#include "vq/graphics/UVRect.h"
#include "vq/misc/FloatMatrix.h"
#include "vq/misc/Poly.h"
#include "vq/misc/Rect.h"
#include "vq/misc/TrackedList.h"
#include "vq/misc/Vector.h"

namespace vq::graphics {

class CPixelShader;
class CSurface;
class CTexture;
class CTextRender;
class CFont;

// What the renderer asks of its neighbours (the application, the system integration, the
// texture manager, the widget manager). Each is optional: an empty one does nothing.
struct RendererLinks {
  // The platform window the device draws into.
  std::function<void*()> MainWindow;
  // The window's client size in pixels.
  std::function<bool(u32& _width, u32& _height)> ClientSize;
  // The application's screen-mode change (fullscreen, 32 bpp, width, height; 0 0: current).
  std::function<void(bool, bool, u32, u32)> ChangeScreenMode;
  // The application's logical screen size, for a windowed screen-mode change.
  std::function<misc::Vector<int>()> SourceResolution;
  // Surfaces release their device textures: all of them, or the default-pool ones only.
  std::function<void(bool _defaultPoolOnly)> ReleaseSurfaces;
  // The widget manager maps mouse positions back to logical coordinates.
  std::function<void(const misc::Rect<float>& _active, const misc::Vector<float>& _scale)> ScreenTransformChanged;
};

class CRenderer {
 public:
  using ResolutionsT = misc::CTrackedList<Resolution>;

  CRenderer();
  ~CRenderer();
  CRenderer(const CRenderer&) = delete;
  CRenderer& operator=(const CRenderer&) = delete;

  void SetLinks(RendererLinks _links) { m_Links = std::move(_links); }

  // Window and screen.
  bool InitWindow(bool _fullscreen, bool _is32Bpp, u32 _width, u32 _height);
  bool InitGraphics();
  void ReleaseGraphics(bool _defaultPoolOnly);
  void UpdateWindowInfo();
  void SetSourceResolution(u32 _width, u32 _height);
  misc::Vector<int> GetSourceResolution() const;
  void SetKeepAspect(bool _keep);
  misc::Rect<float> GetActiveRect() const;
  const misc::Vector<float>& GetScale() const { return m_AspectK; }
  bool IsFullscreen() const { return m_IsFullscreen; }
  bool Is32BPP() const { return m_Is32Bpp; }
  u32 GetWidth() const { return m_Width; }
  u32 GetHeight() const { return m_Height; }
  void EnumerateResolutions();
  void GetAvailableResolutions(ResolutionsT& _resolutions) const { _resolutions = m_Resolutions; }
  void RequestScreenMode(bool _is32Bpp);
  void ProcessScreenModeRequest();

  // Scene.
  bool BeginScene();
  bool EndScene();
  void Flush();
  void Clear(const Color& _color);
  // A surface made as a render target (flag 8), or null for the back buffer.
  void SetRenderTarget(CSurface* _surface);
  // Copies a rectangle of the back buffer (logical coordinates; empty: the whole window)
  // into a new array the caller frees with delete[]. Call before EndScene.
  bool CaptureBackBuffer(u32*& _pixels, u32& _width, u32& _height, const misc::Rect<int>& _area);

  // State.
  void PushState() { m_State->Push(); }
  void PopState() { m_State->Pop(); }
  void ApplyMatrix(const misc::FloatMatrix& _matrix) { m_State->ApplyMatrix(_matrix); }
  const misc::FloatMatrix& GetMatrix() const { return m_State->GetMatrix(); }
  void PushMatrix() { m_State->PushMatrix(); }
  void PopMatrix() { m_State->PopMatrix(); }
  void SetColor(const Color& _color) { m_State->SetColor(_color); }
  const Color& GetColor() const { return m_State->GetColor(); }
  void PushColor() { m_State->PushColor(); }
  void PopColor() { m_State->PopColor(); }
  void SetBlendMode(int _mode) { m_State->SetBlendMode(_mode); }
  int GetBlendMode() const { return m_State->GetBlendMode(); }
  void PushBlendMode() { m_State->PushBlendMode(); }
  void PopBlendMode() { m_State->PopBlendMode(); }
  void SetPixelShader(CPixelShader* _shader) { m_State->SetPixelShader(_shader); }
  void SetClipPoly(const misc::Poly<4>& _quad) { m_State->SetClipPoly(_quad); }

  CRendererState& GetState() { return *m_State; }
  CRenderDevice& GetRenderDevice() { return *m_RenderDevice; }

  // Drawing (logical coordinates).
  void RenderLine(const misc::Vector<float>& _a, const misc::Vector<float>& _b, const Color& _color);
  void RenderRect(const misc::Rect<float>& _rect, const Color& _color);
  void RenderFilledPoly4(const misc::Poly<4>& _quad, const Color& _color);
  // Textures: by frame, by source rectangle in surface pixels (an empty one: the whole
  // texture) or by texture coordinates. A null texture, or one whose surface has no device
  // texture, draws nothing.
  void RenderTexture(CTexture* _texture, float _x, float _y, u32 _frame, const Color& _color);
  void RenderTexture(CTexture* _texture, const misc::Rect<float>& _rect, u32 _frame, const Color& _color);
  void RenderTexture(CTexture* _texture, const misc::Poly<4>& _quad, u32 _frame, const Color& _color);
  void RenderTexture(CTexture* _texture, float _x, float _y, const misc::Rect<short>& _source,
                     const Color& _color);
  void RenderTexture(CTexture* _texture, const misc::Rect<float>& _rect, const misc::Rect<short>& _source,
                     const Color& _color);
  void RenderTexture(CTexture* _texture, const misc::Poly<4>& _quad, const misc::Rect<short>& _source,
                     const Color& _color);
  void RenderTexture(CTexture* _texture, const misc::Rect<float>& _rect, const UVRect& _uv, const Color& _color);
  void RenderTexture(CTexture* _texture, const misc::Poly<4>& _quad, const UVRect& _uv, const Color& _color);
  void RenderTextureBox(CTexture* _texture, const misc::Rect<float>& _rect, u32 _frame, const Color& _color);
  void RenderTextureBox(CTexture* _texture, const misc::Rect<float>& _rect, const misc::Rect<short>& _source,
                        const Color& _color);
  void RenderTextureBox(CTexture* _texture, const misc::Rect<float>& _rect, const UVRect& _uv, const Color& _color);
  void RenderTriangle(CTexture* _texture, const misc::Vector<float> _positions[3],
                      const misc::Vector<float> _uvs[3], const Color& _color);

  // Text placed around (x, y): halign/valign 0 centre, 1 end there, others start there.
  // _unused is kept for the callers, which all pass 1.
  void RenderString(CFont* _font, const std::u16string& _text, float _x, float _y, int _halign,
                    int _valign, float _unused, const Color& _color, const Color& _secondColor);
  void RenderString(CFont* _font, const char16_t* _text, float _x, float _y, int _halign, int _valign,
                    float _unused, const Color& _color, const Color& _secondColor);
  // Passes everything to the text renderer; false for a null font.
  bool RenderText(CFont* _font, const std::u16string& _text, const misc::Rect<int>& _rect, u32 _flags,
                  u32 _length, const Color& _textColor, const Color& _lineBackgroundColor,
                  const Color& _selectedTextColor, const Color& _selectionColor, s32 _selectionFirst,
                  s32 _selectionLast);
  bool RenderText(CFont* _font, const char16_t* _text, const misc::Rect<int>& _rect, u32 _flags, u32 _length,
                  const Color& _textColor, const Color& _lineBackgroundColor, const Color& _selectedTextColor,
                  const Color& _selectionColor, s32 _selectionFirst, s32 _selectionLast);

  // Textured drawing on a device texture (null draws nothing).
  void RenderTexture(CDeviceTexture* _texture, const misc::Rect<float>& _rect, const UVRect& _uv,
                     const Color& _color);
  void RenderTexture(CDeviceTexture* _texture, const misc::Poly<4>& _quad, const UVRect& _uv,
                     const Color& _color);
  // The nine-part box of a piece of _pieceWidth x _pieceHeight texture pixels (_uv).
  void RenderTextureBox(CDeviceTexture* _texture, float _pieceWidth, float _pieceHeight,
                        const misc::Rect<float>& _rect, const UVRect& _uv, const Color& _color);

  // The source rectangle of a surface (pixels) in texture coordinates.
  static UVRect SourceToUV(const misc::Rect<short>& _source, u32 _surfaceWidth, u32 _surfaceHeight);

 private:
  void CalcAspect();
  // A mode switch the display refused, or a window sized other than asked, leaves the device
  // with a back buffer of its own size: that is the size drawn into (unknown to a layer
  // reporting 0).
  void TakeBackBufferSize();
  bool CheckDevice();
  // The draw colour: the given one times the current one; for textured draws a white
  // given colour takes the current one as it is.
  bool DrawColor(const Color& _color, bool _textured, u32& _argb) const;
  // The surface's device texture is asked for only when something is left to draw (it
  // uploads on demand).
  void Submit(ScreenVertex* _vertices, u32 _count, u32 _type, CDeviceTexture* _texture,
              CSurface* _surface = nullptr);
  void BuildRect(ScreenVertex* _v, const misc::Rect<float>& _rect, const UVRect& _uv, u32 _argb) const;
  u32 BuildQuad(ScreenVertex* _v, const misc::Poly<4>& _quad, const UVRect& _uv, u32 _argb) const;
  void RenderBox(CDeviceTexture* _texture, CSurface* _surface, float _pieceWidth, float _pieceHeight,
                 const misc::Rect<float>& _rect, const UVRect& _uv, const Color& _color);
  // The frame's or source rectangle's coordinates; false when the texture cannot draw.
  static bool FrameUV(CTexture* _texture, u32 _frame, UVRect& _uv);
  static bool SourceUV(CTexture* _texture, const misc::Rect<short>& _source, bool _emptyMeansWhole, UVRect& _uv);

  bool m_KeepAspect = true;
  bool m_IsFullscreen = false;
  u32 m_Width = 0;
  u32 m_Height = 0;
  bool m_Is32Bpp = false;
  ResolutionsT m_Resolutions;
  std::unique_ptr<CRendererState> m_State;
  std::unique_ptr<CTextRender> m_TextRender;
  std::unique_ptr<CRenderDevice> m_RenderDevice;
  bool m_DeviceLost = false;
  u32 m_SourceWidth = 0;
  u32 m_SourceHeight = 0;
  misc::Vector<float> m_AspectK{1.0f, 1.0f};
  misc::Vector<float> m_AspectOffset{0.0f, 0.0f};
  bool m_ScreenModeRequested = false;
  bool m_RequestedIs32Bpp = false;
  RendererLinks m_Links;
};

// Pushes the renderer's state for a scope and goes back to the depth it found at the end, so
// a script drawing inside the scope that pushes or pops unevenly leaves the frame as it was.
class CRenderStateGuard {
 public:
  explicit CRenderStateGuard(CRenderer& _renderer)
      : m_Renderer(_renderer), m_Depth(_renderer.GetState().GetDepth()) {
    m_Renderer.PushState();
  }
  ~CRenderStateGuard() { m_Renderer.GetState().PopTo(m_Depth); }
  CRenderStateGuard(const CRenderStateGuard&) = delete;
  CRenderStateGuard& operator=(const CRenderStateGuard&) = delete;

 private:
  CRenderer& m_Renderer;
  s32 m_Depth;
};

}  // namespace vq::graphics
