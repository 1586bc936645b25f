// Pushing native values to Lua: objects of bound classes by pointer (not owned) or by value
// (an owned heap copy), and the results of bound calls.
#pragma once
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "vq/lua/vexbind/impl/CustomLuaVariable.h"
#include "vq/lua/vexbind/impl/GenericClass.h"
#include "vq/lua/vexbind/impl/Host.h"
#include "vq/lua/vexbind/impl/TypeName.h"
#include "vq/misc/RefCountedObj.h"

namespace vq::misc {
template <class Container>
class CGenericIterator;
template <class Container>
class CConstGenericIterator;
}  // namespace vq::misc

namespace vexbind::i {

template <class T, class Enable>
struct PM;

// Reference-counted classes (intrusive counts found by argument-dependent lookup, as
// boost::intrusive_ptr finds them).
template <class T, class = void>
struct IsRefCounted : std::false_type {};
template <class T>
struct IsRefCounted<T, std::void_t<decltype(intrusive_ptr_add_ref(std::declval<T*>())),
                                   decltype(intrusive_ptr_release(std::declval<T*>()))>> : std::true_type {};

template <class T, class = void>
struct HasLifeToken : std::false_type {};
template <class T>
struct HasLifeToken<T, std::void_t<decltype(std::declval<const T&>().GetLifeToken().GetCell())>> : std::true_type {};

// The kind of T's script values (see vexbind::Lifetime).
template <class T>
constexpr Lifetime LifetimeOf() {
  if constexpr (IsRefCounted<T>::value) {
    return Lifetime::Counted;
  } else if constexpr (HasLifeToken<T>::value) {
    return Lifetime::Watched;
  } else if constexpr (LivesWithProcess<T>::value) {
    return Lifetime::Process;
  } else {
    return Lifetime::Value;
  }
}

template <class T, class = void>
struct HasRefCount : std::false_type {};
template <class T>
struct HasRefCount<T, std::void_t<decltype(std::declval<const T*>()->GetRefCount())>> : std::true_type {};

// Whether an object of T that no script value owns can be handed to scripts by pointer on its
// own, without an owner whose script value it depends on: its own count or life token keeps the
// value safe, or it lives as long as the process.
template <class T>
constexpr bool PointeeOutlivesScripts() {
  return LifetimeOf<std::remove_cv_t<T>>() != Lifetime::Value;
}

// How Lua holds and lets go of objects of T.
template <class T>
struct GenericClassOps {
  // Whether counts hold the object now. One that lives on the stack or under a single owner
  // has none, and a count taken and given back would free it.
  static bool IsHeldByCounts(void* _object) {
    if constexpr (IsRefCounted<T>::value && HasRefCount<T>::value) {
      return static_cast<const T*>(_object)->GetRefCount() > 0;
    } else {
      (void)_object;
      return false;
    }
  }
  // Lua's counts: the engine's objects count them apart from their own holders.
  static bool Retain(void* _object) {
    if constexpr (std::is_base_of<vq::misc::CRefCountedObj, T>::value) {
      static_cast<T*>(_object)->AddScriptRef();
      return true;
    } else if constexpr (IsRefCounted<T>::value) {
      intrusive_ptr_add_ref(static_cast<T*>(_object));
      return true;
    } else {
      (void)_object;
      return false;
    }
  }
  static void Release(void* _object) {
    if constexpr (std::is_base_of<vq::misc::CRefCountedObj, T>::value) {
      static_cast<T*>(_object)->ReleaseScriptRef();
    } else if constexpr (IsRefCounted<T>::value) {
      intrusive_ptr_release(static_cast<T*>(_object));
    } else {
      (void)_object;
    }
  }
  static void Delete(void* _object) {
    if constexpr (std::is_destructible<T>::value) delete static_cast<T*>(_object);
    else (void)_object;
  }
  static vq::misc::CLifeCell* LifeCellOf(void* _object) {
    if constexpr (HasLifeToken<T>::value) {
      return static_cast<const T*>(_object)->GetLifeToken().GetCell();
    } else {
      (void)_object;
      return nullptr;
    }
  }
  // A temporary of a reference-counted class is held by a count, so a callee that keeps a
  // reference keeps the object; others are deleted when the call ends.
  static void HoldTemporary(void* _object) { Retain(_object); }
  static void DeleteTemporary(void* _object) {
    if constexpr (IsRefCounted<T>::value)
      Release(_object);
    else
      Delete(_object);
  }
};

// The class record of T in the host; the lookup is cached until any host binds a class.
template <class T>
GenericClass* ClassOf(CHost* _host) {
  static CHost* cachedHost = nullptr;
  static u64 cachedSerial = 0;
  static GenericClass* cached = nullptr;
  const u64 serial = CHost::GetBindingSerial();
  if (_host != cachedHost || serial != cachedSerial) {
    cached = _host ? _host->FindGenericClass(typeid(T)) : nullptr;
    cachedHost = _host;
    cachedSerial = serial;
  }
  return cached;
}

// T may be const: the script object is then const.
template <class T>
int PushByPtr(lua_State* _state, CHost* _host, T* _object) {
  if (!_object) {
    lua_pushnil(_state);
    return 1;
  }
  using Plain = std::remove_cv_t<T>;
  GenericClass* cls = ClassOf<Plain>(_host);
  if (!cls) {
    if (_host) _host->Error("CreateCustomLuaVariable<ByPtr> can't find GenericClass for %s!\n", TypeName(typeid(Plain)));
    return 0;
  }
  cls->CreateVariable(_state, const_cast<Plain*>(_object), false, std::is_const<T>::value);
  return 1;
}

template <class T, class V>
int PushByVal(lua_State* _state, CHost* _host, V&& _value, bool _const) {
  GenericClass* cls = ClassOf<T>(_host);
  if (!cls) {
    if (_host) _host->Error("CreateCustomLuaVariable<ByVal> can't find GenericClass for %s!\n", TypeName(typeid(T)));
    return 0;
  }
  CustomLuaVariable* block = cls->CreateVariable(_state, nullptr, true, false);
  block->TakeObject(new T(std::forward<V>(_value)));
  block->SetConst(_const);
  return 1;
}

struct ByPtr {};
struct ByVal {};

template <class Tag, class T>
int CreateCustomLuaVariable(lua_State* _state, CHost* _host, T* _object, bool = false) {
  static_assert(std::is_same<Tag, ByPtr>::value, "a pointer is pushed ByPtr");
  return PushByPtr<T>(_state, _host, _object);
}

template <class Tag, class T>
int CreateCustomLuaVariable(lua_State* _state, CHost* _host, const T& _value, bool _const) {
  static_assert(std::is_same<Tag, ByVal>::value, "a value is pushed ByVal");
  return PushByVal<T>(_state, _host, _value, _const);
}

// Positions in a container (iterator holders, the engine's generic iterators) say so with a
// specialisation: a method result of such a type keeps the container's script object alive.
template <class T>
struct IsContainerPosition : std::false_type {};
template <class C>
struct IsContainerPosition<vq::misc::CGenericIterator<C>> : std::true_type {};
template <class C>
struct IsContainerPosition<vq::misc::CConstGenericIterator<C>> : std::true_type {};
// Results that point into the object a method ran on: references to class objects, and
// positions in it.
template <class R>
struct RefersIntoOwner : IsContainerPosition<std::remove_cv_t<R>> {};
template <class T>
struct RefersIntoOwner<T&> : std::is_class<T> {};
// A pointer to an object that neither counts nor watches points into the object too (a part it
// holds): the result lives no longer than the object.
template <class T>
struct RefersIntoOwner<T*>
    : std::integral_constant<bool, std::is_class<T>::value && LifetimeOf<std::remove_cv_t<T>>() == Lifetime::Value> {};
// A position made from a position of the same kind (h + 1) depends on the container, not on h.
template <class T, class R>
struct IsDerivedPosition
    : std::integral_constant<bool, IsContainerPosition<std::remove_cv_t<R>>::value &&
                                       std::is_same<std::remove_cv_t<R>, T>::value> {};

// An element of a list handed out in place (ElementView.h says so).
template <class R>
struct IsListElement : std::false_type {};

// After a call on _owner (of class T) pushed _pushed values from _result on: a result of type R
// that points into the owner keeps it alive (see KeepOwnerAlive).
// A fresh position in a list of a counted object keeps the object itself alive (see
// KeepCountedOwnerAlive), and an element a position gave keeps what the position keeps (see
// KeepPositionOwnerAlive).
template <class R, class T = void>
void KeepOwnerAliveAfterCall(lua_State* _state, int _pushed, int _result, CustomLuaVariable* _owner, bool _derived) {
  if constexpr (RefersIntoOwner<R>::value) {
    if (_pushed <= 0) return;
    if constexpr (IsListElement<R>::value && IsContainerPosition<std::remove_cv_t<T>>::value) {
      KeepPositionOwnerAlive(_state, _result, _owner);
      return;
    }
    if (IsContainerPosition<std::remove_cv_t<R>>::value && !_derived) {
      KeepCountedOwnerAlive(_state, _result, _owner);
    } else {
      KeepOwnerAlive(_state, _result, _owner, _derived);
    }
  }
}

// The result of a bound call.
template <class R, class Enable = void>
struct ResultPusher {
  // Built-in values (numbers, booleans, texts).
  template <class V>
  static int Push(lua_State* _state, CHost* _host, V&& _value) {
    return PM<std::remove_cv_t<R>, void>::PushResult(_state, _host, std::forward<V>(_value), false);
  }
};

template <class T>
struct ResultPusher<T&, std::enable_if_t<std::is_class<T>::value>> {
  static int Push(lua_State* _state, CHost* _host, T& _value) { return PushByPtr<T>(_state, _host, &_value); }
};

template <class T>
struct ResultPusher<T&, std::enable_if_t<!std::is_class<T>::value>> {
  static int Push(lua_State* _state, CHost* _host, const T& _value) {
    return PM<std::remove_cv_t<T>, void>::PushResult(_state, _host, _value, false);
  }
};

template <class T>
struct ResultPusher<T*, std::enable_if_t<std::is_class<T>::value>> {
  static int Push(lua_State* _state, CHost* _host, T* _value) { return PushByPtr<T>(_state, _host, _value); }
};

// Result types with a pusher of their own (see ElementView.h).
template <class T>
struct HasOwnPusher : std::false_type {};

// A reference or pointer result that its declaration hands scripts as a copy
// (vexbind::CopyResult): the object it names, pushed by value, const when it was; a null pointer
// gives nil.
template <class R>
struct CopyOf {
  static_assert(std::is_reference<R>::value || std::is_pointer<R>::value,
                "a copied result is a reference or a pointer");
  using Object = std::remove_pointer_t<std::remove_reference_t<R>>;
  static_assert(std::is_class<Object>::value, "a copied result names an object of a class");
  static CopyOf From(R _result) {
    if constexpr (std::is_pointer<R>::value) {
      return {_result};
    } else {
      return {&_result};
    }
  }
  Object* object;
};
template <class R>
struct HasOwnPusher<CopyOf<R>> : std::true_type {};
template <class R>
struct ResultPusher<CopyOf<R>> {
  static int Push(lua_State* _state, CHost* _host, const CopyOf<R>& _result) {
    using Object = typename CopyOf<R>::Object;
    if (!_result.object) {
      lua_pushnil(_state);
      return 1;
    }
    return PushByVal<std::remove_cv_t<Object>>(_state, _host, *_result.object, std::is_const<Object>::value);
  }
};

// What a result of type R names in place (see InPlace): a reference or pointer to an object of
// a value class is a view, unless its declaration copies it or it is a list's element.
template <class U>
ResultPlace ViewPlace() {
  using Object = std::remove_cv_t<U>;
  if constexpr (std::is_class<Object>::value) {
    if constexpr (LifetimeOf<Object>() == Lifetime::Value) return {InPlace::View, &typeid(Object)};
  }
  return {};
}
template <class R>
struct PlaceOf {
  static ResultPlace Get() { return {}; }
};
template <class U>
struct PlaceOf<U&> {
  static ResultPlace Get() { return ViewPlace<U>(); }
};
template <class U>
struct PlaceOf<U*> {
  static ResultPlace Get() { return ViewPlace<U>(); }
};
template <class R>
struct PlaceOf<CopyOf<R>> {
  static ResultPlace Get() { return {InPlace::Copy, &typeid(std::remove_cv_t<typename CopyOf<R>::Object>)}; }
};

template <class T>
struct ResultPusher<T, std::enable_if_t<std::is_class<T>::value && !HasOwnPusher<T>::value>> {
  template <class V>
  static int Push(lua_State* _state, CHost* _host, V&& _value) {
    return PushByVal<std::remove_cv_t<T>>(_state, _host, std::forward<V>(_value), std::is_const<T>::value);
  }
};

}  // namespace vexbind::i
