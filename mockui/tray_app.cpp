#include "tray_app.h"

#include <cstring>
#include <utility>

namespace mockui {
namespace {

constexpr DWORD MAIN_WINDOW_STYLE = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD SETTINGS_WINDOW_STYLE = WS_CAPTION | WS_SYSMENU;
constexpr int SETTINGS_WIDTH = 420;
constexpr int SETTINGS_HEIGHT = 310;
constexpr int CHECK_BOX_LEFT = 24;
constexpr int CHECK_BOX_TOP = 24;
constexpr int CHECK_BOX_PITCH = 42;
constexpr int CHECK_BOX_WIDTH = 350;
constexpr int CHECK_BOX_HEIGHT = 28;
constexpr UINT TRAY_MENU_FLAGS = TPM_LEFTALIGN | TPM_BOTTOMALIGN | TPM_RIGHTBUTTON;

// Runs a clean-up when the scope ends, also when an exception leaves it, so that a throwing
// subclass cannot leave a device context, a bitmap or a menu behind.
template <typename Cleanup>
class ScopeExit {
 public:
  explicit ScopeExit(Cleanup cleanup) : cleanup_(std::move(cleanup)) {}
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;
  ~ScopeExit() { cleanup_(); }

 private:
  Cleanup cleanup_;
};

TrayApp* app_from_creation(LPARAM lparam) {
  const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
  return static_cast<TrayApp*>(creation->lpCreateParams);
}

HMENU control_id(INT_PTR id) { return reinterpret_cast<HMENU>(id); }

}  // namespace

TrayApp::TrayApp(WideString class_name, WideString title, int32_t client_width, int32_t client_height)
    : class_name(std::move(class_name)),
      title(std::move(title)),
      client_width(client_width),
      client_height(client_height) {}

// The members go in reverse order of declaration: title, settings_class_name, class_name.
// Windows, the icon and the classes are deliberately left alone; run has ended them.
TrayApp::~TrayApp() = default;

int TrayApp::run(HINSTANCE instance_handle, int show_command) {
  instance = instance_handle;

  // The function is looked up rather than called so that the program still starts on
  // systems whose user32 predates it. It must run before any DC is asked for its DPI.
  if (HMODULE user32 = GetModuleHandleW(TEXT("user32.dll"))) {
    if (FARPROC found = GetProcAddress(user32, "SetProcessDPIAware")) {
      using SetProcessDpiAwareProc = BOOL(WINAPI*)();
      reinterpret_cast<SetProcessDpiAwareProc>(reinterpret_cast<void (*)()>(found))();
    }
  }

  WNDCLASSEXW main_class{};
  main_class.cbSize = sizeof(WNDCLASSEXW);
  main_class.style = CS_HREDRAW | CS_VREDRAW;
  main_class.lpfnWndProc = &TrayApp::main_window_proc;
  main_class.hInstance = instance;
  main_class.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  main_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  main_class.lpszClassName = class_name.c_str();
  main_class.hIconSm = main_class.hIcon;
  RegisterClassExW(&main_class);

  register_settings_class();

  HDC screen = GetDC(nullptr);
  dpi_scale = static_cast<float>(GetDeviceCaps(screen, LOGPIXELSX)) / 96.0f;
  ReleaseDC(nullptr, screen);

  RECT frame{0, 0, static_cast<LONG>(static_cast<float>(client_width) * dpi_scale),
             static_cast<LONG>(static_cast<float>(client_height) * dpi_scale)};
  AdjustWindowRect(&frame, MAIN_WINDOW_STYLE, FALSE);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;

  main_window = CreateWindowExW(0, class_name.c_str(), title.c_str(), MAIN_WINDOW_STYLE, x, y, width, height,
                                nullptr, nullptr, instance, this);
  if (!main_window) return 1;

  std::memset(&tray_icon, 0, sizeof(tray_icon));
  tray_icon.cbSize = sizeof(NOTIFYICONDATAW);
  tray_icon.hWnd = main_window;
  tray_icon.uID = TRAY_ICON_ID;
  // Under version 4 the shell shows the standard tooltip only with NIF_SHOWTIP; without it
  // the title would never appear on the icon.
  tray_icon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
  tray_icon.uCallbackMessage = WM_TRAYICON;
  tray_icon.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  lstrcpynW(tray_icon.szTip, title.c_str(), static_cast<int>(sizeof(tray_icon.szTip) / sizeof(tray_icon.szTip[0])));
  Shell_NotifyIconW(NIM_ADD, &tray_icon);
  tray_icon.uVersion = NOTIFYICON_VERSION_4;
  Shell_NotifyIconW(NIM_SETVERSION, &tray_icon);

  ShowWindow(main_window, show_command);
  UpdateWindow(main_window);

  // An error (-1) ends the loop as WM_QUIT does; no dialog navigation is wanted here.
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(static_cast<uint32_t>(message.wParam));
}

LRESULT CALLBACK TrayApp::main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* app = reinterpret_cast<TrayApp*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    app = app_from_creation(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(app));
  }
  if (app) return app->handle_message(window, message, wparam, lparam);
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT TrayApp::handle_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_DESTROY:
      // The null test keeps the removal to one, whatever else destroys the window.
      if (tray_icon.hWnd) {
        Shell_NotifyIconW(NIM_DELETE, &tray_icon);
        tray_icon.hWnd = nullptr;
      }
      if (settings_window) DestroyWindow(settings_window);
      PostQuitMessage(0);
      return 0;

    case WM_SIZE:
      // A tray application leaves the taskbar when minimised: only the icon stays.
      if (wparam == SIZE_MINIMIZED) ShowWindow(window, SW_HIDE);
      return 0;

    case WM_PAINT:
      repaint(window);
      return 0;

    case WM_CLOSE:
      ShowWindow(window, SW_HIDE);
      return 0;

    case WM_ERASEBKGND:
      // Every frame is drawn whole into an off-screen bitmap; erasing would only flicker.
      return 1;

    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case ID_TRAY_OPEN:
          restore_main_window();
          return 0;
        case ID_TRAY_SETTINGS:
          restore_main_window();
          show_settings();
          return 0;
        case ID_TRAY_EXIT:
          DestroyWindow(window);
          return 0;
        default:
          return DefWindowProcW(window, message, wparam, lparam);
      }

    case WM_LBUTTONUP: {
      // Client coordinates are signed 16-bit words: a release left of or above the client
      // area while the button was held outside it arrives negative.
      const auto device_x = static_cast<SHORT>(LOWORD(lparam));
      const auto device_y = static_cast<SHORT>(HIWORD(lparam));
      const int x = static_cast<int>(static_cast<float>(device_x) / dpi_scale);
      const int y = static_cast<int>(static_cast<float>(device_y) / dpi_scale);
      on_click(x, y);
      return 0;
    }

    case WM_TRAYICON:
      switch (LOWORD(lparam)) {
        case WM_CONTEXTMENU:
        case WM_RBUTTONUP:
          show_tray_menu();
          break;
        case WM_LBUTTONDBLCLK:
          restore_main_window();
          break;
        default:
          break;
      }
      return 0;

    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

