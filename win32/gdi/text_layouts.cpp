/*
 * Looks a text up in a hash index whose values point into a list ordered by use. A hit moves its
 * entry to the front; a miss drops the last entry if the cache is full, then shapes the text and
 * stores it in both. List and index must always change together.
 */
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
  text::TextLayout layout;
};

struct Cache {
  std::list<Entry> entries;  // most recently used first
  std::unordered_map<LayoutKey, std::list<Entry>::iterator, LayoutKeyHash> index;
};

Cache& cache() {
  // Immortal, as the typefaces the layouts use.
  static Cache* instance = new Cache();
  return *instance;
}

text::TextLayout shape(const ResolvedFont& font, std::u16string_view text, UINT format, int wrap_width) {
  const bool single_line = (format & DT_SINGLELINE) != 0;
  PrefixedText prepared = prepare_text(text, (format & DT_NOPREFIX) == 0, single_line);
  text::LayoutOptions options;
  options.wrap_width = wrap_width;
  options.single_line = single_line;
  // Centring wins when both alignment bits are set.
  options.align = (format & DT_CENTER) ? text::Align::center : (format & DT_RIGHT) ? text::Align::right : text::Align::left;
  options.underlined = std::move(prepared.underlined);
  options.underline = font.underline;
  options.strike_out = font.strike_out;
  return text::TextLayout(font.typeface, std::move(prepared.utf8), options);
}

}  // namespace

const text::TextLayout& shaped_text(const ResolvedFont& font, std::u16string_view text, UINT format, int wrap_width) {
  Cache& c = cache();
  // Masking the format lets calls that differ only in bits such as DT_VCENTER share one layout.
  LayoutKey key{font.id, std::u16string(text), format & layout_format_bits, wrap_width};
  auto found = c.index.find(key);
  if (found != c.index.end()) {
    // Splicing relinks the node without moving it, so the iterator in the index stays valid.
    c.entries.splice(c.entries.begin(), c.entries, found->second);
    return found->second->layout;
  }
  if (c.entries.size() >= capacity) {
    // The index entry goes first, because its key is read from the list entry that the next line
    // destroys.
    c.index.erase(c.entries.back().key);
    c.entries.pop_back();
  }
  c.entries.push_front(Entry{key, shape(font, text, format, wrap_width)});
  // The key was copied into the entry above, so the original can be moved here.
  c.index.emplace(std::move(key), c.entries.begin());
  return c.entries.front().layout;
}

}  // namespace win32::gdi
