#include "text/typeface.h"

#include <cairo-ft.h>

#include <algorithm>
#include <list>

#include "text/font_config.h"

namespace win32::text {
namespace {

// The sorted list keeps a few faces of every script; far down it are faces that cover
// nothing the earlier ones do not.
constexpr int max_fallbacks_tried = 64;

// More distinct fonts than a program plausibly asks for; the least recently used goes.
constexpr size_t cache_capacity = 64;

FcPattern* make_pattern(const FontRequest& request) {
  FcPattern* pattern = FcPatternCreate();
  if (!request.family.empty())
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(request.family.c_str()));
  FcPatternAddDouble(pattern, FC_WEIGHT, FcWeightFromOpenTypeDouble(std::clamp(request.weight, 1, 1000)));
  FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddDouble(pattern, FC_PIXEL_SIZE, request.pixel_size);
  // Configuration rules choose by point size too; the layer's pixels are 96 to the inch.
  FcPatternAddDouble(pattern, FC_SIZE, request.pixel_size * 72.0 / 96.0);
  FcPatternAddDouble(pattern, FC_DPI, 96.0);
  FcConfigSubstitute(font_config(), pattern, FcMatchPattern);
  // The options the layer draws with become the pattern's where the configuration said
  // nothing, so that cairo reads the same choices back from the matched pattern.
  cairo_font_options_t* options = make_font_options(request.antialias);
  cairo_ft_font_options_substitute(options, pattern);
  cairo_font_options_destroy(options);
  FcDefaultSubstitute(pattern);
  return pattern;
}

}  // namespace

std::unique_ptr<Typeface> Typeface::open(const FontRequest& request) {
  FcConfig* config = font_config();
  if (!config) return nullptr;
  std::unique_ptr<Typeface> typeface(new Typeface());
  typeface->request_ = request;
  typeface->pattern_ = make_pattern(request);
  FcResult result = FcResultNoMatch;
  FcPattern* matched = FcFontMatch(config, typeface->pattern_, &result);
  if (!matched) return nullptr;
  typeface->primary_ = Face::open(matched, request.pixel_size, request.antialias);
  if (!typeface->primary_) return nullptr;
  return typeface;
}

Typeface::~Typeface() {
  fallbacks_.clear();
  primary_.reset();
  if (sorted_) FcFontSetDestroy(sorted_);
  if (pattern_) FcPatternDestroy(pattern_);
}

const Face& Typeface::face_for(char32_t c) const {
  if (primary_->has_char(c)) return *primary_;
  auto found = chosen_.find(c);
  if (found != chosen_.end()) return *found->second;
  const Face* face = fallback_for(c);
  chosen_.emplace(c, face ? face : primary_.get());
  return face ? *face : *primary_;
}

const Face* Typeface::fallback_for(char32_t c) const {
  FcConfig* config = font_config();
  if (!sorted_made_) {
    sorted_made_ = true;
    FcResult result = FcResultNoMatch;
    sorted_ = FcFontSort(config, pattern_, FcTrue, nullptr, &result);
  }
  if (!sorted_) return nullptr;
  const int count = std::min(sorted_->nfont, max_fallbacks_tried);
  for (int i = 0; i < count; ++i) {
    FcCharSet* charset = nullptr;
    if (FcPatternGetCharSet(sorted_->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch ||
        !FcCharSetHasChar(charset, FcChar32(c)))
      continue;
    auto& face = fallbacks_[i];
    if (!face) {
      FcPattern* prepared = FcFontRenderPrepare(config, pattern_, sorted_->fonts[i]);
      if (prepared) face = Face::open(prepared, request_.pixel_size, request_.antialias);
      if (!face) continue;
    }
    return face.get();
  }
  return nullptr;
}

bool family_installed(const std::string& family) {
  FcConfig* config = font_config();
  if (!config) return false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = FcFontList(config, pattern, objects);
  bool found = set && set->nfont > 0;
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

std::shared_ptr<const Typeface> typeface(const FontRequest& request) {
  using Entry = std::pair<FontRequest, std::shared_ptr<const Typeface>>;
  // Immortal like the configuration: a typeface may be asked for until the process ends.
  static auto* entries = new std::list<Entry>();  // most recently used first
  for (auto it = entries->begin(); it != entries->end(); ++it) {
    if (it->first == request) {
      entries->splice(entries->begin(), *entries, it);
      return entries->front().second;
    }
  }
  std::shared_ptr<const Typeface> made = Typeface::open(request);
  if (!made) return nullptr;
  if (entries->size() >= cache_capacity) entries->pop_back();
  entries->emplace_front(request, made);
  return made;
}

}  // namespace win32::text

// gcc says it builds with AddressSanitizer through a macro, clang through a feature test.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define W32_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(W32_ADDRESS_SANITIZER)
// fontconfig links a pattern to its elements by an offset from the pattern rather than a
// pointer, so a leak checker takes the patterns that the typefaces hold for as long as the
// process lives for lost memory. It is defined here, with the typefaces, so that every
// program that opens one links it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