void TrayApp::restore_main_window() {
  ShowWindow(main_window, SW_RESTORE);
  SetForegroundWindow(main_window);
}

void TrayApp::repaint(HWND window) {
  PAINTSTRUCT paint_info{};
  HDC window_dc = BeginPaint(window, &paint_info);
  RECT client{};
  GetClientRect(window, &client);

  HDC memory_dc = CreateCompatibleDC(window_dc);
  // The bitmap takes the window DC's format: a fresh memory DC holds a monochrome bitmap.
  HBITMAP bitmap = CreateCompatibleBitmap(window_dc, client.right, client.bottom);
  HGDIOBJ previous_bitmap = SelectObject(memory_dc, bitmap);
  ScopeExit release([&] {
    SelectObject(memory_dc, previous_bitmap);
    DeleteObject(bitmap);
    DeleteDC(memory_dc);
    EndPaint(window, &paint_info);
  });

  Painter painter{memory_dc, dpi_scale};
  paint(painter);
  BitBlt(window_dc, 0, 0, client.right, client.bottom, memory_dc, 0, 0, SRCCOPY);
}

void TrayApp::show_tray_menu() {
  POINT cursor{};
  GetCursorPos(&cursor);

  {
    HMENU menu = CreatePopupMenu();
    ScopeExit destroy_menu([&] { DestroyMenu(menu); });
    AppendMenuW(menu, MF_STRING, ID_TRAY_OPEN, TEXT("Open"));
    AppendMenuW(menu, MF_STRING, ID_TRAY_SETTINGS, TEXT("Settings"));
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, ID_TRAY_EXIT, TEXT("Exit"));

    // Without being foreground the menu would not close on a click outside it; the
    // WM_NULL posted afterwards lets the next menu open and close properly.
    SetForegroundWindow(main_window);
    TrackPopupMenu(menu, TRAY_MENU_FLAGS, cursor.x, cursor.y, 0, main_window, nullptr);
  }
  PostMessageW(main_window, WM_NULL, 0, 0);
}

