// Package names: the components of a host path in Windows-1252, checked against what Windows
// file names may hold.
#include "core/code_page.h"
#include "kvpack_internal.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace kvpack {
namespace {

// Windows file names cannot hold these, whatever the code page.
bool WindowsNameChar(unsigned char c) {
  return c >= 0x20 && c != '<' && c != '>' && c != ':' && c != '"' && c != '|' && c != '?' &&
         c != '*' && c != '\\' && c != '/';
}

// Converts one path component of this system to Windows-1252.
bool ComponentName(const fs::path& component, std::string& out, std::string& reason) {
#ifdef _WIN32
  const std::wstring w = component.wstring();
  BOOL usedDefault = FALSE;
  const int n = WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, w.c_str(), static_cast<int>(w.size()),
                                    nullptr, 0, nullptr, &usedDefault);
  out.assign(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, w.c_str(), static_cast<int>(w.size()), out.data(),
                      n, nullptr, &usedDefault);
  if (usedDefault || n <= 0) {
    reason = "name cannot be written in Windows-1252";
    return false;
  }
#else
  if (!Utf8ToWindows1252(component.string(), out)) {
    reason = "name cannot be written in Windows-1252";
    return false;
  }
#endif
  for (char c : out) {
    if (!WindowsNameChar(static_cast<unsigned char>(c))) {
      reason = "name holds a character that Windows file names cannot hold";
      return false;
    }
  }
  if (out.empty() || out.back() == '.' || out.back() == ' ') {
    reason = "name ends in a dot or a blank, which Windows drops";
    return false;
  }
  return true;
}

}  // namespace

bool PackageName(const fs::path& relative, std::string& name, std::string& reason) {
  name.clear();
  for (const fs::path& part : relative) {
    std::string component;
    if (!ComponentName(part, component, reason)) return false;
    if (!name.empty()) name += '\\';
    name += component;
  }
  return !name.empty();
}

}  // namespace kvpack
