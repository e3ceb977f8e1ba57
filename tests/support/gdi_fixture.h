// A small world for GDI tests: a headless screen at a chosen DPI seen by a DPI-aware
// process, an empty call trace, and the check at the end that the test left no GDI object
// alive.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>

#include "testing/gdi_testing.h"

namespace gdi_test {

class GdiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Replaces the headless screen, e.g. to draw at another DPI, and makes the process
  // DPI-aware so that it sees that DPI.
  static void use_screen_dpi(int dpi);
};

// Owners that release in the test's scope, so a failing assertion leaks nothing.
struct MemoryDc {
  HDC dc;
  explicit MemoryDc(HDC compatible = nullptr) : dc(CreateCompatibleDC(compatible)) {}
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  ~MemoryDc() {
    if (dc) DeleteDC(dc);
  }
};

template <typename H>
struct GdiObject {
  H handle;
  explicit GdiObject(H h) : handle(h) {}
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  ~GdiObject() {
    if (handle) DeleteObject(handle);
  }
};

// A colour bitmap of the given size selected into a memory DC, filled with `background`;
// the bitmap is deselected before both are freed.
struct Canvas {
  MemoryDc memory;
  HBITMAP bitmap;
  HGDIOBJ previous;
  Canvas(int width, int height, COLORREF background);
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  ~Canvas();
  HDC dc() const { return memory.dc; }
  win32::testing::Pixels pixels() const { return win32::testing::bitmap_pixels(bitmap); }
};

}  // namespace gdi_test
