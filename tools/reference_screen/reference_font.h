// Picks the font family the reference drawing uses for "Segoe UI": the first family of the
// same substitution list the layer follows that fontconfig actually has.
#pragma once

#include <string>

namespace reference {

// The family name to hand to pango, e.g. "Open Sans" on a system without "Segoe UI".
// Resolved once per process; an empty answer never happens (the last entry of the list is
// returned when fontconfig knows none of them, and pango then picks its own fallback).
const std::string& ui_font_family();

}  // namespace reference
