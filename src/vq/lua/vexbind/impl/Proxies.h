// The proxy families: one variadic template each for member functions (MC), free functions
// used as methods (GMC), free functions (FunctionClass) and constructors. A proxy scores the
// Lua arguments, extracts them left to right, calls the native function and pushes the result.
#pragma once
#include <array>
#include <cstddef>
#include <string>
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

// The parameters of one signature. Scripts pass the parameters that are not out-parameters,
// in order; the out-parameters come back after the result.
template <class... A>
struct Params {
  static constexpr int COUNT = int(sizeof...(A));
  static_assert(COUNT <= MAX_ARITY, "bound functions take at most nine parameters");
  // How many values scripts pass, and which of them each parameter takes.
  static constexpr int IN_COUNT = (0 + ... + (PM<A>::IS_OUT ? 0 : 1));
  static constexpr std::array<int, sizeof...(A) + 1> OFFSETS = [] {
    std::array<int, sizeof...(A) + 1> offsets{};
    int at = 0;
    int next = 0;
    ((offsets[std::size_t(at++)] = next, next += PM<A>::IS_OUT ? 0 : 1), ...);
    return offsets;
  }();
  static constexpr bool MAKES_TEMPORARIES = (false || ... || PM<A>::MAKES_TEMPORARIES);
  using Held = std::tuple<typename PM<A>::Held...>;

  static u32 Match(lua_State* _state, int _first, int _count, bool _allowImplicit) {
    const int available = lua_gettop(_state) - (_first - 1);
    if (_count == 0 ? available != IN_COUNT : (available < _count || _count < IN_COUNT)) return NO_MATCH;
    return MatchAt(_state, _first, _allowImplicit, std::index_sequence_for<A...>());
  }

  static String Signature([[maybe_unused]] CHost* _host) {
    std::string text;
    (AppendTypeName<A>(_host, text), ...);
    return String(text);
  }

  // Braced initialisation evaluates left to right: temporaries and converted texts are made
  // in the order of the arguments.
  static Held Extract(lua_State* _state, int _first) { return ExtractAt(_state, _first, std::index_sequence_for<A...>()); }

  static bool Valid(const Held& _held) { return ValidAt(_held, std::index_sequence_for<A...>()); }

  // Calls _function with the passed arguments and pushes its result, then the out-parameters.
  template <class R, class F>
  static int Apply(CHost* _host, lua_State* _state, F&& _function, Held& _held) {
    return ApplyAt<R>(_host, _state, std::forward<F>(_function), _held, std::index_sequence_for<A...>());
  }

 private:
  template <class P>
  static u32 ScoreOf([[maybe_unused]] lua_State* _state, [[maybe_unused]] int _index, [[maybe_unused]] bool _allow) {
    if constexpr (PM<P>::IS_OUT) {
      return SCORE_EXACT;
    } else {
      return PM<P>::MatchParam(_state, _index, _allow);
    }
  }
  template <class P>
  static typename PM<P>::Held ExtractOne([[maybe_unused]] lua_State* _state, [[maybe_unused]] int _index) {
    if constexpr (PM<P>::IS_OUT) {
      return typename PM<P>::Held{};
    } else {
      return PM<P>::ExtractParam(_state, _index);
    }
  }
  template <class P>
  static void AppendTypeName([[maybe_unused]] CHost* _host, [[maybe_unused]] std::string& _text) {
    if constexpr (!PM<P>::IS_OUT) {
      if (!_text.empty()) _text += ", ";
      _text += PM<P>::GetTypeName(_host).c_str();
    }
  }
  template <class P>
  static int PushOut([[maybe_unused]] lua_State* _state, [[maybe_unused]] CHost* _host,
                     [[maybe_unused]] const typename PM<P>::Held& _value) {
    if constexpr (PM<P>::IS_OUT) {
      return PM<P>::PushOut(_state, _host, _value);
    } else {
      return 0;
    }
  }

  // The product of the scores, given up as soon as it reaches no match.
  template <std::size_t... I>
  static u32 MatchAt([[maybe_unused]] lua_State* _state, [[maybe_unused]] int _first,
                     [[maybe_unused]] bool _allowImplicit, std::index_sequence<I...>) {
    u64 score = SCORE_EXACT;
    const bool matched =
        (true && ... && ((score *= ScoreOf<A>(_state, _first + OFFSETS[I], _allowImplicit)) < NO_MATCH));
    return matched ? u32(score) : NO_MATCH;
  }
  template <std::size_t... I>
  static Held ExtractAt([[maybe_unused]] lua_State* _state, [[maybe_unused]] int _first, std::index_sequence<I...>) {
    return Held{ExtractOne<A>(_state, _first + OFFSETS[I])...};
  }
  template <std::size_t... I>
  static bool ValidAt([[maybe_unused]] const Held& _held, std::index_sequence<I...>) {
    return (true && ... && PM<A>::Valid(std::get<I>(_held)));
  }
  template <class R, class F, std::size_t... I>
  static int ApplyAt(CHost* _host, lua_State* _state, F&& _function, [[maybe_unused]] Held& _held,
                     std::index_sequence<I...>) {
    int pushed = 0;
    if constexpr (std::is_void<R>::value) {
      _function(PM<A>::Pass(std::get<I>(_held))...);
    } else {
      pushed = ResultPusher<R>::Push(_state, _host, _function(PM<A>::Pass(std::get<I>(_held))...));
    }
    ((pushed += PushOut<A>(_state, _host, std::get<I>(_held))), ...);
    return pushed;
  }
};

