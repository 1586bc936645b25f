// Colours, blend modes and the two plain records that scripts only receive (texture
// coordinates and display modes).
#include "vq/graphics/Color.h"
#include "vq/graphics/RenderDevice.h"
#include "vq/graphics/DeviceTypes.h"
#include "vq/graphics/UVRect.h"
#include "vq/lua/GraphicsLuaBindParts.h"

namespace vq::graphics {

void DeclareBlendModes(vexbind::Namespace& _graphics) {
  // BlendNone stays unpublished: SetBlendMode takes any number, so scripts reach it as 1.
  _graphics.AddConstant(vexbind::Constant<BlendModes>("BlendNormal", BlendNormal))
      .AddConstant(vexbind::Constant<BlendModes>("BlendAdditive", BlendAdditive));
}

vexbind::i::GenericClass* DeclareColor() {
  using Product = Color (Color::*)(const Color&) const;
  using Scaled = Color (Color::*)(float) const;
  return vexbind::Class<Color>("Color")
      .Constructor<>()
      .Constructor<u32>()
      .Constructor<int, int, int>()
      .Constructor<s16, s16, s16, s16>()
      .ExplicitConstructor<const Color&>()
      .Operator(vexbind::OpMul, vexbind::Overload<Product>(&Color::operator*))
      .Operator(vexbind::OpMul, vexbind::Overload<Scaled>(&Color::operator*))
      .Operator(vexbind::OpSub, &Color::operator-)
      .Operator(vexbind::OpAdd, &Color::operator+)
      .Member("Red", &Color::Red)
      .Member("Green", &Color::Green)
      .Member("Blue", &Color::Blue)
      .Member("Alpha", &Color::Alpha)
      .Method("Clamp", &Color::Clamp)
      // The left operand must be writable; the right one may be read-only.
      .NativeOperator<vexbind::OpEq, vexbind::ConstSelfTypeTag, true, false>();
}

vexbind::i::GenericClass* DeclareUVRect() {
  return vexbind::Class<UVRect>("UVRect")
      .RefuseConstruction()
      .Member("u1", &UVRect::u1)
      .Member("v1", &UVRect::v1)
      .Member("u2", &UVRect::u2)
      .Member("v2", &UVRect::v2);
}

vexbind::i::GenericClass* DeclareResolution() {
  return vexbind::Class<Resolution>("Resolution")
      .RefuseConstruction()
      .Member("Width", &Resolution::Width)
      .Member("Height", &Resolution::Height)
      .Member("Bpp32", &Resolution::Bpp32);
}

}  // namespace vq::graphics
