#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "gdi/gdi_objects.h"
#include "gdi/gdi_trace.h"
#include "gdi/idle_memory.h"

namespace win32::gdi {
namespace {

// Images of recently deleted bitmaps and destroyed windows, kept for the next bitmap or
// window of the same size: a repaint makes and deletes a window-sized bitmap every time, a
// window closed and opened again wants the same image, and fresh pages of that size cost
// more to map than the whole frame costs to draw.
constexpr size_t pooled_images = 2;

std::vector<cairo_surface_t*>& pool() {
  // Immortal like the object tables, which may still free bitmaps at exit.
  static auto* images = new std::vector<cairo_surface_t*>();
  return *images;
}

}  // namespace

cairo_surface_t* take_pooled_image(int width, int height) {
  std::vector<cairo_surface_t*>& images = pool();
  for (size_t i = 0; i < images.size(); ++i)
    if (cairo_image_surface_get_width(images[i]) == width && cairo_image_surface_get_height(images[i]) == height) {
      cairo_surface_t* found = images[i];
      images.erase(images.begin() + long(i));
      return found;
    }
  return nullptr;
}

void pool_image(cairo_surface_t* image) {
  if (!image) return;
  std::vector<cairo_surface_t*>& images = pool();
  // Only an image nobody else references may be handed to another owner.
  if (cairo_surface_get_reference_count(image) != 1) {
    cairo_surface_destroy(image);
    return;
  }
  if (images.size() >= pooled_images) {
    cairo_surface_destroy(images.front());
    images.erase(images.begin());
  }
  images.push_back(image);
}

bool release_pooled_images() {
  std::vector<cairo_surface_t*>& images = pool();
  if (images.empty()) return false;
  for (cairo_surface_t* image : images) cairo_surface_destroy(image);
  images.clear();
  return true;
}

Bitmap::~Bitmap() {
  if (lent) {
    tables().lent_images.erase(lent);
    cairo_surface_destroy(lent);
  }
  pool_image(surface);
}

std::unique_ptr<Bitmap> make_bitmap(int width, int height, bool monochrome) {
  cairo_surface_t* surface = take_pooled_image(width, height);
  if (!surface) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(surface);
      return nullptr;
    }
  }
  auto bitmap = std::make_unique<Bitmap>();
  bitmap->surface = surface;
  bitmap->monochrome = monochrome;
  return bitmap;
}

void take_back_lent(Bitmap& bitmap) {
  if (!bitmap.lent) return;
  cairo_surface_flush(bitmap.lent);
  cairo_surface_flush(bitmap.surface);
  const unsigned char* from = cairo_image_surface_get_data(bitmap.lent);
  unsigned char* to = cairo_image_surface_get_data(bitmap.surface);
  const int stride = cairo_image_surface_get_stride(bitmap.surface);
  std::memcpy(to, from, size_t(stride) * size_t(bitmap.height()));
  cairo_surface_mark_dirty(bitmap.surface);
  tables().lent_images.erase(bitmap.lent);
  cairo_surface_destroy(bitmap.lent);
  bitmap.lent = nullptr;
}

cairo_surface_t* prepared_surface(Bitmap& bitmap) {
  take_back_lent(bitmap);
  if (bitmap.fresh) {
    bitmap.fresh = false;
    cairo_surface_flush(bitmap.surface);
    unsigned char* data = cairo_image_surface_get_data(bitmap.surface);
    int stride = cairo_image_surface_get_stride(bitmap.surface);
    for (int y = 0; y < bitmap.height(); ++y)
      std::fill_n(reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride)), bitmap.width(), 0xFF000000u);
    cairo_surface_mark_dirty(bitmap.surface);
  }
  return bitmap.surface;
}

}  // namespace win32::gdi

using namespace win32;
using namespace win32::gdi;