// Out-parameters of a signature: every reference to a pointer to a class, and the positions
// (from 1, among the parameters after the object) that a declaration marks.
template <class A>
struct IsPointerReference : std::false_type {};
template <class T>
struct IsPointerReference<T*&> : std::is_class<std::remove_cv_t<T>> {};
template <class A, bool Marked>
using ParamAs = std::conditional_t<Marked || IsPointerReference<A>::value, OutParam<A>, A>;

template <int... Out>
struct OutPositions {
  static constexpr bool Marks(int _position) { return ((_position == Out) || ...); }
  template <int Count>
  static constexpr bool Within = (true && ... && (Out >= 1 && Out <= Count));
};
template <class Sequence, class... A>
struct MarkedParams;
template <std::size_t... I, class... A>
struct MarkedParams<std::index_sequence<I...>, A...> {
  template <int... Out>
  using Type = Params<ParamAs<A, OutPositions<Out...>::Marks(int(I) + 1)>...>;
};

template <class F>
struct MemberFunctionTraits;
#define VEXBIND_MEMBER_TRAITS(QUALIFIERS, IS_CONST_VALUE)                                          \
  template <class R, class B, class... A>                                                          \
  struct MemberFunctionTraits<R (B::*)(A...) QUALIFIERS> {                                         \
    using Result = R;                                                                              \
    using Class = B;                                                                               \
    template <int... Out>                                                                          \
    using ParametersWith = typename MarkedParams<std::index_sequence_for<A...>, A...>::template Type<Out...>; \
    static constexpr int PARAMETER_COUNT = int(sizeof...(A));                                      \
    static constexpr bool IS_CONST = IS_CONST_VALUE;                                               \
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
  template <int... Out>
  using ParametersWith = typename MarkedParams<std::index_sequence_for<A...>, A...>::template Type<Out...>;
  static constexpr int PARAMETER_COUNT = int(sizeof...(A));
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
  template <int... Out>
  using ParametersWith = typename MarkedParams<std::index_sequence_for<A...>, A...>::template Type<Out...>;
  static constexpr int PARAMETER_COUNT = int(sizeof...(A));
  static constexpr bool IS_CONST = std::is_const<std::remove_pointer_t<std::remove_reference_t<X>>>::value;
  static constexpr bool TAKES_OBJECT = true;
};
template <class R, class X, class... A>
struct FreeMethodTraits<R (*)(X, A...) noexcept> : FreeMethodTraits<R (*)(X, A...)> {};

// A free function that takes every operand of an operator, in Lua's order: the object is
// one of them (on either side), so none is passed separately. It applies to const objects.
template <class F>
struct OperandTraits;
template <class R, class... A>
struct OperandTraits<R (*)(A...)> {
  using Result = R;
  template <int... Out>
  using ParametersWith = typename MarkedParams<std::index_sequence_for<A...>, A...>::template Type<Out...>;
  static constexpr int PARAMETER_COUNT = int(sizeof...(A));
  static constexpr bool IS_CONST = true;
  static constexpr bool TAKES_OBJECT = false;
};

// A function with the positions of its marked out-parameters (vexbind::Out).
template <class F, int... Out>
struct WithOut {
  F function;
};
// A function whose reference or pointer result scripts get as a copy (vexbind::CopyResult).
template <class F>
struct CopiedResult {
  F function;
};

template <class F>
struct OutMarks {
  using Function = F;
  template <class Traits>
  using Parameters = typename Traits::template ParametersWith<>;
  static constexpr bool COPY = false;
  static F Get(F _function) { return _function; }
};
template <class F, int... Out>
struct OutMarks<WithOut<F, Out...>> {
  using Function = F;
  // Positions outside the parameter list do not compile.
  template <class Traits>
  using Parameters = std::enable_if_t<OutPositions<Out...>::template Within<Traits::PARAMETER_COUNT>,
                                      typename Traits::template ParametersWith<Out...>>;
  static constexpr bool COPY = false;
  static F Get(const WithOut<F, Out...>& _marked) { return _marked.function; }
};
template <class F>
struct OutMarks<CopiedResult<F>> : OutMarks<F> {
  static constexpr bool COPY = true;
  static typename OutMarks<F>::Function Get(const CopiedResult<F>& _marked) {
    return OutMarks<F>::Get(_marked.function);
  }
};

