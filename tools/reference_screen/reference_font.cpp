#include "reference_font.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <iterator>

namespace reference {
namespace {

// The faces tried for "Segoe UI", in order: the face itself, close humanist sans faces,
// then the common sans faces a Debian system is sure to have.
constexpr const char* ui_font_candidates[] = {"Segoe UI", "Selawik", "Open Sans", "Noto Sans", "DejaVu Sans"};

// fontconfig always answers a match, so a family counts as present only when the match
// carries exactly that family name.
bool fontconfig_has(const char* family) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  bool found = false;
  if (match) {
    FcChar8* matched = nullptr;
    for (int i = 0; !found && FcPatternGetString(match, FC_FAMILY, i, &matched) == FcResultMatch; ++i)
      found = strcasecmp(reinterpret_cast<const char*>(matched), family) == 0;
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return found;
}

std::string resolve() {
  for (const char* candidate : ui_font_candidates)
    if (fontconfig_has(candidate)) return candidate;
  return ui_font_candidates[std::size(ui_font_candidates) - 1];
}

}  // namespace

const std::string& ui_font_family() {
  static const std::string family = resolve();
  return family;
}

}  // namespace reference
