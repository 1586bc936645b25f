// Data members (MbC), properties (FPC), constants (CCt) and operators implemented by the
// native operators of a class (BOG).
#pragma once
#include <type_traits>
#include <typeinfo>

#include "vq/lua/vexbind/impl/Proxies.h"

namespace vexbind::i {

// A member of a bound class type is pushed as a view into its holder; the view keeps the
// holder's script object alive (through its environment table) and lives no longer than it. A
// member of an object that a holder reached keeps that object alive instead.
inline void KeepHolderAlive(lua_State* _state, CustomLuaVariable* _view, int _holder, CustomLuaVariable* _owner) {
  // When the owner was itself reached through a holder, the view at the top keeps that reached
  // object alive instead, and none of the holder-table or watch steps below run for it.
  if (_owner->IsReachedThroughHolder()) {
    KeepReachedObjectAlive(_state, -1, _owner);
    return;
  }
  // Only when the script object at _holder is the owner's own origin block is the holder stored in
  // slot 1 of the view's object table, so the holder stays alive while the view does; the table
  // that PushObjectTable pushed is popped again, which leaves the view on top.
  if (lua_touserdata(_state, _holder) == _owner->GetOrigin()) {
    PushObjectTable(_state, -1, _view);
    lua_pushvalue(_state, _holder);
    lua_rawseti(_state, -2, 1);
    lua_pop(_state, 1);
  }
  // The view watches its owner in both remaining cases, and the view's class then refreshes the
  // finaliser of the view at the top of the stack.
  _view->WatchOwner(_owner);
  _view->GetClass()->UpdateFinaliser(_state, -1, _view);
}

// The script object that a member lookup runs on sits at stack index 1.
const int HOLDER_INDEX = 1;

// Pushes a member for a read and returns the count pushed: a class-type member as a view into the
// holder (const when the holder is const), a pointer to a class as the object it points at, and
// anything else through PM's result pusher.
template <class M>
int PushMemberValue(lua_State* _state, CHost* _host, M& _member, CustomLuaVariable* _holder) {
  const bool holderConst = _holder->IsConst();
  if constexpr (std::is_class<M>::value) {
    const int pushed =
        holderConst ? PushByPtr<const M>(_state, _host, &_member) : PushByPtr<M>(_state, _host, &_member);
    // The lifetime link is made only when exactly one value was pushed and ToBlock finds a script
    // object block on top; otherwise the pushed value is returned as it is.
    CustomLuaVariable* view = pushed == 1 ? ToBlock(_state, -1) : nullptr;
    if (view) KeepHolderAlive(_state, view, HOLDER_INDEX, _holder);
    return pushed;
  } else if constexpr (std::is_pointer<M>::value && std::is_class<std::remove_pointer_t<M>>::value) {
    static_assert(PointeeOutlivesScripts<std::remove_pointer_t<M>>(),
                  "a pointer member reaches scripts only to a counted, watched "
                  "or process-wide class");
    const int pushed = PushByPtr<std::remove_pointer_t<M>>(_state, _host, _member);
    // The pointed-to object is not stored inside the holder, so it only takes on the holder's
    // constness; no keep-alive link to the holder is made.
    if (pushed == 1 && holderConst) {
      if (CustomLuaVariable* block = ToBlock(_state, -1)) block->SetConst(true);
    }
    return pushed;
  } else {
    return PM<std::remove_cv_t<M>>::PushResult(_state, _host, _member, false);
  }
}

// A plain data member M of base B, read and written on a script object whose native object is a T;
// the member pointer of B is applied to the T* that GetObject gives.
template <class T, class M, class B>
class MbC : public GenericMember {
  using Value = std::remove_cv_t<M>;
  using Setter = std::conditional_t<std::is_class<Value>::value, const Value&, Value>;

 public:
  // The base is told whether the member is of class type, the case in which a read gives a view
  // into the holder rather than a copy.
  explicit MbC(M B::*_member) : GenericMember(std::is_class<Value>::value), m_Member(_member) {}

  // Reads with no native object or no active host for the state push nothing and return 0.
  int PerformIndexOperator(lua_State* _state, CustomLuaVariable* _object) override {
    T* holder = static_cast<T*>(_object->GetObject());
    CHost* host = CHost::GetCurrent(_state);
    if (!holder || !host) return 0;
    return PushMemberValue(_state, host, holder->*m_Member, _object);
  }

