/*
 * Tests the UI layer against real Win32 windows under Wine: top-level windows with a number,
 * controls of each kind nested in panels, the event queue, colour entries, fonts and images.
 * TestWindow creates a window through CreateTopWindow and, when it leaves scope, destroys it and
 * drains the queue, so no event carries into the next test. Button presses, focus loss, close
 * requests and destruction are turned into UiEvent records, which PollEvent reads without waiting
 * (kNone when nothing is queued) and WaitEvent reads blocking. Colour entries, background colours
 * and hooks are tested by sending the parent panel the messages Windows would send it, then
 * inspecting the results in a memory DC.
 */
#include <windows.h>
#include <commctrl.h>
#include <richedit.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "dialog_helpers.h"
#include "ui/colours.h"
#include "ui/controls.h"
#include "ui/events.h"
#include "ui/fonts.h"
#include "ui/images.h"
#include "ui/window.h"
#include "win32_helpers.h"

namespace {
// A top-level window of the layer destroyed at the end of the scope.
struct TestWindow {
  // The handle may be null if creation failed; the destructor checks it with IsWindow before
  // destroying.
  HWND handle;
  explicit TestWindow(const WindowOptions& options) : handle(CreateTopWindow(options)) {}
  // Destroying a window queues a kDestroyed event, so the queue is drained after destruction so
  // that the next test starts with it empty.
  ~TestWindow() {
    if (IsWindow(handle)) DestroyWindow(handle);
    while (PollEvent().type != EventType::kNone) {
    }
  }
};

// Only number, caption and client size are set; place, frame and the other fields keep their
// WindowOptions defaults.
WindowOptions Options(int number, const std::string& caption, int width, int height) {
  WindowOptions options;
  options.number = number;
  options.caption = caption;
  options.clientWidth = width;
  options.clientHeight = height;
  return options;
}

// GetClassNameA cuts longer names to fit the 64-byte buffer, which is enough for the class names
// compared here.
std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

void DrainEvents() {
  while (PollEvent().type != EventType::kNone) {
  }
}
}  // namespace

