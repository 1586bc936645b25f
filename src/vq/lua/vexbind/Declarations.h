// The declaration language of bind files:
//
//   host.BeginBinding();
//   host.Bind(vexbind::Namespace("vq").AddNamespace(vexbind::Namespace("misc")
//       .AddClass(vexbind::Class<CThing>("CThing")
//           .Constructor<int>()
//           .Method("Get", &CThing::Get)
//           .Method("Take", &CThing::Take, vexbind::AdoptArgument<CThing>(1))
//           .Method("Find", vexbind::Out<2>(&CThing::Find))
//           .Method("Value", vexbind::Overload<int() const>(&CThing::Value))
//           .Member("x", &CThing::x)
//           .Property("Size", &GetSize, &SetSize)
//           .Constant("Max", 3)
//           .NativeOperator<vexbind::OpEq>()
//           .TypeText("Thing")
//           .Base<CBase>())
//       .AddFunction(vexbind::Function("Make", &Make, vexbind::Adopt(-1)))
//       .AddFunction(vexbind::Function("Swap", &Swap, vexbind::Policies(vexbind::Adopt(-1), vexbind::AdoptArgument<CThing>(1))))
//       .AddConstant(vexbind::Constant<int>("Limit", 10))));
//   host.EndBinding();
//
// Every record lives in the declaration memory of the current binding host.
#pragma once
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "vq/lua/vexbind/Namespace.h"
#include "vq/lua/vexbind/Operators.h"
#include "vq/lua/vexbind/impl/CCl.h"
#include "vq/lua/vexbind/impl/ConvertAdapters.h"
#include "vq/lua/vexbind/impl/EntrySwap.h"
#include "vq/lua/vexbind/impl/Members.h"
#include "vq/lua/vexbind/impl/Proxies.h"

