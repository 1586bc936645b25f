// Poly4, FloatMatrix, Location and BoolFloatPair of vq.misc.
#include <stdexcept>
#include <string>

#include "vq/lua/MiscLuaBindParts.h"
#include "vq/lua/vexbind/VexBind.h"
#include "vq/misc/FloatMatrix.h"
#include "vq/misc/GeometryFunctions.h"
#include "vq/misc/Location.h"
#include "vq/misc/Poly.h"

namespace vq::misc {

namespace {

using vexbind::Overload;
using Quad = Poly<4>;

// The quad's operators take it as changeable, so a read-only quad cannot use them.
Quad QuadPlus(Quad& _quad, const Vector<float>& _offset) { return _quad + _offset; }
// The integer-offset forms convert the offset to a float vector and reuse the float operator, so
// (2, 3) moves the quad exactly as (2.0, 3.0) does. DeclarePoly4 registers each float and integer
// form as two overloads of one operator.
Quad QuadPlusInt(Quad& _quad, const Vector<int>& _offset) { return _quad + Vector<float>(_offset); }
Quad QuadMinus(Quad& _quad, const Vector<float>& _offset) { return _quad - _offset; }
Quad QuadMinusInt(Quad& _quad, const Vector<int>& _offset) { return _quad - Vector<float>(_offset); }
// Multiplication also comes in two overloads: by a FloatMatrix or by a single float factor.
Quad QuadTimesMatrix(Quad& _quad, const FloatMatrix& _matrix) { return _quad * _matrix; }
Quad QuadTimes(Quad& _quad, float _factor) { return _quad * _factor; }
bool QuadEquals(Quad& _quad, const Quad& _other) { return _quad == _other; }

// Rows and columns 0 to 2; another index is an error of the call.
float MatrixElem(const FloatMatrix& _matrix, unsigned int _row, unsigned int _col) {
  // Both indices are checked before the matrix is read: (2, 2) reads the last element, while (1,
  // 3) throws out_of_range with the message "element (1, 3) is outside 3 x 3".
  if (_row > 2 || _col > 2) {
    throw std::out_of_range("element (" + std::to_string(_row) + ", " + std::to_string(_col) + ") is outside 3 x 3");
  }
  return _matrix.Elem(_row, _col);
}

vexbind::Class<FloatMatrix> BindFloatMatrixClass(const char* _name) {
  using M = FloatMatrix;
  vexbind::Class<M> cls(_name);
  // Each Overload cast picks one signature where the matrix has several. The const no-argument
  // operator- backs unary minus and the one-argument form backs subtraction. operator* appears
  // once for a matrix and once for a float, and division takes only a float.
  cls.Constructor<>()
      .Constructor<float, float, float, float, float, float, float, float, float>()
      .ExplicitConstructor<const M&>()
      .Method("Elem", &MatrixElem)
      .Operator(vexbind::OpUnm, Overload<M() const>(&M::operator-))
      .Operator(vexbind::OpAdd, Overload<M(const M&) const>(&M::operator+))
      .Operator(vexbind::OpSub, Overload<M(const M&) const>(&M::operator-))
      .Operator(vexbind::OpMul, Overload<M(const M&) const>(&M::operator*))
      .Operator(vexbind::OpMul, Overload<M(float) const>(&M::operator*))
      .Operator(vexbind::OpDiv, Overload<M(float) const>(&M::operator/));
  return cls;
}

// Only the default constructor is registered, so a script gets a pair with value-initialised
// members and then sets the fields. For BoolFloatPair that is first false and second 0.
template <class A, class B>
vexbind::Class<std::pair<A, B>> BindPairClass(const char* _name) {
  using P = std::pair<A, B>;
  vexbind::Class<P> cls(_name);
  cls.template Constructor<>().Member("first", &P::first).Member("second", &P::second);
  return cls;
}

}  // namespace

void DeclarePoly4(vexbind::Namespace& _misc) {
  vexbind::Class<Quad> cls("Poly4");
  // Point is registered in both its const and its non-const form; the non-const form returns the
  // corner as changeable.
  cls.Constructor<>()
      .ExplicitConstructor<const Quad&>()
      .Method("IsContains", &Quad::IsContains)
      .Method("Point", Overload<const Vector<float>&(unsigned int) const>(&Quad::Point))
      .Method("Point", Overload<Vector<float>&(unsigned int)>(&Quad::Point))
      .Method("GetBoundingRect", &Quad::GetBoundingRect)
      .Method("IsIntersects", &Quad::IsIntersects)
      .Method("Scale", &Quad::Scale)
      .Operator(vexbind::OpAdd, &QuadPlus)
      .Operator(vexbind::OpAdd, &QuadPlusInt)
      .Operator(vexbind::OpSub, &QuadMinus)
      .Operator(vexbind::OpSub, &QuadMinusInt)
      .Operator(vexbind::OpMul, &QuadTimesMatrix)
      .Operator(vexbind::OpMul, &QuadTimes)
      .Operator(vexbind::OpEq, &QuadEquals);
  _misc.AddClass(cls);
}

void DeclareFloatMatrix(vexbind::Namespace& _misc) { _misc.AddClass(BindFloatMatrixClass("FloatMatrix")); }

void DeclareLocation(vexbind::Namespace& _misc) {
  vexbind::Class<Location> cls("Location");
  // The script field names Pos, Contour and Angle map to the members position, contour and angle.
  cls.Constructor<>()
      .Constructor<const Vector<float>&, const Quad&, float>()
      .ExplicitConstructor<const Location&>()
      .Constructor<const Quad&>()
      .Member("Pos", &Location::position)
      .Member("Contour", &Location::contour)
      .Member("Angle", &Location::angle)
      .Method("IsContains", &Location::IsContains)
      .Method("Scale", &Location::Scale)
      .Method("GetPolyPos", &Location::GetPolyPos)
      .Method("GetAbsPos", &Location::GetAbsPos)
      .Method("GetPoly", &Location::GetPoly);
  _misc.AddClass(cls);
}

void DeclareBoolFloatPair(vexbind::Namespace& _misc) {
  _misc.AddClass(BindPairClass<bool, float>("BoolFloatPair"));
}

}  // namespace vq::misc
