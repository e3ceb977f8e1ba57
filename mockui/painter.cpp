#include "painter.h"

namespace mockui {

namespace {
constexpr COLORREF border_takes_fill = 0xFFFFFFFFu;
}  // namespace

int Painter::to_device(int value) const {
  // Single precision on purpose: the result must match the float arithmetic exactly,
  // including which halves round up.
  return static_cast<int>(static_cast<float>(value) * scale + 0.5f);
}

void Painter::fill_round_rect(const LogicalRect& rect, int corner, COLORREF fill, COLORREF border) const {
  const int left = to_device(rect.left);
  const int top = to_device(rect.top);
  const int right = to_device(rect.right);
  const int bottom = to_device(rect.bottom);
  HBRUSH brush = CreateSolidBrush(fill);
  HPEN pen = CreatePen(PS_SOLID, static_cast<int>(scale + 0.5f), border == border_takes_fill ? fill : border);
  // Both selects are undone before either delete: an object still selected into a DC
  // cannot be deleted, and the DC must end with the objects it started with.
  HGDIOBJ old_brush = SelectObject(dc, brush);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  const int ellipse = to_device(corner);
  RoundRect(dc, left, top, right, bottom, ellipse, ellipse);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(brush);
  DeleteObject(pen);
}

void Painter::draw_text(const WideString& text, const LogicalRect& rect, int size, COLORREF colour, int weight,
                        UINT format) const {
  RECT box{to_device(rect.left), to_device(rect.top), to_device(rect.right), to_device(rect.bottom)};
  HFONT font = CreateFontW(-to_device(size), 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, TEXT("Segoe UI"));
  HGDIOBJ old_font = SelectObject(dc, font);
  // The background mode and text colour stay set when this returns; callers rely on
  // neither being restored.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  DrawTextW(dc, text.data(), static_cast<int>(text.size()), &box, format);
  SelectObject(dc, old_font);
  DeleteObject(font);
}

}  // namespace mockui
