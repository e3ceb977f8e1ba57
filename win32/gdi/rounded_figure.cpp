#include "gdi/rounded_figure.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gdi/corner_memo.h"
#include "gdi/direct_pixels.h"

namespace win32::gdi {
namespace {

// A rounded rectangle with corner ellipses of radii rx, ry; square corners when either is 0.
void rounded_path(cairo_t* cr, double left, double top, double right, double bottom, double rx, double ry) {
  rx = std::clamp(rx, 0.0, (right - left) / 2);
  ry = std::clamp(ry, 0.0, (bottom - top) / 2);
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    return;
  }
  cairo_new_sub_path(cr);
  const double corners[4][3] = {{right - rx, top + ry, -M_PI / 2},
                                {right - rx, bottom - ry, 0},
                                {left + rx, bottom - ry, M_PI / 2},
                                {left + rx, top + ry, M_PI}};
  for (const auto& c : corners) {
    if (rx == ry) {
      cairo_arc(cr, c[0], c[1], rx, c[2], c[2] + M_PI / 2);
      continue;
    }
    cairo_save(cr);
    cairo_translate(cr, c[0], c[1]);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, c[2], c[2] + M_PI / 2);
    cairo_restore(cr);
  }
  cairo_close_path(cr);
}

// The brush fills up to the outline's centre line and the pen's band is filled on top, as
// a ring between the centre line's two offsets rather than a stroke: cairo rasterises a
// stroke over the whole figure's box, a ring only where its edges are.
void paint_whole(cairo_t* cr, const Figure& f, const Brush* brush, const Pen* pen) {
  if (brush) {
    rounded_path(cr, f.left, f.top, f.right, f.bottom, f.rx, f.ry);
    set_source(cr, brush->color);
    cairo_fill(cr);
  }
  if (pen) {
    const double half = f.pen / 2.0;
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    rounded_path(cr, f.left - half, f.top - half, f.right + half, f.bottom + half, f.rx + half, f.ry + half);
    if (f.right - f.left > f.pen && f.bottom - f.top > f.pen)
      rounded_path(cr, f.left + half, f.top + half, f.right - half, f.bottom - half, std::max(0.0, f.rx - half),
                   std::max(0.0, f.ry - half));
    set_source(cr, pen->color);
    cairo_fill(cr);
  }
}

// The arc of corner `k` (0 top right, 1 bottom right, 2 bottom left, 3 top left) of the
// path rounded_path makes, drawn the same way so that it rasterises the same.
void corner_arc(cairo_t* cr, double cx, double cy, double rx, double ry, int k) {
  const double start = -M_PI / 2 + k * (M_PI / 2);
  if (rx == ry) {
    cairo_arc(cr, cx, cy, rx, start, start + M_PI / 2);
    return;
  }
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, start, start + M_PI / 2);
  cairo_restore(cr);
}

// The part of rounded_path's figure inside the corner box [bl, bt, br, bb] of corner `k`,
// for a box that holds the whole of the corner's curve and reaches into the straight part.
void corner_path(cairo_t* cr, double left, double top, double right, double bottom, double rx, double ry, int k,
                 double bl, double bt, double br, double bb) {
  rx = std::clamp(rx, 0.0, (right - left) / 2);
  ry = std::clamp(ry, 0.0, (bottom - top) / 2);
  const bool round = rx > 0 && ry > 0;
  // The box's corner toward the figure's middle, then where the edge that leads into the
  // curve enters the box, and where the edge that leaves it ends.
  const double inner[4][2] = {{bl, bb}, {bl, bt}, {br, bt}, {br, bb}};
  const double enter[4][2] = {{bl, top}, {right, bt}, {br, bottom}, {left, bb}};
  const double leave[4][2] = {{right, bb}, {bl, bottom}, {left, bt}, {br, top}};
  const double vertex[4][2] = {{right, top}, {right, bottom}, {left, bottom}, {left, top}};
  const double centre[4][2] = {{right - rx, top + ry}, {right - rx, bottom - ry}, {left + rx, bottom - ry}, {left + rx, top + ry}};
  cairo_move_to(cr, inner[k][0], inner[k][1]);
  cairo_line_to(cr, enter[k][0], enter[k][1]);
  if (round)
    corner_arc(cr, centre[k][0], centre[k][1], rx, ry, k);
  else
    cairo_line_to(cr, vertex[k][0], vertex[k][1]);
  cairo_line_to(cr, leave[k][0], leave[k][1]);
  cairo_close_path(cr);
}

void add_box(cairo_t* cr, double left, double top, double right, double bottom) {
  if (right > left && bottom > top) cairo_rectangle(cr, left, top, right - left, bottom - top);
}

