#include "gdi/font_engine.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <unordered_map>

#include "core/utf.h"
#include "text/font_config.h"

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

struct Engine {
  std::unordered_map<std::string, std::string> families;
  std::unordered_map<FontKey, std::shared_ptr<const ResolvedFont>, FontKeyHash> fonts;
  uint64_t next_id = 1;
};

Engine& engine() {
  // Immortal like the object tables: fonts may be used until the process ends.
  static Engine* instance = new Engine();
  return *instance;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

int default_em_pixels() { return (8 * screen_dpi() + 36) / 72; }

}  // namespace

void prepare_font_engine() { text::start_loading_font_config(); }

std::string family_for_face(const std::u16string& face) {
  Engine& e = engine();
  std::string name = utf8_of(face);
  std::string key = lower(name);
  auto it = e.families.find(key);
  if (it != e.families.end()) return it->second;
  std::string family = "sans-serif";
  if (!name.empty() && text::family_installed(name)) {
    family = name;
  } else {
    for (const char* candidate : substitutes)
      if (text::family_installed(candidate)) {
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

  text::FontRequest wanted;
  wanted.family = family_for_face(request.face);
  wanted.weight = weight;
  wanted.italic = request.italic;
  wanted.antialias = antialiased ? text::Antialias::gray : text::Antialias::none;
  // A negative height is the em size itself; a positive one is the cell (ascent plus
  // descent), so the em is found from the face's own proportions.
  wanted.pixel_size = std::abs(height);
  std::shared_ptr<const text::Typeface> typeface = text::typeface(wanted);
  if (!typeface) return nullptr;
  const text::LineMetrics& m = typeface->primary().metrics();
  if (height > 0 && m.ascent + m.descent > 0) {
    wanted.pixel_size = wanted.pixel_size * wanted.pixel_size / double(m.ascent + m.descent);
    typeface = text::typeface(wanted);
    if (!typeface) return nullptr;
  }

  auto font = std::make_shared<ResolvedFont>();
  font->id = e.next_id++;
  font->typeface = std::move(typeface);
  font->weight = weight;
  font->italic = request.italic;
  font->underline = request.underline;
  font->strike_out = request.strike_out;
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

const ResolvedFont* font_of(DeviceContext& dc) {
  Font* font = find_font(dc.font);
  if (!font) font = find_font(tables().stock[SYSTEM_FONT]);
  return font ? resolved(*font) : nullptr;
}

}  // namespace win32::gdi
