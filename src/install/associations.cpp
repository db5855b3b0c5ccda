/*
 * Asks the user about a file association and writes the registry keys that make the shell open an
 * extension with a product program. RegisterFileType takes the layout from IsNtFamily and hands
 * off to RegisterFileTypeLayout. The NT layout writes under HKEY_CLASSES_ROOT a class
 * "<ext>_auto_file", an Applications entry and the user's FileExts choice. The older layout uses
 * the program's file name as the class under HKEY_LOCAL_MACHINE\Software\Classes.
 */
#include "install/associations.h"

#include <windows.h>

#include "core/interface_texts.h"
#include "core/text.h"
#include "install/folders.h"
#include "platform/registry.h"
#include "ui/message_box.h"

bool AskAssociation(const std::string& extension) {
  // "$Extension" in the requester text becomes "*." plus the extension, so "txt" is shown as
  // "*.txt".
  std::string message =
      ReplaceAll(Text("Requester", "RQ5_Msg"), "$Extension", "*." + extension) + "  ";
  return ShowMessage(Text("Requester", "RQ5_Titel"), message, kMessageQuestion) == IDYES;
}

void RegisterFileTypeLayout(const std::string& extension, const std::string& description,
                            const std::string& program, const std::string& iconReference,
                            bool ntFamily) {
  // Only the backslash separates: the program path comes from the installation directory.
  size_t slash = program.rfind('\\');
  // Without a backslash the whole program text is the file name. A program ending in a backslash
  // gives an empty name, which stops the function before anything is written.
  std::string file = slash == std::string::npos ? program : program.substr(slash + 1);
  // Both the program and "%1" are quoted so that paths with blanks survive: C:\P F\a.exe gives
  // "C:\P F\a.exe" "%1".
  std::string command = '"' + program + "\" \"%1\"";
  const std::string& shown = description.empty() ? file : description;
  // Without an extension or a program name the keys would land on "." or the class root itself.
  if (extension.empty() || file.empty()) return;

  if (ntFamily) {
    // For "txt" the default value of ".txt" becomes "txt_auto_file", and that class then holds the
    // shown description and the icon.
    std::string cls = extension + "_auto_file";
    WriteRegistryText(HKEY_CLASSES_ROOT, "Applications\\" + file + "\\shell\\open\\command", "",
                      command);
    WriteRegistryText(HKEY_CLASSES_ROOT, "." + extension, "", cls);
    WriteRegistryText(HKEY_CLASSES_ROOT, cls, "", shown);
    if (!iconReference.empty())
      WriteRegistryText(HKEY_CLASSES_ROOT, cls + "\\DefaultIcon", "", iconReference);
    WriteRegistryText(HKEY_CURRENT_USER,
                      "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\." +
                          extension,
                      "Application", file);
    return;
  }
  // The older layout names the class after the program file. For example, ".txt" then points to
  // "a.exe", whose shell\open\command holds the command.
  std::string classes = "Software\\Classes\\";
  WriteRegistryText(HKEY_LOCAL_MACHINE, classes + "." + extension, "", file);
  WriteRegistryText(HKEY_LOCAL_MACHINE, classes + file, "", shown);
  if (!iconReference.empty())
    WriteRegistryText(HKEY_LOCAL_MACHINE, classes + file + "\\DefaultIcon", "", iconReference);
  WriteRegistryText(HKEY_LOCAL_MACHINE, classes + file + "\\shell\\open\\command", "", command);
}

void RegisterFileType(const std::string& extension, const std::string& description,
                      const std::string& program, const std::string& iconReference) {
  RegisterFileTypeLayout(extension, description, program, iconReference, IsNtFamily());
}
