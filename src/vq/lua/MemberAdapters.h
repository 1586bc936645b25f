// Engine members as bound methods of the constness scripts see: the member is called
// through a free function whose object parameter makes the Lua method const or not, and
// whose const form hands out read-only objects. Bind files use them where the engine's own
// constness differs from what scripts are promised.
#pragma once
#include <type_traits>
#include <utility>

namespace vq::lua {

// A pointer or reference result made read-only; values stay as they are.
template <class R>
using ReadOnlyResult =
    std::conditional_t<std::is_pointer<R>::value, const std::remove_pointer_t<R>*,
                       std::conditional_t<std::is_lvalue_reference<R>::value, const std::remove_reference_t<R>&, R>>;

template <auto Member, class = decltype(Member)>
struct MemberCall;

template <auto Member, class C, class R, class... A>
struct MemberCall<Member, R (C::*)(A...)> {
  static R Mutable(C& _object, A... _args) { return (_object.*Member)(std::forward<A>(_args)...); }
};

template <auto Member, class C, class R, class... A>
struct MemberCall<Member, R (C::*)(A...) const> {
  static R Mutable(C& _object, A... _args) { return (_object.*Member)(std::forward<A>(_args)...); }
  static ReadOnlyResult<R> ReadOnly(const C& _object, A... _args) {
    return (_object.*Member)(std::forward<A>(_args)...);
  }
};

}  // namespace vq::lua
