#include "platform/running_programs.h"

#include <windows.h>
#include <tlhelp32.h>

#include "core/text.h"
#include "platform/handles.h"
#include "platform/system_library.h"

namespace {

// Upper case as the product names are compared: ASCII letters and the Latin-1 range 0xE0-0xFF.
std::string UpperName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    auto b = static_cast<unsigned char>(c);
    if ((b >= 'a' && b <= 'z') || b >= 0xE0) c = static_cast<char>(b - 0x20);
  }
  return out;
}

using SnapshotFn = HANDLE(WINAPI*)(DWORD, DWORD);
// The 8-bit entry record, whatever character set the headers default to.
using ProcessEntry = tagPROCESSENTRY32;
static_assert(sizeof(ProcessEntry) == 296, "Process32First expects the 296-byte ANSI record");
using WalkFn = BOOL(WINAPI*)(HANDLE, ProcessEntry*);

}  // namespace

bool IsMutexPresent(const std::string& name) {
  KernelHandle mutex(CreateMutexA(nullptr, FALSE, name.c_str()));
  DWORD error = GetLastError();
  // A mutex made by another account with a stricter security descriptor refuses to be opened:
  // it exists all the same, so the product runs.
  return error == ERROR_ALREADY_EXISTS || (!mutex.Valid() && error == ERROR_ACCESS_DENIED);
}

bool IsProcessNameRunning(const std::string& program) {
  std::string wanted = UpperName(FileNamePart(program));
  if (wanted.empty()) return false;
  // Toolhelp is looked up at run time: systems without it count the product as not running.
  LibraryHandle kernel(LoadLibraryA("Kernel32.dll"));
  auto snapshot = ProcAddress<SnapshotFn>(kernel.Get(), "CreateToolhelp32Snapshot");
  auto first = ProcAddress<WalkFn>(kernel.Get(), "Process32First");
  auto next = ProcAddress<WalkFn>(kernel.Get(), "Process32Next");
  if (!snapshot || !first || !next) return false;
  SnapshotHandle list(snapshot(TH32CS_SNAPPROCESS, 0));
  if (!list.Valid()) return false;
  bool found = false;
  ProcessEntry entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = first(list.Get(), &entry); more; more = next(list.Get(), &entry)) {
    if (UpperName(FileNamePart(entry.szExeFile)) == wanted) found = true;
    entry.dwSize = sizeof entry;
  }
  return found;
}
