// When the uninstaller removes nothing or not everything, under Wine: damaged, missing and
// foreign records, entries that point out of their places, a running product, the programs
// before and after the removal, and files in use.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text.h"
#include "core/uninstall_exit_codes.h"
#include "install/folders.h"
#include "installer_builder.h"
#include "platform/registry.h"
#include "program_run.h"
#include "win32_helpers.h"

namespace {

const std::string kEntryRoot = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

std::string Tag(const char* what) {
  return "KvUr" + std::string(what) + std::to_string(GetCurrentProcessId());
}

// A small product: its program, a file and a file in a folder; texts of its own language.
class SmallProduct {
 public:
  SmallProduct(const char* what, const std::string& userTasks = "")
      : installer_(std::string("uninstall-refusal-") + what), tag_(Tag(what)) {
    installer_.SetSetupIni(
        "[Settings]\r\nProgExe=" + exe() + "\r\nLanguage=English.lng\r\n"
        "[Info]\r\nTitel=" + tag_ + "\r\nGUID=" + guid() + "\r\n"
        "[StartMenue]\r\nProgLink=" + tag_ + "\r\n[Task]\r\nDesktop=0\r\nStartMenu=0\r\n"
        "[UserTask]\r\nUninst1Prog=before.exe\r\nUninst2Prog=after.exe\r\n" + userTasks);
    installer_.AddSetupFile("English.lng", "[Uninstaller]\r\nTitel=" + title() +
                                               "\r\nError=" + tag_ + " cannot go.\r\n");
    installer_.AddProductHelper(exe());
    installer_.AddProductHelper("before.exe");
    installer_.AddProductHelper("after.exe");
    installer_.AddProductFile("a.txt", "a");
    installer_.AddProductFile("f\\b.txt", "b");
    temp_ = installer_.folder() + "untemp\\";
  }
  ~SmallProduct() {
    DeleteRegTree(HKEY_LOCAL_MACHINE, kEntryRoot + guid());
    DeleteRegTree(HKEY_CURRENT_USER, "Software\\KvUninstRefusal\\" + tag_);
  }

  void Install() {
    ASSERT_TRUE(installer_.Build()) << installer_.error();
    ASSERT_EQ(installer_.RunQuiet("\"/P:" + dir() + "\"").exitCode, 0);
    DeleteFolderTree(temp_);
    CreateDirectoryA(temp_.c_str(), nullptr);
    ASSERT_TRUE(Intact());
  }

  // Every file of the product, the uninstaller's own and the programs-list entry are there.
  bool Intact() const {
    for (const char* file : {"a.txt", "f\\b.txt", "uninstall.exe", "uninstall.dat", "uninstall.lst"})
      if (!FileExists(dir() + file)) return false;
    return FileExists(dir() + exe()) && RegKeyExists(HKEY_LOCAL_MACHINE, kEntryRoot + guid());
  }
  bool ProductFilesGone() const {
    return !FileExists(dir() + "a.txt") && !FileExists(dir() + "f\\b.txt") &&
           !FileExists(dir() + exe());
  }

  InstallerRun Uninstall(bool quiet, const std::vector<DialogAnswer>& answers = {}) const {
    return RunUninstaller("\"" + dir() + "uninstall.exe\"" + (quiet ? " /Q" : ""), temp_,
                          answers);
  }
  // The working copy in the temporary folder is gone once it ended.
  bool TempEmpty() const {
    return WaitUntil([&] { return CountFolderEntries(temp_) == 0; }, 20000);
  }

  std::string Record() const { return ReadFileText(dir() + "uninstall.dat"); }
  void SetRecord(const std::string& text) const { WriteFileText(dir() + "uninstall.dat", text); }

  const TestInstaller& installer() const { return installer_; }
  const std::string& tag() const { return tag_; }
  std::string exe() const { return tag_ + ".exe"; }
  std::string guid() const { return "{" + tag_ + "}"; }
  std::string title() const { return tag_ + " Remove"; }
  std::string dir() const { return installer_.ProgramDir(); }
  const std::string& temp() const { return temp_; }

