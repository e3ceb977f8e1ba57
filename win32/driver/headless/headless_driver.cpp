/*
 * Keeps a whole display in memory: surfaces with their last presented pixels, a stacking order, a
 * queue of injected input and a tray. Events are closures queued by inject; wait_events or
 * poll_events runs them against the sink, and pointer events can come back through deliver_button
 * and deliver_motion, which choose the surface to receive them. surfaces_ and stacking_ must hold
 * the same ids, because the hit tests look each stacked id up with at(), which throws on a missing
 * one. Pixel buffers pass through a small process-wide pool as surfaces are resized or destroyed.
 */
#include "driver/headless/headless_driver.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace win32 {
namespace {

// Pixel buffers of destroyed surfaces, kept for the next surface of the same size: tests
// and the fuzzer make and destroy windows of a few sizes thousands of times in one process,
// and mapping fresh pages for each costs more than everything drawn into them.
constexpr size_t kept_buffers = 4;

// `pixels` is a count of pixels, not bytes, and buffer_of matches it exactly, so a 200x100 buffer
// can serve a 100x200 surface.
struct KeptBuffer {
  size_t pixels;
  std::unique_ptr<uint32_t[]> data;
};

std::vector<KeptBuffer>& kept() {
  // Immortal: a driver may be destroyed as the process exits.
  static auto* buffers = new std::vector<KeptBuffer>();
  return *buffers;
}

// Takes ownership. A surface that was never presented has no buffer, and null is dropped here so
// that it takes no place in the pool. A fifth buffer pushes out the oldest, which sits at the
// front.
void keep_buffer(std::unique_ptr<uint32_t[]> data, size_t pixels) {
  if (!data) return;
  std::vector<KeptBuffer>& buffers = kept();
  if (buffers.size() >= kept_buffers) buffers.erase(buffers.begin());
  buffers.push_back(KeptBuffer{pixels, std::move(data)});
}

// A buffer of `pixels` black pixels, or one whose old pixels the caller overwrites at once
// when `overwritten` says it will.
std::unique_ptr<uint32_t[]> buffer_of(size_t pixels, bool overwritten) {
  std::vector<KeptBuffer>& buffers = kept();
  for (auto it = buffers.begin(); it != buffers.end(); ++it) {
    if (it->pixels != pixels) continue;
    std::unique_ptr<uint32_t[]> data = std::move(it->data);
    buffers.erase(it);
    // A reused buffer still shows another surface's pixels; a caller that presents only part of
    // the area would leave them visible without this clearing.
    if (!overwritten) std::memset(data.get(), 0, pixels * sizeof(uint32_t));
    return data;
  }
  // make_unique value-initialises the array, so a fresh buffer is zeroed already.
  return std::make_unique<uint32_t[]>(pixels);
}

}  // namespace

// Moving `pixels` out leaves the width and height as they were, so the size passed along still
// describes the buffer.
HeadlessDriver::~HeadlessDriver() {
  for (auto& [id, s] : surfaces_) keep_buffer(std::move(s.pixels), size_t(s.pixels_width) * size_t(s.pixels_height));
}

HeadlessDriver::HeadlessDriver(int screen_width, int screen_height, int dpi)
    : width_(screen_width), height_(screen_height), dpi_(dpi) {}

namespace {

constexpr int min_dpi = 24, max_dpi = 960;
constexpr int max_screen_side = 32767;

// A whole decimal number and nothing else: "96.5", "96abc" and " 96" are not numbers here.
bool parse_whole(std::string_view text, int& value) {
  // from_chars would accept a leading minus sign, so the first character must be a digit; the
  // empty test has to come before front().
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too large for int comes back as an error, and "96.5" stops at the dot, short of the
  // end.
  return error == std::errc() && end == text.data() + text.size();
}

// Splits at the first 'x', so "800x600x2" fails on its second half, "600x2". The outputs are
// written only after every check has passed, which lets the caller keep its defaults and print
// them.
bool parse_screen(std::string_view text, int& width, int& height) {
  size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  int w = 0, h = 0;
  if (!parse_whole(text.substr(0, x), w) || !parse_whole(text.substr(x + 1), h)) return false;
  if (w < 1 || h < 1 || w > max_screen_side || h > max_screen_side) return false;
  width = w;
  height = h;
  return true;
}

}  // namespace

