// FloatVector, IntVector and the three rectangle classes of vq.misc.
#include "vq/lua/MiscLuaBindParts.h"
#include "vq/lua/vexbind/VexBind.h"
#include "vq/misc/Rect.h"
#include "vq/misc/Vector.h"

namespace vq::misc {

namespace {

using vexbind::Overload;

// The other vector class: arithmetic and comparison work across the two.
template <class T>
using OtherVector = Vector<std::conditional_t<std::is_same_v<T, float>, int, float>>;

template <class T>
vexbind::Class<Vector<T>> BindVectorClass(const char* _name) {
  using V = Vector<T>;
  using O = OtherVector<T>;
  vexbind::Class<V> cls(_name);
  cls.template Constructor<T, T>();
  // The copy constructor converts nothing; the one from the other vector class does.
  if constexpr (std::is_same_v<T, float>) {
    cls.template ExplicitConstructor<const V&>().template Constructor<const O&>();
  } else {
    cls.template Constructor<const O&>().template ExplicitConstructor<const V&>();
  }
  cls.Operator(vexbind::OpUnm, Overload<V() const>(&V::operator-));
  // Both classes list the float vector operand before the integer one.
  cls.Operator(vexbind::OpAdd, Overload<V(const Vector<float>&) const>(&V::operator+))
      .Operator(vexbind::OpSub, Overload<V(const Vector<float>&) const>(&V::operator-))
      .Operator(vexbind::OpAdd, Overload<V(const Vector<int>&) const>(&V::operator+))
      .Operator(vexbind::OpSub, Overload<V(const Vector<int>&) const>(&V::operator-))
      .Operator(vexbind::OpEq, Overload<bool(const Vector<float>&) const>(&V::operator==))
      .Operator(vexbind::OpEq, Overload<bool(const Vector<int>&) const>(&V::operator==));
  cls.Operator(vexbind::OpMul, Overload<V(const FloatMatrix&) const>(&V::operator*))
      .Operator(vexbind::OpMul, Overload<V(T) const>(&V::operator*))
      .Operator(vexbind::OpDiv, static_cast<V (V::*)(T) const>(&V::operator/))
      .Member("X", &V::x)
      .Member("Y", &V::y)
      .Method("ModSqr", &V::ModSqr)
      .Method("Dot", Overload<T(const Vector<int>&) const>(&V::Dot))
      .Method("Dot", Overload<T(const Vector<float>&) const>(&V::Dot));
  return cls;
}

// The left operand is taken as changeable, so a read-only rectangle does not compare.
template <class T>
bool RectEquals(Rect<T>& _left, const Rect<T>& _right) {
  return _left == _right;
}

template <class T>
vexbind::Class<Rect<T>> BindRectClass(const char* _name) {
  using R = Rect<T>;
  vexbind::Class<R> cls(_name);
  cls.template Constructor<T, T, T, T>();
  // A rectangle of the class's own type converts nothing; the others do. Short rectangles
  // have no copy constructor, so floating and integer rectangles convert into them. The
  // two-corner constructor of the short rectangle would take vectors of short, which no
  // script can make: it is left out.
  auto fromRect = [&](auto _operand) {
    using S = typename decltype(_operand)::type;
    if constexpr (std::is_same_v<S, R>) cls.template ExplicitConstructor<const S&>();
    else cls.template Constructor<const S&>();
  };
  fromRect(std::common_type<Rect<float>>());
  fromRect(std::common_type<Rect<int>>());
  if constexpr (!std::is_same_v<T, short>) cls.template Constructor<const Vector<T>&, const Vector<T>&>();
  cls.Operator(vexbind::OpEq, &RectEquals<T>)
      .Member("X", &R::X)
      .Member("Y", &R::Y)
      .Member("Width", &R::Width)
      .Member("Height", &R::Height)
      .Method("IsIntersects", &R::IsIntersects)
      .Method("GetIntersection", &R::GetIntersection)
      .Method("GetUnion", &R::GetUnion)
      .Method("IsContains", Overload<bool(const R&) const>(&R::IsContains))
      .Method("IsContains", Overload<bool(T, T) const>(&R::IsContains));
  return cls;
}

}  // namespace

void DeclareFloatVectorAndRects(vexbind::Namespace& _misc) {
  _misc.AddClass(BindVectorClass<float>("FloatVector"))
      .AddClass(BindVectorClass<int>("IntVector"))
      .AddClass(BindRectClass<float>("FloatRect"))
      .AddClass(BindRectClass<int>("IntRect"))
      .AddClass(BindRectClass<short>("ShortRect"));
}

}  // namespace vq::misc
