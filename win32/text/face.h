// One font face at one pixel size, ready to shape and draw: the fontconfig pattern it was
// matched as, the cairo scaled font that draws its glyphs and the harfbuzz font that
// shapes text in it, with the line metrics that text laid out in it uses.
#pragma once

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <hb.h>

#include <memory>
#include <string>

namespace win32::text {

enum class Antialias { gray, none };

// Whole pixels, as hinted metrics give them: the baseline and the lines above and below it
// sit on pixel boundaries.
struct LineMetrics {
  int ascent = 0;   // above the baseline
  int descent = 0;  // below the baseline
  // Tops (measured down from the baseline, so above it is negative) and thicknesses.
  int underline_top = 0;
  int underline_thickness = 0;
  int strike_top = 0;
  int strike_thickness = 0;
};

class Face {
 public:
  // Opens the face of `pattern` (a pattern fontconfig matched and prepared; adopted) at
  // `pixel_size` pixels per em; null when the file cannot be read.
  static std::unique_ptr<Face> open(FcPattern* pattern, double pixel_size, Antialias antialias);
  ~Face();
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

  bool has_char(char32_t c) const;
  const std::string& family() const { return family_; }
  double pixel_size() const { return pixel_size_; }
  const LineMetrics& metrics() const { return metrics_; }
  cairo_scaled_font_t* scaled_font() const { return scaled_; }
  hb_font_t* hb_font() const { return hb_font_; }

 private:
  Face() = default;
  FcPattern* pattern_ = nullptr;
  FcCharSet* charset_ = nullptr;  // the pattern's
  cairo_font_face_t* cairo_face_ = nullptr;
  cairo_scaled_font_t* scaled_ = nullptr;
  hb_font_t* hb_font_ = nullptr;
  std::string family_;
  double pixel_size_ = 0;
  LineMetrics metrics_;
};

// The options that every text is drawn with: see face.cpp.
cairo_font_options_t* make_font_options(Antialias antialias);

}  // namespace win32::text