std::unique_ptr<HeadlessDriver> HeadlessDriver::from_environment() {
  int width = 1920, height = 1080, dpi = 96;
  if (const char* screen = std::getenv("W32_SCREEN"); screen && !parse_screen(screen, width, height))
    std::fprintf(stderr,
                 "vistrel: ignoring W32_SCREEN='%s' (expected WIDTHxHEIGHT, each 1 to %d); using %dx%d\n", screen,
                 max_screen_side, width, height);
  if (const char* value = std::getenv("W32_DPI")) {
    // Parsed into a separate variable so that an out-of-range number such as 5000 doesn't
    // overwrite the default.
    int d = 0;
    if (parse_whole(value, d) && d >= min_dpi && d <= max_dpi)
      dpi = d;
    else
      std::fprintf(stderr, "vistrel: ignoring W32_DPI='%s' (expected a whole number from %d to %d); using %d\n",
                   value, min_dpi, max_dpi, dpi);
  }
  auto driver = std::make_unique<HeadlessDriver>(width, height, dpi);
  driver->says_why_it_ends_ = true;
  return driver;
}

void HeadlessDriver::set_screen(int width, int height, int dpi) {
  width_ = width;
  height_ = height;
  dpi_ = dpi;
}

// A new surface starts hidden and inactive but already takes the top place in the stacking order.
// Ids count up from 1, leaving 0 to mean failure.
SurfaceId HeadlessDriver::create_surface(const SurfaceParams& params) {
  if (refuse_surfaces_ || lost_) return 0;
  SurfaceId id = next_id_++;
  surfaces_[id].params = params;
  stacking_.push_back(id);
  return id;
}

void HeadlessDriver::destroy_surface(SurfaceId surface) {
  auto it = surfaces_.find(surface);
  if (it == surfaces_.end()) return;
  Surface& s = it->second;
  // Must come before the erase, which ends the life of `s`.
  keep_buffer(std::move(s.pixels), size_t(s.pixels_width) * size_t(s.pixels_height));
  surfaces_.erase(it);
  stacking_.erase(std::remove(stacking_.begin(), stacking_.end(), surface), stacking_.end());
}

void HeadlessDriver::set_title(SurfaceId surface, const std::u16string& title) {
  auto it = surfaces_.find(surface);
  if (it != surfaces_.end()) it->second.params.title = title;
}

void HeadlessDriver::set_icon(SurfaceId surface, const std::vector<IconImage>& images) {
  auto it = surfaces_.find(surface);
  if (it != surfaces_.end()) it->second.icon = images;
}

void HeadlessDriver::set_geometry(SurfaceId surface, const ScreenRect& frame, const ScreenRect& client) {
  auto it = surfaces_.find(surface);
  if (it == surfaces_.end()) return;
  it->second.params.frame = frame;
  it->second.params.client = client;
}

void HeadlessDriver::show(SurfaceId surface, ShowState state, bool activate_it) {
  auto it = surfaces_.find(surface);
  if (it == surfaces_.end()) return;
  // Stored before activate is called, since activate ignores a surface whose state isn't normal.
  // Hiding or minimizing the active surface leaves none active; no other is promoted.
  it->second.state = state;
  if (state != ShowState::normal) it->second.active = false;
  if (state == ShowState::normal && activate_it) activate(surface);
}

// Clears the flag on every other surface, so at most one is active, and moves this one to the top
// of the stack. The sink gets no input_focus from here.
void HeadlessDriver::activate(SurfaceId surface) {
  auto it = surfaces_.find(surface);
  if (it == surfaces_.end() || it->second.state != ShowState::normal) return;
  for (auto& [id, s] : surfaces_) s.active = (id == surface);
  stacking_.erase(std::remove(stacking_.begin(), stacking_.end(), surface), stacking_.end());
  stacking_.push_back(surface);
}