TEST(UiWindow, ClientAreaCaptionFramePlaceAndNumber) {
  WindowOptions options = Options(7, " Demo 1.0", 480, 335);
  options.place = WindowPlace::kAt;
  options.x = 201;
  options.y = 130;
  TestWindow window(options);
  ASSERT_NE(window.handle, nullptr);

  EXPECT_FALSE(IsWindowVisible(window.handle)) << "created hidden, shown by the caller";
  RECT client;
  GetClientRect(window.handle, &client);
  // The client area gets exactly the requested 480 x 335; the caption and border are added outside
  // it.
  EXPECT_EQ(client.right, 480);
  EXPECT_EQ(client.bottom, 335);
  RECT outer;
  GetWindowRect(window.handle, &outer);
  // With WindowPlace::kAt the outer window's top-left corner lands at x and y, not the client
  // area's.
  EXPECT_EQ(outer.left, 201);
  EXPECT_EQ(outer.top, 130);
  char caption[64] = {};
  GetWindowTextA(window.handle, caption, sizeof caption);
  EXPECT_STREQ(caption, " Demo 1.0");
  const LONG style = GetWindowLongA(window.handle, GWL_STYLE);
  EXPECT_TRUE(style & WS_CAPTION);
  // The default frame has a caption but no system menu, sizing border, or minimise or maximise
  // box.
  EXPECT_FALSE(style & (WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  EXPECT_EQ(WindowNumber(window.handle), 7);
  EXPECT_EQ(WindowNumber(GetDesktopWindow()), 0) << "windows of other classes have no number";

  WindowOptions withMenu = Options(2, " Chooser", 220, 300);
  withMenu.frame = WindowFrame::kSystemMenu;
  withMenu.place = WindowPlace::kCentreOn;
  withMenu.centreOn = window.handle;
  TestWindow chooser(withMenu);
  ASSERT_NE(chooser.handle, nullptr);
  EXPECT_TRUE(GetWindowLongA(chooser.handle, GWL_STYLE) & WS_SYSMENU);
  RECT inner;
  GetWindowRect(chooser.handle, &inner);
  // Centres are compared within one pixel because halving an odd width or height rounds down.
  EXPECT_NEAR((inner.left + inner.right) / 2, (outer.left + outer.right) / 2, 1);
  EXPECT_NEAR((inner.top + inner.bottom) / 2, (outer.top + outer.bottom) / 2, 1);

  // Centring on a window that does not exist falls back to the given point.
  WindowOptions fallback = Options(3, " Fallback", 100, 100);
  fallback.place = WindowPlace::kCentreOn;
  fallback.x = 201;
  fallback.y = 130;
  TestWindow lone(fallback);
  RECT lonely;
  GetWindowRect(lone.handle, &lonely);
  EXPECT_EQ(lonely.left, 201);
  EXPECT_EQ(lonely.top, 130);
}

TEST(UiControls, EveryKindCreatedWithItsNumberInsidePanels) {
  TestWindow window(Options(1, " Controls", 480, 335));
  ASSERT_NE(window.handle, nullptr);
  // A sunken panel carries WS_EX_STATICEDGE and gets the number 16 like any other control.
  HWND panel = CreateControl(window.handle, 16, ControlKind::kSunkenPanel, 0, 50, 480, 250, "");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(GetWindowLongA(panel, GWL_EXSTYLE) & WS_EX_STATICEDGE);
  EXPECT_EQ(WindowNumber(panel), 16);

  struct Case {
    int number;
    ControlKind kind;
    const char* className;  // compared without regard to case; null: any rich-edit class
    LONG style;             // bits that must be set
    bool font;              // a control that keeps a font
  };
  const Case cases[] = {
      {26, ControlKind::kPanel, kUiWindowClass, WS_CHILD, false},
      {17, ControlKind::kText, "Static", SS_LEFT, true},
      {27, ControlKind::kCentredText, "Static", SS_CENTER, true},
      {18, ControlKind::kRightText, "Static", SS_RIGHT, true},
      {45, ControlKind::kValueText, "Static", SS_LEFTNOWORDWRAP, true},
      {41, ControlKind::kGroupFrame, "Button", BS_GROUPBOX, true},
      {40, ControlKind::kFrame, "Static", SS_ETCHEDFRAME, false},
      {42, ControlKind::kSeparator, "Static", SS_ETCHEDHORZ, false},
      {5, ControlKind::kPushButton, "Button", BS_PUSHBUTTON | WS_TABSTOP, true},
      {25, ControlKind::kCheckBox, "Button", BS_AUTOCHECKBOX, true},
      {14, ControlKind::kOptionButton, "Button", BS_AUTORADIOBUTTON, true},
      {19, ControlKind::kEdit, "Edit", ES_AUTOHSCROLL, true},
      {43, ControlKind::kPasswordEdit, "Edit", ES_PASSWORD, true},
      {35, ControlKind::kListBox, "ListBox", LBS_NOTIFY, true},
      {37, ControlKind::kProgressBar, PROGRESS_CLASSA, WS_CHILD, false},
      {30, ControlKind::kImage, "Static", SS_BITMAP, false},
      // Scroll bars show only when the text needs them, and the control keeps no font handle.
      {13, ControlKind::kRichText, nullptr, ES_MULTILINE | ES_READONLY, false},
      {38, ControlKind::kTreeView, WC_TREEVIEWA, TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT, true},
      {4, ControlKind::kLink, "Static", SS_NOTIFY, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    // Every control is created inside the panel, yet FindControl on the top-level window finds it,
    // so the lookup goes into nested children.
    HWND control = CreateControl(panel, c.number, c.kind, 10, 10, 200, 20, "text");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(FindControl(window.handle, c.number), control) << "found through the panel";
    EXPECT_EQ(GetDlgCtrlID(control), c.number);
    const std::string name = ClassOf(control);
    if (c.className)
      EXPECT_EQ(lstrcmpiA(name.c_str(), c.className), 0) << name;
    else
      EXPECT_TRUE(lstrcmpiA(name.c_str(), "RICHEDIT50W") == 0 || lstrcmpiA(name.c_str(), RICHEDIT_CLASSA) == 0) << name;
    EXPECT_EQ(GetWindowLongA(control, GWL_STYLE) & c.style, c.style);
    EXPECT_TRUE(GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE);
    // Each control with a font gets DefaultGuiFont; the font is compared by handle.
    if (c.font)
      EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)), DefaultGuiFont());
  }
  EXPECT_EQ(FindControl(window.handle, 99), nullptr);
  // A null parent gives no control instead of a top-level window.
  EXPECT_EQ(CreateControl(nullptr, 1, ControlKind::kText, 0, 0, 1, 1, ""), nullptr);

  // The progress bar is created with the range 0 to 100.
  PBRANGE range{};
  SendMessageA(FindControl(window.handle, 37), PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
  EXPECT_EQ(range.iLow, 0);
  EXPECT_EQ(range.iHigh, 100);
  EXPECT_GT(SendMessageA(FindControl(window.handle, 13), EM_GETLIMITTEXT, 0, 0), 0x10000)
      << "the viewer takes texts of any length";

  // Texts, states and visibility through the helpers.
  HWND edit = FindControl(window.handle, 19);
  SetControlText(edit, "C:\\Program Files\\Demo\\");
  EXPECT_EQ(ControlText(edit), "C:\\Program Files\\Demo\\");
  SetControlText(edit, "");
  EXPECT_EQ(ControlText(edit), "");
  HWND check = FindControl(window.handle, 25);
  SetControlChecked(check, true);
  EXPECT_TRUE(IsControlChecked(check));
  SetControlChecked(check, false);
  EXPECT_FALSE(IsControlChecked(check));
  EnableControl(check, false);
  EXPECT_FALSE(IsWindowEnabled(check));

  // The window is shown first because IsWindowVisible is false for any child of a hidden window,
  // which would make the hide check meaningless.
  ShowWindow(window.handle, SW_SHOW);
  ShowControl(panel, false);
  EXPECT_FALSE(IsWindowVisible(edit)) << "hiding a panel hides its controls";
  ShowControl(panel, true);
  EXPECT_TRUE(IsWindowVisible(edit));
}

TEST(UiEvents, ButtonPressArrivesThroughBlockingWaitAndPollEndsWithNone) {
  WindowOptions options = Options(9, " Events", 300, 200);
  options.frame = WindowFrame::kSystemMenu;
  TestWindow window(options);
  ASSERT_NE(window.handle, nullptr);
  HWND panel = CreateControl(window.handle, 16, ControlKind::kPanel, 0, 0, 300, 150, "");
  HWND edit = CreateControl(panel, 19, ControlKind::kEdit, 10, 10, 200, 20, "");
  HWND next = CreateControl(window.handle, 6, ControlKind::kPushButton, 200, 160, 65, 22, "Next >");
  HWND inner = CreateControl(panel, 20, ControlKind::kPushButton, 10, 40, 65, 20, "Change");
  ASSERT_TRUE(panel && edit && next && inner);
  ShowWindow(window.handle, SW_SHOW);
  // Creating and showing the window may queue events, so they are cleared before the test expects
  // an empty queue.
  DrainEvents();

  EXPECT_EQ(PollEvent().type, EventType::kNone) << "nothing waits";

  // The press comes from another thread while this one blocks in the wait.
  std::thread presser([&] {
    // The 200 ms pause lets this thread enter WaitEvent first, so the click has to arrive through
    // the blocking wait rather than already sitting in the queue.
    Sleep(200);
    PressButton(window.handle, 6);
  });
  UiEvent event = WaitEvent();
  presser.join();
  EXPECT_EQ(event.type, EventType::kClick);
  EXPECT_EQ(event.window, window.handle);
  EXPECT_EQ(event.windowNumber, 9);
  EXPECT_EQ(event.control, 6);
  EXPECT_EQ(PollEvent().type, EventType::kNone);

  // A control inside a panel reports the top-level window.
  SendMessageA(inner, BM_CLICK, 0, 0);
  event = PollEvent();
  EXPECT_EQ(event.type, EventType::kClick);
  EXPECT_EQ(event.window, window.handle);
  EXPECT_EQ(event.control, 20);

  // Leaving an edit field.
  SetForegroundWindow(window.handle);
  SetFocus(edit);
  DrainEvents();
  SetFocus(next);
  bool focusLost = false;
  // Moving focus can queue several events, so all of them are read and any focus-lost event for
  // control 19 counts.
  for (event = PollEvent(); event.type != EventType::kNone; event = PollEvent())
    focusLost |= event.type == EventType::kFocusLost && event.control == 19;
  EXPECT_TRUE(focusLost);

  // Close requests, by message and by the system command, are events; the window stays.
  PostMessageA(window.handle, WM_CLOSE, 0, 0);
  event = WaitEvent();
  EXPECT_EQ(event.type, EventType::kClose);
  EXPECT_EQ(event.window, window.handle);
  EXPECT_EQ(event.control, 0);
  PostMessageA(window.handle, WM_SYSCOMMAND, SC_CLOSE, 0);
  event = WaitEvent();
  EXPECT_EQ(event.type, EventType::kClose);
  EXPECT_TRUE(IsWindow(window.handle));

  // Events still waiting for a window that goes away are dropped; its end is reported instead.
  SendMessageA(next, BM_CLICK, 0, 0);
  HWND gone = window.handle;
  // The click queued just before is dropped once the window is destroyed, so only kDestroyed is
  // left, and it still carries the old handle.
  DestroyWindow(window.handle);
  event = PollEvent();
  EXPECT_EQ(event.type, EventType::kDestroyed);
  EXPECT_EQ(event.window, gone);
  EXPECT_EQ(PollEvent().type, EventType::kNone);
}

// Two clicks on the first window surround one on the second; DiscardEvents removes only the first
// window's two, leaving the second window's click to be read next.
TEST(UiEvents, DiscardedEventsOfOneWindowLeaveOthersWaiting) {
  TestWindow first(Options(1, " First", 100, 100));
  TestWindow second(Options(2, " Second", 100, 100));
  HWND a = CreateControl(first.handle, 5, ControlKind::kPushButton, 0, 0, 50, 20, "A");
  HWND b = CreateControl(second.handle, 6, ControlKind::kPushButton, 0, 0, 50, 20, "B");
  ASSERT_TRUE(a && b);
  DrainEvents();
  SendMessageA(a, BM_CLICK, 0, 0);
  SendMessageA(b, BM_CLICK, 0, 0);
  SendMessageA(a, BM_CLICK, 0, 0);
  DiscardEvents(first.handle);
  UiEvent event = PollEvent();
  EXPECT_EQ(event.window, second.handle);
  EXPECT_EQ(event.windowNumber, 2);
  EXPECT_EQ(event.control, 6);
  EXPECT_EQ(PollEvent().type, EventType::kNone);
}

TEST(UiColours, ControlEntriesAnswerColourRequestsAndBackgroundsPaint) {
  TestWindow window(Options(1, " Colours", 200, 100));
  ASSERT_NE(window.handle, nullptr);
  HWND panel = CreateControl(window.handle, 31, ControlKind::kPanel, 0, 0, 200, 100, "");
  HWND white = CreateControl(panel, 34, ControlKind::kText, 10, 10, 100, 15, "Status");
  HWND plain = CreateControl(panel, 33, ControlKind::kText, 10, 30, 100, 15, "Plain");
  HWND link = CreateControl(panel, 4, ControlKind::kLink, 10, 50, 100, 15, "www.example.com");
  ASSERT_TRUE(panel && white && plain && link);

  // A memory DC with its own 200 x 100 bitmap lets the colour answers and the erased background be
  // inspected without drawing on screen.
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 100);
  HGDIOBJ old = SelectObject(dc, bitmap);

  SetControlColours(white, RGB(0, 0, 0), RGB(255, 255, 255));
  // The panel gets WM_CTLCOLORSTATIC as a control's parent would; for a control with an entry it
  // answers with a brush in the entry's background colour and sets the DC's background and text
  // colours to match.
  auto brush = reinterpret_cast<HBRUSH>(
      SendMessageA(panel, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(white)));
  LOGBRUSH info{};
  ASSERT_TRUE(GetObjectA(brush, sizeof info, &info));
  EXPECT_EQ(info.lbColor, RGB(255, 255, 255));
  EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
  // SolidBrush keeps one brush per colour, so asking for white again gives back the very handle
  // the panel answered with.
  EXPECT_EQ(SolidBrush(RGB(255, 255, 255)), brush) << "one brush per colour";

  // A control without an entry gets the default answer.
  auto other = reinterpret_cast<HBRUSH>(
      SendMessageA(panel, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(plain)));
  EXPECT_NE(other, brush);

  // A link is transparent and in the normal text colour until the mouse is over it.
  SetLinkColour(link, RGB(0, 64, 128));
  SendMessageA(panel, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(link));
  EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
  EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_WINDOWTEXT));
  SetLinkHover(link, true);
  SendMessageA(panel, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(link));
  EXPECT_EQ(GetTextColor(dc), RGB(0, 64, 128));

  // A panel's own background colour fills it.
  SetWindowBackground(panel, RGB(255, 255, 255));
  RECT all{0, 0, 200, 100};
  // The bitmap is filled black first, so a white pixel afterwards proves that WM_ERASEBKGND
  // painted the panel's background.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SendMessageA(panel, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  EXPECT_EQ(GetPixel(dc, 150, 80), RGB(255, 255, 255));

  // A hook sees messages first.
  SetWindowHook(panel, [](HWND, UINT message, WPARAM, LPARAM, LRESULT& result) {
    if (message != WM_USER + 7) return false;
    result = 42;
    return true;
  });
  EXPECT_EQ(SendMessageA(panel, WM_USER + 7, 0, 0), 42);
  SetWindowHook(panel, nullptr);
  EXPECT_EQ(SendMessageA(panel, WM_USER + 7, 0, 0), 0);

  // The original bitmap is selected back before the bitmap and DC are deleted, because a GDI
  // object must not be deleted while it is still selected into a DC.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

