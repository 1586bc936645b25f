// CCl<T>: the class record of one bound native type T.
#pragma once
#include <type_traits>
#include <typeinfo>

#include "vq/lua/vexbind/impl/GenericClass.h"
#include "vq/lua/vexbind/impl/Push.h"

namespace vexbind::i {

// Each virtual hook forwards to GenericClassOps<T>, so code holding only a GenericClass* and a
// void* object still reaches T's own retain, release, delete and life-cell handling.
template <class T>
class CCl : public GenericClass {
 public:
  // The record's key is typeid(T), which every cast and conversion compares against, and its
  // lifetime kind is computed from T by LifetimeOf.
  explicit CCl(const char* _name) : GenericClass(_name, nullptr, typeid(T), LifetimeOf<T>()) {}
  vq::misc::CLifeCell* LifeCellOf(void* _object) const override { return GenericClassOps<T>::LifeCellOf(_object); }
  // Both answers come from type traits at compile time, not from the object.
  bool IsCopyable() const override { return std::is_copy_constructible<T>::value; }
  bool IsPolymorphic() const override { return std::is_polymorphic<T>::value; }
  bool Retain(void* _object) const override { return GenericClassOps<T>::Retain(_object); }
  void Release(void* _object) const override { GenericClassOps<T>::Release(_object); }
  void Delete(void* _object) const override { GenericClassOps<T>::Delete(_object); }
  bool IsHeldByCounts(void* _object) const override { return GenericClassOps<T>::IsHeldByCounts(_object); }
};

}  // namespace vexbind::i
