// The proxy families: one variadic template each for member functions (MC), free functions
// used as methods (GMC), free functions (FunctionClass) and constructors. A proxy scores the
// Lua arguments, extracts them left to right, calls the native function and pushes the result.
#pragma once
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "vq/lua/vexbind/impl/ParamAdapters.h"
#include "vq/lua/vexbind/impl/Records.h"

namespace vexbind::i {

const int MAX_ARITY = 9;

template <class... A>
struct TypeList {};

// The parameters of one signature.
template <class... A>
struct Params {
  static constexpr int COUNT = int(sizeof...(A));
  static_assert(COUNT <= MAX_ARITY, "bound functions take at most nine parameters");
  using Held = std::tuple<typename PM<A>::Held...>;

  static u32 Match(lua_State* _state, int _first, int _count, bool _allowImplicit) {
    const int available = lua_gettop(_state) - (_first - 1);
    if (_count == 0 ? available != COUNT : (available < _count || _count < COUNT)) return NO_MATCH;
    if constexpr (COUNT == 0) {
      return SCORE_EXACT;
    } else {
      using Matcher = u32 (*)(lua_State*, int, bool);
      static const Matcher matchers[] = {&PM<A>::MatchParam...};
      u64 score = 1;
      for (int at = 0; at < COUNT; ++at) {
        score *= matchers[at](_state, _first + at, _allowImplicit);
        if (score >= NO_MATCH) return NO_MATCH;
      }
      return u32(score);
    }
  }

  static String Signature([[maybe_unused]] CHost* _host) {
    std::string text;
    const String names[] = {String(), PM<A>::GetTypeName(_host)...};
    for (int at = 1; at <= COUNT; ++at) {
      if (at > 1) text += ", ";
      text += names[at].c_str();
    }
    return String(text);
  }

  // Braced initialisation evaluates left to right: temporaries and converted texts are made
  // in the order of the arguments.
  static Held Extract(lua_State* _state, int _first) { return ExtractAt(_state, _first, std::index_sequence_for<A...>()); }

  static bool Valid(const Held& _held) { return ValidAt(_held, std::index_sequence_for<A...>()); }

  // Calls _function with the passed arguments and pushes its result.
  template <class R, class F>
  static int Apply(CHost* _host, lua_State* _state, F&& _function, Held& _held) {
    return ApplyAt<R>(_host, _state, std::forward<F>(_function), _held, std::index_sequence_for<A...>());
  }

 private:
  template <std::size_t... I>
  static Held ExtractAt(lua_State* _state, int _first, std::index_sequence<I...>) {
    (void)_state;
    (void)_first;
    return Held{PM<A>::ExtractParam(_state, _first + int(I))...};
  }
  template <std::size_t... I>
  static bool ValidAt(const Held& _held, std::index_sequence<I...>) {
    (void)_held;
    return (true && ... && PM<A>::Valid(std::get<I>(_held)));
  }
  template <class R, class F, std::size_t... I>
  static int ApplyAt(CHost* _host, lua_State* _state, F&& _function, Held& _held, std::index_sequence<I...>) {
    (void)_held;
    if constexpr (std::is_void<R>::value) {
      _function(PM<A>::Pass(std::get<I>(_held))...);
      return 0;
    } else {
      return ResultPusher<R>::Push(_state, _host, _function(PM<A>::Pass(std::get<I>(_held))...));
    }
  }
};

template <class F>
struct MemberFunctionTraits;
#define VEXBIND_MEMBER_TRAITS(QUALIFIERS, IS_CONST_VALUE)              \
  template <class R, class B, class... A>                              \
  struct MemberFunctionTraits<R (B::*)(A...) QUALIFIERS> {             \
    using Result = R;                                                  \
    using Class = B;                                                   \
    using Parameters = Params<A...>;                                   \
    static constexpr bool IS_CONST = IS_CONST_VALUE;                       \
  };
VEXBIND_MEMBER_TRAITS(, false)
VEXBIND_MEMBER_TRAITS(const, true)
VEXBIND_MEMBER_TRAITS(noexcept, false)
VEXBIND_MEMBER_TRAITS(const noexcept, true)
#undef VEXBIND_MEMBER_TRAITS

template <class F>
struct FreeFunctionTraits;
template <class R, class... A>
struct FreeFunctionTraits<R (*)(A...)> {
  using Result = R;
  using Parameters = Params<A...>;
};
template <class R, class... A>
struct FreeFunctionTraits<R (*)(A...) noexcept> : FreeFunctionTraits<R (*)(A...)> {};

// A free function whose first parameter is the object (a reference or pointer to it).
template <class F>
struct FreeMethodTraits;
template <class R, class X, class... A>
struct FreeMethodTraits<R (*)(X, A...)> {
  using Result = R;
  using Object = X;
  using Parameters = Params<A...>;
  static constexpr bool IS_CONST = std::is_const<std::remove_pointer_t<std::remove_reference_t<X>>>::value;
};
template <class R, class X, class... A>
struct FreeMethodTraits<R (*)(X, A...) noexcept> : FreeMethodTraits<R (*)(X, A...)> {};

// Hands the object of class T to a free method as its first parameter X.
template <class X, class T>
decltype(auto) AsObjectParameter(T* _object) {
  if constexpr (std::is_pointer<X>::value) {
    return static_cast<X>(_object);
  } else {
    return static_cast<X>(*_object);
  }
}

// A method of class T: Traits says how the function reaches the object (a member function,
// or a free function taking the object first) and which parameters follow it.
template <class T, class F, class Traits>
class BoundMethod : public GenericMethod {
  using P = typename Traits::Parameters;

