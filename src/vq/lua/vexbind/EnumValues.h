// The numbers a script may pass where a bound member takes an enumeration. Every enumeration
// that a binding takes from Lua names its values, next to the bind files that publish it:
//
//   template <> struct vexbind::EnumValues<CThing::Mode> : vexbind::EnumRange<CThing::ModeA, CThing::ModeC> {};
//
// A number outside the range matches no overload, so the call fails with the layer's "Can't
// match" report. An enumeration whose engine members ignore what they do not know takes
// every number instead (vexbind::AnyEnumValue). Either way the enumeration needs a fixed
// underlying type, so that no number a script passes makes a value the type cannot hold.
#pragma once
#include <type_traits>

namespace vexbind {

// Left undefined: a binding that takes an enumeration without naming its values fails to
// compile.
template <class E>
struct EnumValues;

template <auto First, auto Last>
struct EnumRange {
  static_assert(std::is_same<decltype(First), decltype(Last)>::value && std::is_enum<decltype(First)>::value,
                "a range of one enumeration");
  static constexpr bool Contains(long long _value) {
    return _value >= static_cast<long long>(First) && _value <= static_cast<long long>(Last);
  }
};

struct AnyEnumValue {
  static constexpr bool Contains(long long) { return true; }
};

namespace i {

// E{n} compiles only for an enumeration with a fixed underlying type.
template <class E, class = void>
struct HasFixedUnderlyingType : std::false_type {};
template <class E>
struct HasFixedUnderlyingType<E, std::void_t<decltype(E{std::underlying_type_t<E>{}})>> : std::true_type {};

}  // namespace i

}  // namespace vexbind
