/*
 * Parses a text list of input events, one event a line, into EventRecord values. ParseEventList
 * splits the text into lines, skips blank and '#' lines, and hands each remaining line to
 * ParseLine together with the time of the previous event, so that times never decrease. ParseLine
 * reads the fields through a CLineReader, which keeps the first error message, and looks up kind,
 * button and modifier names in the tables below. Records gather in a local vector and reach the
 * caller only after every line has parsed, so a failure leaves the caller's list unchanged.
 */
#include "vq/replay/EventList.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <sstream>

#include "vq/gui/BaseWidget.h"
#include "vq/misc/Utf.h"

namespace vq::replay {

namespace {

struct KindName {
  const char* name;
  EventKind kind;
};

// ParseLine compares the kind name against each entry in turn; the names are distinct, so at most
// one entry matches.
const KindName kKinds[] = {{"down", EventMouseDown}, {"up", EventMouseUp},       {"move", EventMouseMove},
                           {"double", EventDoubleClick}, {"wheel", EventMouseWheel}, {"keydown", EventKeyDown},
                           {"keyup", EventKeyUp},      {"char", EventChar}};

struct ModifierName {
  const char* name;
  int flag;
};

// ReadModifiers ORs together the flags of every name it finds.
const ModifierName kModifiers[] = {{"shift", gui::CBaseWidget::ShiftPressed},
                                   {"ctrl", gui::CBaseWidget::ControlPressed},
                                   {"alt", gui::CBaseWidget::AltPressed}};

// A button's index here is the code stored in the record: "left" is 0, "right" 1, "middle" 2.
const char* const kButtons[] = {"left", "right", "middle"};

// The fields of one line, read left to right; the first failure is kept.
class CLineReader {
 public:
  explicit CLineReader(const std::string& _line) : m_Stream(_line) {}

  // Stream extraction skips blanks, so this fails only when no non-blank text is left on the line.
  bool Next(std::string& _token) { return static_cast<bool>(m_Stream >> _token); }
  // Consumes the next token if there is one, so it is only called as the last check of a line.
  bool AtEnd() {
    std::string rest;
    return !(m_Stream >> rest);
  }
  // The next token when it is a number (optionally signed), within [_min, _max].
  bool Number(long long _min, long long _max, long long& _value, const char* _what) {
    std::string token;
    if (!Next(token)) return Fail(std::string("missing ") + _what);
    if (!ParseNumber(token, _min, _max, _value)) return Fail("bad " + std::string(_what) + " '" + token + "'");
    return true;
  }
  // An optional trailing number: taken only when the next token starts like one.
  bool OptionalNumber(long long _min, long long _max, long long& _value, const char* _what) {
    // The position is remembered so that a token which is not a number (the modifiers) can be put
    // back.
    const std::streampos at = m_Stream.tellg();
    std::string token;
    if (!Next(token)) return true;
    // "shift" starts with a letter and is put back. "-3" counts as a number, so it then fails the
    // range check with "bad value '-3'".
    if (token.empty() || !(std::isdigit(static_cast<unsigned char>(token[0])) || token[0] == '-' || token[0] == '+')) {
      // Clears any flag left by the read, so the seek works and ReadModifiers reads the same token
      // again.
      m_Stream.clear();
      m_Stream.seekg(at);
      return true;
    }
    if (!ParseNumber(token, _min, _max, _value)) return Fail("bad " + std::string(_what) + " '" + token + "'");
    return true;
  }
  bool Fail(const std::string& _message) {
    // Always returns false, so callers can write "ok = Fail(...)" or "AtEnd() || Fail(...)".
    if (m_Error.empty()) m_Error = _message;
    return false;
  }
  const std::string& Error() const { return m_Error; }

  static bool ParseNumber(const std::string& _token, long long _min, long long _max, long long& _value) {
    // errno is set to ERANGE when strtoll overflows; "99999999999999999999" is rejected through
    // it. An empty parse ("x") and trailing text ("12px") are rejected through end. "+5" is
    // accepted.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(_token.c_str(), &end, 10);
    if (errno != 0 || end == _token.c_str() || *end != '\0' || value < _min || value > _max) return false;
    _value = value;
    return true;
  }

