/*
 * Holds every user-visible text in a fixed slot of kSlots, each with a built-in default and a
 * current value. ResetInterfaceTexts forms each default, filling the title and version into the
 * five slots without a fixed one, and sets the current value from it. ReadInterfaceTexts then lays
 * values from a language document over those defaults, falling back slot by slot. Text looks a
 * slot up by group and key, and any first access runs the reset with a placeholder title when it
 * has not run yet.
 */
#include "core/interface_texts.h"

#include "core/ini_document.h"
#include "core/text.h"

namespace {
// One text: where it sits in the language file, and its fixed default.
struct TextSlot {
  const char* group;
  const char* key;
  const char* fixedDefault;  // nullptr: formed from the product title and version
};

// Every text, in the order of the language file's groups; read in this order.
constexpr TextSlot kSlots[] = {
    {"Install", "Msg0", "Required disk space:"},
    {"Install", "Msg1", "Copy Program Files"},
    {"Install", "Msg2", "Create Desktop Icon"},
    {"Install", "Msg3", "Create Startmenu Shortcuts"},
    {"Install", "Msg6", "Create additional Links"},
    {"Install", "Ready", "Completed"},
    {"Install", "Help", "Help"},
    {"Install", "Homepage", "Homepage"},
    {"Install", "Uninstall", "Uninstall"},
    {"Page01", "Titel", nullptr},
    {"Page01", "Msg1", nullptr},
    {"Page01", "Msg2", "Click 'Next' to continue installation."},
    {"Page01", "Msg3", "Please close all other applications before continuing."},
    {"Page01", "CopyRight", ""},  // the welcome page's notice line; none unless the file has one
    {"Page02", "Titel", "Licence Agreement"},
    {"Page02", "Msg", "Please read the following information before continuing."},
    {"Page02", "AcceptYes", "I accept the agreement"},
    {"Page02", "AcceptNo", "I do not accept the agreement"},
    {"Page03", "Titel", "Setup Settings"},
    {"Page03", "Msg", "Installation Directory, StartMenu Folder and Desktop Icon"},
    {"Page03", "ProgDir", "Install program in this directory:"},
    {"Page03", "MenuDir", "StartMenu folder for Program Shortcuts:"},
    {"Page03", "NoStartMenu", "Create no startmenu entry."},
    {"Page03", "DesktopIcon", "Create a desktop icon"},
    {"Page04", "Titel", "Information"},
    {"Page04", "Msg", "A short description of the program"},
    {"Page05", "Titel1", nullptr},
    {"Page05", "Msg", "Click 'Install' to start installation!"},
    {"Page05", "Install", nullptr},
    {"Page05", "RunProg", "Start program after closing Kestravon."},
    {"Page05", "Ready", "Installation completed"},
    {"Requester", "RQ1_Titel", "Select Start Menu Folder"},
    {"Requester", "RQ1_Msg", "No valid start menu folder."},
    {"Requester", "RQ2_Titel", "Please select a directory"},
    {"Requester", "RQ3_Titel", "Select Directory"},
    {"Requester", "RQ4_Titel", "Kestravon - Warning"},
    {"Requester", "RQ4_Msg", nullptr},
    {"Requester", "RQ4_Msg2", "Then press OK!"},
    {"Requester", "RQ5_Titel", "Associate File Extension"},
    {"Requester", "RQ5_Msg", "Associate File Extension '$Extension' with the program?"},
    {"Requester", "RQ6_Titel", "Error - Copy File"},
    {"Requester", "RQ6_Msg", "Copying file(s) failed."},
    {"Requester", "RQ7_Titel", "Error - Login"},
    {"Requester", "RQ7_Msg", "Login failed."},
    {"FileVersion", "Window", "Copy File"},
    {"FileVersion", "FrameOld", "Current File Version"},
    {"FileVersion", "FrameNew", "New File Version"},
    {"FileVersion", "Msg", "Replace the current file with this file version?"},
    {"FileVersion", "Version", "Version:"},
    {"FileVersion", "Lang", "Language:"},
    {"FileVersion", "Desc", "Description:"},
    {"FileVersion", "NotAvailable", "--- not available ---"},
    {"LoginAdmin", "Window", "Login as administrator"},
    {"LoginAdmin", "User", "Username:"},
    {"LoginAdmin", "Password", "Password:"},
    {"StartMenu", "IUpdater", "InternetUpdater"},
    {"Buttons", "Login", "Login"},
    {"Buttons", "Next", "Next"},
    {"Buttons", "Back", "Back"},
    {"Buttons", "Apply", "Apply"},
    {"Buttons", "Cancel", "Cancel"},
    {"Buttons", "Change", "Change"},
    {"Buttons", "Install", "Install"},
    {"Buttons", "Finish", "Exit"},
    {"Buttons", "Yes", "Yes"},
    {"Buttons", "No", "No"},
    {"Uninstaller", "Titel", "uninstall Program"},
    {"Uninstaller", "Msg", "Program files And registry entries will be removed."},
    {"Uninstaller", "Version", "Version"},
    {"Uninstaller", "UninstInfo", "Remove the following Program from your computer:"},
    {"Uninstaller", "DelAll", "Delete all(!) files in the directory (including user files)."},
    {"Uninstaller", "Error", "Uninstalling Program Not possible."},
    {"Uninstaller", "Status", "Uninstalling completed."},
    {"Uninstaller", "OK", "OK"},
    {"Uninstaller", "Cancel", "Cancel"},
    {"Uninstaller", "Ready", "Ready"},
};
// The slot count also sizes both arrays of TextTable and bounds every index accessor below.
constexpr size_t kCount = sizeof(kSlots) / sizeof(kSlots[0]);

// Made on first use rather than as static arrays: 150 string objects in the stub's image would
// each carry a self-pointer and its relocation entry.
struct TextTable {
  std::string defaults[kCount];
  std::string texts[kCount];
};
// Allocated once by Table and never released, so references returned by Text stay valid; their
// contents change on each reset or read.
TextTable* g_table = nullptr;
// Set only by ResetInterfaceTexts; until then the defaults are empty strings.
bool g_ready = false;

TextTable& Table() {
  if (!g_table) g_table = new TextTable;
  return *g_table;
}

// Only the two titles turn "|" into a line break, in file values and defaults alike.
bool BreaksLines(size_t i) {
  std::string_view group = kSlots[i].group, key = kSlots[i].key;
  return (group == "Page01" && key == "Titel") || (group == "Page05" && key == "Titel1");
}

std::string Shown(size_t i, std::string_view value) {
  // E.g. the Page01 Titel default "Welcome to the installation of|'Foo'" is shown on two lines,
  // while InterfaceTextDefault keeps the "|".
  return BreaksLines(i) ? ReplaceAll(value, "|", "\n") : std::string(value);
}

std::string Formed(std::string_view group, std::string_view key, std::string_view t,
                   std::string_view v) {
  std::string title(t), version(v);
  // Called only for slots with a null fixed default; for title "Foo" and version "1.2", Page01
  // Msg1 reads "Kestravon will now install 'Foo' version 1.2 on your computer."
  if (group == "Page01" && key == "Titel") return "Welcome to the installation of|'" + title + "'";
  if (group == "Page01" && key == "Msg1")
    return "Kestravon will now install '" + title + "' version " + version + " on your computer.";
  if (group == "Page05" && key == "Titel1") return "Installation of|'" + title + "'";
  if (group == "Page05" && key == "Install") return "Install Program '" + title + "'";
  // Of the null-default slots only Requester RQ4_Msg gets here, as the four others return above.
  return "Close Program '" + title + "' first!";  // Requester/RQ4_Msg
}

void EnsureReady() {
  // The placeholder title and empty version match the title default of SetupDescriptor.
  if (!g_ready) ResetInterfaceTexts("--- unkown ---", "");
}
}  // namespace

