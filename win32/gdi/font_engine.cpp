#include "gdi/font_engine.h"

#include <fontconfig/fontconfig.h>
#include <hb.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <unordered_map>

#include "core/utf.h"

namespace win32::gdi {
namespace {

// Faces tried, in order, for a face the system lacks: first metric-compatible stand-ins
// for the platform's UI face, then widely installed sans faces.
constexpr const char* substitutes[] = {"Selawik", "Open Sans", "Noto Sans", "DejaVu Sans"};

// More distinct requests than a program plausibly makes; past it the cache starts afresh
// (fonts in use keep their resolution alive).
constexpr size_t max_cached_fonts = 256;

struct FontKey {
  std::string face;  // lower case
  int height;
  int weight;
  bool italic;
  bool underline;
  bool strike_out;
  bool antialiased;
  bool operator==(const FontKey&) const = default;
};

struct FontKeyHash {
  size_t operator()(const FontKey& k) const {
    size_t h = std::hash<std::string>()(k.face);
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(size_t(k.height));
    mix(size_t(k.weight));
    mix(size_t(k.italic) | size_t(k.underline) << 1 | size_t(k.strike_out) << 2 | size_t(k.antialiased) << 3);
    return h;
  }
};

PangoContext* make_context(PangoFontMap* map, cairo_antialias_t antialias) {
  PangoContext* context = pango_font_map_create_context(map);
  cairo_font_options_t* options = cairo_font_options_create();
  // Grey-scale anti-aliasing only: colour fringes would make text colours depend on the
  // glyph's position. Slight hinting with hinted metrics keeps stems and baselines on
  // whole pixels, so small UI text stays crisp.
  cairo_font_options_set_antialias(options, antialias);
  cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(context, TRUE);
  // Laying out Latin text asks for fonts in a language that covers the script, the C
  // locale's language does not; the context says so from the start, so that the font
  // loaded to resolve a face is the one the layouts then find ready.
  PangoLanguage* language = pango_language_get_default();
  if (!pango_language_includes_script(language, PANGO_SCRIPT_LATIN))
    language = pango_script_get_sample_language(PANGO_SCRIPT_LATIN);
  pango_context_set_language(context, language);
  return context;
}

struct Engine {
  PangoFontMap* map = nullptr;
  PangoContext* gray = nullptr;
  PangoContext* aliased = nullptr;
  std::unordered_map<std::string, std::string> families;
  std::unordered_map<FontKey, std::shared_ptr<const ResolvedFont>, FontKeyHash> fonts;
  uint64_t next_id = 1;
};

Engine& engine() {
  // Immortal like the object tables: fonts may be used until the process ends.
  static Engine* instance = [] {
    auto* e = new Engine();
    e->map = pango_cairo_font_map_new();
    e->gray = make_context(e->map, CAIRO_ANTIALIAS_GRAY);
    e->aliased = make_context(e->map, CAIRO_ANTIALIAS_NONE);
    return e;
  }();
  return *instance;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

bool installed(const std::string& family) {
  FcConfig* config = pango_fc_font_map_get_config(PANGO_FC_FONT_MAP(engine().map));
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

// Loads the description's font to learn what pango really draws with.
void describe(ResolvedFont& font, PangoContext* context) {
  PangoFont* loaded = pango_font_map_load_font(engine().map, context, font.description);
  if (!loaded) return;
  PangoFontDescription* actual = pango_font_describe(loaded);
  if (const char* family = pango_font_description_get_family(actual)) font.family = family;
  pango_font_description_free(actual);
  // The face's own extents, rounded out as pango rounds its metrics: asking pango for the
  // metrics shapes a sample text in every fallback font, which costs more than the font.
  hb_font_extents_t extents{};
  hb_font_get_h_extents(pango_font_get_hb_font(loaded), &extents);
  font.ascent = PANGO_PIXELS_CEIL(extents.ascender);
  font.descent = PANGO_PIXELS_CEIL(-extents.descender);
  g_object_unref(loaded);
}

int default_em_pixels() { return (8 * screen_dpi() + 36) / 72; }

}  // namespace

void prepare_font_engine() { engine(); }

std::string family_for_face(const std::u16string& face) {
  Engine& e = engine();
  std::string name = utf8_of(face);
  std::string key = lower(name);
  auto it = e.families.find(key);
  if (it != e.families.end()) return it->second;
  std::string family;
  if (!name.empty() && installed(name)) {
    family = name;
  } else {
    for (const char* candidate : substitutes)
      if (installed(candidate)) {
        family = candidate;
        break;
      }
  }
  e.families.emplace(key, family);
  return family;
}

std::shared_ptr<const ResolvedFont> resolve_font(const FontRequest& request) {
  Engine& e = engine();
  const bool antialiased = request.quality != NONANTIALIASED_QUALITY;
  const int height = request.height != 0 ? request.height : -default_em_pixels();
  const int weight = std::clamp(request.weight == FW_DONTCARE ? FW_NORMAL : request.weight, 100, 1000);
  FontKey key{lower(utf8_of(request.face)), height, weight, request.italic, request.underline, request.strike_out,
              antialiased};
  auto it = e.fonts.find(key);
  if (it != e.fonts.end()) return it->second;

  auto font = std::make_shared<ResolvedFont>();
  font->id = e.next_id++;
  font->context = antialiased ? e.gray : e.aliased;
  font->weight = weight;
  font->italic = request.italic;
  font->underline = request.underline;
  font->strike_out = request.strike_out;
  std::string family = family_for_face(request.face);
  font->description = pango_font_description_new();
  pango_font_description_set_family(font->description, family.empty() ? "Sans" : family.c_str());
  pango_font_description_set_weight(font->description, PangoWeight(weight));
  pango_font_description_set_style(font->description, request.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // A negative height is the em size itself; a positive one is the cell (ascent plus
  // descent), so the em is found from the face's own proportions.
  double em = std::abs(height);
  pango_font_description_set_absolute_size(font->description, em * PANGO_SCALE);
  describe(*font, font->context);
  if (height > 0 && font->ascent + font->descent > 0) {
    em = em * em / double(font->ascent + font->descent);
    pango_font_description_set_absolute_size(font->description, em * PANGO_SCALE);
    describe(*font, font->context);
  }
  font->em_pixels = em;

  if (e.fonts.size() >= max_cached_fonts) e.fonts.clear();
  e.fonts.emplace(std::move(key), font);
  return font;
}

const ResolvedFont* resolved(Font& font) {
  if (font.stock) {
    int dpi = screen_dpi();
    if (font.resolved && font.resolved_dpi == dpi) return font.resolved.get();
    // Stock fonts are sized in points and follow the screen's DPI.
    font.request.height = -((font.stock_points * dpi + 36) / 72);
    font.resolved = resolve_font(font.request);
    font.resolved_dpi = dpi;
    return font.resolved.get();
  }
  if (!font.resolved) font.resolved = resolve_font(font.request);
  return font.resolved.get();
}

const ResolvedFont& font_of(DeviceContext& dc) {
  Font* font = find_font(dc.font);
  if (!font) font = find_font(tables().stock[SYSTEM_FONT]);
  return *resolved(*font);
}

}  // namespace win32::gdi

// gcc says it builds with AddressSanitizer through a macro, clang through a feature test.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define W32_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(W32_ADDRESS_SANITIZER)
// fontconfig links a pattern to its elements by an offset from the pattern rather than a
// pointer, so a leak checker takes every pattern that pango caches for as long as the
// process lives for lost memory.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