  int PerformNewIndexOperator(lua_State* _state, CustomLuaVariable* _object, int _value) override {
    CHost* host = CHost::GetCurrent(_state);
    T* holder = static_cast<T*>(_object->GetObject());
    if (!host || !holder) return 0;
    // The const and assignability checks are made at compile time, so a member that can't be
    // assigned still compiles; a script's assignment then reaches Error, which the base host
    // raises as a Lua error.
    if constexpr (std::is_const<M>::value) {
      host->Error("MemberClass::PerformNewIndexOperator: can't assign to a const variable.\n");
    } else if constexpr (!std::is_copy_assignable<Value>::value) {
      host->Error("MemberClass::PerformNewIndexOperator: left value has no assign operator.\n");
    } else {
      // The value is matched before anything is extracted; a score at or above NO_MATCH is
      // refused. Setter is a const reference for class types, so the value is not copied before
      // the assignment.
      if (PM<Setter>::MatchParam(_state, _value, true) >= NO_MATCH) {
        host->Error("MemberClass::PerformNewIndexOperator: can't convert a variable to assign.\n");
        return 0;
      }
      // Declared before held, so the temporaries made by ExtractParam outlive both held and the
      // assignment and are freed when the call returns.
      CHost::TemporaryScope scope(host);
      auto held = PM<Setter>::ExtractParam(_state, _value);
      // When extraction gives no valid value, the assignment is skipped and nothing is reported.
      if (PM<Setter>::Valid(held)) holder->*m_Member = PM<Setter>::Pass(held);
    }
    return 0;
  }

 private:
  M B::*m_Member;
};

// A data member whose assignment goes through a function of the bind file, _assign(object,
// value), which may refuse the value (it throws the script's error) or keep other objects in
// step; the value is matched as _assign's parameter A. A read gives a copy of the member: a view
// would let a script change it past _assign (a holder's swap).
template <class T, class M, class B, class A>
class AssignedMbC : public GenericMember {
  using Value = std::remove_cv_t<M>;

 public:
  AssignedMbC(M B::*_member, void (*_assign)(B&, A)) : m_Member(_member), m_Assign(_assign) {}

  int PerformIndexOperator(lua_State* _state, CustomLuaVariable* _object) override {
    T* holder = static_cast<T*>(_object->GetObject());
    CHost* host = CHost::GetCurrent(_state);
    if (!holder || !host) return 0;
    // The read pushes a copy by value and passes on the holder's constness.
    return PushByVal<Value>(_state, host, holder->*m_Member, _object->IsConst());
  }

  int PerformNewIndexOperator(lua_State* _state, CustomLuaVariable* _object, int _value) override {
    CHost* host = CHost::GetCurrent(_state);
    T* holder = static_cast<T*>(_object->GetObject());
    if (!host || !holder) return 0;
    // The value is matched as A, the parameter of _assign, not as the member's own type.
    if (PM<A>::MatchParam(_state, _value, true) >= NO_MATCH) {
      host->Error("MemberClass::PerformNewIndexOperator: can't convert a variable to assign.\n");
      return 0;
    }
    CHost::TemporaryScope scope(host);
    auto held = PM<A>::ExtractParam(_state, _value);
    // Should _assign throw, the scope's destructor still frees the call's temporaries.
    if (PM<A>::Valid(held)) m_Assign(*holder, PM<A>::Pass(held));
    return 0;
  }

 private:
  M B::*m_Member;
  void (*m_Assign)(B&, A);
};

// Calls a getter or setter given as a member function or as a free function taking the
// object first.
template <class T, class F, class... A>
decltype(auto) CallOnObject(T* _object, F _function, A&&... _args) {
  // A member function is called on the object itself; a free function gets the object converted by
  // AsObjectParameter to its first parameter's type, followed by the arguments.
  if constexpr (std::is_member_function_pointer<F>::value) {
    return (_object->*_function)(std::forward<A>(_args)...);
  } else {
    return _function(AsObjectParameter<typename FreeMethodTraits<F>::Object>(_object), std::forward<A>(_args)...);
  }
}

// Deduces a setter's value parameter: V from R (B::*)(V) or from R (*)(X, V). A setter void
// (C::*)(float) gives float; void (*)(C&, const D&) gives const D&.
template <class F, class Enable = void>
struct SetterValue;
template <class F>
struct SetterValue<F, std::enable_if_t<std::is_member_function_pointer<F>::value>> {
  template <class R, class B, class V>
  static V Deduce(R (B::*)(V));
  using Type = decltype(Deduce(std::declval<F>()));
};
template <class F>
struct SetterValue<F, std::enable_if_t<std::is_pointer<F>::value>> {
  template <class R, class X, class V>
  static V Deduce(R (*)(X, V));
  using Type = decltype(Deduce(std::declval<F>()));
};
// A property without setter.
struct NoSetter {};
// Gives Value a type for properties without a setter; the NoSetter branch of
// PerformNewIndexOperator reports an error and never matches or extracts it.
template <>
struct SetterValue<NoSetter> {
  using Type = int;
};

// A property's getter, and whether its declaration copies what the result names
// (vexbind::CopyResult).
template <class G>
struct Getter {
  using Function = G;
  static constexpr bool COPY = false;
  static G Of(G _getter) { return _getter; }
};
// Unwraps a getter declared through CopyResult and sets COPY, so its result is pushed as a copy.
template <class F>
struct Getter<CopiedResult<F>> {
  using Function = F;
  static constexpr bool COPY = true;
  static F Of(const CopiedResult<F>& _getter) { return _getter.function; }
};

template <class T, class G, class S>
class FPC : public GenericMember {
  using Value = typename SetterValue<S>::Type;
  using Get = Getter<G>;
  using R = PushedResult<decltype(CallOnObject(std::declval<T*>(), std::declval<typename Get::Function>())), Get::COPY>;

