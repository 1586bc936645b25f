/*
 * Builds the flat block of SoundDesc records that CSoundDeclarations holds. Load tries the dump
 * first and uses it in place; when some records are damaged it copies only the sound ones, and
 * when the header is bad it falls back to compiling the XML. Compilation runs the XML reader with
 * OnElement, OnAttributeSlice and OnElementEnd sharing one CompileContext: a sound start tag opens
 * a record with default values, its attributes fill that record, and its end tag stamps the flags
 * of the innermost open sound_group. A held block is either owned or the loaded data file, and
 * m_Owned tells Release which.
 */
#include "vq/sound/SoundDeclarationsLoader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/sound/DataFile.h"
#include "vq/misc/XmlReader.h"
#include "vq/misc/sys/SafeSave.h"

namespace vq::sound {

namespace {

// Every block starts with these four bytes, and the record count follows at offset 4, which makes
// HeaderSize 8.
constexpr char kMagic[4] = {'S', 'N', 'D', 'S'};
constexpr std::size_t kMaxAttributeValue = 1024;

// The runtime's lenient conversions: leading blanks skipped, reading stops at the first
// character that cannot continue the number, no number gives 0; integers saturate.
float LenientFloat(const std::string& _text) { return std::strtof(_text.c_str(), nullptr); }

// strtoll reads into long long, so values beyond s32 are clamped rather than wrapped: "3000000000"
// gives 2147483647, "-7px" gives -7 and "abc" gives 0.
s32 LenientInt(const std::string& _text) {
  const long long v = std::strtoll(_text.c_str(), nullptr, 10);
  if (v > std::numeric_limits<s32>::max()) return std::numeric_limits<s32>::max();
  if (v < std::numeric_limits<s32>::min()) return std::numeric_limits<s32>::min();
  return static_cast<s32>(v);
}

// These are the values a sound gets for any attribute it does not name.
SoundDesc DefaultDesc() {
  SoundDesc desc;
  desc.balance = 0.f;
  desc.volume = 100.f;
  desc.priority = 0;
  desc.repeat = 1;
  desc.max_concurrent = -1;
  desc.flags = 0;
  desc.play_delay = -1.f;
  desc.speed = 1.f;
  return desc;
}

// The string reports a value that does not fit (and keeps what fits); the hash is stored
// with the record as the dump holds it.
template <class S>
void AssignChecked(S& _field, const std::string& _value, const char* _what) {
  // The terminator takes one place, so a value of Capacity characters or more is reported.
  if (_value.size() + 1 > S::Capacity)
    VQ_LOG("sound", 2, "sounds.xml: %s \"%s\" is cut to %i characters", _what, _value.c_str(),
           S::Capacity - 1);
  _field = _value.c_str();
  _field.UpdateHash();
}

// records grows in document order, and flags is a stack with one entry per open sound_group.
// current points into records only between a sound's start and end tag.
struct CompileContext {
  std::vector<SoundDesc> records;
  std::vector<u32> flags;
  SoundDesc* current = nullptr;
};

// Outside a sound only flags counts. It sets the innermost open sound_group's entry to 1 when the
// value contains load_on_demand anywhere, and to 0 otherwise. Attributes with unknown names are
// ignored.
void OnAttribute(CompileContext& _ctx, const std::string& _name, std::string _value) {
  VQ_ASSERT_TEXT(_value.size() < kMaxAttributeValue, "value->size < 1024");
  // The value is bounded to 1023 characters even when the assertion does not stop here.
  if (_value.size() >= kMaxAttributeValue) _value.resize(kMaxAttributeValue - 1);
  SoundDesc* d = _ctx.current;
  if (!d) {
    if (_name == "flags" && !_ctx.flags.empty())
      _ctx.flags.back() = _value.find("load_on_demand") != std::string::npos ? 1 : 0;
    return;
  }
  if (_name == "id") {
    AssignChecked(d->id, _value, "id");
  } else if (_name == "file") {
    // Only ASCII capitals and backslashes change, so "Sounds\Pick.OGG" becomes "sounds/pick.ogg".
    for (char& c : _value) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c == '\\') c = '/';
    }
    AssignChecked(d->file, _value, "file");
  } else if (_name == "group_template") {
    AssignChecked(d->group, _value, "group_template");
  } else if (_name == "balance") {
    d->balance = LenientFloat(_value);
  } else if (_name == "volume") {
    d->volume = LenientFloat(_value);
  } else if (_name == "priority") {
    d->priority = LenientInt(_value);
  } else if (_name == "repeat") {
    d->repeat = LenientInt(_value);
  } else if (_name == "max_concurrent_sound_play") {
    d->max_concurrent = LenientInt(_value);
  } else if (_name == "concurrent_sound_play_delay") {
    d->play_delay = LenientFloat(_value);
  } else if (_name == "speed") {
    d->speed = LenientFloat(_value);
  }
}

