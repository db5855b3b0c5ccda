#include "ui/message_box.h"

#include <windows.h>

#include <vector>

#include "core/interface_texts.h"
#include "platform/handles.h"

namespace {

// Top-level windows a message box disabled, with the thread that showed the box, so a box shown
// by one thread gives back only its own windows.
struct DisabledWindow {
  HWND window;
  DWORD thread;
};

// The windows a shown message box disabled, with their threads.
CriticalSection g_disabledLock;
std::vector<DisabledWindow> g_disabledWindows;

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
  ScopedLock lock(g_disabledLock);
  g_disabledWindows.push_back({window, context->thread});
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
  {
    ScopedLock lock(g_disabledLock);
    std::erase_if(g_disabledWindows, [&](const DisabledWindow& disabled) {
      if (disabled.thread != thread) return false;
      enable.push_back(disabled.window);
      return true;
    });
  }
  for (HWND window : enable) EnableWindow(window, TRUE);
  return answer;
}

void ShowCopyError() {
  ShowMessage(Text("Requester", "RQ6_Titel"), Text("Requester", "RQ6_Msg"), kMessageStop);
}

void ShowDamagedInstallation() {
  ShowMessage(" Kestravon  -  Error", "The installation is damaged or some files are missing.   ",
              kMessageStop);
}
