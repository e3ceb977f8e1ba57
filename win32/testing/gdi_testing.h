// Testing access to the layer's GDI: live-object counts, a trace of GDI calls, pixel
// read-back and what a font resolved to. For tests and tools only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace win32::testing {

// Objects the program created and has not released. Stock objects and the default 1x1
// bitmap that each memory DC starts with are not counted.
struct GdiCounts {
  size_t dcs = 0;  // memory, window and screen DCs
  size_t bitmaps = 0;
  size_t brushes = 0;
  size_t pens = 0;
  size_t fonts = 0;
  size_t total() const { return dcs + bitmaps + brushes + pens + fonts; }
  bool operator==(const GdiCounts&) const = default;
};
GdiCounts gdi_live_objects();
std::ostream& operator<<(std::ostream& out, const GdiCounts& counts);

// A call's arguments, held in the entry itself: a trace records hundreds of calls each frame,
// and the longest list, CreateFontW's, has 13.
class GdiArgs {
 public:
  static constexpr size_t capacity = 13;
  using value_type = int64_t;
  using iterator = const int64_t*;
  using const_iterator = const int64_t*;

  GdiArgs() = default;
  // Keeps the first `capacity` values of a longer list.
  GdiArgs(std::initializer_list<int64_t> values);
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  int64_t operator[](size_t i) const { return values_[i]; }
  // Throws std::out_of_range past the end, as a vector's does.
  int64_t at(size_t i) const;
  const int64_t* begin() const { return values_; }
  const int64_t* end() const { return values_ + size_; }
  bool operator==(const GdiArgs& other) const;

 private:
  int64_t values_[capacity] = {};
  size_t size_ = 0;
};

// One traced call. `args` holds the arguments in the function's order, handles as their
// values (see value_of), rectangles as four numbers left, top, right, bottom, colours as
// COLORREF values. Strings go to `text` (the DrawTextW text as counted, the CreateFontW
// face). `result` is the answer, again as a value. The entries per function:
//   CreateCompatibleDC   {hdc}                          -> new DC
//   CreateCompatibleBitmap {hdc, cx, cy}                -> bitmap
//   DeleteDC             {hdc}                          -> BOOL
//   SelectObject         {hdc, object}                  -> previous object
//   DeleteObject         {object}                       -> BOOL
//   GetStockObject       {index}                        -> object
//   GetDeviceCaps        {hdc, index}                   -> value
//   CreateSolidBrush     {color}                        -> brush
//   CreatePen            {style, width, color}          -> pen
//   CreateFontW          {the 13 numbers in order}, text = face -> font
//   RoundRect            {hdc, left, top, right, bottom, width, height} -> BOOL
//   FillRect             {hdc, left, top, right, bottom, brush} -> int
//   SetBkMode            {hdc, mode}                    -> previous mode
//   SetTextColor         {hdc, color}                   -> previous colour
//   SetBkColor           {hdc, color}                   -> previous colour
//   GetClipBox           {hdc, left, top, right, bottom of the answer} -> region kind
//   DrawTextW            {hdc, count, left, top, right, bottom, format}, text -> height
//   BitBlt               {hdc, x, y, cx, cy, hdcSrc, x1, y1, rop} -> BOOL
// The layer's window code may add entries of its own (BeginPaint, GetDC...) the same way.
struct GdiCall {
  // The layer's own name for the function: a literal, which outlives every trace.
  std::string_view function;
  GdiArgs args;
  std::u16string text;
  int64_t result = 0;
  bool operator==(const GdiCall&) const = default;
};

// Which calls a trace keeps, by function name; a trace without one keeps every call.
using GdiTraceFilter = bool (*)(std::string_view function);
// Starts recording with an empty trace; stop_gdi_trace keeps what was recorded. A caller
// that reads only a few functions' entries names them with `keep`, so that the others cost
// a comparison rather than a record each.
void start_gdi_trace(GdiTraceFilter keep = nullptr);
void stop_gdi_trace();
void clear_gdi_trace();
const std::vector<GdiCall>& gdi_trace();
// The entries of one function, in order.
std::vector<GdiCall> gdi_calls(const std::string& function);

template <typename H>
int64_t value_of(H handle) {
  return static_cast<int64_t>(reinterpret_cast<uintptr_t>(handle));
}

// "SelectObject(0x..., 0x...) -> 0x...", one call per line for a whole trace.
std::string to_string(const GdiCall& call);
std::string to_string(const std::vector<GdiCall>& calls);
// Lets gtest print calls in failure messages.
void PrintTo(const GdiCall& call, std::ostream* out);

// Pixels as 0xRRGGBB, row-major; empty (width 0) for a bad handle.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;
  uint32_t at(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
};
Pixels bitmap_pixels(HBITMAP bitmap);
// The pixels a DC draws into: a memory DC's selected bitmap, a window DC's client area as
// far as its image reaches. Empty for the screen DC or a bad handle.
Pixels dc_pixels(HDC dc);
// The pixel at a point of the DC's image as COLORREF; CLR_INVALID outside it or for a bad DC.
COLORREF dc_pixel(HDC dc, int x, int y);
// 0x00BBGGRR <-> 0xRRGGBB.
inline uint32_t rgb_of(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// What a font handle resolved to: the family the text is drawn in, its em size in device
// pixels and its line metrics. family is empty for a bad handle.
struct FontInfo {
  std::string family;
  double em_pixels = 0;
  int ascent = 0;
  int descent = 0;
  int weight = 0;
  bool italic = false;
};
FontInfo font_info(HFONT font);

}  // namespace win32::testing
