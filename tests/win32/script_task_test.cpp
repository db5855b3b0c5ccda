// Script tasks run by the system's script control under Wine: each script writes the four
// constants it was given into a file that the test reads back.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "core/text.h"
#include "install/script_task.h"
#include "platform/run_state.h"
#include "win32_helpers.h"

namespace {

// One script engine serves the whole suite: it is started once before the first test and stopped
// after the last, and SetUp fails each test if the start did not succeed.
class ScriptTask : public ::testing::Test {
 protected:
  // engine_ is static because SetUpTestSuite is static and runs once for all tests of the suite.
  static void SetUpTestSuite() { engine_ = StartScriptEngine(); }
  static void TearDownTestSuite() { StopScriptEngine(); }

  void SetUp() override {
    ASSERT_TRUE(engine_) << "the script control could not be created";
    g_run.installDir = "C:\\Program Files\\App\\";
    g_run.tempFolder = temp_.path();
    g_run.startMenuPath.clear();
    g_run.setup.guid = "{5A1B7C3E-1111-4E2F-9A0B-C0FFEE000001}";
    // The output path contains a space, so the scripts below have to quote it inside their string
    // literals.
    output_ = temp_.path() + "constants out.txt";
  }

  // The four values, one per line, as the scripts below write them.
  static std::string ExpectedLines() {
    // TextStream.WriteLine ends each line with CR LF, so the expected text is the four values each
    // followed by "\r\n", with an empty line when startMenuPath is empty.
    return g_run.installDir + "\r\n" + g_run.tempFolder + "\r\n" + g_run.startMenuPath + "\r\n" +
           g_run.setup.guid + "\r\n";
  }

  // VBScript writing the constants; `eol` separates its lines, the last line has no end.
  std::string VbScript(const std::string& eol) const {
    // VBScript string literals treat backslash as an ordinary character, so output_ goes in
    // unchanged, while JScript below has to double each one.
    return "Set fso = CreateObject(\"Scripting.FileSystemObject\")" + eol +
           "Set f = fso.CreateTextFile(\"" + output_ + "\", True)" + eol +
           "f.WriteLine kvProgDir" + eol + "f.WriteLine kvSetupDir" + eol +
           "f.WriteLine kvStartMenuDir" + eol + "f.WriteLine kvGUID" + eol + "f.Close";
  }

  std::string JScript() const {
    return "var fso = new ActiveXObject(\"Scripting.FileSystemObject\");\n"
           "var f = fso.CreateTextFile(\"" + ReplaceAll(output_, "\\", "\\\\") + "\", true);\n"
           "f.WriteLine(kvProgDir);\nf.WriteLine(kvSetupDir);\n"
           "f.WriteLine(kvStartMenuDir);\nf.WriteLine(kvGUID);\nf.Close();\n";
  }

  static bool engine_;
  TempFolder temp_{"kvscript"};
  std::string output_;
};

// The static member needs this definition outside the class; it stays false until SetUpTestSuite
// stores the engine's start result.
bool ScriptTask::engine_ = false;

}  // namespace

