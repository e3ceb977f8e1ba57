/*
 * Moves brushes, pens, fonts and bitmaps in and out of device contexts, and creates and deletes
 * them by handle. The kind held in a handle picks the table to look in. Brushes, pens and fonts
 * count the selections that hold them, while a bitmap records the one DC it is selected in.
 * DeleteObject refuses on the strength of those marks, so code that changes a DC's slots must keep
 * them in step.
 */
#include <windows.h>

#include "gdi/gdi_objects.h"
#include "gdi/gdi_trace.h"

namespace win32::gdi {

// Overwrites the three slots without lowering the counts of what they held, so it suits a DC whose
// slots are empty, as drop_selections leaves them. The stock objects must exist by then, because
// the lookups are not checked.
void select_defaults(DeviceContext& dc) {
  Tables& t = tables();
  dc.brush = t.stock[WHITE_BRUSH];
  dc.pen = t.stock[BLACK_PEN];
  dc.font = t.stock[SYSTEM_FONT];
  ++find_brush(dc.brush)->selections;
  ++find_pen(dc.pen)->selections;
  ++find_font(dc.font)->selections;
}

// Undoes what the DC holds before it goes away. Lookups that find nothing are skipped and each
// slot is zeroed, so a second call changes nothing. The cairo context goes before the default
// bitmap, whose image it may be drawing into.
void drop_selections(DeviceContext& dc) {
  Tables& t = tables();
  if (Brush* brush = find_brush(dc.brush)) --brush->selections;
  if (Pen* pen = find_pen(dc.pen)) --pen->selections;
  if (Font* font = find_font(dc.font)) --font->selections;
  dc.brush = dc.pen = dc.font = 0;
  if (dc.cr) {
    cairo_destroy(dc.cr);
    dc.cr = nullptr;
  }
  if (Bitmap* bitmap = find_bitmap(dc.bitmap)) bitmap->selected_in = 0;
  dc.bitmap = 0;
  if (dc.default_bitmap) {
    // The tally drops only when the table really gave up a bitmap, so it stays equal to the
    // default bitmaps still there.
    if (t.bitmaps.take(dc.default_bitmap)) --t.default_bitmaps;
    dc.default_bitmap = 0;
  }
}

}  // namespace win32::gdi

using namespace win32;
using namespace win32::gdi;

