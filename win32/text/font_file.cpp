#include "text/font_file.h"

#include <cairo-ft.h>

#include <map>

namespace win32::text {
namespace {

struct Key {
  std::string file;
  int index;
  GlyphLoading loading;
  auto operator<=>(const Key&) const = default;
};

FT_Library freetype() {
  // Immortal, as the faces made with it.
  static FT_Library library = [] {
    FT_Library made = nullptr;
    return FT_Init_FreeType(&made) == 0 ? made : nullptr;
  }();
  return library;
}

hb_blob_t* mapped(const std::string& file) {
  static auto* blobs = new std::map<std::string, hb_blob_t*>();
  auto found = blobs->find(file);
  if (found != blobs->end()) return found->second;
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.c_str());
  if (blob) blobs->emplace(file, blob);
  return blob;
}

}  // namespace

const FontFile* font_file(const std::string& file, int index, const GlyphLoading& loading) {
  // Immortal like the configuration: faces may be opened until the process ends.
  static auto* files = new std::map<Key, FontFile>();
  Key key{file, index, loading};
  auto found = files->find(key);
  if (found != files->end()) return &found->second;

  FT_Library library = freetype();
  hb_blob_t* blob = mapped(file);
  if (!library || !blob) return nullptr;
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob, &length);
  // Each way of loading glyphs gets a FreeType face of its own, as cairo keeps one font
  // face per FreeType face and load flags and would otherwise share its synthesis.
  FT_Face ft_face = nullptr;
  if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(data), FT_Long(length), index, &ft_face) != 0)
    return nullptr;
  int load_flags = FT_LOAD_DEFAULT;
  if (loading.autohint) load_flags |= FT_LOAD_FORCE_AUTOHINT;
  if (!loading.embedded_bitmaps) load_flags |= FT_LOAD_NO_BITMAP;
  cairo_font_face_t* cairo_face = cairo_ft_font_face_create_for_ft_face(ft_face, load_flags);
  if (cairo_font_face_status(cairo_face) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(cairo_face);
    FT_Done_Face(ft_face);
    return nullptr;
  }
  if (loading.embolden) cairo_ft_font_face_set_synthesize(cairo_face, CAIRO_FT_SYNTHESIZE_BOLD);

  FontFile& made = (*files)[key];
  made.hb_face = hb_face_create(blob, unsigned(index));
  made.cairo_face = cairo_face;
  return &made;
}

}  // namespace win32::text
