/*
 * Lets a test drive a separately started installer through window messages. InstallerProcess
 * starts the program with its own TMP and TEMP, finds its visible top-level windows and #32770
 * dialogs by polling EnumWindows, answers dialogs, and reaps or kills the process. WindowDriver
 * reads and works one window's controls by number, posting clicks and keys the way input arrives,
 * then calling Settle, which waits on a posted button-state change to know the installer has taken
 * everything posted before it. Control text is read with wide messages and converted to the ANSI
 * code page. SaveWindowScreenshot repaints, settles and writes the window's screen pixels as a
 * BMP.
 */
#include "wizard_driver.h"

#include <commctrl.h>

#include <cstring>

#include "test_paths.h"
#include "ui/controls.h"
#include "ui/window.h"
#include "win32_helpers.h"

namespace {

// Bound for each message sent to the installer, so a hung installer fails a test instead of
// blocking it.
constexpr DWORD kAnswerMs = 10000;

// Filled in by MatchWindow; found stays null until a match turns up.
struct WindowSearch {
  DWORD process;
  const char* className;
  std::string title;
  HWND found = nullptr;
};

// EnumWindows callback: skips windows of other processes and hidden ones, compares the class
// without regard to case and the title exactly, and returns FALSE on the first match to stop the
// enumeration.
BOOL CALLBACK MatchWindow(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->process || !IsWindowVisible(window)) return TRUE;
  char name[64] = {}, title[512] = {};
  GetClassNameA(window, name, sizeof name);
  GetWindowTextA(window, title, sizeof title);
  if (_stricmp(name, search->className) != 0) return TRUE;
  if (!search->title.empty() && search->title != title) return TRUE;
  search->found = window;
  return FALSE;
}

// Each poll reruns the whole enumeration, so a window that shows up late is still found; null when
// the time ran out.
HWND WaitForTopWindow(DWORD process, const char* className, const std::string& title,
                      DWORD timeoutMs) {
  WindowSearch search{process, className, title};
  WaitUntil([&] {
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found != nullptr;
  }, timeoutMs);
  return search.found;
}

// On timeout or failure, and for a null window, the result stays 0, so callers read 0, false or an
// empty count.
LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  DWORD_PTR result = 0;
  SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, kAnswerMs, &result);
  return static_cast<LRESULT>(result);
}

// Text messages cross into the installer's process in their wide form, whatever form the test
// sends: a wide buffer of the length asked for first is always large enough.
std::string WideTextOf(HWND window, UINT lengthMessage, UINT textMessage, WPARAM index) {
  // LB_GETTEXTLEN answers LB_ERR (-1) for a bad index, which the sign check turns into an empty
  // string.
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, lengthMessage, index, 0, SMTO_NORMAL, kAnswerMs, &length) ||
      static_cast<LONG_PTR>(length) < 0)
    return {};
  // One more than the reported length leaves room for the terminating null.
  std::wstring wide(length + 1, L'\0');
  DWORD_PTR got = 0;
  // WM_GETTEXT takes the buffer size in characters, while LB_GETTEXT takes the item index.
  const WPARAM wParam = textMessage == WM_GETTEXT ? wide.size() : index;
  SendMessageTimeoutW(window, textMessage, wParam, reinterpret_cast<LPARAM>(wide.data()),
                      SMTO_NORMAL, kAnswerMs, &got);
  // Cut at the first null in case fewer characters were copied than were reported.
  wide.resize(wcslen(wide.c_str()));
  std::string text(wide.size() * 2 + 1, '\0');
  const int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()),
                                    text.data(), static_cast<int>(text.size()), nullptr, nullptr);
  // A failed conversion returns 0, which gives an empty string.
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return text;
}

// BS_TYPEMASK keeps only the button-type bits, so check boxes, option buttons and BS_DEFPUSHBUTTON
// buttons do not match.
BOOL CALLBACK FindPushButton(HWND child, LPARAM param) {
  char name[32] = {};
  GetClassNameA(child, name, sizeof name);
  if (_stricmp(name, "Button") != 0 ||
      (GetWindowLongA(child, GWL_STYLE) & BS_TYPEMASK) != BS_PUSHBUTTON)
    return TRUE;
  *reinterpret_cast<HWND*>(param) = child;
  return FALSE;
}

// EnumChildWindows also walks grandchildren, so a button inside a panel counts; this returns the
// first in enumeration order.
HWND FirstPushButton(HWND window) {
  HWND found = nullptr;
  EnumChildWindows(window, FindPushButton, reinterpret_cast<LPARAM>(&found));
  return found;
}

// The focus window of another process's GUI thread; null when the query fails.
HWND FocusOfThread(DWORD thread) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

}  // namespace

