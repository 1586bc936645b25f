// PM<T>: the adapter of one native parameter type. It scores a Lua value for the type,
// extracts the native value, names the type in failure reports and pushes results.
// Held is what extraction yields (a pointer for class parameters); Pass turns it into the
// argument; Valid is false for a class argument that could not be extracted. Adapters that
// may register temporaries with the host say so (MAKES_TEMPORARIES); an out-parameter
// (IS_OUT) takes no Lua value and gives the script an extra result instead.
#pragma once
#include <cstring>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "vq/lua/vexbind/EnumValues.h"
#include "vq/lua/vexbind/impl/CustomLuaVariable.h"
#include "vq/lua/vexbind/impl/GenericClass.h"
#include "vq/lua/vexbind/impl/Host.h"
#include "vq/lua/vexbind/impl/Numbers.h"
#include "vq/lua/vexbind/impl/Push.h"
#include "vq/lua/vexbind/impl/String.h"
#include "vq/lua/vexbind/impl/TypeName.h"
#include "vq/lua/vexbind/impl/WholeText.h"
#include "vq/misc/Utf.h"

namespace vexbind::i {

inline u32 MatchNumber(lua_State* _state, int _index) {
  const int type = lua_type(_state, _index);
  return type == LUA_TNUMBER ? SCORE_EXACT : type == LUA_TBOOLEAN ? SCORE_CONVERSION : NO_MATCH;
}

// Values are scored before they are extracted, so a non-zero number from lua_tonumber is a
// Lua number: the common case costs one call. Booleans give 1 or 0, anything else 0.
inline double ExtractNumber(lua_State* _state, int _index) {
  const double number = lua_tonumber(_state, _index);
  if (number != 0) return number;
  return lua_type(_state, _index) == LUA_TBOOLEAN && lua_toboolean(_state, _index) ? 1.0 : 0.0;
}

// Values that pass through unchanged.
template <class T>
struct PlainHeld {
  using Held = T;
  static constexpr bool MAKES_TEMPORARIES = false;
  static constexpr bool IS_OUT = false;
  static bool Valid(const Held&) { return true; }
  static T Pass(Held _value) { return _value; }
};

template <class T, class Enable = void>
struct PM;

// Integer-like numbers: truncated toward zero to a signed 32-bit integer, then narrowed.
template <class T>
struct IntegerPM : PlainHeld<T> {
  static u32 MatchParam(lua_State* _state, int _index, bool) { return MatchNumber(_state, _index); }
  static T ExtractParam(lua_State* _state, int _index) {
    return static_cast<T>(NumberToInt(ExtractNumber(_state, _index)));
  }
  static int PushResult(lua_State* _state, CHost*, T _value, bool) {
    lua_pushnumber(_state, static_cast<double>(_value));
    return 1;
  }
};

template <> struct PM<int> : IntegerPM<int> {
  static String GetTypeName(CHost*) { return "int"; }
};
template <> struct PM<short> : IntegerPM<short> {
  static String GetTypeName(CHost*) { return "short"; }
};
template <> struct PM<signed char> : IntegerPM<signed char> {
  static String GetTypeName(CHost*) { return "signed char"; }
};
template <> struct PM<unsigned short> : IntegerPM<unsigned short> {
  static String GetTypeName(CHost*) { return "unsigned short"; }
};
template <> struct PM<unsigned char> : IntegerPM<unsigned char> {
  static String GetTypeName(CHost*) { return "unsigned char"; }
};

// Enumerations: a number inside the values the bind files name for the type (EnumValues.h).
template <class T>
struct PM<T, std::enable_if_t<std::is_enum<T>::value>> : PlainHeld<T> {
  static u32 MatchParam(lua_State* _state, int _index, bool) {
    static_assert(HasFixedUnderlyingType<T>::value, "an enumeration that scripts pass needs a fixed underlying type");
    const u32 score = MatchNumber(_state, _index);
    if (score >= NO_MATCH) return score;
    return EnumValues<T>::Contains(NumberToInt(ExtractNumber(_state, _index))) ? score : NO_MATCH;
  }
  static T ExtractParam(lua_State* _state, int _index) {
    static_assert(HasFixedUnderlyingType<T>::value, "an enumeration that scripts pass needs a fixed underlying type");
    return static_cast<T>(NumberToInt(ExtractNumber(_state, _index)));
  }
  static String GetTypeName(CHost*) { return String("enum ") + TypeName(typeid(T)); }
  static int PushResult(lua_State* _state, CHost*, T _value, bool) {
    lua_pushnumber(_state, static_cast<double>(static_cast<std::underlying_type_t<T>>(_value)));
    return 1;
  }
};

// Unsigned 32-bit numbers.
template <class T>
struct UnsignedPM : PlainHeld<T> {
  static u32 MatchParam(lua_State* _state, int _index, bool) { return MatchNumber(_state, _index); }
  static T ExtractParam(lua_State* _state, int _index) { return T(NumberToUnsigned(ExtractNumber(_state, _index))); }
  static int PushResult(lua_State* _state, CHost*, T _value, bool) {
    lua_pushnumber(_state, static_cast<double>(_value));
    return 1;
  }
};
template <> struct PM<unsigned int> : UnsignedPM<unsigned int> {
  static String GetTypeName(CHost*) { return "unsigned"; }
};

// "unsigned long" is 32-bit where the scripts were written, and sizes and positions
// (std::size_t) are this type: scripts see 32-bit values. A result saturates at 4294967295,
// and 4294967295 coming in (also -1) is the "no position" value (npos).
const u32 SCRIPT_NPOS = 0xFFFFFFFFu;
template <> struct PM<unsigned long> : PlainHeld<unsigned long> {
  static u32 MatchParam(lua_State* _state, int _index, bool) { return MatchNumber(_state, _index); }
  static unsigned long ExtractParam(lua_State* _state, int _index) {
    const u32 value = NumberToUnsigned(ExtractNumber(_state, _index));
    return value == SCRIPT_NPOS ? ~0ul : value;
  }
  static String GetTypeName(CHost*) { return "unsigned long"; }
  static int PushResult(lua_State* _state, CHost*, unsigned long _value, bool) {
    lua_pushnumber(_state, static_cast<double>(_value > SCRIPT_NPOS ? SCRIPT_NPOS : _value));
    return 1;
  }
};

template <> struct PM<float> : PlainHeld<float> {
  static u32 MatchParam(lua_State* _state, int _index, bool) { return MatchNumber(_state, _index); }
  static float ExtractParam(lua_State* _state, int _index) { return NumberToFloat(ExtractNumber(_state, _index)); }
  static String GetTypeName(CHost*) { return "float"; }
  static int PushResult(lua_State* _state, CHost*, float _value, bool) {
    lua_pushnumber(_state, _value);
    return 1;
  }
};

template <> struct PM<double> : PlainHeld<double> {
  static u32 MatchParam(lua_State* _state, int _index, bool) { return MatchNumber(_state, _index); }
  static double ExtractParam(lua_State* _state, int _index) { return ExtractNumber(_state, _index); }
  static String GetTypeName(CHost*) { return "double"; }
  static int PushResult(lua_State* _state, CHost*, double _value, bool) {
    lua_pushnumber(_state, _value);
    return 1;
  }
};

template <> struct PM<bool> : PlainHeld<bool> {
  static u32 MatchParam(lua_State* _state, int _index, bool) {
    const int type = lua_type(_state, _index);
    return type == LUA_TBOOLEAN ? SCORE_EXACT : type == LUA_TNUMBER ? SCORE_CONVERSION : NO_MATCH;
  }
  static bool ExtractParam(lua_State* _state, int _index) {
    const int type = lua_type(_state, _index);
    if (type == LUA_TBOOLEAN) return lua_toboolean(_state, _index) != 0;
    if (type == LUA_TNUMBER) return NumberToInt(lua_tonumber(_state, _index)) != 0;
    return false;
  }
  static String GetTypeName(CHost*) { return "bool"; }
  static int PushResult(lua_State* _state, CHost*, bool _value, bool) {
    lua_pushboolean(_state, _value ? 1 : 0);
    return 1;
  }
};

template <> struct PM<char> : PlainHeld<char> {
  static u32 MatchParam(lua_State* _state, int _index, bool) {
    return lua_type(_state, _index) == LUA_TSTRING && std::strlen(lua_tostring(_state, _index)) == 1 ? SCORE_EXACT
                                                                                                      : NO_MATCH;
  }
  static char ExtractParam(lua_State* _state, int _index) {
    return MatchParam(_state, _index, false) == SCORE_EXACT ? lua_tostring(_state, _index)[0] : 0;
  }
  static String GetTypeName(CHost*) { return "char"; }
  static int PushResult(lua_State* _state, CHost*, char _value, bool) {
    lua_pushlstring(_state, &_value, _value ? 1 : 0);
    return 1;
  }
};

// The wide character: Lua text is UTF-8, so "one character" is one that converts to a single
// UTF-16 unit, whatever its byte count.
template <> struct PM<char16_t> : PlainHeld<char16_t> {
  static std::u16string Convert(lua_State* _state, int _index) {
    if (lua_type(_state, _index) != LUA_TSTRING) return std::u16string();
    return vq::misc::Utf8ToUtf16(lua_tostring(_state, _index));
  }
  static u32 MatchParam(lua_State* _state, int _index, bool) {
    return Convert(_state, _index).size() == 1 ? SCORE_EXACT : NO_MATCH;
  }
  static char16_t ExtractParam(lua_State* _state, int _index) {
    const std::u16string text = Convert(_state, _index);
    return text.size() == 1 ? text[0] : 0;
  }
  static String GetTypeName(CHost*) { return "wchar_t"; }
  static int PushResult(lua_State* _state, CHost*, char16_t _value, bool) {
    const std::string text = _value ? vq::misc::Utf16ToUtf8(std::u16string(1, _value)) : std::string();
    lua_pushlstring(_state, text.data(), text.size());
    return 1;
  }
};

template <> struct PM<const char*> : PlainHeld<const char*> {
  static u32 MatchParam(lua_State* _state, int _index, bool) {
    const int type = lua_type(_state, _index);
    return type == LUA_TNIL || type == LUA_TSTRING ? SCORE_EXACT : NO_MATCH;
  }
  static const char* ExtractParam(lua_State* _state, int _index) {
    return lua_type(_state, _index) == LUA_TSTRING ? WholeText(_state, _index).data() : nullptr;
  }
  static String GetTypeName(CHost*) { return "const char*"; }
  static int PushResult(lua_State* _state, CHost*, const char* _value, bool) {
    if (_value) {
      lua_pushstring(_state, _value);
    } else {
      lua_pushnil(_state);
    }
    return 1;
  }
};

// Wide texts are converted into storage of the call (a temporary of the active host), so
// nine wide arguments, or a nested call, never overwrite each other.
template <> struct PM<const char16_t*> : PlainHeld<const char16_t*> {
  static constexpr bool MAKES_TEMPORARIES = true;
  static u32 MatchParam(lua_State* _state, int _index, bool) {
    const int type = lua_type(_state, _index);
    return type == LUA_TNIL || type == LUA_TSTRING ? SCORE_CONVERSION : NO_MATCH;
  }
  static const char16_t* ExtractParam(lua_State* _state, int _index) {
    if (lua_type(_state, _index) != LUA_TSTRING) return nullptr;
    auto* wide = new std::u16string(vq::misc::Utf8ToUtf16(WholeText(_state, _index)));
    CHost* host = CHost::GetCurrent(_state);
    if (host) {
      host->AddTemporaryObject(wide, [](void* _object) { delete static_cast<std::u16string*>(_object); });
    } else {
      // Without a host nothing would free it; keep the text for this thread's next call.
      static std::u16string fallback;
      fallback = *wide;
      delete wide;
      return fallback.c_str();
    }
    return wide->c_str();
  }
  static String GetTypeName(CHost*) { return "const wchar_t*"; }
  static int PushResult(lua_State* _state, CHost*, const char16_t* _value, bool) {
    if (!_value) {
      lua_pushnil(_state);
      return 1;
    }
    const std::string text = vq::misc::Utf16ToUtf8(_value);
    lua_pushlstring(_state, text.data(), text.size());
    return 1;
  }
};

// A const reference to a built-in value is taken like the value itself.
template <class T>
struct PM<const T&, std::enable_if_t<!std::is_class<T>::value>> : PM<T> {};

// ---- Bound classes ----------------------------------------------------------------------

// Whether the script object reaches an object of T: a holder that holds nothing does not.
template <class T>
bool ReachesObject(lua_State* _state, CustomLuaVariable* _block) {
  CHost* host = CHost::GetCurrent(_state);
  return host && _block->GetClass()->CastTo(host, typeid(T), _block->GetObject()) != nullptr;
}

// A reference or a value parameter (NeedsObject) needs an object behind the value, so an
// empty holder does not match it; a pointer parameter takes the empty holder as null.
template <class T, bool AcceptConst, bool NeedsObject>
u32 MatchClass(lua_State* _state, int _index, bool _allowImplicit) {
  if (CustomLuaVariable* block = ToBlock(_state, _index)) {
    CheckNotGone(_state, block);
    // A value whose finaliser the script called itself holds no object any more.
    if (NeedsObject && !block->GetObject()) RaiseGone(_state, block->GetClass());
    if (AcceptConst || !block->IsConst()) {
      GenericClass* cls = block->GetClass();
      if (cls->GetTypeInfo() == typeid(T)) return SCORE_EXACT;
      if (cls->IsConvertibleTo(typeid(T)) && (!NeedsObject || ReachesObject<T>(_state, block))) {
        return SCORE_CONVERSION;
      }
    }
  }
  if (!_allowImplicit) return NO_MATCH;
  CHost* host = CHost::GetCurrent(_state);
  if (!host) return NO_MATCH;
  GenericClass* cls = ClassOf<T>(host);
  if (!cls) {
    host->Error("ParameterMatcherForClasses::MatchParam: panic - can't find generic class for '%s'.", TypeName(typeid(T)));
    return NO_MATCH;
  }
  return cls->CanConstructObjectFrom(host, _state, _index) ? SCORE_IMPLICIT : NO_MATCH;
}

template <class T>
void DeleteTemporary(void* _object) {
  GenericClassOps<T>::DeleteTemporary(_object);
}

template <class T, bool AcceptConst, bool NeedsObject>
T* ExtractClass(lua_State* _state, int _index) {
  CHost* host = CHost::GetCurrent(_state);
  if (!host) return nullptr;
  const u32 score = MatchClass<T, AcceptConst, NeedsObject>(_state, _index, true);
  if (score >= NO_MATCH) {
    host->Error("PM::ExtractParam: panic - VexBind internal error: trying to extract an unconvertable parameter!");
    return nullptr;
  }
  if (score == SCORE_IMPLICIT) {
    GenericClass* cls = ClassOf<T>(host);
    if (!cls) {
      host->Error("PM::ExtractParam: panic - can't find generic class for '%s'.", TypeName(typeid(T)));
      return nullptr;
    }
    void* object = cls->ConstructObjectFrom(host, _state, _index);
    if (!object) return nullptr;
    GenericClassOps<T>::HoldTemporary(object);
    host->AddTemporaryObject(object, &DeleteTemporary<T>);
    return static_cast<T*>(object);
  }
  CustomLuaVariable* block = ToBlock(_state, _index);
  if (!block) {
    host->Error("PM::ExtractParam: panic - CPP object is not a userdata!\n");
    return nullptr;
  }
  return static_cast<T*>(block->GetClass()->CastTo(host, typeid(T), block->GetObject()));
}

template <class T>
struct ClassPointerHeld {
  using Held = T*;
  static constexpr bool MAKES_TEMPORARIES = true;
  static constexpr bool IS_OUT = false;
  static bool Valid(Held _value) { return _value != nullptr; }
};

template <class T>
struct PM<const T&, std::enable_if_t<std::is_class<T>::value>> : ClassPointerHeld<const T> {
  static u32 MatchParam(lua_State* _state, int _index, bool _allow) {
    return MatchClass<T, true, true>(_state, _index, _allow);
  }
  static const T* ExtractParam(lua_State* _state, int _index) { return ExtractClass<T, true, true>(_state, _index); }
  static const T& Pass(const T* _value) { return *_value; }
  static String GetTypeName(CHost* _host) { return String("const ") + GetTypeDisplayName(_host, typeid(T), false) + "&"; }
  static int PushResult(lua_State* _state, CHost* _host, const T& _value, bool) {
    return PushByPtr<const T>(_state, _host, &_value);
  }
};

template <class T>
struct PM<T&, std::enable_if_t<std::is_class<T>::value && !std::is_const<T>::value>> : ClassPointerHeld<T> {
  static u32 MatchParam(lua_State* _state, int _index, bool _allow) {
    return MatchClass<T, false, true>(_state, _index, _allow);
  }
  static T* ExtractParam(lua_State* _state, int _index) { return ExtractClass<T, false, true>(_state, _index); }
  static T& Pass(T* _value) { return *_value; }
  static String GetTypeName(CHost* _host) { return GetTypeDisplayName(_host, typeid(T), false) + "&"; }
  static int PushResult(lua_State* _state, CHost* _host, T& _value, bool) { return PushByPtr<T>(_state, _host, &_value); }
};

template <class A>
struct OutParam;
template <class T>
struct IsOutParam : std::false_type {};
template <class A>
struct IsOutParam<OutParam<A>> : std::true_type {};

// A parameter that stands for a holder the callee makes itself (an insertion into a list of
// holders, the assignment of a holder member): an object of T that exists already, or a holder
// that holds one; nil, an empty holder and a value that would only build a T do not match.
// Building the holder from the object is the one implicit construction of such a call, and
// implicit constructions never nest.
template <class T>
struct ExistingObject {
  T& object;
};
template <class T>
struct IsExistingObject : std::false_type {};
template <class T>
struct IsExistingObject<ExistingObject<T>> : std::true_type {};

template <class T>
struct PM<ExistingObject<T>> : ClassPointerHeld<T> {
  static constexpr bool MAKES_TEMPORARIES = false;
  static u32 MatchParam(lua_State* _state, int _index, bool) { return MatchClass<T, false, true>(_state, _index, false); }
  static T* ExtractParam(lua_State* _state, int _index) { return ExtractClass<T, false, true>(_state, _index); }
  static ExistingObject<T> Pass(T* _value) { return {*_value}; }
  static String GetTypeName(CHost* _host) { return GetTypeDisplayName(_host, typeid(T), false) + "&"; }
};

template <class T>
struct PM<T, std::enable_if_t<std::is_class<T>::value && !IsOutParam<T>::value && !IsExistingObject<T>::value>>
    : ClassPointerHeld<T> {
  static u32 MatchParam(lua_State* _state, int _index, bool _allow) {
    return MatchClass<T, false, true>(_state, _index, _allow);
  }
  static T* ExtractParam(lua_State* _state, int _index) { return ExtractClass<T, false, true>(_state, _index); }
  static const T& Pass(T* _value) { return *_value; }
  static String GetTypeName(CHost* _host) { return GetTypeDisplayName(_host, typeid(T), false); }
  static int PushResult(lua_State* _state, CHost* _host, const T& _value, bool _const) {
    return PushByVal<T>(_state, _host, _value, _const);
  }
};

template <class T>
struct PM<const T*, std::enable_if_t<std::is_class<T>::value>> : PlainHeld<const T*> {
  static constexpr bool MAKES_TEMPORARIES = true;
  static u32 MatchParam(lua_State* _state, int _index, bool _allow) {
    return lua_isnil(_state, _index) ? SCORE_CONVERSION : MatchClass<T, true, false>(_state, _index, _allow);
  }
  static const T* ExtractParam(lua_State* _state, int _index) {
    return lua_isnil(_state, _index) ? nullptr : ExtractClass<T, true, false>(_state, _index);
  }
  static String GetTypeName(CHost* _host) { return String("const ") + GetTypeDisplayName(_host, typeid(T), false) + "*"; }
  static int PushResult(lua_State* _state, CHost* _host, const T* _value, bool) {
    return PushByPtr<const T>(_state, _host, _value);
  }
};

template <class T>
struct PM<T*, std::enable_if_t<std::is_class<T>::value && !std::is_const<T>::value>> : PlainHeld<T*> {
  static constexpr bool MAKES_TEMPORARIES = true;
  static u32 MatchParam(lua_State* _state, int _index, bool _allow) {
    return lua_isnil(_state, _index) ? SCORE_CONVERSION : MatchClass<T, false, false>(_state, _index, _allow);
  }
  static T* ExtractParam(lua_State* _state, int _index) {
    return lua_isnil(_state, _index) ? nullptr : ExtractClass<T, false, false>(_state, _index);
  }
  static String GetTypeName(CHost* _host) { return GetTypeDisplayName(_host, typeid(T), false) + "*"; }
  static int PushResult(lua_State* _state, CHost* _host, T* _value, bool) { return PushByPtr<T>(_state, _host, _value); }
};

// ---- Out-parameters ----------------------------------------------------------------------

// A parameter that the native function fills in (a reference to a pointer, or a reference a
// declaration marks with vexbind::Out). It takes no Lua value: the function gets a
// value-initialised one, and the script gets it back as an extra result.
template <class A>
struct OutParam {};

template <class A>
struct PM<OutParam<A>> {
  using Held = std::remove_cv_t<std::remove_reference_t<A>>;
  static constexpr bool MAKES_TEMPORARIES = false;
  static constexpr bool IS_OUT = true;
  static bool Valid(const Held&) { return true; }
  static A Pass(Held& _value) { return _value; }
  // Pointers by pointer (not owned), class values as owned copies, built-in values as such.
  static int PushOut(lua_State* _state, CHost* _host, const Held& _value) {
    if constexpr (std::is_pointer<Held>::value && std::is_class<std::remove_pointer_t<Held>>::value) {
      return PushByPtr<std::remove_pointer_t<Held>>(_state, _host, _value);
    } else if constexpr (std::is_class<Held>::value) {
      return PushByVal<Held>(_state, _host, _value, false);
    } else {
      return PM<Held>::PushResult(_state, _host, _value, false);
    }
  }
};

}  // namespace vexbind::i
