/*
 * Decides where a path leads. RootLength finds the root of a drive or share path, and the public
 * checks build on it, turning slashes into backslashes before comparing without regard to ASCII
 * case. IsInsideFolder and MayDeleteWholeFolder pair the root test with IsSafeRelativeName on the
 * rest, so a path only counts as inside when its tail cannot climb out.
 */
#include "core/safe_paths.h"

#include "core/text.h"
#include "core/user_task.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Length of the root of an absolute path ("X:\" or "\\server\share\"); 0 when it has none.
size_t RootLength(std::string_view path) {
  if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == ':' && IsSeparator(path[2]))
    return 3;
  if (path.size() < 5 || !IsSeparator(path[0]) || !IsSeparator(path[1])) return 0;
  size_t serverEnd = path.find_first_of("\\/", 2);
  if (serverEnd == std::string_view::npos || serverEnd == 2) return 0;
  std::string_view server = path.substr(2, serverEnd - 2);
  // "\\?\" and "\\.\" reach devices and paths the system would otherwise refuse.
  if (server == "?" || server == ".") return 0;
  size_t shareEnd = path.find_first_of("\\/", serverEnd + 1);
  if (shareEnd == serverEnd + 1) return 0;
  if (shareEnd == std::string_view::npos) return 0;  // a share's root is written with its backslash
  // For "\\srv\share\" the server ends at 5 and the share at 11, so the root is 12 characters
  // long.
  return shareEnd + 1;
}

// Characters a Windows file name cannot hold, and ":" which would name a drive or a stream.
bool IsForbiddenChar(char c) {
  // Compared as unsigned, so bytes above 0x7F, which a signed char makes negative, are not taken
  // for control characters.
  auto b = static_cast<unsigned char>(c);
  return b < 0x20 || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
         c == '|';
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

std::string FolderWithBackslash(std::string_view folder) {
  std::string out(folder);
  for (char& c : out)
    if (c == '/') c = '\\';
  while (out.size() > 1 && out.back() == '\\' && out[out.size() - 2] == '\\') out.pop_back();
  if (!out.empty() && out.back() != '\\') out += '\\';
  return out;
}

bool IsAbsolutePath(std::string_view path) { return RootLength(path) != 0; }

bool IsRootFolder(std::string_view folder) {
  std::string normal = FolderWithBackslash(folder);
  size_t root = RootLength(normal);
  // "C:" becomes "C:\" with a root of 3 and a length of 3, so it is a root; "C:\App\" has a root
  // of 3 and a length of 7, so it is not.
  return root != 0 && root == normal.size();
}

bool IsSafeRelativeName(std::string_view name) {
  if (name.empty() || name.size() >= kTaskPathLimit || IsSeparator(name[0])) return false;
  for (char c : name)
    if (IsForbiddenChar(c)) return false;
  return IsSafeTaskPath(name);
}

bool IsSafeAbsolutePath(std::string_view path) {
  size_t root = RootLength(path);
  return root != 0 && root < path.size() && IsSafeRelativeName(path.substr(root));
}

bool IsInsideFolder(std::string_view path, std::string_view folder) {
  std::string base = FolderWithBackslash(folder);
  // The path must be longer than the folder's text, so a folder is never inside itself, and a
  // relative folder never serves as a base.
  if (!IsAbsolutePath(base) || path.size() <= base.size()) return false;
  std::string normal(path);
  for (char& c : normal)
    if (c == '/') c = '\\';
  return StartsWithNoCase(normal, base) &&
         IsSafeRelativeName(std::string_view(normal).substr(base.size()));
}

bool IsSameFolder(std::string_view a, std::string_view b) {
  return !a.empty() && !b.empty() && EqualsNoCase(FolderWithBackslash(a), FolderWithBackslash(b));
}

bool MayDeleteWholeFolder(std::string_view folder,
                          const std::vector<std::string>& protectedFolders) {
  if (!IsSafeAbsolutePath(folder) || IsRootFolder(folder)) return false;
  for (const std::string& kept : protectedFolders) {
    if (kept.empty()) continue;
    // A folder that holds a protected one would take it along when emptied, so that case is
    // refused as well.
    if (IsSameFolder(kept, folder) || IsInsideFolder(kept, folder)) return false;
  }
  return true;
}

bool IsLinkFileName(std::string_view path) {
  return path.size() > 4 && EqualsNoCase(path.substr(path.size() - 4), ".lnk");
}