// Only the corners of a figure on whole pixels need the rasteriser: everything between
// them is straight bands of one colour that fill as plain rectangles, which costs far less
// than rasterising the whole figure, and a corner drawn over the same pixels before is
// copied from memory. Answers false, having drawn nothing, for a figure whose bands would
// not lie on whole pixels or whose corners would meet.
bool paint_banded(DeviceContext& dc, cairo_t* cr, const Figure& f, const Brush* brush, const Pen* pen) {
  const double half = pen ? f.pen / 2.0 : 0.0;
  const int w = pen ? f.pen : 0;
  const double ol = f.left - half, ot = f.top - half, orr = f.right + half, ob = f.bottom + half;
  if (ol != std::floor(ol) || ot != std::floor(ot) || orr != std::floor(orr) || ob != std::floor(ob)) return false;
  if (pen && !(f.right - f.left > f.pen && f.bottom - f.top > f.pen)) return false;
  // Far beyond any image the figure is left to cairo, and the sums here stay in range.
  constexpr double reach = 1 << 20;
  if (std::max({std::abs(ol), std::abs(ot), std::abs(orr), std::abs(ob)}) > reach) return false;
  const double orx = f.rx + half, ory = f.ry + half;
  const bool round = orx > 0 && ory > 0;
  const int cx = round ? int(std::ceil(orx)) : 0, cy = round ? int(std::ceil(ory)) : 0;
  if (2.0 * cx > orr - ol || 2.0 * cy > ob - ot || cx < w || cy < w) return false;
  if (pen) {
    add_box(cr, ol + cx, ot, orr - cx, ot + w);
    add_box(cr, ol + cx, ob - w, orr - cx, ob);
    add_box(cr, ol, ot + cy, ol + w, ob - cy);
    add_box(cr, orr - w, ot + cy, orr, ob - cy);
    set_source(cr, pen->color);
    cairo_fill(cr);
  }
  if (brush) {
    add_box(cr, ol + cx, ot + w, orr - cx, ob - w);
    add_box(cr, ol + w, ot + cy, ol + cx, ob - cy);
    add_box(cr, orr - cx, ot + cy, orr - w, ob - cy);
    set_source(cr, brush->color);
    cairo_fill(cr);
  }
  if (!round) return true;

  const int left = int(ol), top = int(ot), right = int(orr), bottom = int(ob);
  const int boxes[4][2] = {{right - cx, top}, {right - cx, bottom - cy}, {left, bottom - cy}, {left, top}};
  auto draw_corner = [&](int k) {
    const double bl = boxes[k][0], bt = boxes[k][1], br = bl + cx, bb = bt + cy;
    if (brush) {
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
      corner_path(cr, f.left, f.top, f.right, f.bottom, f.rx, f.ry, k, bl, bt, br, bb);
      set_source(cr, brush->color);
      cairo_fill(cr);
    }
    if (pen) {
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      corner_path(cr, ol, ot, orr, ob, orx, ory, k, bl, bt, br, bb);
      corner_path(cr, f.left + half, f.top + half, f.right - half, f.bottom - half, std::max(0.0, f.rx - half),
                  std::max(0.0, f.ry - half), k, bl, bt, br, bb);
      set_source(cr, pen->color);
      cairo_fill(cr);
    }
  };
  // Large corners are few and cost their area either way; they are not worth the memory.
  constexpr int remembered_area = 64 * 64;
  const DirectPixels pixels(dc);
  std::vector<uint32_t> under, drawn;
  for (int k = 0; k < 4; ++k) {
    const int bl = boxes[k][0], bt = boxes[k][1];
    if (cx * cy > remembered_area || !pixels.holds(bl, bt, bl + cx, bt + cy)) {
      draw_corner(k);
      continue;
    }
    const CornerShape shape{k, cx, cy, f.rx, f.ry, w, brush != nullptr, brush ? brush->color : 0, pen ? pen->color : 0};
    pixels.read(bl, bt, cx, cy, under);
    if (const uint32_t* known = remembered_corner(shape, under)) {
      pixels.write(bl, bt, cx, cy, known);
      continue;
    }
    draw_corner(k);
    pixels.settle();
    pixels.read(bl, bt, cx, cy, drawn);
    remember_corner(shape, under, std::move(drawn));
  }
  return true;
}

}  // namespace

void paint_rounded_figure(DeviceContext& dc, cairo_t* cr, const Figure& f, const Brush* brush, const Pen* pen) {
  if (!paint_banded(dc, cr, f, brush, pen)) paint_whole(cr, f, brush, pen);
}

}  // namespace win32::gdi
