// The engine's one printf-style formatter, for narrow and wide (UTF-16) text.
// Arguments travel with their types, so a format string that comes from data or a
// script can never read memory it was not given: a conversion without a matching
// argument prints nothing. In a wide format "%s" is a wide text (the Windows rule),
// "%hs" and "%S" are narrow; in a narrow format "%ls" and "%S" are wide.
#pragma once
#include <string>
#include <string_view>
#include <type_traits>

#include "vq/misc/Types.h"

namespace vq::misc {

namespace detail {
template <class T, class = void>
struct HasCStr : std::false_type {};
template <class T>
struct HasCStr<T, std::void_t<decltype(std::declval<const T&>().c_str())>> : std::true_type {};
}  // namespace detail

class FormatArg {
 public:
  enum class Kind : u8 { Signed, Unsigned, Double, Narrow, Wide, Pointer };

  template <class T>
  FormatArg(const T& _value) {  // NOLINT: implicit on purpose, it is the argument list
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, bool>) {
      m_Kind = Kind::Signed; m_Signed = _value ? 1 : 0;
    } else if constexpr (std::is_same_v<D, char16_t>) {
      m_Kind = Kind::Unsigned; m_Unsigned = _value;
    } else if constexpr (std::is_enum_v<D>) {
      m_Kind = Kind::Signed; m_Signed = static_cast<s64>(_value);
    } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
      m_Kind = Kind::Signed; m_Signed = _value;
    } else if constexpr (std::is_integral_v<D>) {
      m_Kind = Kind::Unsigned; m_Unsigned = _value;
    } else if constexpr (std::is_floating_point_v<D>) {
      m_Kind = Kind::Double; m_Double = static_cast<double>(_value);
    } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
      m_Kind = Kind::Narrow; m_Narrow = _value;
    } else if constexpr (std::is_same_v<D, const char16_t*> || std::is_same_v<D, char16_t*>) {
      m_Kind = Kind::Wide; m_Wide = _value;
    } else if constexpr (detail::HasCStr<D>::value) {
      using P = decltype(_value.c_str());
      if constexpr (std::is_same_v<P, const char16_t*>) {
        m_Kind = Kind::Wide; m_Wide = _value.c_str();
      } else {
        m_Kind = Kind::Narrow; m_Narrow = _value.c_str();
      }
    } else if constexpr (std::is_pointer_v<D> || std::is_null_pointer_v<D>) {
      m_Kind = Kind::Pointer; m_Pointer = _value;
    } else {
      static_assert(sizeof(D) == 0, "type cannot be formatted");
    }
  }

  Kind GetKind() const { return m_Kind; }
  s64 AsSigned() const;
  u64 AsUnsigned() const;
  double AsDouble() const;
  const char* AsNarrow() const { return m_Kind == Kind::Narrow ? m_Narrow : nullptr; }
  const char16_t* AsWide() const { return m_Kind == Kind::Wide ? m_Wide : nullptr; }
  const void* AsPointer() const { return m_Kind == Kind::Pointer ? m_Pointer : nullptr; }

 private:
  Kind m_Kind;
  union {
    s64 m_Signed;
    u64 m_Unsigned;
    double m_Double;
    const char* m_Narrow;
    const char16_t* m_Wide;
    const void* m_Pointer;
  };
};

std::string FormatArgs(std::string_view _format, const FormatArg* _args, std::size_t _count);
std::u16string FormatArgsW(std::u16string_view _format, const FormatArg* _args, std::size_t _count);

template <class... A>
std::string Format(std::string_view _format, const A&... _args) {
  if constexpr (sizeof...(A) == 0) {
    return FormatArgs(_format, nullptr, 0);
  } else {
    const FormatArg args[] = {FormatArg(_args)...};
    return FormatArgs(_format, args, sizeof...(A));
  }
}

template <class... A>
std::u16string FormatW(std::u16string_view _format, const A&... _args) {
  if constexpr (sizeof...(A) == 0) {
    return FormatArgsW(_format, nullptr, 0);
  } else {
    const FormatArg args[] = {FormatArg(_args)...};
    return FormatArgsW(_format, args, sizeof...(A));
  }
}

}  // namespace vq::misc