TEST(UiFontsAndImages, PointFontsBitmapsAndIcons) {
  HFONT bold = PointFont("Arial", 8, true);
  ASSERT_NE(bold, nullptr);
  // PointFont creates each face, size and weight once and then returns the stored handle, so the
  // bold and normal fonts differ.
  EXPECT_EQ(PointFont("Arial", 8, true), bold) << "made once";
  EXPECT_NE(PointFont("Arial", 8, false), bold);
  LOGFONTA font{};
  ASSERT_TRUE(GetObjectA(bold, sizeof font, &font));
  HDC screen = GetDC(nullptr);
  // The point size becomes a negative pixel height for the character itself: at 96 dots per inch,
  // MulDiv(8, 96, 72) rounds 10.67 to 11, giving an lfHeight of -11.
  EXPECT_EQ(font.lfHeight, -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72));
  ReleaseDC(nullptr, screen);
  // A bold font has a weight of 700, which is FW_BOLD.
  EXPECT_EQ(font.lfWeight, 700);
  EXPECT_STREQ(font.lfFaceName, "Arial");
  EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET);

  TestWindow window(Options(1, " Images", 200, 100));
  HWND text = CreateControl(window.handle, 27, ControlKind::kText, 0, 0, 100, 20, "Title");
  SetControlFont(text, bold);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(text, WM_GETFONT, 0, 0)), bold);

  // A 2 x 2 bitmap file, 24 bits per pixel.
  TempFolder folder("kvui");
  const std::string bmp = folder.path() + "side.bmp";
  {
    // A 24-bit row of 2 pixels is 6 bytes, padded to 8 because rows align to 4 bytes, so 2 rows
    // take 16 bytes; bfOffBits is 14 + 40 = 54 and bfSize is 70.
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = 2;
    info.biHeight = 2;
    info.biPlanes = 1;
    info.biBitCount = 24;
    const unsigned char pixels[16] = {255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 0};
    // 0x4D42 is the "BM" file signature as stored little-endian.
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + sizeof pixels;
    std::string data(reinterpret_cast<const char*>(&file), sizeof file);
    data.append(reinterpret_cast<const char*>(&info), sizeof info);
    data.append(reinterpret_cast<const char*>(pixels), sizeof pixels);
    ASSERT_TRUE(WriteFileText(bmp, data));
  }
  HWND image = CreateControl(window.handle, 30, ControlKind::kImage, 0, 0, 130, 300, "");
  HBITMAP picture = LoadBitmapFile(bmp);
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(SetControlBitmap(image, picture));
  EXPECT_EQ(reinterpret_cast<HBITMAP>(SendMessageA(image, STM_GETIMAGE, IMAGE_BITMAP, 0)), picture);

  // Missing files give null for both bitmaps and icons, and a bitmap file is not loaded as an
  // icon.
  EXPECT_EQ(LoadBitmapFile(folder.path() + "missing.bmp"), nullptr);
  EXPECT_EQ(LoadIconFile(folder.path() + "missing.ico", 32), nullptr);
  EXPECT_EQ(LoadIconFile(bmp, 32), nullptr) << "a bitmap is no icon";
  EXPECT_FALSE(SetControlBitmap(image, nullptr));

  HICON icon = LoadIconA(nullptr, IDI_APPLICATION);
  // Setting an icon switches the image control's type bits to SS_ICON, so the same control can
  // show a bitmap or an icon.
  EXPECT_TRUE(SetControlIcon(image, icon));
  EXPECT_EQ(GetWindowLongA(image, GWL_STYLE) & SS_TYPEMASK, SS_ICON);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(image, STM_GETIMAGE, IMAGE_ICON, 0)), icon);
}

TEST(UiMainWindow, SetByTheWizardAndClearedWhenItGoes) {
  // Expects that no earlier test in this program has set a main window.
  EXPECT_EQ(MainWindow(), nullptr);
  HWND window = CreateTopWindow(Options(1, " Wizard", 100, 100));
  ASSERT_NE(window, nullptr);
  SetMainWindow(window);
  EXPECT_EQ(MainWindow(), window);
  // Destroying the window clears the stored main window without any further call.
  DestroyWindow(window);
  EXPECT_EQ(MainWindow(), nullptr);
  // No TestWindow owns this window, so its destruction event is drained here by hand.
  DrainEvents();
}
