#include "wizard/message_box.h"

#include <windows.h>

#include <vector>

namespace {

// Top-level windows a message box disabled, with the thread that showed the box, so a box shown
// by one thread gives back only its own windows.
struct DisabledWindow {
  HWND window;
  DWORD thread;
};

struct DisabledList {
  CRITICAL_SECTION lock;
  std::vector<DisabledWindow> windows;
  DisabledList() { InitializeCriticalSection(&lock); }
  ~DisabledList() { DeleteCriticalSection(&lock); }
};

DisabledList& Disabled() {
  static DisabledList list;
  return list;
}

struct EnumContext {
  DWORD thread;
  HWND foreground;
};

BOOL CALLBACK DisableOne(HWND window, LPARAM param) {
  const auto* context = reinterpret_cast<const EnumContext*>(param);
  if (window == context->foreground) return TRUE;
  if (GetWindowThreadProcessId(window, nullptr) != context->thread) return TRUE;
  if (!IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
  EnableWindow(window, FALSE);
  EnterCriticalSection(&Disabled().lock);
  Disabled().windows.push_back({window, context->thread});
  LeaveCriticalSection(&Disabled().lock);
  return TRUE;
}

}  // namespace

int ShowMessage(const std::string& title, const std::string& message, unsigned style) {
  // The box belongs to the installer's foreground window, never to another program's.
  HWND foreground = GetForegroundWindow();
  DWORD foregroundProcess = 0;
  if (foreground) GetWindowThreadProcessId(foreground, &foregroundProcess);
  HWND owner = foregroundProcess == GetCurrentProcessId() ? foreground : nullptr;

  // The owner is disabled by the box itself; every other window of this thread is disabled here,
  // so no window of the installer takes input while the box is up.
  DWORD thread = GetCurrentThreadId();
  EnumContext context{thread, foreground};
  EnumWindows(DisableOne, reinterpret_cast<LPARAM>(&context));

  int answer = MessageBoxA(owner, message.c_str(), title.c_str(), style);

  std::vector<HWND> enable;
  EnterCriticalSection(&Disabled().lock);
  auto& list = Disabled().windows;
  for (size_t i = 0; i < list.size();) {
    if (list[i].thread == thread) {
      enable.push_back(list[i].window);
      list.erase(list.begin() + static_cast<ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  LeaveCriticalSection(&Disabled().lock);
  for (HWND window : enable) EnableWindow(window, TRUE);
  return answer;
}
