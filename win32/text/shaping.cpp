#include "text/shaping.h"

#include "core/utf.h"

namespace win32::text {
namespace {

// Rounds 64ths of a pixel to the nearest pixel, halves upward: 96 (1.5 pixels) gives 2, and -96
// gives -1.
int whole_pixels(hb_position_t value) { return int((value + 32) >> 6); }

bool control(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// Marks and joiners stay with the face of the character before them, so that a base and
// its accents are drawn by one face.
bool attaches_to_previous(char32_t c) {
  switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
      return true;
    default:
      // The zero width joiner is a format character, not a mark, so the category test above misses
      // it.
      return c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F);
  }
}

struct Run {
  unsigned begin;
  unsigned end;
  const Face* face;
};

std::vector<Run> runs_of(const Typeface& typeface, std::string_view text) {
  std::vector<Run> runs;
  for (size_t i = 0; i < text.size();) {
    const unsigned begin = unsigned(i);
    const char32_t c = next_code_point(text, i);
    // A control character or mark stays in the current run; only at the start of the paragraph
    // must it look up a face itself.
    const Face* face = !runs.empty() && (control(c) || attaches_to_previous(c)) ? runs.back().face
                                                                                 : &typeface.face_for(c);
    if (!runs.empty() && runs.back().face == face)
      runs.back().end = unsigned(i);
    else
      runs.push_back(Run{begin, unsigned(i), face});
  }
  return runs;
}

void shape_run(const Run& run, std::string_view text, hb_buffer_t* buffer, ShapedParagraph& out) {
  hb_buffer_clear_contents(buffer);
  // The whole paragraph goes in as context, so that joining and kerning see across runs.
  hb_buffer_add_utf8(buffer, text.data(), int(text.size()), run.begin, int(run.end - run.begin));
  hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(run.face->hb_font(), buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
  const size_t first_cluster = out.clusters.size();
  out.clusters.reserve(first_cluster + count);
  out.glyphs.reserve(out.glyphs.size() + count);
  bool drawn = true;  // whether the current cluster's glyphs are drawn
  for (unsigned g = 0; g < count; ++g) {
    if (out.clusters.size() == first_cluster || out.clusters.back().begin != infos[g].cluster) {
      Cluster cluster;
      cluster.begin = infos[g].cluster;
      cluster.face = run.face;
      cluster.first_glyph = unsigned(out.glyphs.size());
      size_t at = cluster.begin;
      const char32_t c = next_code_point(text, at);
      cluster.tab = c == u'\t';
      // Tabs and other control characters take no glyph: the font would draw a missing-glyph box.
      drawn = !control(c);
      if (out.clusters.size() > first_cluster) out.clusters.back().end = cluster.begin;
      out.clusters.push_back(cluster);
    }
    if (!drawn) continue;
    Cluster& cluster = out.clusters.back();
    const int pen = cluster.advance;
    cluster.advance += whole_pixels(positions[g].x_advance);
    out.glyphs.push_back(ShapedGlyph{infos[g].codepoint, pen + whole_pixels(positions[g].x_offset),
                                     -whole_pixels(positions[g].y_offset)});
    ++cluster.glyph_count;
  }
  if (out.clusters.size() > first_cluster) out.clusters.back().end = run.end;
}

// One buffer for every paragraph a thread shapes: its storage, grown to the longest text
// so far, is then allocated once instead of for each text drawn.
class ShapingBuffer {
 public:
  ShapingBuffer() : buffer_(hb_buffer_create()) {}
  ~ShapingBuffer() { hb_buffer_destroy(buffer_); }
  ShapingBuffer(const ShapingBuffer&) = delete;
  ShapingBuffer& operator=(const ShapingBuffer&) = delete;
  hb_buffer_t* get() const { return buffer_; }

 private:
  hb_buffer_t* buffer_;
};

}  // namespace

ShapedParagraph shape_paragraph(const Typeface& typeface, std::string_view text) {
  ShapedParagraph out;
  if (text.empty()) return out;
  static thread_local ShapingBuffer buffer;
  for (const Run& run : runs_of(typeface, text)) shape_run(run, text, buffer.get(), out);
  return out;
}

}  // namespace win32::text
