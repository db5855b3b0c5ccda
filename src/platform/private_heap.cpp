// All memory of the stub comes from one private heap, made on first use and destroyed at exit.
#include <windows.h>

#include <cstddef>
#include <new>

#include "platform/private_heap.h"

namespace {
HANDLE g_heap = nullptr;

void* Allocate(std::size_t size) {
  if (!g_heap) g_heap = HeapCreate(0, 4096, 0);
  void* p = g_heap ? HeapAlloc(g_heap, 0, size ? size : 1) : nullptr;
  // Without exceptions there is nothing sensible to hand back: a failed allocation ends the run.
  if (!p) ExitProcess(0);
  return p;
}
void Release(void* p) {
  if (p && g_heap) HeapFree(g_heap, 0, p);
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (!g_heap) g_heap = HeapCreate(0, 4096, 0);
  return g_heap ? HeapAlloc(g_heap, 0, size ? size : 1) : nullptr;
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

void DestroyPrivateHeap() {
  if (g_heap) HeapDestroy(g_heap);
  g_heap = nullptr;
}