void HeadlessDriver::present(SurfaceId surface, const PixelView& pixels, const ScreenRect& dirty) {
  auto it = surfaces_.find(surface);
  if (it == surfaces_.end() || !pixels.data) return;
  Surface& s = it->second;
  // Clamping keeps the copy inside the view: for an 800 pixel wide view, a dirty span of -5 to
  // 1000 becomes 0 to 800.
  int left = std::clamp(dirty.left, 0, pixels.width), right = std::clamp(dirty.right, 0, pixels.width);
  int top = std::clamp(dirty.top, 0, pixels.height), bottom = std::clamp(dirty.bottom, 0, pixels.height);
  const bool whole = left == 0 && top == 0 && right == pixels.width && bottom == pixels.height;
  // A new size drops the old picture entirely. Unless this present covers the whole area, the part
  // outside `dirty` starts as zeros, and pixels_whole stays false until a full present.
  if (s.pixels_width != pixels.width || s.pixels_height != pixels.height) {
    keep_buffer(std::move(s.pixels), size_t(s.pixels_width) * size_t(s.pixels_height));
    s.pixels = buffer_of(size_t(pixels.width) * size_t(pixels.height), whole);
    s.pixels_width = pixels.width;
    s.pixels_height = pixels.height;
    s.pixels_whole = false;
  }
  for (int y = top; y < bottom; ++y) {
    // The source stride is in bytes, hence the byte pointer; the kept copy is packed, with exactly
    // `width` pixels a row.
    const uint32_t* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels.data) +
                                                            size_t(y) * size_t(pixels.stride));
    // memcpy, not std::copy: AddressSanitizer's memmove is a plain byte loop.
    std::memcpy(s.pixels.get() + size_t(y) * size_t(pixels.width) + size_t(left), row + left,
                size_t(right - left) * sizeof(uint32_t));
  }
  // Only a single present of the full area sets this; partial ones that together cover the surface
  // don't count.
  if (whole) s.pixels_whole = true;
  ++s.present_count;
}

bool HeadlessDriver::holds_presented(SurfaceId surface, int32_t width, int32_t height) const {
  auto it = surfaces_.find(surface);
  return it != surfaces_.end() && it->second.pixels_whole && it->second.pixels_width == width &&
         it->second.pixels_height == height;
}

bool HeadlessDriver::read_presented(SurfaceId surface, uint32_t* to, int32_t width, int32_t height, int32_t stride) {
  // Both checks come before any write, so `to` is untouched on failure. A row of 3 pixels needs a
  // stride of at least 12 bytes.
  if (!holds_presented(surface, width, height) || stride < width * 4) return false;
  const Surface& s = surfaces_.at(surface);
  for (int32_t y = 0; y < height; ++y)
    std::memcpy(reinterpret_cast<uint8_t*>(to) + size_t(y) * size_t(stride), s.pixels.get() + size_t(y) * size_t(width),
                size_t(width) * 4);
  return true;
}

bool HeadlessDriver::wait_events() {
  // Loss is permanent: later waits answer false at once, without a second input_display_lost.
  if (lost_) return false;
  if (queue_.empty() && !lose_requested_) {
    // The hook may have acted on the program without injecting anything (posted a message,
    // destroyed a window); the caller looks at its queue again either way.
    if (idle_ && idle_()) {
      poll_events();
      return true;
    }
  }
  // Reached with an empty queue only when the hook is absent or answered false. A requested loss
  // wins over queued events, which are then not delivered by this call.
  if (queue_.empty() || lose_requested_) {
    lost_ = true;
    const char* reason = "the headless display has no more input";
    // Run from the command line, the program would otherwise end with status 1 and no word.
    if (says_why_it_ends_)
      std::fprintf(stderr,
                   "vistrel: %s, so the program ends (W32_DRIVER=headless is a virtual screen for tests that "
                   "drive the program themselves; nothing can reach it from outside)\n",
                   reason);
    if (sink_) sink_->input_display_lost(reason);
    return false;
  }
  poll_events();
  return true;
}

SurfaceId HeadlessDriver::active_surface() const {
  for (const auto& [id, s] : surfaces_)
    if (s.active) return id;
  return 0;
}

void HeadlessDriver::poll_events() {
  while (!queue_.empty() && sink_) {
    // Taken off the queue before it runs, because a handler may inject more events or poll again
    // from inside. Those added meanwhile are delivered in the same loop, and without a sink
    // everything stays queued.
    Event event = std::move(queue_.front());
    queue_.pop_front();
    event(*sink_);
  }
}

ScreenRect HeadlessDriver::monitor_at(ScreenPoint p) const {
  for (const ScreenRect& m : other_monitors_)
    if (p.x >= m.left && p.y >= m.top && p.x < m.right && p.y < m.bottom) return m;
  return primary_screen();
}

bool HeadlessDriver::tray_add(TrayIconId icon, const IconImage& image, const std::u16string& tooltip) {
  if (!tray_available_) return false;
  tray_[icon] = TrayIcon{image, tooltip};
  return true;
}

