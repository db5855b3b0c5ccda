#include "platform/ini_file.h"

#include <windows.h>

#include "core/ini_document.h"
#include "platform/files.h"
#include "platform/handles.h"

namespace {

// The one INI file of the process. Others may read it while it is open, never write it.
struct IniFileState {
  FileHandle file;
  bool writable = false;       // opened for writing: changes reach the disk on close
  std::string rememberedPath;  // a file that did not open; created on close when written to
  IniDocument document;
};

IniFileState g_ini;

IniFileState& State() { return g_ini; }

HANDLE OpenShared(const std::string& path, DWORD access, DWORD disposition) {
  return CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Replaces the whole content of the open file.
bool Rewrite(HANDLE file, const std::string& bytes) {
  if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return false;
  return WriteAll(file, bytes) && SetEndOfFile(file) != FALSE;
}

}  // namespace

int OpenIniFile(const std::string& path) {
  CloseIniFile();
  IniFileState& s = State();
  // Windows refuses to open a read-only file for writing; Wine run by root does not, so the
  // attribute is honoured here as well.
  DWORD attributes = GetFileAttributesA(path.c_str());
  HANDLE h = INVALID_HANDLE_VALUE;
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY))
    h = OpenShared(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  s.writable = h != INVALID_HANDLE_VALUE;
  if (!s.writable) h = OpenShared(path, GENERIC_READ, OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) {
    s.rememberedPath = path;
    s.document.Clear(!path.empty());
    return 0;
  }
  s.file = FileHandle(h);
  std::string bytes;
  if (!ReadWholeFile(h, bytes)) {
    // Saving a document built from a partial read would destroy the rest of the file, so the
    // file is left alone: reads give defaults, writes never reach it.
    s.file.Close();
    s.writable = false;
    s.document.Clear(true);
    return 0;
  }
  s.document.Parse(bytes);
  return 1;
}

int SelectIniGroup(std::string_view group) { return State().document.SelectGroup(group) ? 1 : 0; }

std::string ReadIniString(std::string_view key, std::string_view def) {
  return State().document.ReadString(key, def);
}

int32_t ReadIniNumber(std::string_view key, int32_t def) {
  return State().document.ReadNumber(key, def);
}

void WriteIniString(std::string_view key, std::string_view value) {
  State().document.WriteString(key, value);
}

void WriteIniNumber(std::string_view key, int32_t value) {
  State().document.WriteNumber(key, value);
}

void CloseIniFile() {
  IniFileState& s = State();
  if (s.document.Modified() && !s.file.Valid() && !s.rememberedPath.empty()) {
    // Only a file that is still missing is made: one that exists but could not be opened was
    // never read, and writing the collected keys over it would lose its content.
    HANDLE h = OpenShared(s.rememberedPath, GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    if (h != INVALID_HANDLE_VALUE) {
      s.file = FileHandle(h);
      s.writable = true;
    }
  }
  if (s.file.Valid() && s.writable && s.document.Modified())
    Rewrite(s.file.Get(), s.document.Serialize());
  s.file.Close();
  s.writable = false;
  s.rememberedPath.clear();
  s.document.Clear(false);
}

IniDocument& CurrentIniDocument() { return State().document; }