 public:
  BoundMethod(const char* _name, F _function, GenericMethodPolicy* _policy, bool _self = false)
      : GenericMethod(_name, Traits::IS_CONST, &P::Match, &P::Signature, _policy, _self), m_Function(_function) {}

  int Perform(CHost* _host, lua_State* _state, CustomLuaVariable* _object) override {
    T* self = static_cast<T*>(_object->GetObject());
    if (!self) return 0;
    typename P::Held held = P::Extract(_state, 1);
    if (!P::Valid(held)) return 0;
    F function = m_Function;
    return P::template Apply<typename Traits::Result>(
        _host, _state, [self, function](auto&&... _args) -> decltype(auto) {
          if constexpr (std::is_member_function_pointer_v<F>) {
            return (self->*function)(std::forward<decltype(_args)>(_args)...);
          } else {
            return function(AsObjectParameter<typename Traits::Object>(self),
                            std::forward<decltype(_args)>(_args)...);
          }
        },
        held);
  }

 private:
  F m_Function;
};

template <class T, class F>
using MC = BoundMethod<T, F, MemberFunctionTraits<F>>;
template <class T, class F>
using GMC = BoundMethod<T, F, FreeMethodTraits<F>>;

template <class F>
class FunctionClass : public GenericFunction {
  using Traits = FreeFunctionTraits<F>;
  using P = typename Traits::Parameters;

 public:
  FunctionClass(const char* _name, F _function, GenericMethodPolicy* _policy)
      : GenericFunction(_name, &P::Match, &P::Signature, _policy), m_Function(_function) {}

  int Perform(CHost* _host, lua_State* _state) override {
    typename P::Held held = P::Extract(_state, 1);
    if (!P::Valid(held)) return 0;
    F function = m_Function;
    return P::template Apply<typename Traits::Result>(
        _host, _state, [function](auto&&... _args) -> decltype(auto) {
          return function(std::forward<decltype(_args)>(_args)...);
        },
        held);
  }

 private:
  F m_Function;
};

// A copy constructor never serves implicit conversion.
template <class T, class... A>
struct IsCopyConstructor : std::false_type {};
template <class T, class A>
struct IsCopyConstructor<T, A>
    : std::integral_constant<bool, std::is_same<std::remove_cv_t<std::remove_reference_t<A>>, T>::value> {};

template <class T, class... A>
struct ConstructorProxy {
  using P = Params<A...>;
  static void* Construct(CHost*, lua_State* _state, int _first) {
    typename P::Held held = P::Extract(_state, _first);
    if (!P::Valid(held)) return nullptr;
    T* object = nullptr;
    P::template Apply<void>(
        nullptr, _state, [&object](auto&&... _args) { object = new T(std::forward<decltype(_args)>(_args)...); }, held);
    return object;
  }
  static GenericConstructor* Make(GenericMethodPolicy* _policy, bool _explicit) {
    return CHost::New<GenericConstructor>(std::type_index(typeid(T)), &P::Match, &P::Signature, &Construct, _policy,
                                          _explicit || IsCopyConstructor<T, A...>::value, P::COUNT);
  }
};

}  // namespace vexbind::i
