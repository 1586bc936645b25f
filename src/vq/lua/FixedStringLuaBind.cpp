// The fixed-capacity string classes of vq (StringA24 .. StringW124).
#include <stdexcept>
#include <string>

#include "vq/lua/MiscLuaBindParts.h"
#include "vq/lua/ScriptTextChecks.h"
#include "vq/lua/vexbind/VexBind.h"
#include "vq/misc/String.h"

namespace vq::misc {

namespace {

using vexbind::Overload;

// A Lua nil reaches the text constructor as a null text: it makes an empty string.
template <class S, class Ch>
S MakeFromText(const Ch* _text) {
  if (!_text) return S();
  lua::RequireFits(std::char_traits<Ch>::length(_text), S::Capacity);
  return S(_text);
}

template <class S>
S Concatenate(const S& _left, const S& _right) {
  lua::RequireFits(std::size_t(_left.GetSize()) + _right.GetSize(), S::Capacity);
  return _left + _right;
}

// The search answers "not found" from the end on, as the standard strings do.
template <class S, class Ch>
u32 Find(const S& _string, const Ch* _text, u32 _offset) {
  return _offset < _string.GetSize() ? _string.find(_text, _offset) : S::npos;
}

template <class Ch, int N>
vexbind::Class<String<Ch, N>> BindStringClass(const char* _name) {
  using S = String<Ch, N>;
  vexbind::Class<S> cls(_name);
  cls.template Constructor<>()
      .FactoryConstructor(&MakeFromText<S, Ch>)
      .Method("c_str", &S::c_str)
      .Method("empty", &S::empty)
      .Method("find", &Find<S, Ch>)
      .Operator(vexbind::OpToString, &S::c_str)
      .Operator(vexbind::OpAdd, &Concatenate<S>)
      .Operator(vexbind::OpEq, Overload<bool(const S&) const>(&S::operator==))
      .Operator(vexbind::OpEq, Overload<bool(const Ch*) const>(&S::operator==));
  return cls;
}

}  // namespace

void DeclareFixedStringClasses(vexbind::Namespace& _vq) {
  _vq.AddClass(BindStringClass<char, 24>("StringA24"))
      .AddClass(BindStringClass<char, 32>("StringA32"))
      .AddClass(BindStringClass<char, 40>("StringA40"))
      .AddClass(BindStringClass<char, 56>("StringA56"))
      .AddClass(BindStringClass<char, 88>("StringA88"))
      .AddClass(BindStringClass<char, 120>("StringA120"))
      .AddClass(BindStringClass<char16_t, 28>("StringW28"))
      .AddClass(BindStringClass<char16_t, 60>("StringW60"))
      .AddClass(BindStringClass<char16_t, 124>("StringW124"));
}

}  // namespace vq::misc
