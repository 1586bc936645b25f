// A clip object that draws a text of the string table in a box, over an optional background.
// A text larger than its declared box grows the box, and with it the object's contour in
// every key point, about the anchor its flags choose.
#pragma once
#include <string>

#include "vq/misc/Rect.h"
#include "vq/misc/animation/ClipObject.h"

namespace vq::graphics {
class CFont;
class CTexture;
}  // namespace vq::graphics

namespace vq::misc::anim {

class CTextObject : public CClipObject {
 public:
  enum ObjectTextFlags : u32 {
    TextFlagAlignLeft = 1,
    TextFlagCenterH = 2,
    TextFlagAlignRight = 4,
    TextFlagAlignTop = 8,
    TextFlagCenterV = 16,
    TextFlagAlignBottom = 32,
    TextFlagKeepLeft = 64,
    TextFlagKeepCenterH = 128,
    TextFlagKeepRight = 256,
    TextFlagKeepTop = 512,
    TextFlagKeepCenterV = 1024,
    TextFlagKeepBottom = 2048,
    TextFlagMultiline = 4096,
  };
  // Centred both ways, resized about the centre, words wrapped.
  static constexpr u32 DefaultTextFlags = 0x1492;
  static constexpr float DefaultInset = 5.0f;

  CTextObject() = default;
  CTextObject(const CTextObject& _other) = default;

  static const char* GetClassType() { return "text"; }
  // The renderer's text flags for object text flags.
  static u32 RendererFlags(u32 _flags);

  void Draw(graphics::CRenderer* _renderer) override;
  Vector<float> GetPos() const override { return m_Location.position; }
  void SetPoly(const Poly<4>& _poly) override { m_Location.contour = _poly; }
  Poly<4> GetPoly() const override { return m_Location.contour; }
  void ResetPoly() override;
  void SetAngle(float _angle) override { m_Location.angle = _angle; }
  float GetAngle() const override { return m_Location.angle; }
  void SetColor(const graphics::Color& _color) override { m_Color = _color; }
  graphics::Color GetColor() const override { return m_Color; }
  void SetAdditiveBlend(bool _additive) override { m_Additive = _additive; }
  bool IsAdditiveBlend() const override { return m_Additive; }
  u32 GetFlipFlags() const override { return m_FlipFlags; }
  void SetFlipFlags(u32 _flags) override { m_FlipFlags = _flags; }
  u32 GetCustomFlags() const override { return 0; }
  void SetCustomFlags(u32) override {}
  Location GetLocation() const override { return m_Location; }
  void Load(const ClipObjectBase* _object, const LoadPathHelper& _paths) override;
  const char* GetType() const override { return GetClassType(); }
  CClipObject* Clone() const override { return new CTextObject(*this); }
  void ApplyPos(const Vector<float>& _pos) override { m_Location.position = _pos; }

  // References to the string table ("$12") are replaced; the box grows to fit the text.
  void SetText(const char* _text);
  void SetText(const std::u16string& _text);
  const std::u16string& GetText() const { return m_Text; }
  const std::string& GetRawText() const { return m_RawText; }
  // An unknown font id leaves the font as it was.
  void SetFont(const Id& _id);
  void SetFont(graphics::CFont* _font) { m_Font = _font; }
  graphics::CFont* GetFont() const { return m_Font; }
  const char* GetFontId() const;
  void SetBackground(const Id& _id);
  void SetBackground(graphics::CTexture* _texture) { m_Background = _texture; }
  graphics::CTexture* GetBackground() const { return m_Background; }
  const char* GetBackgroundId() const;
  void SetBackgroundColor(const graphics::Color& _color) { m_BackgroundColor = _color; }
  const graphics::Color& GetBackgroundColor() const { return m_BackgroundColor; }
  // Left, top, right and bottom margins of the background around the bounds.
  void SetInsets(const Rect<float>& _insets) { m_Insets = _insets; }
  const Rect<float>& GetInsets() const { return m_Insets; }
  // With _rescale the contour (in every key point) grows or shrinks with the bounds.
  void SetBounds(const Rect<float>& _bounds, bool _rescale);
  const Rect<float>& GetBounds() const { return m_Bounds; }
  void SetTextFlags(u32 _flags) { m_TextFlags = _flags; }
  u32 GetTextFlags() const { return m_TextFlags; }
  void AddTextFlags(u32 _flags) { m_TextFlags |= _flags; }
  void RemTextFlags(u32 _flags) { m_TextFlags &= ~_flags; }

 private:
  void UpdateLayout();
  void ScaleLocation(Location& _location, float _sx, float _sy) const;

  Location m_Location;
  graphics::Color m_Color;
  bool m_Additive = false;
  u32 m_FlipFlags = 0;
  graphics::CFont* m_Font = nullptr;
  std::string m_RawText;
  std::u16string m_Text;
  u32 m_TextFlags = DefaultTextFlags;
  Rect<float> m_Bounds;
  Rect<float> m_Insets{DefaultInset, DefaultInset, DefaultInset, DefaultInset};
  graphics::CTexture* m_Background = nullptr;
  graphics::Color m_BackgroundColor;
};

}  // namespace vq::misc::anim
