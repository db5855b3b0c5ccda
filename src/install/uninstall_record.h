#pragma once
// What the separate uninstaller needs: the uninstall record uninstall.dat in the installation
// directory, and the installed-programs entry of the system.
#include <string>

// Writes installation directory + "uninstall.dat" from the run state and g_run.taskRecords.
// Groups and keys already in the file stay; written keys replace their values. The file is
// replaced as a whole, so it is always either the old or the new readable record.
// When ProgLink is empty it becomes ProgExe up to its first ".".
void WriteUninstallRecord();

// Writes HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\<GUID, or the
// fallback name when the GUID is empty>. Nothing is written when that name is empty or holds a
// backslash (it would address another key).
void WriteUninstallEntry(const std::string& fallbackName, const std::string& displayName,
                         const std::string& publisher, const std::string& webAddress,
                         const std::string& contact, const std::string& iconPath,
                         const std::string& uninstallerPath);