 private:
  TestInstaller installer_;
  std::string tag_;
  std::string temp_;
};

TEST(UninstallRefusal, ARecordMissingDamagedOrOfAnotherFolderRemovesNothing) {
  SmallProduct product("Damaged");
  product.Install();
  const std::string good = product.Record();
  const std::string otherDir = product.installer().folder() + "Other\\";
  struct Case {
    const char* name;
    bool remove;
    std::string record;
    int code;
  } cases[] = {
      {"missing", true, "", kUninstallRecordDamaged},
      {"empty", false, "", kUninstallRecordDamaged},
      {"garbage", false, std::string("\0\x01\xff[\r\n=\0\0==\r\r[[]\x1a", 17) + std::string(3000, '|'),
       kUninstallRecordDamaged},
      {"no program directory", false, "[Settings]\r\nProgExe=x.exe\r\n", kUninstallRecordDamaged},
      {"another folder", false, ReplaceAll(good, product.dir(), otherDir), kUninstallRecordForeign},
      {"a relative folder", false, ReplaceAll(good, product.dir(), "Program\\"),
       kUninstallRecordForeign},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.remove)
      DeleteFileA((product.dir() + "uninstall.dat").c_str());
    else
      product.SetRecord(c.record);
    InstallerRun run = product.Uninstall(true);
    EXPECT_EQ(run.exitCode, c.code);
    EXPECT_TRUE(run.dialogs.empty());
    EXPECT_TRUE(product.TempEmpty());
    EXPECT_TRUE(FileExists(product.dir() + "a.txt") && FileExists(product.dir() + "f\\b.txt") &&
                FileExists(product.dir() + "uninstall.exe") &&
                RegKeyExists(HKEY_LOCAL_MACHINE, kEntryRoot + product.guid()))
        << "nothing was removed";
  }

  // Asked as a user, it says why: in English without a record, in the record's language with one.
  DeleteFileA((product.dir() + "uninstall.dat").c_str());
  InstallerRun missing =
      product.Uninstall(false, {{"uninstall Program", IDOK, "Uninstalling Program Not possible."}});
  EXPECT_EQ(missing.exitCode, kUninstallRecordDamaged);
  ASSERT_EQ(missing.dialogs.size(), 1u);
  EXPECT_TRUE(missing.dialogs[0].answered) << missing.dialogs[0].title << ": " << missing.dialogs[0].text;
  product.SetRecord(ReplaceAll(good, product.dir(), otherDir));
  InstallerRun foreign = product.Uninstall(false, {{product.title(), IDOK, product.tag() + " cannot go."}});
  EXPECT_EQ(foreign.exitCode, kUninstallRecordForeign);
  ASSERT_EQ(foreign.dialogs.size(), 1u);
  EXPECT_TRUE(foreign.dialogs[0].answered) << foreign.dialogs[0].title << ": " << foreign.dialogs[0].text;
  EXPECT_TRUE(product.Intact());

  // With its own record back, the same installation goes.
  product.SetRecord(good);
  EXPECT_EQ(product.Uninstall(true).exitCode, kUninstallRemoved);
  EXPECT_TRUE(WaitUntil([&] { return !FolderExists(product.dir()); }, 20000));
}

TEST(UninstallRefusal, EntriesPointingOutOfTheirPlacesAreSkippedAndReported) {
  SmallProduct product("Unsafe");
  product.Install();
  // Files the uninstaller must not reach, each named by an entry in a way the installer never
  // writes one.
  const std::string outside = product.installer().folder();
  const std::string inWindows = ResolveFolder(-3) + product.tag() + ".txt";
  struct Victim {
    std::string path;
    ~Victim() { DeleteFileA(path.c_str()); }
  } victims[] = {{outside + "victim.txt"},      {outside + "victim2.txt"},
                 {outside + "victim.lnk"},      {outside + "victim.dll"},
                 {inWindows},                   {ResolveFolder(2) + product.tag() + ".lnk"}};
  for (const Victim& victim : victims) ASSERT_TRUE(WriteFileText(victim.path, "keep"));
  const std::string value = "Software\\KvUninstRefusal\\" + product.tag();
  ASSERT_EQ(WriteRegistryText(HKEY_CURRENT_USER, value, "Keep", "keep"), 2);

  std::string list = ReadFileText(product.dir() + "uninstall.lst");
  list += "..\\victim.txt\r\n" + outside + "victim2.txt\r\nf\\..\\..\\victim.txt\r\n";
  WriteFileText(product.dir() + "uninstall.lst", list);
  std::string record = ReplaceAll(product.Record(), "Number = 0", "Number = 7");
  record += "Task1 = 0|" + outside + "victim.lnk\r\n"
            "Task2 = 9|x|" + outside + "victim.dll\r\n"
            "Task3 = 5|" + inWindows + "\r\n"
            "Task4 = 6|12345|" + value + "|Keep\r\n"
            "Task5 = 1|" + ResolveFolder(2) + product.tag() + ".lnk\r\n"
            "Task6 = 5|victim.txt\r\n"
            "Task7 = 6|2147483649|" + value + "|Missing\r\n";
  product.SetRecord(record);

  InstallerRun run = product.Uninstall(true);
  EXPECT_EQ(run.exitCode, kUninstallUnsafeSkipped);
  for (const Victim& victim : victims) EXPECT_EQ(ReadFileText(victim.path), "keep") << victim.path;
  std::string kept;
  EXPECT_TRUE(ReadRegString(HKEY_CURRENT_USER, value, "Keep", &kept));
  // Everything else went, the uninstaller too: nothing can make the skipped entries safe.
  EXPECT_TRUE(product.ProductFilesGone());
  EXPECT_TRUE(WaitUntil([&] { return !FolderExists(product.dir()); }, 20000));
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kEntryRoot + product.guid()));
}