bool IsElement(const misc::XmlElementInfo& _info, const char* _name) {
  const std::size_t length = std::strlen(_name);
  return _info.nameLength == length && std::memcmp(_info.name, _name, length) == 0;
}

// A nested sound_group pushes 0, so it does not inherit its parent's load_on_demand flag.
void OnElement(void* _user, misc::XmlElementInfo* _stack, int _depth) {
  auto& ctx = *static_cast<CompileContext*>(_user);
  if (IsElement(_stack[_depth], "sound")) {
    VQ_ASSERT_TEXT(ctx.current == nullptr, "context->current_sound == 0");
    ctx.records.push_back(DefaultDesc());
    ctx.current = &ctx.records.back();
  } else if (IsElement(_stack[_depth], "sound_group")) {
    ctx.flags.push_back(0);
  }
}

void OnAttributeSlice(void* _user, misc::XmlElementInfo*, int, misc::XmlSlice _name,
                      misc::XmlSlice _value, bool) {
  OnAttribute(*static_cast<CompileContext*>(_user), std::string(_name.data, _name.size),
              std::string(_value.data, _value.size));
}

// A sound takes the flags of the group that is open when its end tag arrives. Sounds outside any
// group get 0.
void OnElementEnd(void* _user, misc::XmlElementInfo* _stack, int _depth) {
  auto& ctx = *static_cast<CompileContext*>(_user);
  if (IsElement(_stack[_depth], "sound")) {
    VQ_ASSERT_TEXT(ctx.current != nullptr, "context->current_sound != 0");
    if (ctx.current) ctx.current->flags = ctx.flags.empty() ? 0 : ctx.flags.back();
    ctx.current = nullptr;
  } else if (IsElement(_stack[_depth], "sound_group")) {
    if (!ctx.flags.empty()) ctx.flags.pop_back();
  }
}

}  // namespace

CSoundDeclarations::~CSoundDeclarations() { Release(); }

void CSoundDeclarations::Hold(u8* _data, u32 _size, bool _owned) {
  m_Data = _data;
  m_Size = _size;
  m_Owned = _owned;
}

// Whatever was held before is let go first, so a Load that fails leaves nothing held.
bool CSoundDeclarations::Load() {
  Release();
  if (LoadDump()) return true;
  return LoadXml();
}

// The dump is used in place when it is sound. Its records are structures with string
// headers, so a dump that is too short, has another magic or holds a string image that
// runs past its field is not trusted: bad records are dropped (the rest is copied), and a
// bad header falls back to the XML source.
bool CSoundDeclarations::LoadDump() {
  const u8* data = nullptr;
  u32 size = 0;
  if (!LoadDataFile(DumpFile, data, size)) return false;
  u32 count = 0;
  // The count is read only when the header fits. The u64 sum keeps count * 352 from wrapping, so a
  // count of 0x01000000 in a short file is rejected instead of passing as a small size.
  if (size >= HeaderSize) std::memcpy(&count, data + 4, 4);
  if (size < HeaderSize || std::memcmp(data, kMagic, 4) != 0 ||
      u64(HeaderSize) + u64(count) * sizeof(SoundDesc) > size) {
    VQ_LOG("sound", 3, "%s is damaged (size %u, %u records); reading %s instead", DumpFile, size,
           count, XmlFile);
    FreeDataFile(data);
    return false;
  }
  // bad is filled in ascending order, which lets the copy loop below skip records with a single
  // index.
  std::vector<u32> bad;
  for (u32 i = 0; i < count; ++i) {
    // Records are used in place, as the dump is meant to be.
    const SoundDesc& desc =
        *reinterpret_cast<const SoundDesc*>(data + HeaderSize + std::size_t(i) * sizeof(SoundDesc));
    if (!IsValidSoundDescString(desc.file) || !IsValidSoundDescString(desc.id) ||
        !IsValidSoundDescString(desc.group))
      bad.push_back(i);
  }
  if (bad.empty()) {
    // The block is held without ownership, so Release gives it back with FreeDataFile. The held
    // size covers only the header and records, so any trailing bytes are ignored.
    Hold(const_cast<u8*>(data), HeaderSize + count * u32(sizeof(SoundDesc)), false);
    return true;
  }
  VQ_LOG("sound", 3, "%s: %u of %u records hold damaged strings and are skipped", DumpFile,
         u32(bad.size()), count);
  // For example, 10 records with 2 damaged give a new block of 8 + 8 * 352 = 2824 bytes that holds
  // the other 8 in their order.
  const u32 kept = count - u32(bad.size());
  const u32 keptSize = HeaderSize + kept * u32(sizeof(SoundDesc));
  u8* block = new u8[keptSize];
  std::memcpy(block, kMagic, 4);
  std::memcpy(block + 4, &kept, 4);
  u8* out = block + HeaderSize;
  std::size_t next = 0;
  for (u32 i = 0; i < count; ++i) {
    if (next < bad.size() && bad[next] == i) {
      ++next;
      continue;
    }
    std::memcpy(out, data + HeaderSize + std::size_t(i) * sizeof(SoundDesc), sizeof(SoundDesc));
    out += sizeof(SoundDesc);
  }
  FreeDataFile(data);
  Hold(block, keptSize, true);
  return true;
}

