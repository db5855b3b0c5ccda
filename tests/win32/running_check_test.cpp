// The product-running check against real processes and mutexes under Wine: helper processes are
// copies of this test program running under the product's name or holding its mutex.
#include <windows.h>
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

#include "core/ini_document.h"
#include "core/interface_texts.h"
#include "core/text.h"
#include "platform/run_state.h"
#include "platform/running_programs.h"
#include "setup/running_check.h"
#include "win32_helpers.h"

namespace {

// Opens the mutex only for SYNCHRONIZE and closes the handle straight away, so the check itself
// never keeps the mutex alive; a null handle from OpenMutexA is taken to mean no mutex of that
// name is there.
bool MutexExists(const std::string& name) {
  HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
  if (mutex) CloseHandle(mutex);
  return mutex != nullptr;
}

// A copy of this program named `name` in a private folder, running (sleeping) for the fixture.
class RunningProduct : public ::testing::Test {
 protected:
  // g_run is shared by every test in the program, so each test starts from a fresh descriptor;
  // productRunning is cleared so a test can see whether CheckProductRunning sets it.
  void SetUp() override {
    ResetInterfaceTexts("Demo", "1.0");
    g_run.setup = SetupDescriptor{};
    g_run.setup.titel = "Demo";
    g_run.productRunning = false;
    name_ = UniqueName("KvTool") + ".exe";
    std::string copy = temp_.Make("bin\\") + name_;
    // The running check compares process names, so the helper has to run as a file carrying the
    // product's name rather than as this test program; FALSE lets CopyFileA overwrite an existing
    // file.
    ASSERT_TRUE(CopyFileA(SelfPath().c_str(), copy.c_str(), FALSE));
    product_ = std::make_unique<HelperProcess>(copy, "sleep:120000");
    ASSERT_TRUE(product_->started());
    // SetUp polls until the name shows up among running processes, so no test starts before the
    // helper is visible to the check.
    ASSERT_TRUE(WaitUntil([&] { return IsProcessNameRunning(name_); }));
  }

  // Members are destroyed in reverse order, so product_ goes before temp_, which holds the copied
  // program it runs.
  TempFolder temp_{"kvrun"};
  std::string name_;
  std::unique_ptr<HelperProcess> product_;
};

}  // namespace

// The cases expect only the file part after the last separator to be compared, ignoring case, so
// "Bin\" and "C:/elsewhere/" prefixes still match; an extra "x", a trailing backslash with an
// empty file part, and an empty string all give false.
TEST_F(RunningProduct, ProcessNameMatchesTheFilePartInAnyCase) {
  std::string upper = name_, lower = name_;
  for (char& c : upper) c = UpperAscii(c);
  // tolower gets the byte as unsigned char, because passing a negative char value other than EOF
  // is undefined.
  for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  struct Case {
    std::string program;
    bool running;
  };
  const Case cases[] = {
      {name_, true},
      {"Bin\\" + upper, true},
      {"C:/elsewhere/" + lower, true},
      {"Bin\\" + name_ + "x", false},
      {name_ + "\\", false},  // no file part
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(IsProcessNameRunning(c.program), c.running);
  }
}

// With progExe naming the running copy and no mutex set, CheckProductRunning shows the requester,
// sets productRunning and returns true when the box is answered with OK.
TEST_F(RunningProduct, WarnsAndGoesOnWithOk) {
  g_run.setup.progExe = "bin\\" + name_;
  const std::string caption = Text("Requester", "RQ4_Titel");
  // OK and Cancel, with Cancel as the default button.
  bool hasOk = false;
  LONG_PTR cancelStyle = 0;
  // The answerer is created before the check because the box appears while CheckProductRunning
  // runs; its callback reads the box's buttons before the answer is given.
  DialogAnswerer answerer(caption, IDOK, 20000, [&](HWND box) {
    hasOk = GetDlgItem(box, IDOK) != nullptr;
    cancelStyle = GetWindowLongPtrA(GetDlgItem(box, IDCANCEL), GWL_STYLE);
  });
  EXPECT_TRUE(CheckProductRunning());
  EXPECT_TRUE(g_run.productRunning);
  const SeenDialog& seen = answerer.Wait();
  ASSERT_TRUE(seen.found);
  EXPECT_TRUE(hasOk);
  // A button's type sits in the low four style bits, so masking with 0x0F and finding
  // BS_DEFPUSHBUTTON shows that Cancel is the default button.
  EXPECT_EQ(cancelStyle & 0x0F, BS_DEFPUSHBUTTON);
  // The language's text with the product title put in, a line feed, then the second text.
  EXPECT_EQ(seen.text, ReplaceAll(Text("Requester", "RQ4_Msg"), "$Titel", g_run.setup.titel) +
                           "\n" + Text("Requester", "RQ4_Msg2"));
}