namespace vexbind {

using i::ConstSelfTypeTag;
using i::SelfTypeTag;

// Hands ownership of the object called on to the native side before the call (0), or of
// the single result to Lua after it (-1).
inline i::GenericMethodPolicy* Adopt(int _index) { return CHost::New<i::AdoptPolicy>(_index); }
// Hands ownership of argument _index (1..), an object of T, to the native side before the
// call; a value that would only convert to a T is refused.
template <class T>
i::GenericMethodPolicy* AdoptArgument(int _index) {
  return CHost::New<i::AdoptPolicy>(_index, typeid(T));
}

// Lua holds a count of the single result, a reference-counted object the engine keeps as
// well: the object lives on while a script keeps it, whatever the engine drops.
inline i::GenericMethodPolicy* HoldResult() { return CHost::New<i::HoldResultPolicy>(); }

// Several policies on one declaration, run in the order given:
// vexbind::Policies(vexbind::Adopt(-1), vexbind::AdoptArgument<CThing>(2)).
template <class... P>
i::GenericMethodPolicy* Policies(P*... _policies) {
  i::GenericMethodPolicy* all = CHost::New<i::GenericMethodPolicy>();
  if (all) (all->Append(_policies), ...);
  return all;
}

// Marks parameters (counted from 1, after the object for a free function used as a method)
// that the function fills in: scripts do not pass them and get their values as extra
// results after the function's own. A reference to a pointer is an out-parameter unmarked.
template <int... Positions, class F>
i::WithOut<F, Positions...> Out(F _function) {
  return {_function};
}

// Hands scripts a copy of the object that a reference or pointer result names (nil for a null
// pointer), instead of a view into the object called on: for storage that the object replaces,
// pools or erases while it lives (pooled text, an element of a container it holds, anything
// reached through a pointer it keeps), which a view would outlive. A method or property getter
// may be marked, also one marked with vexbind::Out.
template <class F>
i::CopiedResult<F> CopyResult(F _function) {
  return {_function};
}

// Picks one overload of a name by its signature: a function type, const-qualified for a
// const member (vexbind::Overload<int(int) const>(&C::F), vexbind::Overload<void(int)>(&F)),
// or the whole pointer type (vexbind::Overload<int (C::*)(int) const>(&C::F)).
template <class Signature, class C>
constexpr Signature C::*Overload(Signature C::*_function) {
  return _function;
}
template <class Signature>
constexpr Signature* Overload(Signature* _function) {
  return _function;
}
template <class Pointer>
constexpr std::enable_if_t<std::is_member_function_pointer<Pointer>::value || std::is_pointer<Pointer>::value, Pointer>
Overload(Pointer _function) {
  return _function;
}

template <class F>
i::GenericFunction* Function(const char* _name, F _function, i::GenericMethodPolicy* _policy = nullptr) {
  using Marks = i::OutMarks<F>;
  static_assert(!Marks::COPY, "a free function's result names nothing of an owner: it returns the copy itself");
  using G = typename Marks::Function;
  using P = typename Marks::template Parameters<i::FreeFunctionTraits<G>>;
  return CHost::New<i::FunctionClass<G, P>>(_name, Marks::Get(_function), _policy);
}

namespace i {
template <class F>
GenericFunction* MakeFunction(const char* _name, F _function, GenericMethodPolicy* _policy = nullptr) {
  return vexbind::Function(_name, _function, _policy);
}
}  // namespace i

template <class T>
i::GenericConstant* Constant(const char* _name, T _value) {
  return CHost::New<i::CCt<T>>(_name, _value);
}

namespace i {
// Whether a parameter A lets a bound function write a holder H that a script passes.
template <class H, class A>
constexpr bool WritesHolderParameter =
    (std::is_reference<A>::value && !std::is_const<std::remove_reference_t<A>>::value &&
     std::is_same<std::remove_volatile_t<std::remove_reference_t<A>>, H>::value) ||
    std::is_same<std::remove_cv_t<A>, H*>::value;

// Whether a function bound on the holder class H writes a holder of that class: the one called
// on (a member that is not const, a free function's first parameter) or one passed.
template <class H, class F>
struct WritesHolder : std::false_type {};
template <class H, class R, class B, class... A>
struct WritesHolder<H, R (B::*)(A...)> : std::true_type {};
template <class H, class R, class B, class... A>
struct WritesHolder<H, R (B::*)(A...) noexcept> : std::true_type {};
template <class H, class R, class B, class... A>
struct WritesHolder<H, R (B::*)(A...) const> : std::bool_constant<(false || ... || WritesHolderParameter<H, A>)> {};
template <class H, class R, class B, class... A>
struct WritesHolder<H, R (B::*)(A...) const noexcept> : WritesHolder<H, R (B::*)(A...) const> {};
template <class H, class R, class... A>
struct WritesHolder<H, R (*)(A...)> : std::bool_constant<(false || ... || WritesHolderParameter<H, A>)> {};
template <class H, class R, class... A>
struct WritesHolder<H, R (*)(A...) noexcept> : WritesHolder<H, R (*)(A...)> {};

// What binders hand the declarators of adapter classes (containers, positions, holders):
// a marker that nothing reads.
struct AuxDeclarationList {
  void* m_Reserved = nullptr;
  std::vector<GenericClass*> m_Classes;
};
}  // namespace i

template <class T>
class Class {
 public:
  explicit Class(const char* _name) : m_Class(CHost::New<i::CCl<T>>(_name)) {}

  operator i::GenericClass*() const { return m_Class; }
  i::GenericClass* Record() const { return m_Class; }

  // The text that parameters of this class show in "Can't match" reports, instead of the
  // class's full Lua name.
  Class& TypeText(const char* _text) {
    if (m_Class) m_Class->SetTypeText(_text);
    return *this;
  }

  // For a class without constructors: calling its table fails with the layer's constructor
  // mismatch report and an empty candidate list, instead of Lua's error for a table value.
  Class& RefuseConstruction() {
    if (m_Class) m_Class->RefuseConstruction();
    return *this;
  }

