#include "gdi/text_layouts.h"

#include <list>
#include <unordered_map>

#include "gdi/text_prefix.h"

namespace win32::gdi {
namespace {

// Enough for every text of a few screens; each entry is a few kilobytes.
constexpr size_t capacity = 512;

struct LayoutKey {
  uint64_t font_id;
  std::u16string text;
  UINT format;
  int wrap_width;
  bool operator==(const LayoutKey&) const = default;
};

struct LayoutKeyHash {
  size_t operator()(const LayoutKey& k) const {
    size_t h = std::hash<std::u16string>()(k.text);
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(size_t(k.font_id));
    mix(size_t(k.format));
    mix(size_t(k.wrap_width));
    return h;
  }
};

struct Entry {
  LayoutKey key;
  ShapedText shaped;
  Entry(LayoutKey k, ShapedText s) : key(std::move(k)), shaped(s) {}
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;
  ~Entry() {
    if (shaped.layout) g_object_unref(shaped.layout);
  }
};

struct Cache {
  std::list<Entry> entries;  // most recently used first
  std::unordered_map<LayoutKey, std::list<Entry>::iterator, LayoutKeyHash> index;
};

Cache& cache() {
  // Immortal, as the font engine whose contexts the layouts use.
  static Cache* instance = new Cache();
  return *instance;
}

ShapedText shape(const ResolvedFont& font, std::u16string_view text, UINT format, int wrap_width) {
  const bool single_line = (format & DT_SINGLELINE) != 0;
  PrefixedText prepared = prepare_text(text, (format & DT_NOPREFIX) == 0, single_line);
  PangoLayout* layout = pango_layout_new(font.context);
  pango_layout_set_font_description(layout, font.description);
  pango_layout_set_text(layout, prepared.utf8.data(), int(prepared.utf8.size()));
  PangoAttrList* attributes = pango_attr_list_new();
  for (auto [begin, end] : prepared.underlined) {
    PangoAttribute* underline = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
    underline->start_index = begin;
    underline->end_index = end;
    pango_attr_list_insert(attributes, underline);
  }
  if (font.underline) pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  if (font.strike_out) pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
  pango_layout_set_attributes(layout, attributes);
  pango_attr_list_unref(attributes);
  if (wrap_width >= 0) {
    pango_layout_set_width(layout, wrap_width * PANGO_SCALE);
    // Lines break between words only; a word longer than the line runs past it and is
    // clipped, as on the platform.
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
  }
  if (format & DT_CENTER)
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  else if (format & DT_RIGHT)
    pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  return ShapedText{layout, logical.x, logical.y, logical.width, logical.height};
}

}  // namespace

const ShapedText& shaped_text(const ResolvedFont& font, std::u16string_view text, UINT format, int wrap_width) {
  Cache& c = cache();
  LayoutKey key{font.id, std::u16string(text), format & layout_format_bits, wrap_width};
  auto found = c.index.find(key);
  if (found != c.index.end()) {
    c.entries.splice(c.entries.begin(), c.entries, found->second);
    return found->second->shaped;
  }
  if (c.entries.size() >= capacity) {
    c.index.erase(c.entries.back().key);
    c.entries.pop_back();
  }
  c.entries.emplace_front(key, shape(font, text, format, wrap_width));
  c.index.emplace(std::move(key), c.entries.begin());
  return c.entries.front().shaped;
}

}  // namespace win32::gdi