TEST_F(ScriptTask, VbScriptAndJScriptSeeTheConstants) {
  struct Case {
    const char* file;
    std::string content;
    std::string startMenu;
  };
  // The cases cover CR LF, LF-only and lone CR line ends, upper-case extensions, and start-menu
  // paths that are empty or contain a space.
  const Case cases[] = {
      {"task.vbs", VbScript("\r\n"), ""},
      {"Setup.VBS", VbScript("\n"), "C:\\Menu\\Demo\\"},  // extension in upper case, LF lines
      {"lone cr.vbs", VbScript("\r"), "C:\\Menu\\Demo\\"},
      {"task.js", JScript(), ""},
      {"Task.JS", JScript(), "C:\\Menu\\Demo App\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    g_run.startMenuPath = c.startMenu;
    // The previous case's output is deleted first so a leftover file cannot satisfy this case's
    // check.
    DeleteFileA(output_.c_str());
    std::string script = temp_.path() + c.file;
    ASSERT_TRUE(WriteFileText(script, c.content));
    EXPECT_TRUE(RunScriptTask(script));
    // JScript sees single backslashes: the doubled ones were only the literal's escapes.
    EXPECT_EQ(ReadFileText(output_), ExpectedLines());
  }
}

// Only .vbs and .js files run: a .wsf file, a file without an extension and a .vbs that does not
// exist all return false.
TEST_F(ScriptTask, OtherFilesRunNothing) {
  const std::string wsf = temp_.path() + "task.wsf";
  ASSERT_TRUE(WriteFileText(wsf, VbScript("\r\n")));
  const std::string noExtension = temp_.path() + "task";
  ASSERT_TRUE(WriteFileText(noExtension, VbScript("\r\n")));
  for (const std::string& path : {wsf, noExtension, temp_.path() + "missing.vbs"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(RunScriptTask(path));
    // Nothing in this test writes output_, so its absence shows that no script ran.
    EXPECT_FALSE(FileExists(output_));
  }
}

// Dividing by zero raises a script error, yet RunScriptTask still reports true.
TEST_F(ScriptTask, ScriptErrorsDoNotStopTheRun) {
  const std::string broken = temp_.path() + "broken.vbs";
  ASSERT_TRUE(WriteFileText(broken, "x = 1 / 0\r\n"));
  EXPECT_TRUE(RunScriptTask(broken));
  // The engine stays usable for a later script.
  const std::string good = temp_.path() + "good.vbs";
  ASSERT_TRUE(WriteFileText(good, VbScript("\r\n")));
  EXPECT_TRUE(RunScriptTask(good));
  EXPECT_EQ(ReadFileText(output_), ExpectedLines());
}

// BuildScriptText puts constant declarations ahead of .vbs and .js scripts and turns each CR, LF
// or CR LF into CR LF, adding one after a last line that lacks it; for example "a\r\nb\rc\nd"
// becomes "a\r\nb\r\nc\r\nd\r\n", and "\n\r" becomes two line ends.
TEST_F(ScriptTask, ScriptTextHasTheConstantLinesAndEndsEveryLine) {
  g_run.installDir = "C:\\P\\";
  g_run.tempFolder = "C:\\T\\";
  g_run.startMenuPath = "";
  // The quote in the GUID shows the escaping: VBScript doubles it as "{G""1}", while JScript
  // writes \" and also doubles backslashes in paths.
  g_run.setup.guid = "{G\"1}";
  const std::string vbHeader =
      "Const kvProgDir = \"C:\\P\\\"\r\nConst kvSetupDir = \"C:\\T\\\"\r\n"
      "Const kvStartMenuDir = \"\"\r\nConst kvGUID = \"{G\"\"1}\"\r\n";
  const std::string jsHeader =
      "var kvProgDir  = \"C:\\\\P\\\\\";\r\nvar kvSetupDir = \"C:\\\\T\\\\\";\r\n"
      "var kvStartMenuDir = \"\";\r\nvar kvGUID = \"{G\\\"1}\";\r\n";
  struct Case {
    std::string extension, content, expected;
  };
  // An empty script yields just the header, and a .wsf script gets no header at all, only its line
  // ends made CR LF.
  const Case cases[] = {
      {"vbs", "", vbHeader},
      {"VBS", "a\r\nb\rc\nd", vbHeader + "a\r\nb\r\nc\r\nd\r\n"},
      {"vbs", "a\r\n\r\n", vbHeader + "a\r\n\r\n"},
      {"vbs", "\n\r", vbHeader + "\r\n\r\n"},
      {"js", "x();", jsHeader + "x();\r\n"},
      {"wsf", "x\n", "x\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension + ": " + c.content);
    EXPECT_EQ(BuildScriptText(c.extension, c.content), c.expected);
  }
}