 public:
  // The base is told whether the pushed result refers into the owner object.
  FPC(G _getter, S _setter)
      : GenericMember(RefersIntoOwner<R>::value), m_Getter(Get::Of(_getter)), m_Setter(_setter) {}

  int PerformIndexOperator(lua_State* _state, CustomLuaVariable* _object) override {
    T* holder = static_cast<T*>(_object->GetObject());
    CHost* host = CHost::GetCurrent(_state);
    if (!holder || !host) return 0;
    // The top is taken before the push, so top + 1 is the first pushed value that
    // KeepOwnerAliveAfterCall links to _object.
    const int top = lua_gettop(_state);
    int pushed = 0;
    if constexpr (Get::COPY) {
      // With COPY the getter's result is first wrapped by R::From, so a copy is pushed.
      pushed = ResultPusher<R>::Push(_state, host, R::From(CallOnObject(holder, m_Getter)));
    } else {
      pushed = ResultPusher<R>::Push(_state, host, CallOnObject(holder, m_Getter));
    }
    KeepOwnerAliveAfterCall<R>(_state, pushed, top + 1, _object, false);
    return pushed;
  }
  ResultPlace DescribeResult() const override { return PlaceOf<R>::Get(); }

  int PerformNewIndexOperator(lua_State* _state, CustomLuaVariable* _object, int _value) override {
    CHost* host = CHost::GetCurrent(_state);
    T* holder = static_cast<T*>(_object->GetObject());
    if (!host || !holder) return 0;
    if constexpr (std::is_same<S, NoSetter>::value) {
      host->Error("FreePropertyClass::PerformNewIndexOperator: can't assign - no setter available.\n");
    } else {
      // Constness is checked at run time here, on the script object, unlike MbC, whose const check
      // is made at compile time.
      if (_object->IsConst()) {
        host->Error("FreePropertyClass::PerformNewIndexOperator: can't change property at const object.\n");
        return 0;
      }
      if (PM<Value>::MatchParam(_state, _value, true) >= NO_MATCH) {
        host->Error("FreePropertyClass::PerformNewIndexOperator: can't convert params to call setter.\nParameters "
                    "are:\n%s",
                    DescribeArguments(_state, _value).c_str());
        return 0;
      }
      CHost::TemporaryScope scope(host);
      auto held = PM<Value>::ExtractParam(_state, _value);
      if (PM<Value>::Valid(held)) CallOnObject(holder, m_Setter, PM<Value>::Pass(held));
    }
    return 0;
  }

 private:
  typename Get::Function m_Getter;
  S m_Setter;
};

template <class T>
class CCt : public GenericConstant {
 public:
  CCt(const char* _name, T _value) : GenericConstant(_name), m_Value(_value) {}
  int PushValue(lua_State* _state) override {
    // A pointer constant is pushed as the object it names; an enum as its underlying value, so an
    // enumerator of 3 reads as 3.0; anything else is converted to double.
    if constexpr (std::is_pointer<T>::value) {
      static_assert(PointeeOutlivesScripts<std::remove_pointer_t<T>>(),
                    "a constant names an object of a counted, watched or "
                    "process-wide class");
      return PushByPtr<std::remove_pointer_t<T>>(_state, CHost::GetCurrent(_state), m_Value);
    } else if constexpr (std::is_enum<T>::value) {
      lua_pushnumber(_state, double(static_cast<std::underlying_type_t<T>>(m_Value)));
      return 1;
    } else {
      lua_pushnumber(_state, double(m_Value));
      return 1;
    }
  }

