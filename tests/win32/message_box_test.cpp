// The installer's message box under Wine: its owner, the windows it disables while shown, and the
// answer it returns, with a second thread pressing the buttons.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "ui/message_box.h"
#include "win32_helpers.h"

namespace {

// A plain top-level window of the test's thread, destroyed at the end of the scope.
class TestWindow {
 public:
  explicit TestWindow(const std::string& title, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE) {
    window_ = CreateWindowExA(0, "STATIC", title.c_str(), style, 10, 10, 200, 100, nullptr,
                              nullptr, GetModuleHandleA(nullptr), nullptr);
  }
  ~TestWindow() {
    if (window_) DestroyWindow(window_);
  }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;
  HWND get() const { return window_; }

 private:
  HWND window_ = nullptr;
};

// Window states seen from the answering thread while the box was up.
struct Snapshot {
  bool mainEnabled = true, otherEnabled = true, hiddenEnabled = true, disabledEnabled = true;
};

}  // namespace

TEST(ShowMessage, ReturnsThePressedButton) {
  struct Case {
    unsigned style;
    int button;
  };
  const Case cases[] = {
      {kMessageStop, IDOK},         {kMessageQuestion, IDYES},     {kMessageQuestion, IDNO},
      {kMessageOkCancelWarn, IDOK}, {kMessageOkCancelWarn, IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.style) + " " + std::to_string(c.button));
    const std::string title = UniqueName("Kv answer ");
    DialogAnswerer answerer(title, c.button);
    EXPECT_EQ(ShowMessage(title, "Line one\nline two", c.style), c.button);
    const SeenDialog& seen = answerer.Wait();
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.title, title);
    EXPECT_EQ(seen.text, "Line one\nline two");
  }
}

TEST(ShowMessage, DisablesTheOtherWindowsOfTheThreadWhileShown) {
  TestWindow main(UniqueName("Kv main "));
  TestWindow other(UniqueName("Kv other "));
  TestWindow hidden(UniqueName("Kv hidden "), WS_OVERLAPPEDWINDOW);
  TestWindow disabled(UniqueName("Kv disabled "), WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_DISABLED);
  ASSERT_TRUE(main.get() && other.get() && hidden.get() && disabled.get());
  SetForegroundWindow(main.get());
  ASSERT_EQ(GetForegroundWindow(), main.get());

  const std::string title = UniqueName("Kv modal ");
  Snapshot during;
  DialogAnswerer answerer(title, IDOK, 20000, [&](HWND) {
    during.mainEnabled = IsWindowEnabled(main.get());
    during.otherEnabled = IsWindowEnabled(other.get());
    during.hiddenEnabled = IsWindowEnabled(hidden.get());
    during.disabledEnabled = IsWindowEnabled(disabled.get());
  });
  EXPECT_EQ(ShowMessage(title, "Please wait", kMessageStop), IDOK);
  const SeenDialog& seen = answerer.Wait();
  ASSERT_TRUE(seen.found);

  // The foreground window of the installer owns the box (and the box disables it); the other
  // visible window is disabled by ShowMessage; hidden and already disabled windows are left.
  EXPECT_EQ(seen.owner, main.get());
  EXPECT_FALSE(during.mainEnabled);
  EXPECT_FALSE(during.otherEnabled);
  EXPECT_TRUE(during.hiddenEnabled);
  EXPECT_FALSE(during.disabledEnabled);

  // Afterwards everything is as before.
  EXPECT_TRUE(IsWindowEnabled(main.get()));
  EXPECT_TRUE(IsWindowEnabled(other.get()));
  EXPECT_TRUE(IsWindowEnabled(hidden.get()));
  EXPECT_FALSE(IsWindowEnabled(disabled.get()));
}

TEST(ShowMessage, StandsAloneWithoutAnInstallerWindow) {
  // Before any window exists the box has no owner and is a top-level window of its own.
  const std::string title = UniqueName("Kv alone ");
  DialogAnswerer answerer(title, IDCANCEL);
  EXPECT_EQ(ShowMessage(title, "Running", kMessageOkCancelWarn), IDCANCEL);
  const SeenDialog& seen = answerer.Wait();
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.owner, nullptr);
}

TEST(ShowMessage, LeavesWindowsOfOtherThreadsAlone) {
  // A window made and served by another thread of the process stays enabled.
  HWND foreign = nullptr;
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread owner([&] {
    TestWindow window(UniqueName("Kv foreign "));
    foreign = window.get();
    SetEvent(ready);
    MSG msg;
    while (MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0)
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  });
  WaitForSingleObject(ready, 10000);
  ASSERT_NE(foreign, nullptr);
  // The box's owner is this thread's window, so the other thread's window is only a bystander.
  TestWindow main(UniqueName("Kv main "));
  SetForegroundWindow(main.get());

  const std::string title = UniqueName("Kv thread ");
  bool foreignEnabled = false;
  DialogAnswerer answerer(title, IDOK, 20000,
                          [&](HWND) { foreignEnabled = IsWindowEnabled(foreign); });
  EXPECT_EQ(ShowMessage(title, "Only mine", kMessageStop), IDOK);
  ASSERT_TRUE(answerer.Wait().found);
  EXPECT_TRUE(foreignEnabled);
  EXPECT_TRUE(IsWindowEnabled(main.get()));
  SetEvent(done);
  owner.join();
  CloseHandle(ready);
  CloseHandle(done);
}
