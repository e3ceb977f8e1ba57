// The mnemonic-prefix rule of DrawTextW: "&&" stands for one "&", and a single "&" is not
// drawn but underlines the character after it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace win32::gdi {

struct PrefixedText {
  std::string utf8;
  // Byte ranges [begin, end) of utf8 to underline.
  std::vector<std::pair<unsigned, unsigned>> underlined;
};

// `prefixes` false keeps every "&"; `single_line` drops carriage returns and line feeds,
// which do not break a single line.
PrefixedText prepare_text(std::u16string_view text, bool prefixes, bool single_line);

}  // namespace win32::gdi
