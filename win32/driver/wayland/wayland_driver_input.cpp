// The Wayland driver's input: the seat's pointer and keyboard events on the program's
// surfaces, in the process's pixels, to the layer; presses on a frame the driver draws
// itself to its caption and buttons.
#include <cmath>

#include "driver/wayland/wayland_driver.h"

namespace win32 {

void WaylandDriver::pointer_enter(wl_surface* surface, double x, double y) {
  Surface* s = find(surface);
  pointer_surface_ = s ? s->id : 0;
  if (s) pointer_motion(x, y, 0);
}

void WaylandDriver::pointer_leave(wl_surface* surface) {
  Surface* s = find(surface);
  if (s && s->id == pointer_surface_) pointer_surface_ = 0;
}

void WaylandDriver::pointer_motion(double x, double y, uint32_t time_ms) {
  Surface* s = find(pointer_surface_);
  if (!s) return;
  // Surface coordinates are logical; the layer's are the frame's pixels. The compositor's
  // arithmetic (and wl_fixed's 1/256) can leave a point on a pixel's edge just short of
  // it, which is still that pixel.
  double by = scale_.value(), slack = by / 256.0;
  pointer_local_ = {int32_t(std::floor(x * by + slack)), int32_t(std::floor(y * by + slack))};
  ScreenPoint client_origin{s->last_client.left, s->last_client.top};
  ScreenPoint local{pointer_local_.x - client_origin.x, pointer_local_.y - client_origin.y};
  pointer_screen_ = {s->params.client.left + local.x, s->params.client.top + local.y};
  if (time_ms == 0) return;  // an entry: the place is noted, nothing moved
  bool in_client = local.x >= 0 && local.y >= 0 && local.x < s->params.client.width() &&
                   local.y < s->params.client.height();
  // While a button is held the pointer belongs to the surface it was pressed on, outside
  // its client area too, as on the platform; a press on the frame is the frame's.
  if (buttons_down_ ? (pointer_press_in_frame_ || pointer_press_surface_ != s->id) : !in_client) return;
  if (sink()) sink_->input_motion(s->id, local, pointer_screen_, time_ms);
}

void WaylandDriver::pointer_button(MouseButton button, bool pressed, uint32_t time_ms) {
  Surface* s = find(pointer_surface_);
  if (pressed && buttons_down_++ == 0) {
    pointer_press_surface_ = s ? s->id : 0;
    pointer_press_in_frame_ = false;
    if (s && draws_frame(*s)) {
      FrameHit hit = frame_hit(frame_layout(s->params), pointer_local_);
      ScreenRect client = s->last_client;
      bool in_client = pointer_local_.x >= client.left && pointer_local_.y >= client.top &&
                       pointer_local_.x < client.right && pointer_local_.y < client.bottom;
      if (!in_client) {
        pointer_press_in_frame_ = true;
        if (button == MouseButton::left) frame_button(*s, hit, true);
        return;
      }
    }
  } else if (!pressed) {
    if (buttons_down_ > 0) --buttons_down_;
    if (pointer_press_in_frame_) {
      if (buttons_down_ == 0) pointer_press_in_frame_ = false;
      if (button == MouseButton::left)
        if (Surface* at = find(pointer_press_surface_)) {
          bool still_over = at == s;
          frame_button(*at, still_over ? frame_hit(frame_layout(at->params), pointer_local_) : FrameHit::none,
                       false);
        }
      return;
    }
  } else if (pointer_press_in_frame_) {
    return;
  }
  Surface* target = find(pointer_press_surface_);
  if (!target) return;
  ScreenPoint local{pointer_screen_.x - target->params.client.left, pointer_screen_.y - target->params.client.top};
  if (sink()) sink_->input_button(target->id, local, pointer_screen_, button, pressed, time_ms);
}

void WaylandDriver::frame_button(Surface& s, FrameHit hit, bool pressed) {
  if (pressed) {
    if (hit == FrameHit::caption) {
      if (seat_) s.toplevel->begin_move(seat_->seat(), seat_->input_serial());
      return;
    }
    if (hit == FrameHit::close || hit == FrameHit::minimize) {
      s.pressed = hit;
      draw(s, nullptr, {});
    }
    return;
  }
  FrameHit was = s.pressed;
  if (was == FrameHit::none) return;
  s.pressed = FrameHit::none;
  draw(s, nullptr, {});
  // A button acts when it is released over itself, as the platform's caption buttons do.
  if (hit != was || !sink()) return;
  if (was == FrameHit::close) sink_->input_close_requested(s.id);
  if (was == FrameHit::minimize) sink_->input_minimized(s.id);
}

void WaylandDriver::keyboard_focus(wl_surface* surface, bool entered) {
  Surface* s = find(surface);
  if (entered)
    keyboard_surface_ = s ? s->id : 0;
  else if (!s || s->id == keyboard_surface_)
    keyboard_surface_ = 0;
}

void WaylandDriver::key(Key key, char32_t text, bool pressed, uint32_t time_ms) {
  if (Surface* s = find(keyboard_surface_); s && sink()) sink_->input_key(s->id, key, text, pressed, time_ms);
}

}  // namespace win32
