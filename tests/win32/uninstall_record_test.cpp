// The uninstall record written straight into a folder under Wine, for what lies there already:
// nothing, an older record, or a record that must not be replaced.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "core/ini_document.h"
#include "core/interface_texts.h"
#include "install/uninstall_record.h"
#include "platform/run_state.h"
#include "win32_helpers.h"

namespace {

std::string ValueIn(const std::string& bytes, const char* group, const char* key) {
  IniDocument document;
  document.Parse(bytes);
  if (!document.SelectGroup(group)) return "<no group>";
  return document.ReadString(key, "<no key>");
}

TEST(UninstallRecord, WhatLiesThereDecidesWhetherItIsWritten) {
  struct Case {
    const char* name;
    const char* old;  // nullptr: no file
    bool readOnly;
    bool written;
  } cases[] = {
      {"no record yet", nullptr, false, true},
      {"older record", "[Extra]\r\nA=1\r\n", false, true},
      // Its owner protected it: the record stays as it is, byte for byte.
      {"read-only record", "[Extra]\r\nA=1\r\n", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp("kvrec");
    g_run = RunState{};
    g_run.installDir = temp.path();
    g_run.descriptorPath = temp.path() + "setup.ini";  // none: the descriptor's defaults
    g_run.setup.progExe = "Tool.exe";
    g_run.taskRecords = {"5|C:\\x.dll"};
    ResetInterfaceTexts("Tool", "1.0");
    const std::string path = temp.path() + "uninstall.dat";
    if (c.old) {
      ASSERT_TRUE(WriteFileText(path, c.old));
      if (c.readOnly) ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    }

    WriteUninstallRecord();

    std::string record = ReadFileText(path);
    if (c.written) {
      EXPECT_EQ(ValueIn(record, "Settings", "ProgDir"), temp.path());
      EXPECT_EQ(ValueIn(record, "Settings", "ProgLink"), "Tool");
      EXPECT_EQ(ValueIn(record, "UserTask", "Task1"), "5|C:\\x.dll");
      if (c.old) EXPECT_EQ(ValueIn(record, "Extra", "A"), "1");
    } else {
      EXPECT_EQ(record, c.old);
    }
    EXPECT_FALSE(FileExists(path + ".new"));
    // The run's ProgLink becomes the fallback name either way.
    EXPECT_EQ(g_run.setup.progLink, "Tool");
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

}  // namespace