TEST(UninstallRefusal, ARunningProductAndTheProgramsBeforeAndAfter) {
  SmallProduct product("Running");
  product.Install();
  const std::string before = product.installer().folder() + "before.txt";
  const std::string after = product.installer().folder() + "after.txt";
  std::string record = product.Record();
  record = ReplaceAll(record, "BeforeParam = ", "BeforeParam = --kv-helper=record:" + before);
  record = ReplaceAll(record, "AfterParam = ", "AfterParam = --kv-helper=record:" + after);
  product.SetRecord(record);

  {
    // The product's program runs (from elsewhere under its name).
    const std::string copy = product.installer().folder() + "running\\" + product.exe();
    CreateDirectoryA((product.installer().folder() + "running").c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(HelperProgramPath().c_str(), copy.c_str(), FALSE));
    HelperProcess running(copy, "sleep:120000");
    ASSERT_TRUE(running.started());
    EXPECT_EQ(product.Uninstall(true).exitCode, kUninstallProductRunning);
    InstallerRun cancel =
        product.Uninstall(false, {{product.title(), IDCANCEL, "Then press OK!"}});
    EXPECT_EQ(cancel.exitCode, kUninstallCancelled);
    ASSERT_EQ(cancel.dialogs.size(), 1u);
    EXPECT_EQ(cancel.dialogs[0].text, "Close Program '" + product.tag() + "' first!\nThen press OK!");
    EXPECT_TRUE(product.Intact());
    EXPECT_FALSE(FileExists(before)) << "nothing runs before the user agreed";
  }

  // BeforeUninst ending with exit code 1 stops the uninstaller.
  product.SetRecord(ReplaceAll(record, "--kv-helper=record:" + before, "--kv-helper=exit:1"));
  EXPECT_EQ(product.Uninstall(true).exitCode, kUninstallCancelled);
  EXPECT_TRUE(product.Intact());

  product.SetRecord(record);
  EXPECT_EQ(product.Uninstall(true).exitCode, kUninstallRemoved);
  EXPECT_TRUE(product.TempEmpty()) << "the copy of AfterUninst went with its folder";
  // BeforeUninst ran in the program directory, AfterUninst from its copy after the removal;
  // both with InstallDir naming the program directory.
  std::vector<std::string> lines;
  std::string text = ReadFileText(before);
  for (size_t pos = 0, end; (end = text.find('\n', pos)) != std::string::npos; pos = end + 1)
    lines.push_back(text.substr(pos, end - pos));
  ASSERT_EQ(lines.size(), 3u) << text;
  EXPECT_TRUE(SamePath(lines[1], product.dir()));
  EXPECT_EQ(lines[2], product.dir());
  text = ReadFileText(after);
  lines.clear();
  for (size_t pos = 0, end; (end = text.find('\n', pos)) != std::string::npos; pos = end + 1)
    lines.push_back(text.substr(pos, end - pos));
  ASSERT_EQ(lines.size(), 3u) << text;
  EXPECT_NE(lines[0].find("after.exe"), std::string::npos);
  EXPECT_EQ(_strnicmp(lines[1].c_str(), product.temp().c_str(), product.temp().size()), 0)
      << lines[1];
  EXPECT_EQ(lines[2], product.dir());
  EXPECT_TRUE(product.ProductFilesGone());
}

TEST(UninstallRefusal, AFileInUseKeepsTheUninstallerForAnotherRun) {
  SmallProduct product("InUse");
  product.Install();
  HANDLE held = CreateFileA((product.dir() + "f\\b.txt").c_str(), GENERIC_READ, FILE_SHARE_READ,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(product.Uninstall(true).exitCode, kUninstallIncomplete);
  EXPECT_TRUE(product.TempEmpty());
  EXPECT_FALSE(FileExists(product.dir() + "a.txt")) << "what could go went";
  for (const char* file : {"f\\b.txt", "uninstall.exe", "uninstall.dat", "uninstall.lst"})
    EXPECT_TRUE(FileExists(product.dir() + file)) << file;
  EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, kEntryRoot + product.guid()))
      << "the programs list still offers the removal";
  CloseHandle(held);

  EXPECT_EQ(product.Uninstall(true).exitCode, kUninstallRemoved);
  EXPECT_TRUE(WaitUntil([&] { return !FolderExists(product.dir()); }, 20000));
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kEntryRoot + product.guid()));
}

}  // namespace
