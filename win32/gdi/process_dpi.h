// The DPI the process sees: 96 until it calls SetProcessDPIAware, the display's own DPI
// afterwards. GDI's LOGPIXELSX reads it, and so do the window manager's metrics above it;
// the awareness lives here, at the bottom, so that GDI never reaches up into the window layer.
#pragma once

namespace win32 {

int effective_dpi();
bool process_dpi_aware();
void set_process_dpi_aware();
// Forgets the awareness (a new test session).
void reset_dpi_awareness();
// Scales a 96-DPI length to the effective DPI, rounding to the nearest pixel.
int scale_for_dpi(int value_at_96);

}  // namespace win32
