// The window of a bare cairo program, for the references: its pixels in a client-side image
// and the screen it presents them to, as the headless screen keeps a copy of each frame.
#pragma once

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "reference_scene.h"

namespace bench {

struct SurfaceDestroyer {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDestroyer {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using CairoContext = std::unique_ptr<cairo_t, ContextDestroyer>;

class ReferenceWindow {
 public:
  explicit ReferenceWindow(const reference::Scene& scene)
      : image_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, scene.device_width(), scene.device_height())),
        screen_(static_cast<size_t>(cairo_image_surface_get_stride(image_.get())) *
                static_cast<size_t>(scene.device_height()) / sizeof(uint32_t)) {}

  cairo_surface_t* image() const { return image_.get(); }
  CairoContext context() const { return CairoContext(cairo_create(image_.get())); }

  void present() {
    cairo_surface_flush(image_.get());
    std::memcpy(screen_.data(), cairo_image_surface_get_data(image_.get()), screen_.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(screen_.data());
  }

 private:
  std::unique_ptr<cairo_surface_t, SurfaceDestroyer> image_;
  std::vector<uint32_t> screen_;
};

}  // namespace bench
