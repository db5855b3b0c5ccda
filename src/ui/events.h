#pragma once
// The event queue of the layer's windows. Control notifications and close requests of every
// window of the layer's class go into one process-wide queue; the installer's loops take them
// with a blocking wait or a non-blocking poll and act on the windows and controls they know.
#include <windows.h>

#include <cstdint>

enum class EventType : uint8_t {
  kNone,       // no event: the poll found none, or the thread was told to quit
  kClose,      // the system asked a window to close (close box, Alt+F4, WM_CLOSE)
  kClick,      // button, check box, option button or notifying static pressed
  kFocusLost,  // an edit field, button or list lost the keyboard focus
  kChanged,    // an edit field's text or a list's selection changed
  kOther,      // any other control notification; `code` tells which
  kDestroyed,  // the window no longer exists, so a loop waiting on it can end
};

struct UiEvent {
  EventType type = EventType::kNone;
  HWND window = nullptr;  // the top-level window of the control (or the closing window)
  int windowNumber = 0;   // that window's number (ui/window.h)
  int control = 0;        // the control's number; 0 for a close request
  unsigned code = 0;      // the platform's notification code
};

// Blocks until an event is waiting and returns it. Returns kNone only when the thread received
// WM_QUIT (which is posted again, so every later loop sees it too).
UiEvent WaitEvent();

// Handles the messages waiting now and returns the first queued event, or kNone when there is
// none. Polling until kNone keeps windows painted while the thread works.
UiEvent PollEvent();

// Lets the windows repaint and drops every waiting input and event, so that the windows stay
// painted while the thread works and clicks made meanwhile have no effect. A request to quit the
// thread is kept for the event loop.
void FlushEvents();

// Called by the layer's window procedure.
void QueueControlEvent(HWND parent, int control, unsigned code);
void QueueCloseEvent(HWND window);
// The window has ended: its waiting events are replaced by one kDestroyed event.
void QueueDestroyedEvent(HWND window);

// Removes every waiting event of the window, its kDestroyed event included: for the owner of a
// window that it destroyed itself and whose end no other loop needs to see.
void DiscardEvents(HWND window);