InstallerProcess::InstallerProcess(const std::string& exe, const std::string& arguments,
                                   const std::string& workingFolder,
                                   const std::string& tempFolder,
                                   const EnvironmentChanges& environment) {
  // The program path is quoted so a path with spaces stays one argument.
  std::string command = "\"" + exe + "\"";
  if (!arguments.empty()) command += " " + arguments;
  // TMP and TEMP are added after the caller's changes on a copy, so the caller's list is left as
  // it was.
  EnvironmentChanges changes = environment;
  changes.emplace_back("TMP", tempFolder);
  changes.emplace_back("TEMP", tempFolder);
  std::string block = EnvironmentBlock(changes);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // The command string is handed over through data() because CreateProcessA takes a writable
  // buffer, and no CREATE_UNICODE_ENVIRONMENT flag is passed, so the block is read as ANSI. On
  // failure process_ stays null and started() reports false.
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, block.data(),
                      workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &info))
    return;
  // Only the process handle is kept; the main thread is remembered by its id alone.
  CloseHandle(info.hThread);
  process_ = info.hProcess;
  id_ = info.dwProcessId;
  thread_ = info.dwThreadId;
}

InstallerProcess::~InstallerProcess() {
  if (!process_) return;
  // A zero wait only checks whether the process still runs; after killing it, the wait of up to 5
  // seconds lets it end before the handle is closed.
  if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_, 1);
    WaitForSingleObject(process_, 5000);
  }
  CloseHandle(process_);
}

HWND InstallerProcess::WaitForWindow(const std::string& caption, DWORD timeoutMs) const {
  return WaitForTopWindow(id_, kUiWindowClass, caption, timeoutMs);
}

HWND InstallerProcess::WaitForDialog(const std::string& title, DWORD timeoutMs) const {
  return WaitForTopWindow(id_, "#32770", title, timeoutMs);
}

// Posts the same WM_COMMAND the button sends its parent when clicked, so the test does not block
// while the dialog closes. True means only that the control exists, not that the dialog acted.
bool InstallerProcess::Answer(HWND dialog, int button) {
  HWND control = GetDlgItem(dialog, button);
  if (!control) return false;
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
               reinterpret_cast<LPARAM>(control));
  return true;
}

std::string InstallerProcess::DialogText(HWND dialog) {
  // Empty when the dialog has no control with that id.
  HWND message = GetDlgItem(dialog, 0xFFFF);
  return message ? WideTextOf(message, WM_GETTEXTLENGTH, WM_GETTEXT, 0) : std::string();
}

int InstallerProcess::WaitExit(DWORD timeoutMs) {
  if (!process_) return -1;
  // Any result other than a signalled process, a failed wait included, kills it and reports -1.
  if (WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0) {
    TerminateProcess(process_, 1);
    WaitForSingleObject(process_, 5000);
    return -1;
  }
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  return static_cast<int>(code);
}

HWND WindowDriver::Control(int number) const { return FindControl(window_, number); }

std::string WindowDriver::Text(int number) const {
  HWND control = Control(number);
  // A marker text instead of an empty string keeps a missing control apart from an empty one.
  if (!control) return "<no control>";
  return WideTextOf(control, WM_GETTEXTLENGTH, WM_GETTEXT, 0);
}

bool WindowDriver::Visible(int number) const {
  HWND control = Control(number);
  return control && IsWindowVisible(control);
}

bool WindowDriver::Enabled(int number) const {
  HWND control = Control(number);
  return control && IsWindowEnabled(control);
}

bool WindowDriver::Checked(int number) const {
  return Send(Control(number), BM_GETCHECK) == BST_CHECKED;
}

RECT WindowDriver::ClientRect(int number) const {
  RECT area{};
  GetClientRect(Control(number), &area);
  return area;
}

RECT WindowDriver::ScreenRect(int number) const {
  RECT area{};
  GetWindowRect(Control(number), &area);
  return area;
}

RECT WindowDriver::RectInParent(int number) const {
  HWND control = Control(number);
  RECT area = ScreenRect(number);
  // The two corners of the RECT are mapped as two POINTs from screen coordinates into the parent's
  // client area.
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&area), 2);
  return area;
}

void WindowDriver::Settle(DWORD timeoutMs) const {
  // Posted messages are taken in order, and the installer's loop acts on the events a message
  // made before it takes the next one. So once a button shows the pushed state posted now,
  // everything posted before has been acted on. (A sent message is no such fence: the system
  // hands sent messages over while the installer is still taking an earlier one.)
  HWND marker = FirstPushButton(window_);
  auto pushed = [&] { return (Send(marker, BM_GETSTATE) & BST_PUSHED) != 0; };
  // A window that closed has acted on everything.
  PostMessageA(marker, BM_SETSTATE, TRUE, 0);
  WaitUntil([&] { return !IsWindow(marker) || pushed(); }, timeoutMs);
  PostMessageA(marker, BM_SETSTATE, FALSE, 0);
  WaitUntil([&] { return !IsWindow(marker) || !pushed(); }, timeoutMs);
}