// Here both $Titel marks in RQ4_Msg become "Demo", not only the first, and answering Cancel makes
// CheckProductRunning return false.
TEST_F(RunningProduct, CancelEndsTheRunAndEveryTitlePlaceholderIsReplaced) {
  IniDocument language;
  language.Parse("[Requester]\r\nRQ4_Titel=Laeuft\r\nRQ4_Msg=$Titel laeuft. Bitte $Titel "
                 "schliessen.\r\nRQ4_Msg2=Dann OK!\r\n");
  ReadInterfaceTexts(language);
  g_run.setup.titel = "Demo";
  g_run.setup.progExe = name_;
  DialogAnswerer answerer("Laeuft", IDCANCEL);
  EXPECT_FALSE(CheckProductRunning());
  const SeenDialog& seen = answerer.Wait();
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.text, "Demo laeuft. Bitte Demo schliessen.\nDann OK!");
  // The interface texts are global, so the parsed language is dropped again here; otherwise its
  // captions would carry over into later tests.
  ResetInterfaceTexts("Demo", "1.0");
}

// A set mutex name overrides the process-name match: no box appears and productRunning stays
// false, but the call still returns true so the run goes on.
TEST_F(RunningProduct, WithAMutexOnlyTheMutexCounts) {
  // The process runs under the program's name, but the product names a mutex nobody holds.
  g_run.setup.progExe = name_;
  g_run.setup.mutexString = UniqueName("KvFreeMutex");
  DialogAnswerer answerer(Text("Requester", "RQ4_Titel"), IDOK, 3000);
  EXPECT_TRUE(CheckProductRunning());
  EXPECT_FALSE(g_run.productRunning);
  EXPECT_FALSE(answerer.Wait().found);
  // The test made and closed the mutex: none is left behind.
  EXPECT_FALSE(MutexExists(g_run.setup.mutexString));
}

TEST(RunningCheck, MutexHeldByAnotherProcess) {
  ResetInterfaceTexts("Demo", "1.0");
  g_run.setup = SetupDescriptor{};
  g_run.setup.mutexString = UniqueName("KvHeldMutex");
  HelperProcess holder(SelfPath(), "mutex:" + g_run.setup.mutexString + ":120000");
  ASSERT_TRUE(holder.started());
  // Waiting until the mutex can be opened keeps the check from running before the helper has
  // created it.
  ASSERT_TRUE(WaitUntil([&] { return MutexExists(g_run.setup.mutexString); }));
  EXPECT_TRUE(IsMutexPresent(g_run.setup.mutexString));

  // productRunning is set whichever button answers, so it is cleared before each round; only OK
  // makes the check return true.
  for (int button : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(button);
    g_run.productRunning = false;
    DialogAnswerer answerer(Text("Requester", "RQ4_Titel"), button);
    EXPECT_EQ(CheckProductRunning(), button == IDOK);
    EXPECT_TRUE(g_run.productRunning);
    EXPECT_TRUE(answerer.Wait().found);
  }
}

// Cases: no mutex with a process name nobody runs, neither field set, and a mutex nobody holds;
// productRunning starts as true so each case shows the check clearing it.
TEST(RunningCheck, NothingRunning) {
  ResetInterfaceTexts("Demo", "1.0");
  struct Case {
    std::string mutex, progExe;
  };
  const Case cases[] = {
      {"", UniqueName("KvAbsent") + ".exe"},
      {"", ""},
      {UniqueName("KvNoMutex"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mutex + " " + c.progExe);
    // A fresh descriptor each round keeps fields from the previous case from carrying over.
    g_run.setup = SetupDescriptor{};
    g_run.setup.mutexString = c.mutex;
    g_run.setup.progExe = c.progExe;
    g_run.productRunning = true;
    DialogAnswerer answerer(Text("Requester", "RQ4_Titel"), IDCANCEL, 2000);
    EXPECT_TRUE(CheckProductRunning());
    EXPECT_FALSE(g_run.productRunning);
    EXPECT_FALSE(answerer.Wait().found);
  }
}
