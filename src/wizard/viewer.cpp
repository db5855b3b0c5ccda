#include "wizard/viewer.h"

#include <richedit.h>

#include "core/text.h"
#include "platform/handles.h"

namespace {
// The control asks for the next piece of the file; the cookie is the open file's handle. An
// answer other than 0 stops the stream, so a failed read ends it with what was read so far.
DWORD CALLBACK ReadPiece(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* got) {
  DWORD read = 0;
  const BOOL ok = ReadFile(reinterpret_cast<HANDLE>(cookie), buffer, static_cast<DWORD>(wanted),
                           &read, nullptr);
  *got = static_cast<LONG>(read);
  return ok ? 0 : 1;
}
}  // namespace

void LoadViewerFile(const std::string& path, HWND viewer) {
  FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid() || !viewer) return;
  const bool rich = EqualsNoCase(ExtensionOf(path), "RTF");
  EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(file.Get()), 0, ReadPiece};
  SendMessageA(viewer, EM_STREAMIN, rich ? SF_RTF : SF_TEXT, reinterpret_cast<LPARAM>(&stream));
}

bool ViewerHasText(HWND viewer) { return viewer && GetWindowTextLengthA(viewer) > 0; }