// BM_CLICK is posted, so this returns before the installer has taken it.
void WindowDriver::Press(int number) const { PostMessageA(Control(number), BM_CLICK, 0, 0); }

void WindowDriver::Click(int number) const {
  Press(number);
  Settle();
}

// The click lands at client point (2, 2), just inside the label's corner.
void WindowDriver::ClickLabel(int number) const {
  HWND label = Control(number);
  PostMessageA(label, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  PostMessageA(label, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  Settle();
}

void WindowDriver::SetText(int number, const std::string& text) const {
  Send(Control(number), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void WindowDriver::Type(int number, const std::string& text) const {
  HWND field = Control(number);
  const DWORD thread = GetWindowThreadProcessId(field, nullptr);
  // A click into the field gives it the focus.
  PostMessageA(field, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  PostMessageA(field, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  WaitUntil([&] { return FocusOfThread(thread) == field; }, kAnswerMs);
  // WM_SETTEXT is sent, not posted, so the new text is in the field before the Tab key below is
  // queued.
  SetText(number, text);
  // The Tab key goes through the installer's own loop, which moves the focus on.
  PostMessageA(field, WM_KEYDOWN, VK_TAB, 0);
  // A key-up lParam: repeat count 1 with the previous-state and transition bits set, as WM_KEYUP
  // always carries.
  PostMessageA(field, WM_KEYUP, VK_TAB, 0xC0000001);
  Settle();
}

// Only queues the request; the installer may still ask a question or refuse to close.
void WindowDriver::RequestClose() const {
  PostMessageA(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
}

std::vector<std::string> WindowDriver::ListLines(int number) const {
  HWND list = Control(number);
  std::vector<std::string> lines;
  // A failed send gives 0 and LB_ERR gives -1, and either way no lines are read.
  const LRESULT count = Send(list, LB_GETCOUNT);
  for (LRESULT i = 0; i < count; ++i)
    lines.push_back(WideTextOf(list, LB_GETTEXTLEN, LB_GETTEXT, static_cast<WPARAM>(i)));
  return lines;
}

int WindowDriver::ProgressPosition(int number) const {
  return static_cast<int>(Send(Control(number), PBM_GETPOS));
}

int WindowDriver::ProgressMaximum(int number) const {
  // With wParam FALSE, PBM_GETRANGE returns the upper limit; lParam 0 means no PBRANGE is filled.
  return static_cast<int>(Send(Control(number), PBM_GETRANGE, FALSE, 0));
}

namespace {
// The pixels of a screen rectangle, top row first, 24 bits each, rows padded to 4 bytes.
std::string CaptureScreen(const RECT& area) {
  // Empty for a rectangle with no area; SaveWindowScreenshot then writes a header-only file.
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return {};
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down, so row 0 of the buffer is the top screen row.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::string pixels;
  if (memory && bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    // Lets GDI finish the BitBlt before the DIB bits are read directly.
    GdiFlush();
    // Rows are padded to 4 bytes: for width 5, 15 bytes round up to (15 + 3) & ~3 = 16.
    pixels.assign(static_cast<const char*>(bits), ((width * 3 + 3) & ~3) * height);
    SelectObject(memory, old);
  }
  if (bitmap) DeleteObject(bitmap);
  if (memory) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}
}  // namespace

void SaveWindowScreenshot(HWND window, const std::string& name) {
  RECT area{};
  // Screen coordinates, so the picture also holds whatever lies over the window.
  if (!GetWindowRect(window, &area)) return;
  // The installer paints in its own time: ask for a full repaint, then take the picture once two
  // takes in a row agree.
  RedrawWindow(window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  WindowDriver(window).Settle();
  std::string previous, pixels = CaptureScreen(area);
  // Takes a new picture every 50 ms until two in a row are equal, at most 40 times (about 2
  // seconds). An empty first picture equals the empty previous one, so the loop does not run.
  for (int take = 0; take < 40 && pixels != previous; ++take) {
    Sleep(50);
    previous = pixels;
    pixels = CaptureScreen(area);
  }
  const int width = area.right - area.left, height = area.bottom - area.top;
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = -height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  file.bfType = 0x4D42;  // "BM"
  // 14 bytes of file header plus 40 of info header put the pixels at offset 54; a 300 by 200
  // window gives 180000 pixel bytes and a file size of 180054.
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
  std::string folder = BuildDir() + "screenshots\\";
  // An existing folder makes this fail, which is ignored.
  CreateDirectoryA(folder.c_str(), nullptr);
  WriteFileText(folder + name + ".bmp",
                std::string(reinterpret_cast<const char*>(&file), sizeof file) +
                    std::string(reinterpret_cast<const char*>(&header), sizeof header) + pixels);
}
