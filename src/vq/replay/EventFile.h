// Input event files: a u32 record size (16), a u32 record count and the 16-byte records in
// time order, little-endian. The records are read and written in place as EventRecord.
#pragma once
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "vq/misc/Geometry.h"
#include "vq/misc/Types.h"

namespace vq::replay {

enum EventKind : u8 {
  EventMouseDown = 0,
  EventMouseUp = 1,
  EventMouseMove = 2,
  EventDoubleClick = 3,
  EventMouseWheel = 4,
  EventKeyDown = 5,
  EventKeyUp = 6,
  EventChar = 7,
};

// One recorded input event, laid out as in the file.
struct EventRecord {
  // Milliseconds of application time since the recording started.
  s32 Time;
  // Low 4 bits: the EventKind; high 4 bits: the widget manager's modifier flags.
  u8 KindAndModifiers;
  u8 Reserved;
  // Mouse button, wheel delta, key code or character, by kind.
  u16 Code;
  // Mouse kinds: x in the low and y in the high 16 bits (signed); key kinds: the key value.
  u32 Data;
  u32 Reserved2;

  int Kind() const { return KindAndModifiers & 0x0F; }
  int Modifiers() const { return KindAndModifiers >> 4; }
  misc::Vector<int> Position() const {
    return misc::Vector<int>(static_cast<s16>(Data & 0xFFFF), static_cast<s16>(Data >> 16));
  }
  u32 Value() const { return Data; }

  static EventRecord Mouse(s32 _time, EventKind _kind, const misc::Vector<int>& _pos, u16 _code, int _modifiers);
  static EventRecord Key(s32 _time, EventKind _kind, u16 _code, u32 _value, int _modifiers);
};

static_assert(sizeof(EventRecord) == 16, "event records are read in place");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "event files are little-endian, read in place");

// Records that a resize leaves as they are: a file's bytes fill them at once, so they are not
// cleared first.
template <class T>
struct CUninitialisedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = CUninitialisedAllocator<U>;
  };
  CUninitialisedAllocator() = default;
  template <class U>
  CUninitialisedAllocator(const CUninitialisedAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* _at) noexcept {
    ::new (static_cast<void*>(_at)) U;
  }
  template <class U, class... A>
  void construct(U* _at, A&&... _args) {
    ::new (static_cast<void*>(_at)) U(std::forward<A>(_args)...);
  }
};

using EventRecords = std::vector<EventRecord, CUninitialisedAllocator<EventRecord>>;

constexpr u32 kEventRecordSize = sizeof(EventRecord);
constexpr std::size_t kEventFileHeaderSize = 8;

// Why an event file was refused.
enum class EventFileError { None, CannotOpen, Damaged };

// Reads a whole event file. A record size other than 16, or a count whose records the file
// does not hold, is Damaged and leaves _events empty: nothing is allocated beyond what the
// file holds and nothing is kept from a short read.
EventFileError ReadEventFile(const std::string& _path, EventRecords& _events);
// Writes the header and the records; false when the file cannot be created or written.
bool WriteEventFile(const std::string& _path, const EventRecords& _events);

// An event path as the engine's callers give it (UTF-16, `\` or `/`) in the form fopen takes;
// a file that exists under another case of its name is found.
std::string EventFilePath(const char16_t* _path);

}  // namespace vq::replay
