// std.string and std.wstring: the standard string members for scripts. Positions and counts
// cross as 32-bit numbers (4294967295 is npos), nil texts read as empty, counts past a text
// stop at its end, and a position past the string or a length past the limit is reported
// under the member's name instead of ending the program.
#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "vq/lua/StdLuaBind.h"
#include "vq/lua/vexbind/IteratorAdapters.h"

namespace vexbind::std_bind {

namespace {

using i::CheckScriptLength;
using i::SCRIPT_NPOS;

// Which std search member SearchView calls; each kind is a template argument, so each find
// overload is its own bound function.
enum SearchKind { FIND, FIND_FIRST_OF, FIND_FIRST_NOT_OF, FIND_LAST_OF, FIND_LAST_NOT_OF, RFIND };

// Static wrappers that turn script arguments into calls on S, shared by std::string and
// std::u16string; each takes the string first, as the bound methods are registered.
template <class S>
struct StringMembers {
  using Ch = typename S::value_type;
  using Text = const Ch*;
  using View = std::basic_string_view<Ch>;
  using Iterator = typename i::STLHolders<S>::Iterator;

  // ---- Conversions at the script's edge -------------------------------------------------

  static std::size_t Position(unsigned _position) { return _position == SCRIPT_NPOS ? S::npos : _position; }
  // Any size from SCRIPT_NPOS up, S::npos included, becomes SCRIPT_NPOS, so a not-found result
  // reads 4294967295 to scripts; Position maps it back the other way.
  static unsigned ToScript(std::size_t _position) {
    return _position >= SCRIPT_NPOS ? SCRIPT_NPOS : static_cast<unsigned>(_position);
  }
  // nil is the empty text (a view that still points at a text, for the C library's sake).
  static View ViewOf(Text _text) {
    // The static empty array gives nil a non-null data pointer, so append, find and compare
    // receive a valid address with length zero.
    static const Ch s_Empty[1] = {};
    return _text ? View(_text) : View(s_Empty, 0);
  }
  static View ViewOf(const S& _string) { return View(_string.data(), _string.size()); }
  // A count past the text's end reads no further than the end.
  static View Counted(Text _text, unsigned _count) {
    const View text = ViewOf(_text);
    // With "abc", a count of 2 reads "ab" and a count of 10 reads "abc"; the full length is
    // measured first, so the text must be terminated.
    return text.substr(0, std::min<std::size_t>(_count, text.size()));
  }
  [[noreturn]] static void ThrowOutOfRange(const S& _string, std::size_t _position) {
    // Reports the offending position and the length, e.g. position 7 on a string of 5.
    throw std::out_of_range("position " + std::to_string(_position) + " is out of range (length " +
                            std::to_string(_string.size()) + ")");
  }
  static void CheckPosition(const S& _string, std::size_t _position) {
    // The end itself is a valid position: on a string of length 3, position 3 passes and gives an
    // empty part, and position 4 throws.
    if (_position > _string.size()) ThrowOutOfRange(_string, _position);
  }
  // The part of _string from _position, at most _count long (checked position).
  static View Part(const S& _string, unsigned _position, unsigned _count) {
    CheckPosition(_string, _position);
    // With the position checked, substr cannot throw; it cuts the count to what remains, and
    // SCRIPT_NPOS as count means to the end, e.g. "hello", 1, npos gives "ello".
    return ViewOf(_string).substr(_position, Position(_count));
  }
  static void CheckGrowth(const S& _string, std::size_t _removed, std::size_t _added) {
    // The new length is summed in 64 bits, so size plus added cannot wrap before the check;
    // callers pass a removed count no larger than the size.
    CheckScriptLength(static_cast<unsigned long long>(_string.size()) - _removed + _added);
  }

  // ---- Constructors -----------------------------------------------------------------------

  static S FromText(Text _text) { return S(ViewOf(_text)); }
  // Counted cuts the count at the text's end before S copies it.
  static S FromCounted(Text _text, unsigned _count) { return S(Counted(_text, _count)); }
  // The tail from a checked position, e.g. "hello" from 2 is "llo"; the same as Substr with npos
  // as count.
  static S FromTail(const S& _string, unsigned _position) { return S(Part(_string, _position, SCRIPT_NPOS)); }
  static S Repeated(unsigned _count, Ch _character) {
    // The count is checked before S allocates it, so a huge count is reported instead of being
    // allocated.
    CheckScriptLength(_count);
    return S(_count, _character);
  }