namespace {

// The largest side cairo's image surfaces take.
constexpr int max_bitmap_side = 32767;

// A bitmap the size of a window's whole image, made for a DC that is to repaint all of it
// and has not touched it yet, is nearly always the window's next picture, drawn and then
// copied onto the window whole. It takes the window's own image, so that each frame is
// drawn in the memory the last one was, still in the processor's caches from it, and the
// window holds the bitmap's image meanwhile; the window's pixels stay in the display's
// last present (or are still the window colour) and are put back only if anything needs
// them before the copy.
void take_window_image(HDC hdc, DeviceContext& dc, Bitmap& bitmap) {
  WindowTarget& t = dc.target;
  if (dc.kind != DcKind::window || !t.park || t.touched || !t.surface || t.origin_x != 0 || t.origin_y != 0 ||
      bitmap.monochrome)
    return;
  const int width = bitmap.width(), height = bitmap.height();
  const RECT clip = clip_box_of(dc);
  if (width != cairo_image_surface_get_width(t.surface) || height != cairo_image_surface_get_height(t.surface) ||
      cairo_image_surface_get_stride(t.surface) != cairo_image_surface_get_stride(bitmap.surface) || clip.left > 0 ||
      clip.top > 0 || clip.right < width || clip.bottom < height)
    return;
  cairo_surface_t* window_image = t.park(hdc, bitmap.surface);
  if (!window_image) return;
  // The window and the DC hold the spare now.
  t.surface = bitmap.surface;
  cairo_surface_destroy(bitmap.surface);
  bitmap.surface = window_image;
}

HBITMAP create_compatible_bitmap(HDC hdc, int cx, int cy) {
  DeviceContext* dc = find_dc(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (cx < 0 || cy < 0 || cx > max_bitmap_side || cy > max_bitmap_side) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The platform answers an empty size with a 1x1 bitmap rather than failing.
  if (cx == 0 || cy == 0) cx = cy = 1;
  std::unique_ptr<Bitmap> bitmap = make_bitmap(cx, cy, is_monochrome(*dc));
  if (!bitmap) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  take_window_image(hdc, *dc, *bitmap);
  return make_handle<HBITMAP>(tables().bitmaps.insert(std::move(bitmap)));
}

struct PixelRect {
  uint32_t* data;  // first pixel of the surface
  int stride;      // in pixels
  int width;
  int height;
};

PixelRect pixels_of(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  return PixelRect{reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface)),
                   cairo_image_surface_get_stride(surface) / 4, cairo_image_surface_get_width(surface),
                   cairo_image_surface_get_height(surface)};
}

void report_once(bool& said, const char* message) {
  if (said) return;
  said = true;
  std::fprintf(stderr, "vistrel: %s\n", message);
}

// A repaint draws a whole window's picture into a bitmap and copies it onto the window in
// one piece. Rather than copy, the bitmap's image becomes the window's and the bitmap holds
// the window's old image, which gets the bitmap's pixels back only if anything looks at the
// bitmap or the window again before the bitmap is deleted, as it normally is at once.
bool lend_whole_image(DeviceContext& dst, HDC hdc, DeviceContext& src, cairo_surface_t* src_surface,
                      cairo_surface_t* dst_surface, int width, int height) {
  if (dst.kind != DcKind::window || !dst.target.exchange || src.kind != DcKind::memory) return false;
  Bitmap* bitmap = find_bitmap(src.bitmap);
  if (!bitmap || bitmap->monochrome || bitmap->lent || bitmap->surface != src_surface) return false;
  if (width != bitmap->width() || height != bitmap->height() || width != cairo_image_surface_get_width(dst_surface) ||
      height != cairo_image_surface_get_height(dst_surface) ||
      cairo_image_surface_get_stride(src_surface) != cairo_image_surface_get_stride(dst_surface))
    return false;
  cairo_surface_t* window_image = dst.target.exchange(hdc, src_surface);
  if (!window_image) return false;
  cairo_surface_flush(src_surface);
  // The bitmap's reference to its image now stands for the loan.
  bitmap->lent = src_surface;
  bitmap->surface = window_image;
  tables().lent_images[src_surface] = src.bitmap;
  dst.target.surface = src_surface;
  // Both DCs' contexts draw on the images as they were.
  for (DeviceContext* dc : {&dst, &src})
    if (dc->cr) {
      cairo_destroy(dc->cr);
      dc->cr = nullptr;
    }
  return true;
}

