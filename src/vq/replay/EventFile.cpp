/*
 * Reads and writes input event files. ReadEventFile checks the header's record size and count
 * against the file's length before reading the records in place. WriteEventFile passes the header
 * and the records to SaveFileSafely as two blocks. The factory methods pack the kind and the
 * modifier flags into one byte.
 */
#include "vq/replay/EventFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "vq/misc/Utf.h"
#include "vq/misc/sys/FileSystem.h"
#include "vq/misc/sys/SafeSave.h"

namespace vq::replay {

namespace {

std::uint64_t FileSize(std::FILE* _file) {
  struct stat info {};
  // Gives zero when fstat fails, so any nonzero count is then refused.
  return ::fstat(::fileno(_file), &info) == 0 && info.st_size > 0 ? std::uint64_t(info.st_size) : 0;
}

bool ReadRecords(std::FILE* _file, EventRecords& _events) {
  u32 header[2];
  if (std::fread(header, sizeof(u32), 2, _file) != 2 || header[0] != kEventRecordSize) return false;
  const u32 count = header[1];
  // The count is checked against the file before anything is allocated for it.
  if (kEventFileHeaderSize + std::uint64_t(count) * kEventRecordSize > FileSize(_file)) return false;
  _events.resize(count);
  return count == 0 || std::fread(_events.data(), kEventRecordSize, count, _file) == count;
}

}  // namespace

EventRecord EventRecord::Mouse(s32 _time, EventKind _kind, const misc::Vector<int>& _pos, u16 _code,
                               int _modifiers) {
  // Each coordinate is cut to 16 bits; Position reads them back as signed, so x = -1 is stored as
  // 0xFFFF and returns -1.
  const u32 x = static_cast<u16>(_pos.x);
  const u32 y = static_cast<u16>(_pos.y);
  return EventRecord{_time, static_cast<u8>((_kind & 0x0F) | ((_modifiers & 0x0F) << 4)), 0, _code, x | (y << 16), 0};
}

EventRecord EventRecord::Key(s32 _time, EventKind _kind, u16 _code, u32 _value, int _modifiers) {
  return EventRecord{_time, static_cast<u8>((_kind & 0x0F) | ((_modifiers & 0x0F) << 4)), 0, _code, _value, 0};
}

EventFileError ReadEventFile(const std::string& _path, EventRecords& _events) {
  _events.clear();
  std::FILE* file = misc::sys::FileOpenA(_path.c_str(), "rb");
  if (!file) return EventFileError::CannotOpen;
  const bool read = ReadRecords(file, _events);
  std::fclose(file);
  if (read) return EventFileError::None;
  _events = EventRecords();
  return EventFileError::Damaged;
}

bool WriteEventFile(const std::string& _path, const EventRecords& _events) {
  const u32 header[2] = {kEventRecordSize, static_cast<u32>(_events.size())};
  return misc::sys::SaveFileSafely(_path, {{header, sizeof(header)}, {_events.data(), kEventRecordSize * _events.size()}});
}

std::string EventFilePath(const char16_t* _path) {
  std::string path = misc::Utf16ToUtf8(_path);
  std::replace(path.begin(), path.end(), '\\', '/');
  const std::string existing = misc::sys::ResolveLoosePath(path);
  return existing.empty() ? path : existing;
}

}  // namespace vq::replay
