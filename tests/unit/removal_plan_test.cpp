// What the uninstaller may remove for each entry of an uninstall record: task records, links and
// associations checked against the places their kinds allow.
#include "core/removal_plan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds the folders the plans are checked against; startUp and startMenu are derived from
// programs, so startMenu is "...\Programs\Tool\" and lies inside programs, which lets the "1|"
// case under programs\Other show that only the start-menu folder itself counts.
UninstallPlaces Places() {
  UninstallPlaces places;
  places.progDir = "C:\\Program Files\\Tool\\";
  places.desktop = "C:\\users\\me\\Desktop\\";
  places.programs = "C:\\users\\me\\Start Menu\\Programs\\";
  places.startUp = places.programs + "StartUp\\";
  places.windows = "C:\\windows\\";
  places.startMenu = places.programs + "Tool\\";
  return places;
}

// Maps each kind to a name so that a failed comparison prints a readable kind rather than a
// number; "?" covers a value outside the listed enumerators.
const char* KindName(RemovalKind kind) {
  switch (kind) {
    case RemovalKind::kNothing: return "nothing";
    case RemovalKind::kUnsafe: return "unsafe";
    case RemovalKind::kLink: return "link";
    case RemovalKind::kFile: return "file";
    case RemovalKind::kRegistryValue: return "registry value";
    case RemovalKind::kRegisteredFile: return "registered file";
    case RemovalKind::kAssociation: return "association";
  }
  return "?";
}

// Each record is "type|fields". Types 0 and 2 are checked against the desktop, 1 and 3 against the
// start-menu folder, and 4 against StartUp. Type 5 is a copied file at any absolute path outside
// the Windows folder. Type 9 is judged by its third field, which must lie inside the program
// directory.
TEST(RemovalPlan, TaskRecordsByTypeAndPlace) {
  const UninstallPlaces p = Places();
  struct Case {
    std::string record;
    RemovalKind kind;
    std::string path;
  } cases[] = {
      {"0|" + p.desktop + "Tool.lnk", RemovalKind::kLink, p.desktop + "Tool.lnk"},
      {"2|" + p.desktop + "Web.lnk", RemovalKind::kLink, p.desktop + "Web.lnk"},
      {"1|" + p.startMenu + "Sub\\Menu Link.lnk", RemovalKind::kLink,
       p.startMenu + "Sub\\Menu Link.lnk"},
      {"3|" + p.startMenu + "Web.lnk", RemovalKind::kLink, p.startMenu + "Web.lnk"},
      {"4|" + p.startUp + "Tool.lnk", RemovalKind::kLink, p.startUp + "Tool.lnk"},
      {"5|" + p.progDir + "data\\copied.txt", RemovalKind::kFile, p.progDir + "data\\copied.txt"},
      {"5|D:\\Shared\\plugin.dll", RemovalKind::kFile, "D:\\Shared\\plugin.dll"},
      {"9|C:\\windows\\system32\\|" + p.progDir + "sub dir\\comp.dll",
       RemovalKind::kRegisteredFile, p.progDir + "sub dir\\comp.dll"},
      // Links elsewhere than their kind's folder, or not links at all.
      {"0|" + p.startMenu + "Tool.lnk", RemovalKind::kUnsafe, ""},
      {"0|" + p.desktop + "Tool.exe", RemovalKind::kUnsafe, ""},
      {"0|" + p.desktop + "..\\Documents\\x.lnk", RemovalKind::kUnsafe, ""},
      {"1|" + p.programs + "Other\\x.lnk", RemovalKind::kUnsafe, ""},
      {"1|Relative.lnk", RemovalKind::kUnsafe, ""},
      {"4|" + p.desktop + "Tool.lnk", RemovalKind::kUnsafe, ""},
      // Copies: absolute, not into the Windows folder, not a folder.
      {"5|relative.txt", RemovalKind::kUnsafe, ""},
      {"5|C:\\windows\\system32\\msvcrt.dll", RemovalKind::kUnsafe, ""},
      {"5|C:\\WINDOWS\\win.ini", RemovalKind::kUnsafe, ""},
      {"5|" + p.progDir, RemovalKind::kUnsafe, ""},
      {"5|C:\\", RemovalKind::kUnsafe, ""},
      {"5|\\\\?\\C:\\x.txt", RemovalKind::kUnsafe, ""},
      // Registered files only inside the program directory.
      {"9|C:\\windows\\system32\\|C:\\windows\\system32\\comp.dll", RemovalKind::kUnsafe, ""},
      {"9|x|" + p.progDir + "..\\other.dll", RemovalKind::kUnsafe, ""},
      // Records that are not the installer's.
      {"7|anything", RemovalKind::kUnsafe, ""},
      {"8|conf.ini|G|K", RemovalKind::kUnsafe, ""},
      {"11|x", RemovalKind::kUnsafe, ""},
      {"-1|x", RemovalKind::kUnsafe, ""},
      {"x|y", RemovalKind::kUnsafe, ""},
      {"", RemovalKind::kUnsafe, ""},
      {std::string(5000, '|'), RemovalKind::kUnsafe, ""},
  };
  // Both kind and path are checked for every case, so an unsafe record must also come back with an
  // empty path.
  for (const Case& c : cases) {
    Removal removal = PlanTaskRemoval(c.record, p);
    // Kinds are compared by name, with the record streamed on failure, so a mismatch shows the
    // record together with both kinds.
    EXPECT_EQ(KindName(removal.kind), std::string(KindName(c.kind))) << c.record;
    EXPECT_EQ(removal.path, c.path) << c.record;
  }
  // Start-menu links take their emptied subfolders along, up to the start-menu folder.
  EXPECT_EQ(PlanTaskRemoval("1|" + p.startMenu + "Sub\\x.lnk", p).keepFolder, p.startMenu);
  // A desktop link names no keepFolder, so no folder is taken along with it.
  EXPECT_EQ(PlanTaskRemoval("0|" + p.desktop + "x.lnk", p).keepFolder, "");
  // So do folders a copy or a registered file leaves empty in the program directory, never
  // folders elsewhere, which the copy may share with others.
  EXPECT_EQ(PlanTaskRemoval("5|" + p.progDir + "data\\c.txt", p).keepFolder, p.progDir);
  // A copy outside the program directory gets no keepFolder even when its folder would be left
  // empty.
  EXPECT_EQ(PlanTaskRemoval("5|D:\\Shared\\plugin.dll", p).keepFolder, "");
  // For type 9 the third field, not the second, is the file, so its folder decides keepFolder.
  EXPECT_EQ(PlanTaskRemoval("9|x|" + p.progDir + "sub\\c.dll", p).keepFolder, p.progDir);
  // Without a start-menu folder of the record no start-menu link is touched.
  UninstallPlaces noMenu = p;
  // Only startMenu is cleared and the link path stays the same, so the refusal comes from the
  // missing folder and not from the path.
  noMenu.startMenu.clear();
  EXPECT_EQ(PlanTaskRemoval("1|" + p.startMenu + "x.lnk", noMenu).kind, RemovalKind::kUnsafe);
}

