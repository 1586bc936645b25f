// Base-class adapters of a class record: they convert an object pointer of the class into
// a pointer of another bound type (and, for inheritance, back).
#pragma once
#include <typeindex>
#include <typeinfo>

namespace vexbind {
class CHost;
}

namespace vexbind::i {

class GenericClass;

// A converter from an object pointer of its owning class to one of the target type; DownCast is
// only meaningful when CanDownCast is true.
class ClassConvertAdapter {
 public:
  virtual ~ClassConvertAdapter() = default;
  virtual std::type_index GetTargetTypeInfo() const = 0;
  virtual GenericClass* GetTargetGenericClass(CHost* _host) = 0;
  virtual void* UpCast(void* _object) const = 0;
  virtual bool CanDownCast() const = 0;
  virtual void* DownCast(void* _object) const = 0;
  virtual bool IsInheritance() const = 0;
};

// Converts one way only; the target class record is looked up from the host on first need and
// cached.
class ClassUpCastConvertAdapter : public ClassConvertAdapter {
 public:
  using CastFunction = void* (*)(void*);
  ClassUpCastConvertAdapter(std::type_index _target, CastFunction _upCast)
      : m_Target(_target), m_UpCast(_upCast) {}
  std::type_index GetTargetTypeInfo() const override { return m_Target; }
  GenericClass* GetTargetGenericClass(CHost* _host) override;
  // A null object or a missing cast function gives nullptr rather than a call.
  void* UpCast(void* _object) const override { return m_UpCast && _object ? m_UpCast(_object) : nullptr; }
  bool CanDownCast() const override { return false; }
  void* DownCast(void*) const override { return nullptr; }
  bool IsInheritance() const override { return false; }

 private:
  std::type_index m_Target;
  GenericClass* m_TargetClass = nullptr;
  CastFunction m_UpCast;
};

// A base reached by inheritance: the only adapter kind that can also cast back down, which
// ConvertToDepth requires for every downward step.
class ClassInheritanceConvertAdapter : public ClassUpCastConvertAdapter {
 public:
  ClassInheritanceConvertAdapter(std::type_index _target, CastFunction _upCast, CastFunction _downCast)
      : ClassUpCastConvertAdapter(_target, _upCast), m_DownCast(_downCast) {}
  bool CanDownCast() const override { return true; }
  void* DownCast(void* _object) const override { return m_DownCast && _object ? m_DownCast(_object) : nullptr; }
  bool IsInheritance() const override { return true; }

 private:
  CastFunction m_DownCast;
};

// Wraps a typed conversion function U*(T*); the base gets no untyped function, since UpCast is
// overridden to call this one, and it cannot cast back down.
template <class T, class U>
class TypedUpCastAdapter : public ClassUpCastConvertAdapter {
 public:
  explicit TypedUpCastAdapter(U* (*_convert)(T*)) : ClassUpCastConvertAdapter(typeid(U), nullptr), m_Convert(_convert) {}
  void* UpCast(void* _object) const override {
    return _object && m_Convert ? static_cast<void*>(m_Convert(static_cast<T*>(_object))) : nullptr;
  }

 private:
  U* (*m_Convert)(T*);
};

}  // namespace vexbind::i
