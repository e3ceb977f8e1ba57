/*
 * Creates, identifies and releases the DCs for windows and the screen, which share the DC table
 * with memory DCs and are told apart by kind.
 */
#include "gdi/window_dc.h"

#include "gdi/font_engine.h"
#include "gdi/gdi_objects.h"

namespace win32::gdi {

HDC create_window_dc(HWND hwnd, const WindowTarget& target) {
  if (!target.surface) prepare_font_engine();
  auto dc = std::make_unique<DeviceContext>();
  dc->kind = target.surface ? DcKind::window : DcKind::screen;
  dc->hwnd = hwnd;
  dc->target = target;
  return insert_dc(std::move(dc));
}

HWND window_of_dc(HDC dc, bool* is_window_dc) {
  DeviceContext* object = find_dc(dc);
  // A screen DC counts too, so the flag tells its null window from a bad handle.
  bool window = object && object->kind != DcKind::memory;
  if (is_window_dc) *is_window_dc = window;
  return window ? object->hwnd : nullptr;
}

BOOL release_window_dc(HDC dc) {
  DeviceContext* object = find_dc(dc);
  if (!object || object->kind == DcKind::memory) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Must precede the removal: otherwise selected objects would keep their raised counts and
  // DeleteObject would go on refusing them.
  drop_selections(*object);
  std::unique_ptr<DeviceContext> owned = tables().dcs.take(handle_value(dc));
  return TRUE;
}

cairo_t* cairo_of(HDC dc) {
  DeviceContext* object = find_dc(dc);
  return object ? context_of(*object) : nullptr;
}

}  // namespace win32::gdi
