// The program's heap allocations counted: include in exactly one source file
// of a program (it replaces the global operator new and delete there).
#pragma once

#include <cstdlib>
#include <new>

namespace orv::test {

inline long& HeapAllocations() {
  static long count = 0;
  return count;
}

}  // namespace orv::test

void* operator new(std::size_t size) {
  ++orv::test::HeapAllocations();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