const std::string& Text(std::string_view group, std::string_view key) {
  static const std::string kEmpty;
  EnsureReady();
  // A linear, case-insensitive scan where the first slot with the same group and key wins; e.g.
  // ("page01", "titel") finds the Page01 Titel slot.
  for (size_t i = 0; i < kCount; ++i)
    if (EqualsNoCase(kSlots[i].group, group) && EqualsNoCase(kSlots[i].key, key))
      return Table().texts[i];
  return kEmpty;
}

void ResetInterfaceTexts(std::string_view title, std::string_view version) {
  TextTable& table = Table();
  for (size_t i = 0; i < kCount; ++i) {
    // Defaults are formed again on each call, so a later call with the real title replaces the
    // placeholder texts.
    table.defaults[i] = kSlots[i].fixedDefault
                            ? std::string(kSlots[i].fixedDefault)
                            : Formed(kSlots[i].group, kSlots[i].key, title, version);
    // Current texts restart from the defaults, discarding any values read earlier from a language
    // file.
    table.texts[i] = Shown(i, table.defaults[i]);
  }
  g_ready = true;
}

void ReadInterfaceTexts(IniDocument& language) {
  EnsureReady();
  TextTable& table = Table();
  std::string_view selected;
  for (size_t i = 0; i < kCount; ++i) {
    // Each group's slots lie together in kSlots, so each group is selected once per run; the empty
    // starting view differs from every group name.
    if (selected != kSlots[i].group) {
      selected = kSlots[i].group;
      // A group missing from the file leaves the document with a pending selection, so every key
      // of that group reads as its default.
      language.SelectGroup(selected);
    }
    // The default passed in still has its "|", so the title slots break lines the same way whether
    // or not the value came from the file.
    table.texts[i] = Shown(i, language.ReadString(kSlots[i].key, table.defaults[i]));
  }
}

size_t InterfaceTextCount() { return kCount; }
// The index must be below InterfaceTextCount().
std::string_view InterfaceTextGroup(size_t index) { return kSlots[index].group; }
std::string_view InterfaceTextKey(size_t index) { return kSlots[index].key; }
const std::string& InterfaceTextDefault(size_t index) {
  EnsureReady();
  return Table().defaults[index];
}
