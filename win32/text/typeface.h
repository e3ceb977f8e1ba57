// A requested font: the face fontconfig matches for a family, weight, slant and pixel size,
// and behind it fontconfig's sorted list of the other faces, which lend the characters the
// first one lacks, as the platform's font linking does.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "text/face.h"

namespace win32::text {

struct FontRequest {
  std::string family;  // a family or a fontconfig alias ("sans-serif"); empty for the default
  int weight = 400;    // 100 (thin) to 1000, as OpenType weights
  bool italic = false;
  double pixel_size = 12;  // pixels per em
  Antialias antialias = Antialias::gray;
  bool operator==(const FontRequest&) const = default;
};

class Typeface {
 public:
  // Null when fontconfig finds no face at all.
  static std::unique_ptr<Typeface> open(const FontRequest& request);
  ~Typeface();
  Typeface(const Typeface&) = delete;
  Typeface& operator=(const Typeface&) = delete;

  const Face& primary() const { return *primary_; }
  // The face to draw `c` with: the primary face when it has the character, else the first
  // face of the sorted list that has it, else the primary face (which draws its own
  // replacement glyph).
  const Face& face_for(char32_t c) const;

 private:
  Typeface() = default;
  const Face* fallback_for(char32_t c) const;

  FontRequest request_;
  FcPattern* pattern_ = nullptr;  // the request after substitution, for the sorted list
  std::unique_ptr<Face> primary_;
  // Made at the first character the primary face lacks; most texts never need them.
  mutable FcFontSet* sorted_ = nullptr;
  mutable bool sorted_made_ = false;
  mutable std::unordered_map<int, std::unique_ptr<Face>> fallbacks_;  // by index in sorted_
  mutable std::unordered_map<char32_t, const Face*> chosen_;
};

// True when fontconfig lists a face of exactly this family.
bool family_installed(const std::string& family);

// The typeface of a request, shared: requests are answered from a bounded cache, so
// asking again for a font in use is cheap. Null as Typeface::open.
std::shared_ptr<const Typeface> typeface(const FontRequest& request);

}  // namespace win32::text