namespace {

// Returns the earlier handle so the caller can select it back. With A in the slot at count 1 and B
// at 0, selecting B leaves A at 0, free to be deleted, and B at 1. Reselecting the same handle
// returns early and leaves its count alone.
template <typename T>
uint64_t swap_selection(uint64_t& slot, uint64_t value, T* object, T* (*find)(uint64_t)) {
  uint64_t previous = slot;
  if (previous == value) return previous;
  if (T* old = find(previous)) --old->selections;
  ++object->selections;
  slot = value;
  return previous;
}

// A bitmap can be in one DC at a time, so one already selected elsewhere is refused with the DC
// unchanged. Reselecting the current bitmap is answered before that test, which would otherwise
// refuse it because its own mark is set.
HGDIOBJ select_bitmap(DeviceContext& dc, uint64_t dc_value, uint64_t value, Bitmap& bitmap) {
  // Bitmaps live only in memory DCs; a window draws into its own image.
  if (dc.kind != DcKind::memory) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  uint64_t previous = dc.bitmap;
  if (previous == value) return make_handle<HGDIOBJ>(previous);
  // Another DC's default bitmap is refused even while unselected, since drop_selections frees it
  // together with its own DC and would leave a dead handle here.
  bool foreign_default = bitmap.default_of_dc != 0 && bitmap.default_of_dc != dc_value;
  if (bitmap.selected_in != 0 || foreign_default) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (Bitmap* old = find_bitmap(previous)) old->selected_in = 0;
  bitmap.selected_in = dc_value;
  dc.bitmap = value;
  // The cached context draws into the old bitmap's image; the next drawing call makes one
  // for the new image.
  if (dc.cr) {
    cairo_destroy(dc.cr);
    dc.cr = nullptr;
  }
  return make_handle<HGDIOBJ>(previous);
}

HGDIOBJ select_object(HDC hdc, HGDIOBJ object) {
  DeviceContext* dc = find_dc(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  uint64_t value = handle_value(object);
  switch (kind_of(value)) {
    case ObjectKind::brush:
      if (Brush* brush = find_brush(value)) return make_handle<HGDIOBJ>(swap_selection(dc->brush, value, brush, find_brush));
      break;
    case ObjectKind::pen:
      if (Pen* pen = find_pen(value)) return make_handle<HGDIOBJ>(swap_selection(dc->pen, value, pen, find_pen));
      break;
    case ObjectKind::font:
      if (Font* font = find_font(value)) return make_handle<HGDIOBJ>(swap_selection(dc->font, value, font, find_font));
      break;
    case ObjectKind::bitmap:
      if (Bitmap* bitmap = find_bitmap(value)) return select_bitmap(*dc, handle_value(hdc), value, *bitmap);
      break;
    default:
      break;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

// A stock object reports success but stays in its table, and a selected one is refused until each
// DC lets go of it. Otherwise the object is destroyed when `owned` leaves scope.
template <typename T>
BOOL delete_counted(HandleTable<T>& table, T& object, uint64_t value) {
  if (object.stock) return TRUE;
  if (object.selections > 0) return FALSE;
  std::unique_ptr<T> owned = table.take(value);
  return TRUE;
}

BOOL delete_object(HGDIOBJ object) {
  uint64_t value = handle_value(object);
  Tables& t = tables();
  switch (kind_of(value)) {
    case ObjectKind::brush:
      if (Brush* brush = find_brush(value)) return delete_counted(t.brushes, *brush, value);
      break;
    case ObjectKind::pen:
      if (Pen* pen = find_pen(value)) return delete_counted(t.pens, *pen, value);
      break;
    case ObjectKind::font:
      if (Font* font = find_font(value)) return delete_counted(t.fonts, *font, value);
      break;
    case ObjectKind::bitmap:
      if (Bitmap* bitmap = find_bitmap(value)) {
        // This test comes first, so a default bitmap still selected answers FALSE, and one that
        // has been swapped out answers TRUE but is kept.
        if (bitmap->selected_in != 0) return FALSE;
        // A DC's default bitmap is a shared system object on the platform; it goes with its DC.
        if (bitmap->default_of_dc != 0) return TRUE;
        std::unique_ptr<Bitmap> owned = t.bitmaps.take(value);
        return TRUE;
      }
      break;
    default:
      break;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

}  // namespace

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
  HGDIOBJ result = select_object(hdc, h);
  if (tracing()) trace("SelectObject", {traced(hdc), traced(h)}, traced(result));
  return result;
}

BOOL WINAPI DeleteObject(HGDIOBJ ho) {
  BOOL result = delete_object(ho);
  if (tracing()) trace("DeleteObject", {traced(ho)}, result);
  return result;
}

HGDIOBJ WINAPI GetStockObject(int i) {
  HGDIOBJ result = nullptr;
  // An index outside the range leaves the result null, and no error code is set.
  if (i >= 0 && i <= DEFAULT_GUI_FONT) result = make_handle<HGDIOBJ>(tables().stock[i]);
  if (tracing()) trace("GetStockObject", {i}, traced(result));
  return result;
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  auto brush = std::make_unique<Brush>();
  brush->color = color;
  HBRUSH result = make_handle<HBRUSH>(tables().brushes.insert(std::move(brush)));
  if (tracing()) trace("CreateSolidBrush", {int64_t(color)}, traced(result));
  return result;
}

HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color) {
  HPEN result = nullptr;
  if (iStyle != PS_SOLID && iStyle != PS_NULL) {
    // Dashed and inside-frame pens are left out; refusing them beats drawing them solid.
    SetLastError(ERROR_INVALID_PARAMETER);
  } else {
    auto pen = std::make_unique<Pen>();
    pen->style = iStyle;
    // Zero and negative widths become one pixel, so drawing code can count on a width of at least
    // 1.
    pen->width = cWidth > 0 ? cWidth : 1;
    pen->color = color;
    result = make_handle<HPEN>(tables().pens.insert(std::move(pen)));
  }
  if (tracing()) trace("CreatePen", {iStyle, cWidth, int64_t(color)}, traced(result));
  return result;
}
