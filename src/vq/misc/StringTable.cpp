/*
 * Gives the player's numbered texts one shared image and expands "$id" references against it. Load
 * takes a prebuilt image from the pack (the dump first, then the compiled UTF-16 file) if
 * IsValidImage accepts it; otherwise it parses strings.xml and builds an image of its own. An
 * empty m_Owned means the pack's buffer is in use, and this decides whether Unload hands it back.
 * GetString looks ids up with FindText, and CLocalString resolves through the one global instance.
 */
#include "vq/misc/StringTable.h"

#include <climits>
#include <cstring>
#include <utility>

#include "vq/diag/Log.h"
#include "vq/diag/Message.h"
#include "vq/misc/GamePack.h"
#include "vq/misc/StringFormat.h"
#include "vq/misc/StringImage.h"
#include "vq/misc/Unicode.h"
#include "vq/misc/XmlReader.h"

namespace vq::misc {
namespace {

// currentId holds the id attribute of the element being read until that element ends and takes its
// text; -1 means no id is pending.
struct CompileState {
  s32 currentId = -1;
  std::vector<std::pair<s32, std::u16string>> texts;
};

bool IsIdName(XmlSlice _name) {
  // OR-ing with 0x20 folds ASCII upper case to lower, so "id", "ID", "Id" and "iD" all match.
  return _name.size == 2 && (_name.data[0] | 0x20) == 'i' && (_name.data[1] | 0x20) == 'd';
}

// The runtime's integer conversion of the start of the value: blanks, a sign, digits;
// 0 without digits. Saturates instead of overflowing.
s32 LeadingInt(XmlSlice _value) {
  std::size_t i = 0;
  while (i < _value.size && (_value.data[i] == ' ' || _value.data[i] == '\t' || _value.data[i] == '\n')) ++i;
  bool negative = false;
  if (i < _value.size && (_value.data[i] == '-' || _value.data[i] == '+')) negative = _value.data[i++] == '-';
  s64 value = 0;
  for (; i < _value.size && _value.data[i] >= '0' && _value.data[i] <= '9'; ++i) {
    // Once value passes INT_MAX it stops growing, so the s64 cannot overflow however many digits
    // follow. Example: "99999999999" stops above INT_MAX and is clamped below.
    if (value <= INT_MAX) value = value * 10 + (_value.data[i] - '0');
  }
  if (negative) value = -value;
  // Example: " -42x" skips the blank, reads the sign and 42, and gives -42. A too-long negative
  // run gives INT_MIN.
  return static_cast<s32>(value > INT_MAX ? INT_MAX : (value < INT_MIN ? INT_MIN : value));
}

}  // namespace

CStringTable::~CStringTable() { Unload(); }

void CStringTable::Unload() {
  // Only a pack buffer is released. A compiled image lives in m_Owned and is freed by clear().
  if (m_Image && m_Owned.empty() && m_Pack) m_Pack->Release(m_Image);
  m_Image = nullptr;
  m_Size = 0;
  m_Owned.clear();
}

void CStringTable::Load() { Load(g_GamePack::Instance()); }

void CStringTable::Load(CGamePack& _pack) {
  // Unloading first gives a held image back to its old pack before m_Pack is replaced.
  Unload();
  m_Pack = &_pack;
  CGamePack& pack = _pack;
  u32 size = 0;
  u32 magic = strings::kDumpMagic;
  const void* image = pack.GetFile("properties/strings.bindump", &size);
  if (!image) {
    magic = strings::kCompiledMagic;
    // The compiled file is tried only when the dump is absent, and it is checked against its own
    // magic.
    image = pack.GetFile("properties/strings.xml.bin_utf16le", &size);
  }
  if (image) {
    if (strings::IsValidImage(image, size, magic)) {
      m_Image = image;
      m_Size = size;
      return;
    }
    // A present but invalid image is reported and released, then loading falls back to compiling
    // the XML.
    diag::message::ShowA("Error", "strings.bindump is corrupted or contains wrong encoding.");
    pack.Release(image);
  }
  if (!Compile(pack)) VQ_LOG("StringTable", diag::LogError, "Failed to load StringTable data");
}

bool CStringTable::Compile(CGamePack& _pack) {
  CGamePack& pack = _pack;
  u32 size = 0;
  const void* xml = pack.GetFile("properties/strings.xml", &size);
  if (!xml) return false;
  CompileState state;
  XmlFault fault;
  // The attribute callback records an "id" value. The end-of-element callback pairs it with the
  // element's text, so elements without an id add nothing.
  const int read = ParseXml(xml, size, &state, nullptr,
           [](void* _user, XmlElementInfo*, int, XmlSlice _name, XmlSlice _value, bool) {
             if (IsIdName(_name)) static_cast<CompileState*>(_user)->currentId = LeadingInt(_value);
           },
           nullptr, nullptr,
           [](void* _user, XmlElementInfo* _stack, int _depth, bool) {
             CompileState& s = *static_cast<CompileState*>(_user);
             if (s.currentId == -1) return;
             const XmlElementInfo& e = _stack[_depth];
             s.texts.emplace_back(s.currentId, Utf8ToUnicode(std::string(e.text, e.textLength)));
             // Resetting the id keeps it from labelling the next element that has no id of its
             // own.
             s.currentId = -1;
           },
           &fault);
  // The XML buffer goes back before the result is checked, because the texts were already copied
  // into state.
  pack.Release(xml);
  if (!read) {
    VQ_LOG("StringTable", diag::LogError, "%s", DescribeXmlFault("properties/strings.xml", fault));
    return false;
  }
  // BuildImage sorts stably, so duplicate ids keep file order. m_Image points into m_Owned, which
  // must not change while the image is in use.
  m_Owned = strings::BuildImage(std::move(state.texts), strings::kCompiledMagic);
  m_Image = m_Owned.data();
  m_Size = m_Owned.size() * sizeof(u32);
  return true;
}

const char16_t* CStringTable::GetString(s32 _id) const {
  if (const char16_t* text = strings::FindText(m_Image, _id)) return text;
  static char16_t missing[256];
  StringFormat(missing, 255, u"String \"$%i\" has not found!", _id);
  return missing;
}

// Example: "Gold: $12 $$5" gives "Gold: " + GetString(12) + " $5". A "$" with no digits looks up
// id 0, so "$x" gives GetString(0) + "x".
std::u16string CStringTable::FormatByStringsID(const std::u16string& _text) const {
  std::u16string out;
  bool inReference = false;
  s64 number = 0;
  auto finish = [&] {
    out += GetString(static_cast<s32>(number));
    inReference = false;
  };
  for (std::size_t i = 0; i < _text.size(); ++i) {
    const char16_t c = _text[i];
    if (inReference) {
      if (c >= u'0' && c <= u'9') {
        if (number <= INT_MAX) number = number * 10 + (c - u'0');
        if (number > INT_MAX) number = INT_MAX;  // a run of digits too long for an id finds nothing
        continue;
      }
      // The character that ended the digits is not consumed. It falls through, so "$1$2" expands
      // both references.
      finish();
    }
    if (c == u'$') {
      if (i + 1 < _text.size() && _text[i + 1] == u'$') {
        out += u'$';
        ++i;
      } else {
        inReference = true;
        number = 0;
      }
    } else {
      out += c;
    }
  }
  // A reference that runs to the end of the text is resolved here.
  if (inReference) finish();
  return out;
}

std::u16string CStringTable::FormatByStringsID(const char* _text) const {
  // A null text expands to an empty one.
  if (!_text) return {};
  return FormatByStringsID(AnsiToUnicode(_text));
}

CStringTable& g_StringTable::Instance() {
  static CStringTable* table = new CStringTable();  // never destroyed: its texts are handed out
  return *table;
}

CLocalString& CLocalString::operator=(const std::u16string& _source) {
  m_Source = _source;
  // Expansion happens at assignment, so a later reload of the table does not change m_Resolved.
  m_Resolved = g_StringTable::Instance().FormatByStringsID(_source);
  return *this;
}

bool CLocalString::operator==(const char16_t* _text) const {
  // The other text is expanded too, so "$12" equals a string whose expansion matches entry 12. A
  // null text counts as empty.
  return m_Resolved == g_StringTable::Instance().FormatByStringsID(std::u16string(_text ? _text : u""));
}

}  // namespace vq::misc