void HeadlessDriver::tray_update(TrayIconId icon, const IconImage& image, const std::u16string& tooltip) {
  auto it = tray_.find(icon);
  if (it != tray_.end()) it->second = TrayIcon{image, tooltip};
}

void HeadlessDriver::tray_remove(TrayIconId icon) {
  tray_.erase(icon);
  tray_menus_.erase(icon);
}

bool HeadlessDriver::tray_menu_begin(TrayIconId icon, const std::vector<TrayMenuItem>& items) {
  if (!tray_draws_menus_ || !tray_.count(icon)) return false;
  tray_menus_[icon] = items;
  return true;
}

// The count rises even when no menu was held for the icon, which is how a request answered without
// a menu shows up.
void HeadlessDriver::tray_menu_end(TrayIconId icon) {
  tray_menus_.erase(icon);
  ++tray_menu_ends_;
}

// The pointer stays valid while other surfaces come and go, as map nodes don't move, but not past
// this surface's own destruction.
const HeadlessDriver::Surface* HeadlessDriver::surface(SurfaceId id) const {
  auto it = surfaces_.find(id);
  return it == surfaces_.end() ? nullptr : &it->second;
}

SurfaceId HeadlessDriver::grabbing_popup() const {
  for (auto it = stacking_.rbegin(); it != stacking_.rend(); ++it) {
    const Surface& s = surfaces_.at(*it);
    if (s.params.kind == SurfaceKind::popup_menu && s.state == ShowState::normal) return *it;
  }
  return 0;
}

SurfaceId HeadlessDriver::surface_at(ScreenPoint p) const {
  // The popup wins wherever the point lies, even outside its frame.
  if (SurfaceId popup = grabbing_popup()) return popup;
  for (auto it = stacking_.rbegin(); it != stacking_.rend(); ++it) {
    const Surface& s = surfaces_.at(*it);
    // Skipping tooltips lets the point fall through to the window beneath.
    if (s.state != ShowState::normal || s.params.kind == SurfaceKind::tooltip) continue;
    const ScreenRect& f = s.params.frame;
    if (p.x >= f.left && p.x < f.right && p.y >= f.top && p.y < f.bottom) return *it;
  }
  return 0;
}

}  // namespace win32

namespace win32 {

SurfaceId HeadlessDriver::pointer_target(ScreenPoint p) const {
  if (SurfaceId popup = grabbing_popup()) return popup;
  // The pressed surface may have been destroyed while the button was down, so it is looked up
  // before being used.
  if (buttons_held_ && surfaces_.count(pressed_surface_)) return pressed_surface_;
  return surface_at(p);
}

void HeadlessDriver::deliver_pointer(ScreenPoint p, SurfaceId target,
                                     const std::function<void(SurfaceId, ScreenPoint)>& send) {
  // Set before sending, so a handler that asks for the cursor position sees this event's point,
  // and set even when no surface receives it.
  cursor_ = p;
  const Surface* s = surface(target);
  if (!s || !sink_) return;
  // Local coordinates can be negative: x = 100 over a client area starting at 104 gives -4, a
  // point on the frame.
  send(target, ScreenPoint{p.x - s->params.client.left, p.y - s->params.client.top});
}

void HeadlessDriver::deliver_button(ScreenPoint p, MouseButton button, bool pressed) {
  // Chosen before the held bits change, so the release of the last button still goes to the
  // surface that took the press.
  SurfaceId target = pointer_target(p);
  unsigned bit = 1u << unsigned(button);
  if (pressed) {
    // Only the first button down picks the surface. With left held (bit 1) on one window, a right
    // press (bit 2) over another makes the mask 3 and still goes to the first.
    if (!buttons_held_) pressed_surface_ = target;
    buttons_held_ |= bit;
  } else {
    buttons_held_ &= ~bit;
  }
  uint32_t time = now_ms();
  deliver_pointer(p, target, [&](SurfaceId id, ScreenPoint local) {
    sink_->input_button(id, local, p, button, pressed, time);
  });
}

void HeadlessDriver::deliver_motion(ScreenPoint p) {
  SurfaceId target = pointer_target(p);
  // Each now_ms call moves the virtual clock on by 10 ms, so successive events carry rising times
  // without real time passing.
  uint32_t time = now_ms();
  deliver_pointer(p, target, [&](SurfaceId id, ScreenPoint local) { sink_->input_motion(id, local, p, time); });
}

}  // namespace win32