void TrayApp::register_settings_class() {
  settings_class_name = class_name + TEXT(".Settings");

  WNDCLASSEXW settings_class{};
  settings_class.cbSize = sizeof(WNDCLASSEXW);
  settings_class.lpfnWndProc = &TrayApp::settings_window_proc;
  settings_class.hInstance = instance;
  settings_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  settings_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
  settings_class.lpszClassName = settings_class_name.c_str();
  RegisterClassExW(&settings_class);
}

void TrayApp::show_settings() {
  if (!settings_window) {
    const WideString caption = title + TEXT(" Settings");
    const int width = static_cast<int>(static_cast<float>(SETTINGS_WIDTH) * dpi_scale);
    const int height = static_cast<int>(static_cast<float>(SETTINGS_HEIGHT) * dpi_scale);
    // The outer size is given as is: frame and caption lie inside it.
    settings_window = CreateWindowExW(WS_EX_DLGMODALFRAME, settings_class_name.c_str(), caption.c_str(),
                                      SETTINGS_WINDOW_STYLE, CW_USEDEFAULT, CW_USEDEFAULT, width, height,
                                      main_window, nullptr, instance, this);
  }

  RECT main_rect{};
  RECT settings_rect{};
  GetWindowRect(main_window, &main_rect);
  GetWindowRect(settings_window, &settings_rect);
  const int x = main_rect.left + ((main_rect.right - main_rect.left) - (settings_rect.right - settings_rect.left)) / 2;
  const int y = main_rect.top + ((main_rect.bottom - main_rect.top) - (settings_rect.bottom - settings_rect.top)) / 2;
  SetWindowPos(settings_window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(settings_window, SW_SHOW);
  SetForegroundWindow(settings_window);
}

LRESULT CALLBACK TrayApp::settings_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* app = reinterpret_cast<TrayApp*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    app = app_from_creation(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(app));
  }
  if (!app) return DefWindowProcW(window, message, wparam, lparam);

  switch (message) {
    case WM_CREATE:
      // settings_window is still null here: CreateWindowExW has not returned yet.
      app->create_settings_controls(window);
      return 0;
    case WM_CLOSE:
      ShowWindow(window, SW_HIDE);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
        ShowWindow(window, SW_HIDE);
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void TrayApp::create_settings_controls(HWND settings) {
  // The stock font is shared by the whole system and is never deleted; the controls do not
  // own the font they are given.
  const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
  const LPARAM redraw = TRUE;

  // The controls copy their texts, so the list may go when this function returns, by
  // whichever way it leaves.
  const WideStringList labels = settings_options();
  for (size_t i = 0; i < labels.size(); ++i) {
    const int index = static_cast<int>(i);
    HWND check_box = CreateWindowExW(0, TEXT("BUTTON"), labels[i].c_str(), WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX,
                                     CHECK_BOX_LEFT, CHECK_BOX_TOP + CHECK_BOX_PITCH * index, CHECK_BOX_WIDTH,
                                     CHECK_BOX_HEIGHT, settings, control_id(ID_SETTINGS_OPTION_BASE + index),
                                     instance, nullptr);
    SendMessageW(check_box, WM_SETFONT, font, redraw);
    if (i == 0) SendMessageW(check_box, BM_SETCHECK, BST_CHECKED, 0);
  }

  HWND note = CreateWindowExW(0, TEXT("STATIC"), TEXT("Demo settings are not saved."), WS_CHILD | WS_VISIBLE | SS_LEFT,
                              24, 170, 350, 24, settings, nullptr, instance, nullptr);
  SendMessageW(note, WM_SETFONT, font, redraw);

  HWND done = CreateWindowExW(0, TEXT("BUTTON"), TEXT("Done"), WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 286, 220,
                              96, 32, settings, control_id(IDOK), instance, nullptr);
  SendMessageW(done, WM_SETFONT, font, redraw);
}

}  // namespace mockui