// Returns false only when the XML file cannot be loaded. A parse failure still yields an owned
// block with zero records.
bool CSoundDeclarations::LoadXml() {
  Release();
  const u8* xml = nullptr;
  u32 xmlSize = 0;
  if (!LoadDataFile(XmlFile, xml, xmlSize)) return false;

  CompileContext ctx;
  misc::XmlFault fault;
  // A document that is not read whole, or of another kind, declares no sound; the game goes on
  // without them.
  if (!misc::ParseXml(xml, xmlSize, &ctx, &OnElement, &OnAttributeSlice, nullptr, &OnElementEnd, nullptr, &fault,
                      XmlRootNames)) {
    VQ_LOG("sound", diag::LogError, "%s", misc::DescribeXmlFault(XmlFile, fault));
    // Clearing makes a document that was read only in part declare no sound at all, rather than
    // some of them.
    ctx.records.clear();
  }
  FreeDataFile(xml);

  const u32 count = static_cast<u32>(ctx.records.size());
  const u32 size = HeaderSize + count * u32(sizeof(SoundDesc));
  // With no records the block is just the 8-byte header with count 0.
  u8* block = new u8[size];
  std::memcpy(block, kMagic, 4);
  std::memcpy(block + 4, &count, 4);
  if (count) std::memcpy(block + HeaderSize, ctx.records.data(), count * sizeof(SoundDesc));
  Hold(block, size, true);
  return true;
}

const u8* CSoundDeclarations::GetData() const {
  VQ_ASSERT(m_Data != 0);
  return m_Data;
}

u32 CSoundDeclarations::GetCount() const {
  // When nothing is held, the result is zero records rather than a failure.
  if (!m_Data || m_Size < HeaderSize) return 0;
  u32 count = 0;
  std::memcpy(&count, m_Data + 4, 4);
  return count;
}

const SoundDesc& CSoundDeclarations::GetRecord(u32 _index) const {
  VQ_ASSERT(_index < GetCount());
  return *reinterpret_cast<const SoundDesc*>(m_Data + HeaderSize + std::size_t(_index) * sizeof(SoundDesc));
}

void CSoundDeclarations::Release() {
  if (!m_Data) return;
  // Each block is given back the same way Hold received it.
  if (m_Owned)
    delete[] m_Data;
  else
    FreeDataFile(m_Data);
  m_Data = nullptr;
  m_Size = 0;
  m_Owned = false;
}

bool CSoundDeclarations::Save() const { return SaveAs(DumpFile); }

bool CSoundDeclarations::SaveAs(const char* _path) const {
  VQ_ASSERT(m_Data != 0);
  // Only owned blocks are written, meaning those compiled from XML or rebuilt from a damaged dump.
  // A dump used in place returns false.
  if (!m_Data || !m_Owned || !_path) return false;
  if (misc::sys::SaveFileSafely(_path, m_Data, m_Size)) return true;
  VQ_LOG("sound", 3, "Cannot write %s", _path);
  return false;
}

}  // namespace vq::sound