// Type 6 records are root|key|name, with the root as decimal text of a 32-bit value; 2147483649 is
// 0x80000001.
TEST(RemovalPlan, RegistryValuesAndAssociations) {
  const UninstallPlaces p = Places();
  Removal value = PlanTaskRemoval("6|2147483649|Software\\Vendor\\Tool|Path", p);
  ASSERT_EQ(value.kind, RemovalKind::kRegistryValue);
  EXPECT_EQ(value.root, 0x80000001u);
  EXPECT_EQ(value.key, "Software\\Vendor\\Tool");
  EXPECT_EQ(value.name, "Path");
  // A trailing empty name stays empty and is not treated as a malformed record.
  EXPECT_EQ(PlanTaskRemoval("6|2147483650|Software\\Vendor|", p).name, "") << "default value";
  // Refused: roots outside the accepted set, an empty key, a key starting with a backslash and
  // non-digit root text. The negative form is refused too, although TaskRootKey maps -2147483647
  // to the same 0x80000001, so the plan reads the root text more strictly.
  for (const char* bad : {"6|12345|Software\\X|V", "6|2147483652|Software\\X|V",
                          "6|-2147483647|Software\\X|V", "6|2147483649||V",
                          "6|2147483649|\\Software|V", "6|x2147483649|Software|V"})
    EXPECT_EQ(PlanTaskRemoval(bad, p).kind, RemovalKind::kUnsafe) << bad;

  // Type 10 records are extension|program; both must be present and neither may hold a backslash,
  // so the program is a bare file name.
  Removal association = PlanTaskRemoval("10|kvx|Tool.exe", p);
  ASSERT_EQ(association.kind, RemovalKind::kAssociation);
  EXPECT_EQ(association.extension, "kvx");
  EXPECT_EQ(association.program, "Tool.exe");
  for (const char* bad : {"10||Tool.exe", "10|kvx|", "10|a\\b|Tool.exe", "10|kvx|bin\\Tool.exe"})
    EXPECT_EQ(PlanTaskRemoval(bad, p).kind, RemovalKind::kUnsafe) << bad;
}

