// The demo screen drawn directly with cairo and pango, element by element, with no Win32
// in between. It is what the program's repaint is measured against: the same rectangles,
// colours, faces, pixel sizes and text placement, at a given scale.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <map>
#include <string>
#include <tuple>

namespace reference {

// What the screen shows that the user can change.
struct SceneState {
  int selected_mode = 0;
  int delay_index = 0;
  int format_index = 0;
  std::string status = "Choose a mode and press the capture button.";
};

// A rectangle in logical pixels, right and bottom exclusive.
struct Rect {
  int left, top, right, bottom;
};

struct Colour {
  double r, g, b;
};

constexpr Colour rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

enum class LayoutReuse {
  // A font description and a layout are made and freed for every text of every frame, as
  // a program would that keeps nothing between frames.
  per_frame,
  // Each distinct (text, pixel size, weight) is shaped once and its layout kept.
  cached,
};

class Scene {
 public:
  Scene(float scale, LayoutReuse reuse);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  int device_width() const { return to_device(500); }
  int device_height() const { return to_device(650); }
  int to_device(int logical) const { return static_cast<int>(static_cast<float>(logical) * scale_ + 0.5f); }

  // Draws the whole screen on `cr`, whose origin is the client area's top-left corner.
  void draw(cairo_t* cr, const SceneState& state);

 private:
  struct ShapedText {
    PangoLayout* layout = nullptr;
    int width = 0;
    int height = 0;
  };
  using TextKey = std::tuple<std::string, int, int>;

  void round_rect(cairo_t* cr, Rect rect, int corner, Colour fill, Colour border);
  void text(cairo_t* cr, const std::string& text, Rect rect, int size, Colour colour, int weight, bool centred);
  void option_card(cairo_t* cr, Rect r, const std::string& label, const std::string& value);
  void recent_item(cairo_t* cr, int top, const std::string& name, const std::string& time, Colour thumbnail);
  ShapedText shape(cairo_t* cr, const std::string& text, int pixel_size, int weight);

  float scale_;
  LayoutReuse reuse_;
  int pen_width_;
  cairo_font_options_t* font_options_;
  PangoContext* context_ = nullptr;  // cached mode only
  std::map<TextKey, ShapedText> shaped_;
};

}  // namespace reference