 private:
  T m_Value;
};

// The other operand of an operator is the class itself.
struct SelfTypeTag {};
struct ConstSelfTypeTag {};

// Maps the SelfTypeTag and ConstSelfTypeTag tags to T& and const T&; any other operand type is
// used as it is.
template <class T, class Other>
struct OperandOf {
  using Type = Other;
};
template <class T>
struct OperandOf<T, SelfTypeTag> {
  using Type = T&;
};
template <class T>
struct OperandOf<T, ConstSelfTypeTag> {
  using Type = const T&;
};

template <int Op>
struct ApplyOperator;
// The decltype return type makes Apply exist only for operand types that support the native
// operator. OpConcat is bound to native +.
#define VEXBIND_BINARY_OPERATOR(INDEX, OPERATOR)                                      \
  template <>                                                                         \
  struct ApplyOperator<INDEX> {                                                       \
    template <class L, class R>                                                       \
    static auto Apply(L&& _left, R&& _right) -> decltype(_left OPERATOR _right) {     \
      return std::forward<L>(_left) OPERATOR std::forward<R>(_right);                 \
    }                                                                                 \
  };
VEXBIND_BINARY_OPERATOR(OpAdd, +)
VEXBIND_BINARY_OPERATOR(OpSub, -)
VEXBIND_BINARY_OPERATOR(OpMul, *)
VEXBIND_BINARY_OPERATOR(OpDiv, /)
VEXBIND_BINARY_OPERATOR(OpMod, %)
VEXBIND_BINARY_OPERATOR(OpEq, ==)
VEXBIND_BINARY_OPERATOR(OpLt, <)
VEXBIND_BINARY_OPERATOR(OpLe, <=)
VEXBIND_BINARY_OPERATOR(OpConcat, +)
#undef VEXBIND_BINARY_OPERATOR

// The result type of a native operator on its operands.
template <int Op, class Left, class Right>
struct NativeOperatorResult {
  using Type = decltype(ApplyOperator<Op>::Apply(std::declval<Left>(), std::declval<Right>()));
};
// Negation is unary: the result is the type of -Left, and Right is not used.
template <class Left, class Right>
struct NativeOperatorResult<OpUnm, Left, Right> {
  using Type = decltype(-std::declval<Left>());
};

// An operator of T on two operands (one for "__unm"), T on the left when SelfOnLeft.
template <class T, int Op, bool ConstSelf, bool SelfOnLeft, class Other>
class BOG : public GenericMethod {
  using Self = std::conditional_t<ConstSelf, const T&, T&>;
  using Operand = typename OperandOf<T, Other>::Type;
  using P = std::conditional_t<Op == OpUnm, Params<Self>,
                               std::conditional_t<SelfOnLeft, Params<Self, Operand>, Params<Operand, Self>>>;
  using Left = std::conditional_t<SelfOnLeft || Op == OpUnm, Self, Operand>;
  using Right = std::conditional_t<SelfOnLeft, Operand, Self>;
  using R = typename NativeOperatorResult<Op, Left, Right>::Type;

 public:
  // Registered under the metamethod name of Op, with the parameter list's Match and Signature used
  // for choosing among overloads.
  BOG() : GenericMethod(MetaMethodName(Op), ConstSelf, &P::Match, &P::Signature, nullptr, false) {}
  ResultPlace DescribeResult() const override { return PlaceOf<R>::Get(); }

  int Perform(CHost* _host, lua_State* _state, CustomLuaVariable* _object, int) override {
    CHost::TemporaryScope scope(_host);
    // The operands are taken from stack index 1 onward, in the order that P lists them.
    typename P::Held held = P::Extract(_state, 1);
    // When extraction gives no valid value, nothing is pushed and 0 is returned.
    if (!P::Valid(held)) return 0;
    if constexpr (Op == OpUnm) {
      return P::template Apply<R>(_host, _state, [](auto&& _value) -> decltype(auto) { return -_value; }, held);
    } else {
      const int top = lua_gettop(_state);
      const int pushed = P::template Apply<R>(
          _host, _state,
          [](auto&& _left, auto&& _right) -> decltype(auto) {
            return ApplyOperator<Op>::Apply(std::forward<decltype(_left)>(_left), std::forward<decltype(_right)>(_right));
          },
          held);
      // As with property results, a result that refers into an operand keeps _object alive;
      // IsDerivedPosition<T, R> is passed as the last argument.
      KeepOwnerAliveAfterCall<R>(_state, pushed, top + 1, _object, IsDerivedPosition<T, R>::value);
      return pushed;
    }
  }
};

}  // namespace vexbind::i
