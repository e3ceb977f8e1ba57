#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "gdi/font_engine.h"
#include "gdi/gdi_trace.h"
#include "gdi/text_layouts.h"

using namespace win32;
using namespace win32::gdi;

namespace {

int64_t floor_half(int64_t value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

// Lines are broken at no more than this width, far past any screen.
constexpr int64_t max_wrap_width = 1 << 20;

// Opaque mode paints each line's own cell, not the whole rectangle.
void fill_line_backgrounds(cairo_t* cr, const text::TextLayout& layout, double x, double y, COLORREF color) {
  for (const text::TextRect& line : layout.line_rects()) cairo_rectangle(cr, x + line.x, y + line.y, line.width, line.height);
  set_source(cr, color);
  cairo_fill(cr);
}

int draw_text(HDC hdc, LPCWSTR chars, int count, LPRECT rect, UINT format) {
  DeviceContext* dc = find_dc(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (!rect || (!chars && count != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string_view text = count < 0 ? std::u16string_view(chars) : std::u16string_view(chars, size_t(count));
  const bool single_line = (format & DT_SINGLELINE) != 0;
  if (text.empty()) {
    if (format & DT_CALCRECT) {
      rect->right = rect->left;
      rect->bottom = rect->top;
    }
    return 0;
  }

  const ResolvedFont* font = font_of(*dc);
  if (!font) {
    // No face at all: fontconfig has no configuration or no fonts.
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  // Rectangles anywhere in the coordinate space are accepted; the arithmetic on them is
  // done wide, so far-off edges cannot overflow.
  const int64_t box_width = int64_t(rect->right) - rect->left;
  const int64_t box_height = int64_t(rect->bottom) - rect->top;
  const bool wraps = !single_line && (format & DT_WORDBREAK) != 0;
  const int wrap_width = wraps ? int(std::clamp<int64_t>(box_width, 0, max_wrap_width)) : -1;
  const text::TextLayout& shaped = shaped_text(*font, text, format, wrap_width);

  if (format & DT_CALCRECT) {
    rect->right = LONG(std::min<int64_t>(int64_t(rect->left) + shaped.width(), INT32_MAX));
    rect->bottom = LONG(std::min<int64_t>(int64_t(rect->top) + shaped.height(), INT32_MAX));
    return shaped.height();
  }

  // A wrapped layout is aligned within the rectangle's width as it is laid out; an unwrapped
  // one is placed here as a block whose lines were aligned among themselves.
  int64_t x = rect->left;
  if (!wraps) {
    x -= shaped.x();
    if (format & DT_CENTER)
      x += floor_half(box_width - shaped.width());
    else if (format & DT_RIGHT)
      x += box_width - shaped.width();
  }
  // Vertical placement applies to single lines only; other text starts at the top.
  int64_t y = rect->top;
  if (single_line && (format & DT_VCENTER))
    y += floor_half(box_height - shaped.height());
  else if (single_line && (format & DT_BOTTOM))
    y += box_height - shaped.height();
  const bool offset_answer = single_line && (format & (DT_VCENTER | DT_BOTTOM)) != 0;
  const int answer = offset_answer ? int(std::clamp<int64_t>((y + shaped.height()) - rect->top, INT32_MIN, INT32_MAX))
                                   : shaped.height();

  cairo_t* cr = context_of(*dc);
  if (!cr) return answer;
  cairo_save(cr);
  if (!(format & DT_NOCLIP)) {
    cairo_rectangle(cr, rect->left, rect->top, double(std::max<int64_t>(box_width, 0)),
                    double(std::max<int64_t>(box_height, 0)));
    cairo_clip(cr);
  }
  if (dc->bk_mode == OPAQUE) fill_line_backgrounds(cr, shaped, double(x), double(y), dc->bk_color);
  set_source(cr, dc->text_color);
  shaped.draw(cr, double(x), double(y));
  cairo_restore(cr);
  finish_drawing(*dc);
  return answer;
}

}  // namespace

int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format) {
  RECT before = lprc ? *lprc : RECT{0, 0, 0, 0};
  int result = draw_text(hdc, lpchText, cchText, lprc, format);
  if (tracing()) {
    std::u16string_view text;
    if (lpchText) text = cchText < 0 ? std::u16string_view(lpchText) : std::u16string_view(lpchText, size_t(cchText));
    trace("DrawTextW", {traced(hdc), cchText, before.left, before.top, before.right, before.bottom, format}, result,
          text);
  }
  return result;
}