  // ---- append and assign --------------------------------------------------------------------

  static S& AppendView(S& _string, View _text) {
    // Checked before appending, so a refused append leaves the string unchanged.
    CheckGrowth(_string, 0, _text.size());
    return _string.append(_text.data(), _text.size());
  }
  static S& Append(S& _string, Text _text) { return AppendView(_string, ViewOf(_text)); }
  static S& AppendCounted(S& _string, Text _text, unsigned _count) { return AppendView(_string, Counted(_text, _count)); }
  static S& AppendPart(S& _string, const S& _other, unsigned _position, unsigned _count) {
    return AppendView(_string, Part(_other, _position, _count));
  }
  static S& AppendString(S& _string, const S& _other) { return AppendView(_string, ViewOf(_other)); }
  static S& AppendRepeated(S& _string, unsigned _count, Ch _character) {
    CheckGrowth(_string, 0, _count);
    return _string.append(_count, _character);
  }

  static S& AssignView(S& _string, View _text) {
    // Assigning replaces the content, so only the new length is checked, not the old plus the new.
    CheckScriptLength(_text.size());
    return _string.assign(_text.data(), _text.size());
  }
  static S& Assign(S& _string, Text _text) { return AssignView(_string, ViewOf(_text)); }
  static S& AssignCounted(S& _string, Text _text, unsigned _count) { return AssignView(_string, Counted(_text, _count)); }
  static S& AssignPart(S& _string, const S& _other, unsigned _position, unsigned _count) {
    return AssignView(_string, Part(_other, _position, _count));
  }
  static S& AssignString(S& _string, const S& _other) { return AssignView(_string, ViewOf(_other)); }
  static S& AssignRepeated(S& _string, unsigned _count, Ch _character) {
    CheckScriptLength(_count);
    return _string.assign(_count, _character);
  }

  // The characters of [_first, _last), of any string, in the holders' order. A range of the
  // string itself is copied first, since the change would move what it reads.
  template <class H>
  static void AppendRange(S& _string, const H& _first, const H& _last) {
    // NativeRange turns the script positions into a native iterator pair and fills count, which is
    // checked before any change.
    std::size_t count = 0;
    const auto range = H::NativeRange(_first, _last, count);
    CheckGrowth(_string, 0, count);
    if (_first.GetContainer() == &_string) {
      // Appending a range of the string itself goes through a temporary copy, which keeps the read
      // positions valid while append may reallocate.
      _string.append(S(range.first, range.second));
    } else {
      _string.append(range.first, range.second);
    }
  }
  template <class H>
  static void AssignRange(S& _string, const H& _first, const H& _last) {
    std::size_t count = 0;
    const auto range = H::NativeRange(_first, _last, count);
    if (_first.GetContainer() == &_string) {
      // A range of the string itself is copied into a new string before it replaces the content,
      // as assign would overwrite what it reads.
      _string = S(range.first, range.second);
    } else {
      _string.assign(range.first, range.second);
    }
  }

  // ---- Reading --------------------------------------------------------------------------------

  static Ch At(const S& _string, unsigned _position) {
    // Unlike CheckPosition, this refuses the end: on a string of length 3, only positions 0 to 2
    // are valid.
    if (_position >= _string.size()) ThrowOutOfRange(_string, _position);
    return _string[_position];
  }
  // The same check and answer for a non-const string; the character comes back by value, so a
  // script cannot change the string through it.
  static Ch AtMutable(S& _string, unsigned _position) { return At(_string, _position); }
  static Text CStr(const S& _string) { return _string.c_str(); }
  static unsigned Capacity(const S& _string) { return ToScript(_string.capacity()); }
  static unsigned Length(const S& _string) { return ToScript(_string.size()); }
  // Reports the scripts' length limit instead of S::max_size.
  static unsigned MaxSize(const S&) { return i::MAX_SCRIPT_CONTAINER_LENGTH; }
  static S Substr(const S& _string, unsigned _position, unsigned _count) {
    return S(Part(_string, _position, _count));
  }

