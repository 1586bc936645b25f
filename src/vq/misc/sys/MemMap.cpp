#include "vq/misc/sys/MemMap.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>

#include "vq/diag/Assert.h"
#include "vq/misc/Utf.h"
#include "vq/misc/sys/FileSystem.h"

namespace vq::misc::sys {
namespace {

struct Mapping {
  void* memory = nullptr;
  u32 size = 0;
};

// The table is guarded because the string table, sounds and textures may map from worker
// threads in later parts of the engine; the lock costs nothing next to mmap.
std::mutex g_Lock;
Mapping g_Mappings[kMaxMappings];

const void* MapResolved(const std::string& _path, u32* _size) {
  const int fd = ::open(_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  void* memory = MAP_FAILED;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
      static_cast<std::uint64_t>(info.st_size) < 0xFFFFFFFFull) {
    memory = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  }
  ::close(fd);
  if (memory == MAP_FAILED) return nullptr;
  const u32 size = static_cast<u32>(info.st_size);
  std::lock_guard<std::mutex> lock(g_Lock);
  for (Mapping& slot : g_Mappings) {
    if (!slot.memory) {
      slot.memory = memory;
      slot.size = size;
      if (_size) *_size = size;
      return memory;
    }
  }
  VQ_ASSERT_TEXT(false, "0");
  ::munmap(memory, size);
  return nullptr;
}

}  // namespace

const void* MapFile(const char* _path, u32* _size) {
  if (!_path || !*_path) return nullptr;
  std::string path = _path;
  if (!IsFileExists(path)) {
    path = ResolveLoosePath(path);
    if (path.empty()) return nullptr;
  }
  return MapResolved(path, _size);
}

const void* MapFile(const char16_t* _path, u32* _size) {
  VQ_ASSERT(_path);
  if (!_path) return nullptr;
  return MapFile(Utf16ToUtf8(_path).c_str(), _size);
}

void UnmapFile(const void* _map) {
  VQ_ASSERT(_map);
  if (!_map) return;
  std::lock_guard<std::mutex> lock(g_Lock);
  for (Mapping& slot : g_Mappings) {
    if (slot.memory == _map) {
      ::munmap(slot.memory, slot.size);
      slot = Mapping{};
      return;
    }
  }
  VQ_ASSERT_TEXT(false, "0");
}

u32 GetMappedSize(const void* _map) {
  std::lock_guard<std::mutex> lock(g_Lock);
  for (const Mapping& slot : g_Mappings) {
    if (slot.memory && slot.memory == _map) return slot.size;
  }
  return 0;
}

}  // namespace vq::misc::sys