// What a call whose native result is R pushes: R itself, or the copy of what it names.
template <class R, bool Copy>
using PushedResult = std::conditional_t<Copy, CopyOf<R>, R>;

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
// or a free function taking the object first); P are the parameters that follow it.
template <class T, class F, class Traits, class P = typename Traits::template ParametersWith<>, bool Copy = false>
class BoundMethod : public GenericMethod {
 public:
  BoundMethod(const char* _name, F _function, GenericMethodPolicy* _policy, bool _self = false)
      : GenericMethod(_name, Traits::IS_CONST, &P::Match, &P::Signature, _policy, _self, P::MAKES_TEMPORARIES),
        m_Function(_function) {}

  int Perform(CHost* _host, lua_State* _state, CustomLuaVariable* _object, int _first) override {
    T* self = static_cast<T*>(_object->GetObject());
    if (!self) return 0;
    return Invoke(_host, _state, _object, self, _first);
  }
  // Guards itself: the common call runs inside one exception guard.
  lua_CFunction SingleDispatcher() const override { return &DispatchSingle; }
  ResultPlace DescribeResult() const override { return PlaceOf<Result>::Get(); }

 private:
  using Result = PushedResult<typename Traits::Result, Copy>;

  int Invoke(CHost* _host, lua_State* _state, CustomLuaVariable* _object, T* _self, int _first) {
    T* self = _self;
    typename P::Held held = P::Extract(_state, _first);
    if (!P::Valid(held)) return 0;
    F function = m_Function;
    // Only a result that points into the object needs to know where it lies.
    const int top = RefersIntoOwner<Result>::value ? lua_gettop(_state) : 0;
    const int pushed = P::template Apply<Result>(
        _host, _state, [self, function](auto&&... _args) -> decltype(auto) {
          if constexpr (Copy) {
            return Result::From(CallWith(self, function, std::forward<decltype(_args)>(_args)...));
          } else {
            return CallWith(self, function, std::forward<decltype(_args)>(_args)...);
          }
        },
        held);
    KeepOwnerAliveAfterCall<Result, T>(_state, pushed, top + 1, _object, IsDerivedPosition<T, Result>::value);
    return pushed;
  }

  template <class... A>
  static decltype(auto) CallWith(T* _self, F _function, A&&... _args) {
    if constexpr (std::is_member_function_pointer_v<F>) {
      return (_self->*_function)(std::forward<A>(_args)...);
    } else if constexpr (Traits::TAKES_OBJECT) {
      return _function(AsObjectParameter<typename Traits::Object>(_self), std::forward<A>(_args)...);
    } else {
      return _function(std::forward<A>(_args)...);
    }
  }

  // The closure of a name with this one overload (upvalues as for
  // LuaMethodCallProxieFunction): the common call, on the object itself without a policy,
  // needs no dispatch; anything else goes the general way.
  static int DispatchSingle(lua_State* _state) {
    auto* block = static_cast<CustomLuaVariable*>(lua_touserdata(_state, lua_upvalueindex(1)));
    const auto* route = static_cast<const FieldRoute*>(lua_touserdata(_state, lua_upvalueindex(2)));
    CHost* host = CHost::GetCurrent(_state);
    if (P::MAKES_TEMPORARIES || !block || !route || !route->direct || !host || route->owner != block->GetClass() ||
        (!Traits::IS_CONST && block->IsConst())) {
      return Guarded<&LuaMethodCallProxieFunction>(_state);
    }
    T* object = static_cast<T*>(block->GetObject());
    // A gone or collected object: the general way reports it.
    if (!object) return Guarded<&LuaMethodCallProxieFunction>(_state);
    auto* self = static_cast<BoundMethod*>(route->direct);
    try {
      if (P::Match(_state, 1, 0, true) >= NO_MATCH) return LuaMethodCallProxieFunction(_state);
      return self->Invoke(host, _state, block, object, 1);
    } catch (...) {
      return ReportCurrentException(_state, MemberName(route->target, route->name).c_str());
    }
  }

  F m_Function;
};

template <class T, class F>
using MC = BoundMethod<T, F, MemberFunctionTraits<F>>;
template <class T, class F>
using GMC = BoundMethod<T, F, FreeMethodTraits<F>>;

// A pointer or reference that a free function returns has no owner whose script value it could
// depend on.
template <class R>
constexpr bool OwnerlessResultIsSafe() {
  using Pointee = std::remove_cv_t<std::remove_pointer_t<std::remove_reference_t<R>>>;
  if constexpr ((std::is_pointer<R>::value || std::is_reference<R>::value) && std::is_class<Pointee>::value) {
    return PointeeOutlivesScripts<Pointee>();
  } else {
    return true;
  }
}

