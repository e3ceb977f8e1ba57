#include "support/gdi_fixture.h"

#include "driver/headless/headless_driver.h"
#include "gdi/process_dpi.h"
#include "gdi/window_dc.h"

namespace gdi_test {

void GdiTest::SetUp() {
  use_screen_dpi(96);
  win32::testing::start_gdi_trace();
  SetLastError(ERROR_SUCCESS);
}

void GdiTest::TearDown() {
  win32::testing::stop_gdi_trace();
  win32::testing::clear_gdi_trace();
  EXPECT_EQ(win32::testing::gdi_live_objects(), win32::testing::GdiCounts{}) << "the test left GDI objects alive";
  win32::reset_dpi_awareness();
}

void GdiTest::use_screen_dpi(int dpi) {
  win32::install_display_driver(std::make_unique<win32::HeadlessDriver>(1920, 1080, dpi));
  // Only a DPI-aware process sees the display's own DPI, as the program makes itself.
  SetProcessDPIAware();
}

Canvas::Canvas(int width, int height, COLORREF background) {
  // A bitmap compatible with a fresh memory DC would be monochrome; colour comes from the
  // screen DC's format.
  HDC screen = win32::gdi::create_window_dc(nullptr, win32::gdi::WindowTarget{});
  bitmap = CreateCompatibleBitmap(screen, width, height);
  win32::gdi::release_window_dc(screen);
  previous = SelectObject(memory.dc, bitmap);
  GdiObject<HBRUSH> brush(CreateSolidBrush(background));
  RECT all{0, 0, width, height};
  FillRect(memory.dc, &all, brush.handle);
}

Canvas::~Canvas() {
  SelectObject(memory.dc, previous);
  DeleteObject(bitmap);
}

}  // namespace gdi_test