  // The result is an int whose sign gives the order: negative, zero or positive.
  static int Compare(const S& _string, const S& _other) { return _string.compare(_other); }
  static int ComparePart(const S& _string, unsigned _position, unsigned _count, const S& _other) {
    // Compares the checked part with the other string, e.g. "hello", 1, 3 against "ell" gives 0.
    return Part(_string, _position, _count).compare(ViewOf(_other));
  }
  static int CompareText(const S& _string, Text _text) { return ViewOf(_string).compare(ViewOf(_text)); }
  static int ComparePartText(const S& _string, unsigned _position, unsigned _count, Text _text) {
    return Part(_string, _position, _count).compare(ViewOf(_text));
  }

  template <int K>
  static unsigned SearchView(const S& _string, View _text, unsigned _position) {
    // SCRIPT_NPOS as start becomes npos: the forward searches then start past the end and find
    // nothing, while rfind and the find_last searches start from the end, e.g. rfind of "bc" in
    // "abcabc" gives 4.
    const std::size_t from = Position(_position);
    const Ch* text = _text.data();
    const std::size_t length = _text.size();
    std::size_t found = S::npos;
    // K is a constant, so each instance keeps only its one case.
    switch (K) {
      case FIND: found = _string.find(text, from, length); break;
      case FIND_FIRST_OF: found = _string.find_first_of(text, from, length); break;
      case FIND_FIRST_NOT_OF: found = _string.find_first_not_of(text, from, length); break;
      case FIND_LAST_OF: found = _string.find_last_of(text, from, length); break;
      case FIND_LAST_NOT_OF: found = _string.find_last_not_of(text, from, length); break;
      case RFIND: found = _string.rfind(text, from, length); break;
    }
    // No match is npos, which reaches the script as 4294967295, the class's npos constant.
    return ToScript(found);
  }
  template <int K>
  static unsigned Search(const S& _string, Text _text, unsigned _position) {
    return SearchView<K>(_string, ViewOf(_text), _position);
  }
  template <int K>
  static unsigned SearchCounted(const S& _string, Text _text, unsigned _position, unsigned _count) {
    // Searches for the first _count characters of the text, e.g. in "abcd" with the text "bcx" and
    // a count of 2 it finds "bc" at 1.
    return SearchView<K>(_string, Counted(_text, _count), _position);
  }
  template <int K>
  static unsigned SearchString(const S& _string, const S& _other, unsigned _position) {
    return SearchView<K>(_string, ViewOf(_other), _position);
  }
  static unsigned RFindCharacter(const S& _string, Ch _character, unsigned _position) {
    return ToScript(_string.rfind(_character, Position(_position)));
  }

  // ---- Changing -------------------------------------------------------------------------------

  static S& Erase(S& _string, unsigned _position, unsigned _count) {
    CheckPosition(_string, _position);
    // erase cuts a count past the end to the end, so only the position needs checking.
    return _string.erase(_position, Position(_count));
  }

  static S& InsertView(S& _string, unsigned _position, View _text) {
    CheckPosition(_string, _position);
    // The position is checked before the length, so an out-of-range position is reported as such
    // even when the text is also too long.
    CheckGrowth(_string, 0, _text.size());
    return _string.insert(_position, _text.data(), _text.size());
  }
  static S& Insert(S& _string, unsigned _position, Text _text) { return InsertView(_string, _position, ViewOf(_text)); }
  static S& InsertCounted(S& _string, unsigned _position, Text _text, unsigned _count) {
    return InsertView(_string, _position, Counted(_text, _count));
  }
  static S& InsertString(S& _string, unsigned _position, const S& _other) {
    return InsertView(_string, _position, ViewOf(_other));
  }
  static S& InsertPart(S& _string, unsigned _position, const S& _other, unsigned _from, unsigned _count) {
    return InsertView(_string, _position, Part(_other, _from, _count));
  }
  static S& InsertRepeated(S& _string, unsigned _position, unsigned _count, Ch _character) {
    CheckPosition(_string, _position);
    CheckGrowth(_string, 0, _count);
    return _string.insert(_position, _count, _character);
  }
  static void InsertRepeatedAt(S& _string, const Iterator& _where, unsigned _count, Ch _character) {
    // The position must belong to this string; the insert then goes by its offset.
    _where.CheckBelongsTo(_string);
    CheckGrowth(_string, 0, _count);
    _string.insert(_where.Offset(), _count, _character);
  }
  static Iterator InsertCharacterAt(S& _string, const Iterator& _where, Ch _character) {
    _where.CheckBelongsTo(_string);
    CheckGrowth(_string, 0, 1);
    const std::size_t offset = _where.Offset();
    _string.insert(offset, 1, _character);
    // The insert can reallocate, so the returned position is made from the new begin plus the
    // saved offset rather than from _where.
    return Iterator::At(_string, _string.begin() + static_cast<std::ptrdiff_t>(offset));
  }

