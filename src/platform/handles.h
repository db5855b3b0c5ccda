#pragma once
// Owners of Win32 handles: movable, not copyable, closed on every path. Files and finds use
// INVALID_HANDLE_VALUE for "none"; other kernel handles, keys, libraries and COM pointers use null.
#include <windows.h>
#include <unknwn.h>

#include <utility>

template <class Handle, Handle (*None)(), void (*Release)(Handle)>
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(Handle handle) : handle_(handle) {}
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(std::exchange(other.handle_, None())) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = std::exchange(other.handle_, None());
    }
    return *this;
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  ~OwnedHandle() { Close(); }

  bool Valid() const { return handle_ != None(); }
  Handle Get() const { return handle_; }
  // For calls that hand a new handle back through a pointer; closes the old one first.
  Handle* Receive() {
    Close();
    return &handle_;
  }
  void Close() {
    if (Valid()) Release(std::exchange(handle_, None()));
  }

 private:
  Handle handle_ = None();
};

namespace handle_detail {
inline HANDLE InvalidHandle() { return INVALID_HANDLE_VALUE; }
inline HANDLE NullHandle() { return nullptr; }
inline HKEY NullKey() { return nullptr; }
inline HMODULE NullModule() { return nullptr; }
inline void CloseKernel(HANDLE h) { CloseHandle(h); }
inline void CloseFind(HANDLE h) { FindClose(h); }
inline void CloseKey(HKEY k) { RegCloseKey(k); }
inline void ReleaseLibrary(HMODULE m) { FreeLibrary(m); }
}  // namespace handle_detail

using FileHandle = OwnedHandle<HANDLE, handle_detail::InvalidHandle, handle_detail::CloseKernel>;
// A Toolhelp snapshot: "none" is INVALID_HANDLE_VALUE as for files, and CloseHandle releases it.
using SnapshotHandle = FileHandle;
using FindHandle = OwnedHandle<HANDLE, handle_detail::InvalidHandle, handle_detail::CloseFind>;
using KernelHandle = OwnedHandle<HANDLE, handle_detail::NullHandle, handle_detail::CloseKernel>;
using RegistryKey = OwnedHandle<HKEY, handle_detail::NullKey, handle_detail::CloseKey>;
using LibraryHandle = OwnedHandle<HMODULE, handle_detail::NullModule, handle_detail::ReleaseLibrary>;

// A COM interface pointer, released on every path.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      p_ = std::exchange(other.p_, nullptr);
    }
    return *this;
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() { Reset(); }

  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void** Receive() {
    Reset();
    return reinterpret_cast<void**>(&p_);
  }
  void Reset() {
    if (p_) std::exchange(p_, nullptr)->Release();
  }

 private:
  T* p_ = nullptr;
};

// A critical section, held for a scope by ScopedLock. Made at namespace scope (before any thread
// starts): the stub is built without locks around function-local statics.
class CriticalSection {
 public:
  CriticalSection() { InitializeCriticalSection(&section_); }
  ~CriticalSection() { DeleteCriticalSection(&section_); }
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;
  void Enter() { EnterCriticalSection(&section_); }
  void Leave() { LeaveCriticalSection(&section_); }

 private:
  CRITICAL_SECTION section_;
};

class ScopedLock {
 public:
  explicit ScopedLock(CriticalSection& section) : section_(section) { section_.Enter(); }
  ~ScopedLock() { section_.Leave(); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  CriticalSection& section_;
};
