// Writes 0xRRGGBB pixels as an opaque PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace render_screen {

// Answers false after writing the reason to stderr.
bool write_png(const std::string& path, int width, int height, const std::vector<uint32_t>& rgb);

}  // namespace render_screen
