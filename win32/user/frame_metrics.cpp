/*
 * Holds the frame sizes at 96 DPI and answers from them, scaled to the process's DPI. One function
 * turns window styles into the four insets; the rectangle functions add these to a client area,
 * and WM_NCCALCSIZE handling takes them off again, so both must keep using the same insets. System
 * metrics read the same table directly, except the screen size, which comes from the display
 * driver.
 */
#include "user/frame_metrics.h"

#include "driver/driver.h"
#include "gdi/process_dpi.h"

namespace win32 {
namespace {

// Frame sizes at 96 DPI as a current desktop theme draws them; none of them is documented
// as a fixed number, so they are kept here together.
namespace at96 {
constexpr int caption = 23;
constexpr int border = 1;
constexpr int fixed_frame = 3;
constexpr int size_frame = 4;
constexpr int padded_border = 4;
constexpr int edge = 2;
constexpr int menu_bar = 20;
constexpr int icon = 32;
constexpr int small_icon = 16;
constexpr int double_click_slop = 4;
}  // namespace at96

}  // namespace

// Works out how far the frame reaches in on each side. At 96 DPI a resizable top-level window with
// a caption has sides of 4 + 4 = 8 and a top of 8 + 23 = 31.
FrameInsets frame_insets(DWORD style, DWORD ex_style, bool menu) {
  FrameInsets f;
  int side = 0;
  bool child = (style & WS_CHILD) != 0;
  int padding = child ? 0 : scale_for_dpi(at96::padded_border);
  // The widest frame wins, so the order matters: a window with a sizing frame often carries the
  // dialog and border bits as well.
  if (style & WS_THICKFRAME)
    side = scale_for_dpi(at96::size_frame) + padding;
  else if ((style & WS_DLGFRAME) || (ex_style & WS_EX_DLGMODALFRAME))
    side = scale_for_dpi(at96::fixed_frame) + padding;
  else if (style & WS_BORDER)
    side = scale_for_dpi(at96::border);
  if (ex_style & WS_EX_CLIENTEDGE) side += scale_for_dpi(at96::edge);
  f.left = f.right = f.top = f.bottom = side;
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be set; a plain nonzero
  // test would give bordered windows a caption.
  if ((style & WS_CAPTION) == WS_CAPTION) f.top += scale_for_dpi(at96::caption);
  if (menu && !child) f.top += scale_for_dpi(at96::menu_bar);
  return f;
}

}  // namespace win32

BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle) {
  if (!lpRect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  win32::FrameInsets f = win32::frame_insets(dwStyle, dwExStyle, bMenu != FALSE);
  // Grows a client rectangle into a window rectangle: insets of 8 and a top of 31 turn (0, 0, 800,
  // 600) into (-8, -31, 808, 608).
  lpRect->left -= f.left;
  lpRect->top -= f.top;
  lpRect->right += f.right;
  lpRect->bottom += f.bottom;
  return TRUE;
}

BOOL WINAPI AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu) {
  return AdjustWindowRectEx(lpRect, dwStyle, bMenu, 0);
}

int WINAPI GetSystemMetrics(int nIndex) {
  using namespace win32;
  switch (nIndex) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
      Driver* driver = display_driver();
      if (!driver) return 0;
      ScreenRect screen = driver->primary_screen();
      return nIndex == SM_CXSCREEN ? screen.width() : screen.height();
    }
    case SM_CYCAPTION: return scale_for_dpi(at96::caption);
    case SM_CXBORDER:
    case SM_CYBORDER: return scale_for_dpi(at96::border);
    case SM_CXFIXEDFRAME:
    case SM_CYFIXEDFRAME: return scale_for_dpi(at96::fixed_frame);
    case SM_CXSIZEFRAME:
    // Leaves out the padded border, which has its own index; callers need both to match the sides
    // of a resizable top-level window.
    case SM_CYSIZEFRAME: return scale_for_dpi(at96::size_frame);
    case SM_CXPADDEDBORDER: return scale_for_dpi(at96::padded_border);
    case SM_CXEDGE:
    case SM_CYEDGE: return scale_for_dpi(at96::edge);
    case SM_CYMENU: return scale_for_dpi(at96::menu_bar);
    case SM_CXICON:
    case SM_CYICON: return scale_for_dpi(at96::icon);
    case SM_CXSMICON:
    case SM_CYSMICON: return scale_for_dpi(at96::small_icon);
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return scale_for_dpi(at96::double_click_slop);
    default: return 0;
  }
}
