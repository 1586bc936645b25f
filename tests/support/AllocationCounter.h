// Counts every heap allocation of a program by replacing the global operator new and delete,
// so a benchmark can report allocations per call. It defines those operators: include it in
// exactly one source file of a program.
#pragma once
#include <atomic>
#include <cstdlib>
#include <new>

// GCC cannot see that the replaced operators pair malloc with free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace k47test {
inline std::atomic<long> g_Allocations{0};
}  // namespace k47test

void* operator new(std::size_t _size) {
  ++k47test::g_Allocations;
  if (void* p = std::malloc(_size ? _size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t _size) { return operator new(_size); }
void operator delete(void* _p) noexcept { std::free(_p); }
void operator delete[](void* _p) noexcept { std::free(_p); }
void operator delete(void* _p, std::size_t) noexcept { std::free(_p); }
void operator delete[](void* _p, std::size_t) noexcept { std::free(_p); }