BOOL bit_blt(HDC hdc, int x, int y, int cx, int cy, HDC hdc_src, int x1, int y1, DWORD rop) {
  DeviceContext* dst = find_dc(hdc);
  DeviceContext* src = find_dc(hdc_src);
  if (!dst || !src) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (rop != SRCCOPY) {
    static bool said = false;
    report_once(said, "BitBlt supports only SRCCOPY; other raster operations are refused");
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int sox = 0, soy = 0, dox = 0, doy = 0;
  cairo_surface_t* src_surface = surface_of(*src, &sox, &soy);
  // A window's pixels left in the display are fetched back only if the copy does not
  // replace them all.
  cairo_surface_t* dst_surface = surface_to_replace(*dst, &dox, &doy);
  if (!src_surface) {
    static bool said = false;
    report_once(said, "BitBlt cannot read the screen; copy from a memory or window DC");
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!dst_surface || cx <= 0 || cy <= 0) return TRUE;

  // Clip on the destination (its clip box), then on what the source has; pixels with no
  // source behind them are left as they were.
  // The bounds are worked out wide, so that far-off coordinates cannot overflow.
  const RECT dst_clip = clip_box_of(*dst);
  const RECT src_clip = clip_box_of(*src);
  const int64_t shift_x = int64_t(x) - x1, shift_y = int64_t(y) - y1;
  const int64_t left = std::max({int64_t(x), int64_t(dst_clip.left), src_clip.left + shift_x});
  const int64_t top = std::max({int64_t(y), int64_t(dst_clip.top), src_clip.top + shift_y});
  const int64_t right = std::min({int64_t(x) + cx, int64_t(dst_clip.right), src_clip.right + shift_x});
  const int64_t bottom = std::min({int64_t(y) + cy, int64_t(dst_clip.bottom), src_clip.bottom + shift_y});
  if (right <= left || bottom <= top) return TRUE;
  const int width = int(right - left);
  const int height = int(bottom - top);

  const bool src_mono = is_monochrome(*src);
  const bool dst_mono = is_monochrome(*dst);
  // Between formats the platform maps through the DCs' colours: a monochrome source's
  // black becomes the destination's text colour and white its background colour; a colour
  // source's pixels equal to its own background colour become white, all others black.
  const uint32_t mono_black = pixel_of(dst->text_color);
  const uint32_t mono_white = pixel_of(dst->bk_color);
  const uint32_t src_background = pixel_of(src->bk_color) & 0x00FFFFFFu;

  // Inside the clips every position is a pixel of its image, so these fit an int.
  const int src_row = int(soy + top - shift_y);
  const int src_column = int(sox + left - shift_x);
  const int dst_row = int(doy + top);
  const int dst_column = int(dox + left);
  if (src_row == 0 && src_column == 0 && dst_row == 0 && dst_column == 0 &&
      lend_whole_image(*dst, hdc, *src, src_surface, dst_surface, width, height))
    return TRUE;
  dst_surface = surface_of(*dst, &dox, &doy);
  PixelRect s = pixels_of(src_surface);
  PixelRect d = pixels_of(dst_surface);
  // Within one image the rows are walked against the direction of the move, so that no
  // source row is overwritten before it is read; memmove takes care of overlap in a row.
  const bool upward = src_surface == dst_surface && src_row < dst_row;
  const bool converts = src_mono != dst_mono;
  for (int i = 0; i < height; ++i) {
    int r = upward ? height - 1 - i : i;
    const uint32_t* from = s.data + size_t(src_row + r) * size_t(s.stride) + size_t(src_column);
    uint32_t* to = d.data + size_t(dst_row + r) * size_t(d.stride) + size_t(dst_column);
    if (!converts) {
      std::memmove(to, from, size_t(width) * 4);
      continue;
    }
    // Conversions never run within one image: it cannot be monochrome and colour at once.
    for (int k = 0; k < width; ++k) {
      uint32_t p = from[k] & 0x00FFFFFFu;
      if (src_mono)
        to[k] = p == 0x00FFFFFFu ? mono_white : mono_black;
      else
        to[k] = p == src_background ? 0xFFFFFFFFu : 0xFF000000u;
    }
  }
  cairo_surface_mark_dirty_rectangle(dst_surface, dst_column, dst_row, width, height);
  return TRUE;
}

}  // namespace

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
  HBITMAP result = create_compatible_bitmap(hdc, cx, cy);
  if (tracing()) trace("CreateCompatibleBitmap", {traced(hdc), cx, cy}, traced(result));
  return result;
}

BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
  BOOL result = bit_blt(hdc, x, y, cx, cy, hdcSrc, x1, y1, rop);
  if (tracing()) trace("BitBlt", {traced(hdc), x, y, cx, cy, traced(hdcSrc), x1, y1, int64_t(rop)}, result);
  return result;
}