  template <class... A>
  Class& Constructor(i::GenericMethodPolicy* _policy = nullptr) {
    if (m_Class) m_Class->AddConstructor(i::ConstructorProxy<T, A...>::Make(_policy, false));
    return *this;
  }
  // A one-parameter constructor that gives no implicit conversion.
  template <class... A>
  Class& ExplicitConstructor(i::GenericMethodPolicy* _policy = nullptr) {
    if (m_Class) m_Class->AddConstructor(i::ConstructorProxy<T, A...>::Make(_policy, true));
    return *this;
  }

  // A constructor made by a function that returns the object by value: it may check or
  // convert the arguments first. With one parameter it serves implicit conversion unless
  // declared explicit.
  template <class... A>
  Class& FactoryConstructor(T (*_make)(A...), i::GenericMethodPolicy* _policy = nullptr, bool _explicit = false) {
    if (m_Class) m_Class->AddConstructor(i::FactoryConstructorProxy<T, T (*)(A...)>::Make(_make, _policy, _explicit));
    return *this;
  }
  // The same for a class that cannot be copied: the function returns a new object.
  template <class... A>
  Class& FactoryConstructor(T* (*_make)(A...), i::GenericMethodPolicy* _policy = nullptr, bool _explicit = false) {
    if (m_Class) m_Class->AddConstructor(i::FactoryConstructorProxy<T, T* (*)(A...)>::Make(_make, _policy, _explicit));
    return *this;
  }

  // A member function, or a free function taking the object first (either may be marked
  // with vexbind::Out).
  template <class F>
  Class& Method(const char* _name, F _function, i::GenericMethodPolicy* _policy = nullptr) {
    if (m_Class) m_Class->AddMethod(_name, MakeMethod(_name, _function, _policy, false));
    return *this;
  }

  // The swap of a holder class (a boost::intrusive_ptr), "swap" for scripts: when either holder
  // is a list's own entry (an iterator's Get), it goes the way of the list's owner
  // (i::EntrySwapPolicy), which is bound here with the function. No other method of a holder
  // class writes a holder of its class (RefuseHolderWrites).
  Class& HolderSwap() {
    static_assert(i::IsCountedHolder<T>::value, "HolderSwap is the swap of a counted holder (boost::intrusive_ptr)");
    using Swap = void (*)(T&, T&);
    if (m_Class) {
      m_Class->AddMethod("swap", CHost::New<i::BoundMethod<T, Swap, i::FreeMethodTraits<Swap>>>(
                                     "swap", &i::EntrySwapPolicy<T>::Swap, CHost::New<i::EntrySwapPolicy<T>>()));
    }
    return *this;
  }

  // An operator (vexbind::OpAdd ...) implemented by a member function (the object is the
  // first operand) or by a free function taking the object first.
  template <class F>
  Class& Operator(int _index, F _function, i::GenericMethodPolicy* _policy = nullptr) {
    if (m_Class) m_Class->AddOperator(_index, MakeMethod(i::MetaMethodName(_index), _function, _policy, true));
    return *this;
  }

  // An operator implemented by a free function that takes both operands in Lua's order, so
  // that the object may stand on either side ("x" .. s as well as s .. "x").
  template <class F>
  Class& FreeOperator(int _index, F _function, i::GenericMethodPolicy* _policy = nullptr) {
    RefuseHolderWrites<F>();
    using Traits = i::OperandTraits<F>;
    if (m_Class) {
      m_Class->AddOperator(_index, CHost::New<i::BoundMethod<T, F, Traits>>(i::MetaMethodName(_index), _function,
                                                                          _policy, false));
    }
    return *this;
  }

  // An operator implemented by the class's native operator with another operand type.
  template <int Op, class Other = ConstSelfTypeTag, bool SelfOnLeft = true, bool IsConst = true>
  Class& NativeOperator() {
    if (m_Class) m_Class->AddOperator(Op, CHost::New<i::BOG<T, Op, IsConst, SelfOnLeft, Other>>());
    return *this;
  }

  template <class M, class B>
  Class& Member(const char* _name, M B::*_member) {
    static_assert(std::is_base_of<B, T>::value, "the member belongs to the class or a base");
    if (m_Class) m_Class->AddMember(_name, CHost::New<i::MbC<T, M, B>>(_member));
    return *this;
  }

