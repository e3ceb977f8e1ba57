/*
 * Creates and deletes memory device contexts and answers queries about any context. The contexts
 * live in the shared handle tables, and each call looks its handle up there first, setting
 * ERROR_INVALID_HANDLE when that fails. The exported functions trace their result after the work
 * is done, failures included.
 */
#include <windows.h>

#include "driver/driver.h"
#include "gdi/gdi_objects.h"
#include "gdi/gdi_trace.h"

namespace win32::gdi {

// Defaults are selected before the context enters the table, so its handle never names a
// half-initialised one. The reference stays good across the move because only the owning pointer
// moves, not the object.
HDC insert_dc(std::unique_ptr<DeviceContext> dc) {
  DeviceContext& ref = *dc;
  select_defaults(ref);
  return make_handle<HDC>(tables().dcs.insert(std::move(dc)));
}

}  // namespace win32::gdi

using namespace win32;
using namespace win32::gdi;

namespace {

HDC create_compatible_dc(HDC hdc) {
  // A null handle is allowed and skips the lookup; only a non-null one that names no context is
  // refused.
  if (hdc && !find_dc(hdc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // A memory DC starts with a 1x1 monochrome bitmap of its own, whatever DC it is made
  // compatible with; CreateCompatibleBitmap on it therefore makes monochrome bitmaps.
  std::unique_ptr<Bitmap> default_bitmap = make_bitmap(1, 1, true);
  // Made before the context, so running out of memory here leaves nothing in the tables to undo.
  if (!default_bitmap) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  Tables& t = tables();
  auto dc = std::make_unique<DeviceContext>();
  dc->kind = DcKind::memory;
  DeviceContext& ref = *dc;
  HDC handle = insert_dc(std::move(dc));
  // Bitmap and context point at each other by handle value, so the context must be inserted first
  // to have one. These two links are set before the bitmap is moved into its own table.
  default_bitmap->default_of_dc = handle_value(handle);
  default_bitmap->selected_in = handle_value(handle);
  ref.default_bitmap = t.bitmaps.insert(std::move(default_bitmap));
  ref.bitmap = ref.default_bitmap;
  ++t.default_bitmaps;
  return handle;
}

BOOL delete_dc(HDC hdc) {
  DeviceContext* dc = find_dc(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // A window or screen DC goes back through ReleaseDC; deleting it here would leave the
  // window code holding a dead handle.
  if (dc->kind != DcKind::memory) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Must run while the context is still in the table and whole; the object itself is destroyed
  // when the owning pointer below goes out of scope.
  drop_selections(*dc);
  std::unique_ptr<DeviceContext> owned = tables().dcs.take(handle_value(hdc));
  return TRUE;
}

int device_caps(HDC hdc, int index) {
  DeviceContext* dc = find_dc(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
      // One DPI serves both axes, whatever kind of context asks.
      return screen_dpi();
    case HORZRES:
    // Even a memory context gets the primary screen's size here, not its bitmap's. Without a
    // driver the answer is 0 and no error is set.
    case VERTRES: {
      Driver* driver = display_driver();
      if (!driver) return 0;
      ScreenRect screen = driver->primary_screen();
      return index == HORZRES ? screen.width() : screen.height();
    }
    case BITSPIXEL:
      return is_monochrome(*dc) ? 1 : 32;
    case PLANES:
      return 1;
    default:
      return 0;
  }
}

}  // namespace

HDC WINAPI CreateCompatibleDC(HDC hdc) {
  HDC result = create_compatible_dc(hdc);
  if (tracing()) trace("CreateCompatibleDC", {traced(hdc)}, traced(result));
  return result;
}

BOOL WINAPI DeleteDC(HDC hdc) {
  BOOL result = delete_dc(hdc);
  if (tracing()) trace("DeleteDC", {traced(hdc)}, result);
  return result;
}

int WINAPI GetDeviceCaps(HDC hdc, int index) {
  int result = device_caps(hdc, index);
  if (tracing()) trace("GetDeviceCaps", {traced(hdc), index}, result);
  return result;
}

int WINAPI SetBkMode(HDC hdc, int mode) {
  int result = 0;
  DeviceContext* dc = find_dc(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
  } else if (mode != TRANSPARENT && mode != OPAQUE) {
    SetLastError(ERROR_INVALID_PARAMETER);
  } else {
    // The previous mode is the return value. Both valid modes are nonzero, so 0 is left to mean
    // failure.
    result = dc->bk_mode;
    dc->bk_mode = mode;
  }
  if (tracing()) trace("SetBkMode", {traced(hdc), mode}, result);
  return result;
}

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
  // Zero is a real colour, black, so failure needs this separate value.
  COLORREF result = CLR_INVALID;
  DeviceContext* dc = find_dc(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
  } else {
    result = dc->text_color;
    dc->text_color = color;
  }
  if (tracing()) trace("SetTextColor", {traced(hdc), int64_t(color)}, int64_t(result));
  return result;
}

COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
  COLORREF result = CLR_INVALID;
  DeviceContext* dc = find_dc(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
  } else {
    result = dc->bk_color;
    dc->bk_color = color;
  }
  if (tracing()) trace("SetBkColor", {traced(hdc), int64_t(color)}, int64_t(result));
  return result;
}

int WINAPI GetClipBox(HDC hdc, LPRECT lprect) {
  int result = ERROR;
  // Stays zero on failure, so the trace below has a box to print even when lprect is null.
  RECT box{0, 0, 0, 0};
  DeviceContext* dc = find_dc(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
  } else if (!lprect) {
    SetLastError(ERROR_INVALID_PARAMETER);
  } else {
    box = clip_box_of(*dc);
    *lprect = box;
    // Right and bottom are exclusive: a box with left and right both 10 holds no pixels and gives
    // NULLREGION.
    result = (box.right > box.left && box.bottom > box.top) ? SIMPLEREGION : NULLREGION;
  }
  if (tracing()) trace("GetClipBox", {traced(hdc), box.left, box.top, box.right, box.bottom}, result);
  return result;
}
