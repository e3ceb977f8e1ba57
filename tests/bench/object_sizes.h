// The font both sides of the object benchmarks make: the screen's option values at 144 DPI,
// an em of 21 device pixels, as the Painter asks for it.
#pragma once

namespace bench {

constexpr int font_pixels = 21;

}  // namespace bench