template <class F, class P = typename FreeFunctionTraits<F>::template ParametersWith<>>
class FunctionClass : public GenericFunction {
  using Traits = FreeFunctionTraits<F>;
  static_assert(OwnerlessResultIsSafe<typename Traits::Result>(),
                "a free function hands scripts a pointer or reference only to "
                "a counted, watched or "
                "process-wide class (VEXBIND_LIVES_WITH_PROCESS)");

 public:
  FunctionClass(const char* _name, F _function, GenericMethodPolicy* _policy)
      : GenericFunction(_name, &P::Match, &P::Signature, _policy, P::MAKES_TEMPORARIES), m_Function(_function) {}

  int Perform(CHost* _host, lua_State* _state) override { return Invoke(_host, _state); }
  // Guards itself: the common call runs inside one exception guard.
  lua_CFunction SingleDispatcher() const override { return &DispatchSingle; }

 private:
  int Invoke(CHost* _host, lua_State* _state) {
    typename P::Held held = P::Extract(_state, 1);
    if (!P::Valid(held)) return 0;
    F function = m_Function;
    return P::template Apply<typename Traits::Result>(
        _host, _state, [function](auto&&... _args) -> decltype(auto) {
          return function(std::forward<decltype(_args)>(_args)...);
        },
        held);
  }

  // The Lua function of a name with this one overload (upvalues: the overload set, the full
  // name): the signature is known here, so a fitting call needs no dispatch at all.
  static int DispatchSingle(lua_State* _state) {
    const auto* set = static_cast<const CHost::FunctionSet*>(lua_touserdata(_state, lua_upvalueindex(1)));
    CHost* host = CHost::GetCurrent(_state);
    // The set's host is never null, so the comparison also refuses a call without a host.
    if (P::MAKES_TEMPORARIES || !set || set->host != host || !set->direct) return Guarded<&DispatchOther>(_state);
    auto* self = static_cast<FunctionClass*>(set->direct);
    try {
      if (P::Match(_state, 1, 0, true) >= NO_MATCH) return DispatchFunctionSet(_state, host, set, lua_upvalueindex(2));
      return self->Invoke(host, _state);
    } catch (...) {
      return ReportCurrentException(_state, set->name.c_str());
    }
  }
  // Another active host, or a set that has grown: the general dispatch.
  static int DispatchOther(lua_State* _state) {
    const auto* set = static_cast<const CHost::FunctionSet*>(lua_touserdata(_state, lua_upvalueindex(1)));
    CHost* host = CHost::GetCurrent(_state);
    if (!set || !host) return 0;
    return DispatchFunctionSet(_state, host, set->host == host ? set : nullptr, lua_upvalueindex(2));
  }

  F m_Function;
};

// A copy constructor never serves implicit conversion.
template <class T, class... A>
struct IsCopyConstructor : std::false_type {};
template <class T, class A>
struct IsCopyConstructor<T, A>
    : std::integral_constant<bool, std::is_same<std::remove_cv_t<std::remove_reference_t<A>>, T>::value> {};

// A constructor made by a function that returns the object by value (one that checks or
// converts its arguments before the object exists), or returns a new object (for classes that
// cannot be copied).
template <class T, class F>
struct FactoryConstructorProxy;
template <class T, class R, class... A>
struct FactoryConstructorProxy<T, R (*)(A...)> {
  static_assert(std::is_same<R, T>::value || std::is_same<R, T*>::value, "a factory returns T or a new T");
  using P = Params<A...>;
  using Factory = R (*)(A...);
  static void* Construct(GenericConstructor::AnyFunction _factory, CHost*, lua_State* _state, int _first) {
    typename P::Held held = P::Extract(_state, _first);
    if (!P::Valid(held)) return nullptr;
    T* object = nullptr;
    const auto make = reinterpret_cast<Factory>(_factory);
    P::template Apply<void>(
        nullptr, _state,
        [&object, make](auto&&... _args) {
          if constexpr (std::is_pointer<R>::value) {
            object = make(std::forward<decltype(_args)>(_args)...);
          } else {
            object = new T(make(std::forward<decltype(_args)>(_args)...));
          }
        },
        held);
    return object;
  }
  static GenericConstructor* Make(Factory _make, GenericMethodPolicy* _policy, bool _explicit) {
    return CHost::New<GenericConstructor>(std::type_index(typeid(T)), &P::Match, &P::Signature, &Construct, _policy,
                                          _explicit, P::COUNT, reinterpret_cast<GenericConstructor::AnyFunction>(_make));
  }
};

template <class T, class... A>
struct ConstructorProxy {
  using P = Params<A...>;
  static void* Construct(GenericConstructor::AnyFunction, CHost*, lua_State* _state, int _first) {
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
