/*
 * Opens a file, resolving a loose path when the given one is missing. Small files are read whole
 * into the heap and larger ones are mapped read-only. Each view is recorded in a fixed table under
 * one mutex, so UnmapFile and GetMappedSize find it by its start address. Discard releases a view
 * with free or munmap, according to how it was made.
 */
#include "vq/misc/sys/MemMap.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "vq/diag/Assert.h"
#include "vq/misc/Utf.h"
#include "vq/misc/sys/FileSystem.h"

namespace vq::misc::sys {
namespace {

struct Mapping {
  void* memory = nullptr;
  u32 size = 0;
  bool read = false;  // a heap copy, not a mapping
};

// The table is guarded because the string table, sounds and textures may map from worker
// threads in later parts of the engine; the lock costs nothing next to mmap.
std::mutex g_Lock;
// A slot is free while its memory is null. At most kMaxMappings views exist at once.
Mapping g_Mappings[kMaxMappings];

void Discard(const Mapping& _view) {
  if (_view.read) {
    std::free(_view.memory);
  } else {
    ::munmap(_view.memory, _view.size);
  }
}

// The whole file into one heap block; null when it cannot be read in full.
void* ReadWhole(int _fd, std::size_t _size) {
  char* memory = static_cast<char*>(std::malloc(_size));
  std::size_t done = 0;
  while (memory && done < _size) {
    // pread reads at an explicit offset, so the descriptor's file position plays no part. A result
    // of 0 means the file ended early, and it fails the whole read like an error.
    const ssize_t n = ::pread(_fd, memory + done, _size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::free(memory);
      return nullptr;
    }
    done += static_cast<std::size_t>(n);
  }
  return memory;
}

const void* MapResolved(const std::string& _path, u32* _size) {
  const int fd = ::open(_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  Mapping view;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
      static_cast<std::uint64_t>(info.st_size) < 0xFFFFFFFFull) {
    view.size = static_cast<u32>(info.st_size);
    // With <=, a file of exactly 4 MiB is read into memory, while a 5 MiB file is mapped.
    view.read = view.size <= kReadWholeFileLimit;
    if (view.read) {
      view.memory = ReadWhole(fd, view.size);
    } else {
      void* memory = ::mmap(nullptr, view.size, PROT_READ, MAP_PRIVATE, fd, 0);
      view.memory = memory == MAP_FAILED ? nullptr : memory;
    }
  }
  ::close(fd);
  if (!view.memory) return nullptr;
  std::lock_guard<std::mutex> lock(g_Lock);
  for (Mapping& slot : g_Mappings) {
    if (!slot.memory) {
      slot = view;
      if (_size) *_size = view.size;
      return view.memory;
    }
  }
  VQ_ASSERT_TEXT(false, "0");
  // Every slot is taken, so the new view is released at once rather than leaked.
  Discard(view);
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
      Discard(slot);
      slot = Mapping{};
      return;
    }
  }
  VQ_ASSERT_TEXT(false, "0");
}

u32 GetMappedSize(const void* _map) {
  std::lock_guard<std::mutex> lock(g_Lock);
  for (const Mapping& slot : g_Mappings) {
    // The null check keeps a null _map from matching an empty slot.
    if (slot.memory && slot.memory == _map) return slot.size;
  }
  return 0;
}

}  // namespace vq::misc::sys