  static void PushBack(S& _string, Ch _character) {
    CheckGrowth(_string, 0, 1);
    _string.push_back(_character);
  }

  static S& ReplaceView(S& _string, unsigned _position, unsigned _count, View _text) {
    CheckPosition(_string, _position);
    // Removal is cut to what remains, e.g. length 5, position 3 and count npos remove 2, so the
    // growth check sees the true new length.
    const std::size_t removed = std::min(Position(_count), _string.size() - _position);
    CheckGrowth(_string, removed, _text.size());
    return _string.replace(_position, removed, _text.data(), _text.size());
  }
  static S& Replace(S& _string, unsigned _position, unsigned _count, Text _text) {
    return ReplaceView(_string, _position, _count, ViewOf(_text));
  }
  static S& ReplaceString(S& _string, unsigned _position, unsigned _count, const S& _other) {
    return ReplaceView(_string, _position, _count, ViewOf(_other));
  }
  static S& ReplaceCounted(S& _string, unsigned _position, unsigned _count, Text _text, unsigned _length) {
    return ReplaceView(_string, _position, _count, Counted(_text, _length));
  }
  static S& ReplaceRepeated(S& _string, unsigned _position, unsigned _count, unsigned _length, Ch _character) {
    CheckPosition(_string, _position);
    const std::size_t removed = std::min(Position(_count), _string.size() - _position);
    CheckGrowth(_string, removed, _length);
    return _string.replace(_position, removed, _length, _character);
  }

  static void Reserve(S& _string, unsigned _capacity) {
    CheckScriptLength(_capacity);
    // The asked capacity passes CheckScriptLength before reserve allocates.
    _string.reserve(_capacity);
  }
  static void Resize(S& _string, unsigned _length, Ch _character) {
    CheckScriptLength(_length);
    _string.resize(_length, _character);
  }

  // ---- Operators ------------------------------------------------------------------------------

