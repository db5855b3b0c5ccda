#pragma once
// Removing files, folders and registry entries. Each removal is true when the thing is gone
// afterwards, also when it was gone before. A removal refused for lack of rights offers the
// administrator login once per run when the installation used it (LoginAdmin=1), then tries
// again. Callers note what stays in g_uninstall.
#include <windows.h>

#include <string>

// A file (read-only ones too). A folder where the file should be is not removed.
bool RemoveFile(const std::string& path);

// Removes `folder` and then its parents while they are empty, as long as they lie strictly inside
// `stopAt`. Folders that hold anything stay, and that is not a failure.
void RemoveEmptyFolders(const std::string& folder, const std::string& stopAt);

// The value; then the key too when this emptied it and it is not a top-level key (such as
// "Software"), which the system and other programs share.
bool RemoveRegistryValue(HKEY root, const std::string& key, const std::string& name);

// The key with everything below it.
bool RemoveRegistryTree(HKEY root, const std::string& key);

// The key when it holds nothing.
void RemoveRegistryKeyIfEmpty(HKEY root, const std::string& key);

// Everything inside `folder` except the file `keep`; linked folders (junctions) are removed as
// links, never entered. True when nothing but `keep` stays.
bool DeleteFolderContent(const std::string& folder, const std::string& keep);

// A folder of the program directory (ending in a backslash) lies on a linked folder that could
// lead elsewhere: a junction or symbolic link between the directory and the name.
bool PassesLinkedFolder(const std::string& progDir, const std::string& relative);