  // A member assigned through _assign, which checks the value (see i::AssignedMbC).
  template <class M, class B, class A>
  Class& Member(const char* _name, M B::*_member, void (*_assign)(B&, A)) {
    static_assert(std::is_base_of<B, T>::value, "the member belongs to the class or a base");
    if (m_Class) m_Class->AddMember(_name, CHost::New<i::AssignedMbC<T, M, B, A>>(_member, _assign));
    return *this;
  }

  template <class G>
  Class& Property(const char* _name, G _getter) {
    RefuseHolderWrites<G>();
    if (m_Class) m_Class->AddMember(_name, CHost::New<i::FPC<T, G, i::NoSetter>>(_getter, i::NoSetter()));
    return *this;
  }
  template <class G, class S>
  Class& Property(const char* _name, G _getter, S _setter) {
    RefuseHolderWrites<G>();
    RefuseHolderWrites<S>();
    if (m_Class) m_Class->AddMember(_name, CHost::New<i::FPC<T, G, S>>(_getter, _setter));
    return *this;
  }

  // Class constants reach scripts as numbers.
  Class& Constant(const char* _name, int _value) { return Constant(_name, double(_value)); }
  Class& Constant(const char* _name, double _value) {
    if (m_Class) m_Class->AddConstant(_name, CHost::New<i::CCt<double>>(_name, _value));
    return *this;
  }

  // A base class: objects are accepted where B is expected and find B's methods, members and
  // constants. Converting back checks the run-time type for polymorphic classes; other
  // classes give no conversion back, since it could not be checked.
  template <class B>
  Class& Base() {
    static_assert(std::is_base_of<B, T>::value, "Base<B> needs a base class");
    if (m_Class) {
      m_Class->AddBaseClass(CHost::New<i::ClassInheritanceConvertAdapter>(std::type_index(typeid(B)), &UpCastToBase<B>,
                                                                          DownCastFunction<B>()));
    }
    return *this;
  }

  // A one-way conversion to U (a holder to the object it holds).
  template <class U>
  Class& UpCast(U* (*_convert)(T*)) {
    if (m_Class) m_Class->AddBaseClass(CHost::New<i::TypedUpCastAdapter<T, U>>(_convert));
    return *this;
  }

 private:
  template <class F>
  static i::GenericMethod* MakeMethod(const char* _name, F _function, i::GenericMethodPolicy* _policy, bool _self) {
    using Marks = i::OutMarks<F>;
    using G = typename Marks::Function;
    using Traits = std::conditional_t<std::is_member_function_pointer<G>::value, i::MemberFunctionTraits<G>,
                                      i::FreeMethodTraits<G>>;
    using P = typename Marks::template Parameters<Traits>;
    RefuseHolderWrites<G>();
    return CHost::New<i::BoundMethod<T, G, Traits, P, Marks::COPY>>(_name, Marks::Get(_function), _policy, _self);
  }

  // A holder that a script holds may be a list's own entry: a write of it in place would pass
  // by the list's owner.
  template <class F>
  static constexpr void RefuseHolderWrites() {
    static_assert(!i::IsCountedHolder<T>::value || !i::WritesHolder<T, F>::value,
                  "a holder class writes a holder only through its swap, bound with .HolderSwap(): a "
                  "member that is not const, or a parameter H& or H*, would write a list's own entry "
                  "past the list's owner");
  }

  template <class B>
  static void* UpCastToBase(void* _object) {
    return static_cast<B*>(static_cast<T*>(_object));
  }
  template <class B>
  static void* DownCastToClass(void* _object) {
    return dynamic_cast<T*>(static_cast<B*>(_object));
  }
  template <class B>
  static i::ClassUpCastConvertAdapter::CastFunction DownCastFunction() {
    if constexpr (std::is_polymorphic<B>::value) return &DownCastToClass<B>;
    else return nullptr;
  }
  i::GenericClass* m_Class;
};

}  // namespace vexbind
