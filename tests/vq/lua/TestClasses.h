// Small native classes the binding tests publish, with counters of live objects.
#pragma once
#include <string>

#include "vq/lua/vexbind/VexBind.h"

namespace k47test {

struct CLiveCount {
  static int& Alive() {
    static int alive = 0;
    return alive;
  }
};

class CThing {
 public:
  CThing() : value(0) { ++CLiveCount::Alive(); }
  explicit CThing(int _value) : value(_value) { ++CLiveCount::Alive(); }
  CThing(int _a, int _b) : value(int(unsigned(_a) * 100u + unsigned(_b))) { ++CLiveCount::Alive(); }
  CThing(const CThing& _other) : value(_other.value), ratio(_other.ratio) { ++CLiveCount::Alive(); }
  CThing& operator=(const CThing&) = default;
  ~CThing() { --CLiveCount::Alive(); }

  int Get() const { return value; }
  void Set(int _value) { value = _value; }
  // Wraps rather than overflows: tests feed it the extreme values.
  int Add(int _a, int _b) { return int(unsigned(value) + unsigned(_a) + unsigned(_b)); }
  int Overloaded(int) { return 1; }
  int Overloaded(const char*) { return 2; }
  int Overloaded(int, int) { return 3; }
  int ConstOrNot() { return 1; }
  int ConstOrNot() const { return 2; }
  CThing* Self() { return this; }
  const CThing& ConstSelf() const { return *this; }
  CThing* Null() { return nullptr; }
  CThing Copy() const { return *this; }
  void Take(CThing* _thing) { m_Taken = _thing; }

  int value;
  float ratio = 0.5f;
  CThing* m_Taken = nullptr;
};

// An implicit conversion: a number makes a CNumberBox; counts its instances.
class CNumberBox {
 public:
  CNumberBox() : CNumberBox(0) {}
  CNumberBox(int _value) : value(_value) { ++Alive(); }
  CNumberBox(const CNumberBox& _other) : value(_other.value) { ++Alive(); }
  CNumberBox& operator=(const CNumberBox&) = default;
  ~CNumberBox() { --Alive(); }
  static int& Alive() {
    static int alive = 0;
    return alive;
  }
  int value;
};

class CBase {
 public:
  virtual ~CBase() = default;
  int BaseValue() const { return base; }
  void SetBase(int _value) { base = _value; }
  int base = 7;
};

class CDerived : public CBase {
 public:
  int DerivedValue() const { return 11; }
  int derived = 3;
};

// A second base in front, so that converting to CBase moves the pointer.
class CPadding {
 public:
  virtual ~CPadding() = default;
  double pad[3] = {1, 2, 3};
};
class CMoved : public CPadding, public CBase {};

// Reference-counted with an intrusive count, found by argument-dependent lookup.
class CShared {
 public:
  CShared() { ++Alive(); }
  CShared(const CShared&) : CShared() {}
  ~CShared() { --Alive(); }
  static int& Alive() {
    static int alive = 0;
    return alive;
  }
  int count = 0;
  int Value() const { return 42; }
};
inline void intrusive_ptr_add_ref(CShared* _object) { ++_object->count; }
inline void intrusive_ptr_release(CShared* _object) {
  if (--_object->count == 0) delete _object;
}

struct Vec {
  Vec() = default;
  Vec(float _x, float _y) : x(_x), y(_y) {}
  Vec operator+(const Vec& _other) const { return Vec(x + _other.x, y + _other.y); }
  Vec operator*(float _factor) const { return Vec(x * _factor, y * _factor); }
  Vec operator-() const { return Vec(-x, -y); }
  bool operator==(const Vec& _other) const { return x == _other.x && y == _other.y; }
  bool operator<(const Vec& _other) const { return x < _other.x; }
  float x = 0, y = 0;
};
inline Vec operator*(float _factor, const Vec& _v) { return _v * _factor; }

}  // namespace k47test

// The tests' engine objects live as long as the test program: scripts may be handed them by
// pointer without a count or a watch.
VEXBIND_LIVES_WITH_PROCESS(k47test::CThing);
VEXBIND_LIVES_WITH_PROCESS(k47test::CBase);
VEXBIND_LIVES_WITH_PROCESS(k47test::CDerived);
VEXBIND_LIVES_WITH_PROCESS(k47test::CMoved);
