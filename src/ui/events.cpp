#include "ui/events.h"

#include <vector>

#include "ui/window.h"

namespace {
// A vector rather than a deque: the queue holds a few events at a time, and a deque's code is
// several times larger in the stub.
std::vector<UiEvent> g_queue;

EventType TypeOfCode(unsigned code) {
  switch (code) {
    case BN_CLICKED:  // also STN_CLICKED
      return EventType::kClick;
    case EN_KILLFOCUS:
    case BN_KILLFOCUS:
    case LBN_KILLFOCUS:
      return EventType::kFocusLost;
    case EN_CHANGE:
    case LBN_SELCHANGE:
      return EventType::kChanged;
    default:
      return EventType::kOther;
  }
}

// An event queued while a message sent from another thread is handled wakes nothing by itself:
// the wait would go on sleeping with the event in the queue. A posted null message ends the wait.
void Push(const UiEvent& event) {
  g_queue.push_back(event);
  PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0);
}

UiEvent TakeFirst() {
  UiEvent event = g_queue.front();
  g_queue.erase(g_queue.begin());
  return event;
}

void Dispatch(MSG& msg) {
  // Tab and arrow keys move between controls of the layer's windows as in a dialog.
  HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  if (root && WindowNumber(root) != 0 && IsDialogMessageA(root, &msg)) return;
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
}
}  // namespace

void QueueControlEvent(HWND parent, int control, unsigned code) {
  UiEvent event;
  event.type = TypeOfCode(code);
  event.window = GetAncestor(parent, GA_ROOT);
  event.windowNumber = WindowNumber(event.window);
  event.control = control;
  event.code = code;
  Push(event);
}

void QueueCloseEvent(HWND window) {
  UiEvent event;
  event.type = EventType::kClose;
  event.window = window;
  event.windowNumber = WindowNumber(window);
  Push(event);
}

void DiscardEvents(HWND window) {
  std::erase_if(g_queue, [window](const UiEvent& event) { return event.window == window; });
}

void QueueDestroyedEvent(HWND window) {
  DiscardEvents(window);
  UiEvent event;
  event.type = EventType::kDestroyed;
  event.window = window;
  g_queue.push_back(event);
}

UiEvent WaitEvent() {
  for (;;) {
    if (!g_queue.empty()) return TakeFirst();
    MSG msg;
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        return UiEvent{};
      }
      Dispatch(msg);
      continue;
    }
    MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

UiEvent PollEvent() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    Dispatch(msg);
  }
  if (g_queue.empty()) return UiEvent{};
  return TakeFirst();
}

void FlushEvents() {
  MSG msg;
  bool quit = false;
  WPARAM quitCode = 0;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      quit = true;
      quitCode = msg.wParam;
    } else if (msg.message == WM_PAINT || msg.message == WM_NCPAINT ||
               msg.message == WM_ERASEBKGND) {
      DispatchMessageA(&msg);
    }
  }
  g_queue.clear();
  if (quit) PostQuitMessage(static_cast<int>(quitCode));
}
