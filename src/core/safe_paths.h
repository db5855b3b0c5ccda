#pragma once
// Rules for the paths an uninstall record or file list names: which are absolute, which lie
// inside a folder, which relative names stay in their folder, and which folders may be emptied
// as a whole. Letters are compared without regard to ASCII case, as Windows compares names;
// other characters must match exactly, so a doubtful path counts as outside.
#include <string>
#include <string_view>
#include <vector>

// The folder with backslashes for slashes and exactly one trailing backslash; empty stays empty.
std::string FolderWithBackslash(std::string_view folder);

// "X:\..." or "\\server\share\...". Not the "\\?\" and "\\.\" forms, which skip the system's own
// checks of a path, and not "X:name", which is relative to the drive's current folder.
bool IsAbsolutePath(std::string_view path);

// A drive's root ("C:\") or a share's root ("\\server\share\").
bool IsRootFolder(std::string_view folder);

// A name that stays inside the folder it is appended to: not empty, shorter than the path limit,
// no leading separator, no drive or stream (":"), no wildcard or other character that a file name
// cannot hold, and no ".." part. A trailing backslash (a folder) is allowed.
bool IsSafeRelativeName(std::string_view name);

// An absolute path whose parts after its root are a safe relative name.
bool IsSafeAbsolutePath(std::string_view path);

// `path` names something strictly inside `folder` (an absolute folder): the folder's text
// followed by a safe relative name.
bool IsInsideFolder(std::string_view path, std::string_view folder);

// Both name the same folder (trailing backslashes and ASCII case aside).
bool IsSameFolder(std::string_view a, std::string_view b);

// A folder whose whole content may be deleted at a user's request: absolute, not a root, and
// neither one of the protected folders (the system's and the user's own folders) nor a folder
// that holds one of them.
bool MayDeleteWholeFolder(std::string_view folder, const std::vector<std::string>& protectedFolders);

// The name ends in ".lnk" (any case): the only files that link records may remove.
bool IsLinkFileName(std::string_view path);