  static S Joined(View _left, View _right) {
    // The sum is taken in 64 bits before the check, then a single reserve makes room for both
    // parts.
    CheckScriptLength(static_cast<unsigned long long>(_left.size()) + _right.size());
    S joined;
    joined.reserve(_left.size() + _right.size());
    joined.append(_left.data(), _left.size()).append(_right.data(), _right.size());
    return joined;
  }
  static S Concat(const S& _left, const S& _right) { return Joined(ViewOf(_left), ViewOf(_right)); }
  static S ConcatText(const S& _left, Text _right) { return Joined(ViewOf(_left), ViewOf(_right)); }
  static S TextConcat(Text _left, const S& _right) { return Joined(ViewOf(_left), ViewOf(_right)); }
  static bool Equal(const S& _left, const S& _right) { return _left == _right; }
  // Equality with a text compares views, so nil equals an empty string.
  static bool EqualText(const S& _left, Text _right) { return ViewOf(_left) == ViewOf(_right); }
  static bool TextEqual(Text _left, const S& _right) { return ViewOf(_left) == ViewOf(_right); }
};

// The class with its members in the order scripts' candidate lists show them, then its
// four position classes.
template <class S>
Namespace BindStringClass(const char* _name) {
  using M = StringMembers<S>;
  using H = i::STLHolders<S>;
  // The position classes and the class are declared separately and merged into one unnamed
  // namespace at the end.
  Namespace positions = i::DeclareSTLIterators<S>(_name);
  Class<S> string = i::DeclareSTLContainer<S>(_name);
  // The five factory constructors overload one another: from a text, a counted text, a string's
  // tail, a part with a count, and a repeated character.
  string.FactoryConstructor(&M::FromText)
      .FactoryConstructor(&M::FromCounted)
      .FactoryConstructor(&M::FromTail)
      .FactoryConstructor(&M::Substr)
      .FactoryConstructor(&M::Repeated)
      .Method("append", &M::Append)
      .Method("append", &M::AppendCounted)
      .Method("append", &M::AppendPart)
      .Method("append", &M::AppendString)
      .Method("append", &M::AppendRepeated)
      .Method("append", &M::template AppendRange<typename H::Iterator>)
      .Method("append", &M::template AppendRange<typename H::ConstIterator>)
      .Method("append", &M::template AppendRange<typename H::ReverseIterator>)
      .Method("append", &M::template AppendRange<typename H::ConstReverseIterator>)
      .Method("assign", &M::Assign)
      .Method("assign", &M::AssignCounted)
      .Method("assign", &M::AssignPart)
      .Method("assign", &M::AssignString)
      .Method("assign", &M::AssignRepeated)
      .Method("assign", &M::template AssignRange<typename H::Iterator>)
      .Method("assign", &M::template AssignRange<typename H::ConstIterator>)
      .Method("assign", &M::template AssignRange<typename H::ReverseIterator>)
      .Method("assign", &M::template AssignRange<typename H::ConstReverseIterator>)
      .Method("at", &M::AtMutable)
      .Method("at", &M::At)
      .Method("c_str", &M::CStr)
      .Method("capacity", &M::Capacity)
      .Method("compare", &M::Compare)
      .Method("compare", &M::ComparePart)
      .Method("compare", &M::CompareText)
      .Method("compare", &M::ComparePartText)
      .Method("erase", &M::Erase)
      .Method("find", &M::template Search<FIND>)
      .Method("find", &M::template SearchCounted<FIND>)
      .Method("find", &M::template SearchString<FIND>)
      .Method("find_first_not_of", &M::template Search<FIND_FIRST_NOT_OF>)
      .Method("find_first_not_of", &M::template SearchCounted<FIND_FIRST_NOT_OF>)
      .Method("find_first_not_of", &M::template SearchString<FIND_FIRST_NOT_OF>)
      .Method("find_first_of", &M::template Search<FIND_FIRST_OF>)
      .Method("find_first_of", &M::template SearchCounted<FIND_FIRST_OF>)
      .Method("find_first_of", &M::template SearchString<FIND_FIRST_OF>)
      .Method("find_last_not_of", &M::template Search<FIND_LAST_NOT_OF>)
      .Method("find_last_not_of", &M::template SearchCounted<FIND_LAST_NOT_OF>)
      .Method("find_last_not_of", &M::template SearchString<FIND_LAST_NOT_OF>)
      .Method("find_last_of", &M::template Search<FIND_LAST_OF>)
      .Method("find_last_of", &M::template SearchCounted<FIND_LAST_OF>)
      .Method("find_last_of", &M::template SearchString<FIND_LAST_OF>)
      .Method("insert", &M::Insert)
      .Method("insert", &M::InsertCounted)
      .Method("insert", &M::InsertString)
      .Method("insert", &M::InsertPart)
      .Method("insert", &M::InsertRepeated)
      .Method("insert", &M::InsertRepeatedAt)
      .Method("insert", &M::InsertCharacterAt)
      .Method("length", &M::Length)
      .Method("max_size", &M::MaxSize)
      .Method("push_back", &M::PushBack)
      .Method("replace", &M::Replace)
      .Method("replace", &M::ReplaceString)
      .Method("replace", &M::ReplaceCounted)
      .Method("replace", &M::ReplaceRepeated)
      .Method("reserve", &M::Reserve)
      .Method("resize", &M::Resize)
      .Method("rfind", &M::RFindCharacter)
      .Method("rfind", &M::template Search<RFIND>)
      .Method("rfind", &M::template SearchCounted<RFIND>)
      .Method("rfind", &M::template SearchString<RFIND>)
      .Method("substr", &M::Substr)
      .Operator(OpToString, &M::CStr)
      .FreeOperator(OpAdd, &M::Concat)
      .FreeOperator(OpEq, &M::Equal)
      .FreeOperator(OpEq, &M::EqualText)
      .FreeOperator(OpEq, &M::TextEqual)
      .FreeOperator(OpConcat, &M::Concat)
      .FreeOperator(OpConcat, &M::ConcatText)
      .FreeOperator(OpConcat, &M::TextConcat)
      .Constant("npos", static_cast<double>(SCRIPT_NPOS));
  // An unnamed namespace carries the class and its positions, so the caller adds both with one
  // AddNamespace call, as BindStd does.
  Namespace declarations;
  declarations.AddClass(string).AddNamespace(positions);
  return declarations;
}

}  // namespace

Namespace BindString(const char* _name) { return BindStringClass<std::string>(_name); }
// wstring binds std::u16string with the same wrappers, so its positions and counts are in 16-bit
// units.
Namespace BindWString(const char* _name) { return BindStringClass<std::u16string>(_name); }

}  // namespace vexbind::std_bind