 private:
  std::istringstream m_Stream;
  std::string m_Error;
};

// The modifiers are optional: with no token left, the call succeeds with _modifiers unchanged.
bool ReadModifiers(CLineReader& _reader, int& _modifiers) {
  std::string token;
  if (!_reader.Next(token)) return true;
  std::stringstream names(token);
  std::string name;
  // The token splits on '+': "ctrl+shift" gives ControlPressed|ShiftPressed. "+shift" and
  // "shift++alt" yield an empty name and fail as unknown. Repeats such as "shift+shift" are
  // accepted.
  while (std::getline(names, name, '+')) {
    bool known = false;
    for (const ModifierName& m : kModifiers)
      if (name == m.name) {
        _modifiers |= m.flag;
        known = true;
      }
    if (!known) return _reader.Fail("unknown modifier '" + name + "'");
  }
  // The modifiers must be the last field of the line.
  return _reader.AtEnd() || _reader.Fail("unexpected text after the modifiers");
}

bool ReadButton(CLineReader& _reader, long long& _button) {
  std::string token;
  if (!_reader.Next(token)) return _reader.Fail("missing button");
  for (long long i = 0; i < static_cast<long long>(std::size(kButtons)); ++i)
    if (token == kButtons[i]) {
      _button = i;
      return true;
    }
  return _reader.Fail("unknown button '" + token + "'");
}

// A character code as a number or as one quoted character ('a', 'ж').
bool ReadCharacter(CLineReader& _reader, long long& _code) {
  std::string token;
  if (!_reader.Next(token)) return _reader.Fail("missing character");
  // The quoted form needs at least one byte between the quotes. A token never holds blanks, so a
  // quoted space cannot be written this way, but its number can.
  if (token.size() >= 3 && token.front() == '\'' && token.back() == '\'') {
    const std::u16string unit = misc::Utf8ToUtf16(token.substr(1, token.size() - 2));
    // One UTF-16 unit only: 'ж' passes, while a character outside the Basic Multilingual Plane
    // becomes two units and is rejected.
    if (unit.size() != 1) return _reader.Fail("not one character: " + token);
    _code = unit[0];
    return true;
  }
  if (!CLineReader::ParseNumber(token, 0, std::numeric_limits<u16>::max(), _code))
    return _reader.Fail("bad character '" + token + "'");
  return true;
}

// Each step runs only while ok holds, so the first failure decides the message. A time equal to
// the previous one is allowed.
bool ParseLine(const std::string& _line, s32 _previousTime, EventRecord& _event, std::string& _error) {
  CLineReader reader(_line);
  long long time = 0;
  std::string kindName;
  const EventKind* kind = nullptr;
  bool ok = reader.Number(0, std::numeric_limits<s32>::max(), time, "time");
  if (ok && time < _previousTime) ok = reader.Fail("time goes back");
  if (ok && !reader.Next(kindName)) ok = reader.Fail("missing kind");
  // kind ends up pointing at the table entry whose name matches, or stays null.
  for (const KindName& k : kKinds)
    if (ok && kindName == k.name) kind = &k.kind;
  if (ok && !kind) ok = reader.Fail("unknown kind '" + kindName + "'");

  long long x = 0, y = 0, code = 0, value = 0;
  int modifiers = 0;
  // Positions and wheel deltas must lie in -32768..32767. A delta of -120 is stored in the u16
  // code as 65416, which playback reads back as signed.
  const long long kMinPos = std::numeric_limits<s16>::min();
  const long long kMaxPos = std::numeric_limits<s16>::max();
  if (ok) {
    switch (*kind) {
      case EventMouseDown:
      case EventMouseUp:
        ok = reader.Number(kMinPos, kMaxPos, x, "x") && reader.Number(kMinPos, kMaxPos, y, "y") &&
             ReadButton(reader, code);
        break;
      case EventMouseMove:
      case EventDoubleClick:
        ok = reader.Number(kMinPos, kMaxPos, x, "x") && reader.Number(kMinPos, kMaxPos, y, "y");
        break;
      case EventMouseWheel:
        ok = reader.Number(kMinPos, kMaxPos, x, "x") && reader.Number(kMinPos, kMaxPos, y, "y") &&
             reader.Number(kMinPos, kMaxPos, code, "delta");
        break;
      case EventKeyDown:
      case EventKeyUp:
        ok = reader.Number(0, std::numeric_limits<u16>::max(), code, "key code");
        break;
      case EventChar:
        ok = ReadCharacter(reader, code);
        break;
    }
  }
  // Kinds from EventKeyDown upward take the key form and may carry a value; the rest take the
  // mouse form.
  const bool isKey = ok && *kind >= EventKeyDown;
  // The value defaults to 0 when it is absent.
  if (isKey) ok = reader.OptionalNumber(0, std::numeric_limits<u32>::max(), value, "value");
  if (ok) ok = ReadModifiers(reader, modifiers);
  if (!ok) {
    _error = reader.Error();
    return false;
  }
  // The time was range-checked to s32, so the cast keeps its value.
  const s32 at = static_cast<s32>(time);
  _event = isKey ? EventRecord::Key(at, *kind, static_cast<u16>(code), static_cast<u32>(value), modifiers)
                 : EventRecord::Mouse(at, *kind, misc::Vector<int>(int(x), int(y)), static_cast<u16>(code), modifiers);
  return true;
}

}  // namespace

// Line numbers count every line, including skipped ones, so the message names the line as it
// appears in the text.
bool ParseEventList(const std::string& _text, EventRecords& _events, std::string& _error) {
  EventRecords parsed;
  std::istringstream lines(_text);
  std::string line;
  s32 previous = 0;
  for (int number = 1; std::getline(lines, line); ++number) {
    // Leading spaces, tabs and carriage returns are ignored, so an indented '#' line is also a
    // comment.
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    EventRecord event;
    std::string error;
    if (!ParseLine(line, previous, event, error)) {
      _error = "line " + std::to_string(number) + ": " + error;
      return false;
    }
    previous = event.Time;
    parsed.push_back(event);
  }
  // Appends after whatever _events already held.
  _events.insert(_events.end(), parsed.begin(), parsed.end());
  return true;
}

}  // namespace vq::replay