// CheckedStartMenu returns the recorded folder unchanged only when it is the programs folder or
// lies below it, and empty otherwise, including for a path climbing out with "..".
TEST(RemovalPlan, StartMenuFolderAndRecordLinks) {
  const UninstallPlaces p = Places();
  EXPECT_EQ(CheckedStartMenu(p.programs + "Vendor\\Tool\\", p.programs),
            p.programs + "Vendor\\Tool\\");
  EXPECT_EQ(CheckedStartMenu(p.programs, p.programs), p.programs);
  EXPECT_EQ(CheckedStartMenu(p.desktop, p.programs), "");
  EXPECT_EQ(CheckedStartMenu(p.programs + "..\\", p.programs), "");
  EXPECT_EQ(CheckedStartMenu("", p.programs), "");

  // PlanLinkRemoval gives kNothing for an empty link and for a bare name with no folder, kUnsafe
  // for a full path outside the given folder, and kLink only for a .lnk inside it.
  EXPECT_EQ(PlanLinkRemoval("", p.startMenu).kind, RemovalKind::kNothing);
  EXPECT_EQ(PlanLinkRemoval("Tool.lnk", "").kind, RemovalKind::kNothing)
      << "without start-menu shortcuts the record holds bare names";
  EXPECT_EQ(PlanLinkRemoval(p.startMenu + "Tool.lnk", p.startMenu).kind, RemovalKind::kLink);
  // A full path with no folder to check it against is refused, unlike the bare name above.
  EXPECT_EQ(PlanLinkRemoval(p.startMenu + "Tool.lnk", "").kind, RemovalKind::kUnsafe);
  EXPECT_EQ(PlanLinkRemoval(p.desktop + "Tool.lnk", p.startMenu).kind, RemovalKind::kUnsafe);
  EXPECT_EQ(PlanLinkRemoval(p.desktop + "Tool.lnk", p.desktop).kind, RemovalKind::kLink);
  EXPECT_EQ(PlanLinkRemoval(p.desktop + "Tool.txt", p.desktop).kind, RemovalKind::kUnsafe);
}

// IsProductCommand needs a command starting with a quoted executable path inside the product
// directory whose file name matches the program, compared case-insensitively.
TEST(RemovalPlan, AssociationsCountOnlyWhileTheyLeadToTheProduct) {
  const std::string dir = "C:\\Program Files\\Tool\\";
  const std::string command = "\"" + dir + "bin\\Tool.exe\" \"%1\"";
  EXPECT_TRUE(IsProductCommand(command, dir, "Tool.exe"));
  EXPECT_TRUE(IsProductCommand(command, dir, "TOOL.EXE"));
  EXPECT_FALSE(IsProductCommand(command, dir, "Other.exe"));
  EXPECT_FALSE(IsProductCommand(command, "C:\\Program Files\\Other\\", "Tool.exe"));
  EXPECT_FALSE(IsProductCommand(dir + "Tool.exe %1", dir, "Tool.exe")) << "not quoted";
  EXPECT_FALSE(IsProductCommand("\"" + dir + "..\\Evil\\Tool.exe\" \"%1\"", dir, "Tool.exe"));
  // An opening quote without a closing one fails, as does an empty command.
  EXPECT_FALSE(IsProductCommand("\"" + dir, dir, "Tool.exe"));
  EXPECT_FALSE(IsProductCommand("", dir, "Tool.exe"));

  // AssociationState holds the extension's class, the chosen program and the open command in that
  // order; with the last argument true, changing any one of them makes the association no longer
  // the product's.
  AssociationState ours{"kvx_auto_file", "Tool.exe", command};
  EXPECT_TRUE(IsProductAssociation(ours, "kvx", "Tool.exe", dir, true));
  AssociationState takenOver = ours;
  takenOver.chosenProgram = "Other.exe";
  EXPECT_FALSE(IsProductAssociation(takenOver, "kvx", "Tool.exe", dir, true));
  AssociationState otherClass = ours;
  otherClass.extensionClass = "OtherFile";
  EXPECT_FALSE(IsProductAssociation(otherClass, "kvx", "Tool.exe", dir, true));
  AssociationState moved = ours;
  moved.openCommand = "\"C:\\Elsewhere\\Tool.exe\" \"%1\"";
  EXPECT_FALSE(IsProductAssociation(moved, "kvx", "Tool.exe", dir, true));

  // With the last argument false the chosen program is empty, and the extension's class must
  // itself be the program's name; another name there fails.
  AssociationState older{"Tool.exe", "", command};
  EXPECT_TRUE(IsProductAssociation(older, "kvx", "Tool.exe", dir, false));
  older.extensionClass = "Other.exe";
  EXPECT_FALSE(IsProductAssociation(older, "kvx", "Tool.exe", dir, false));
}

}  // namespace
