/*
 * Reads the double-click time and the DPI from the desktop's XSETTINGS property.
 * request_settings_owner only sends the question of who owns the settings selection;
 * receive_settings later collects that answer, so other requests can go out in between. It then
 * fetches the owner's property in a round trip of its own and searches the bytes once for each
 * setting. A missing owner, malformed data or an out-of-range value leaves a setting empty.
 */
#include "driver/x11/x11_xsettings.h"

#include "driver/x11/x11_reply.h"

namespace win32 {
namespace {

// A cursor over the property's bytes. Each read checks what remains before moving, so pos_ never
// passes the end and the subtraction cannot wrap.
class Reader {
 public:
  Reader(std::string_view data, bool big_endian) : data_(data), big_(big_endian) {}
  bool skip(size_t n) {
    if (data_.size() - pos_ < n) return false;
    pos_ += n;
    return true;
  }
  std::optional<uint32_t> u32() { return number(4); }
  std::optional<uint32_t> u16() { return number(2); }
  std::optional<std::string_view> bytes(size_t n) {
    if (data_.size() - pos_ < n) return std::nullopt;
    std::string_view s = data_.substr(pos_, n);
    pos_ += n;
    return s;
  }

 private:
  std::optional<uint32_t> number(size_t n) {
    if (data_.size() - pos_ < n) return std::nullopt;
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) {
      // The most significant byte is taken first: bytes 01 02 give 0x0102 when big_ is set, else
      // 0x0201.
      uint32_t byte = uint8_t(data_[pos_ + (big_ ? i : n - 1 - i)]);
      v = (v << 8) | byte;
    }
    pos_ += n;
    return v;
  }
  std::string_view data_;
  bool big_;
  size_t pos_ = 0;
};

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
size_t padded(size_t n) { return (n + 3) & ~size_t(3); }

}  // namespace

// Walks the records in order and stops at the first integer with this name; a string or colour of
// the same name is passed over.
std::optional<int32_t> parse_xsettings_int(std::string_view data, std::string_view name) {
  enum : uint8_t { type_integer = 0, type_string = 1, type_color = 2 };
  if (data.empty()) return std::nullopt;
  Reader r(data, data[0] != 0);  // LSBFirst is 0, MSBFirst is 1
  if (!r.skip(4) || !r.skip(4)) return std::nullopt;  // byte order and padding, serial
  auto count = r.u32();
  if (!count) return std::nullopt;
  for (uint32_t i = 0; i < *count; ++i) {
    auto type = r.bytes(1);
    auto name_length = (type && r.skip(1)) ? r.u16() : std::nullopt;
    if (!name_length) return std::nullopt;
    auto setting = r.bytes(*name_length);
    // After the name and its padding come four bytes of the setting's own serial, which is not
    // needed.
    if (!setting || !r.skip(padded(*name_length) - *name_length) || !r.skip(4)) return std::nullopt;
    switch (uint8_t((*type)[0])) {
      case type_integer: {
        auto value = r.u32();
        if (!value) return std::nullopt;
        if (*setting == name) return int32_t(*value);
        break;
      }
      case type_string: {
        auto length = r.u32();
        if (!length || !r.skip(padded(*length))) return std::nullopt;
        break;
      }
      case type_color:
        if (!r.skip(8)) return std::nullopt;
        break;
      default:
        // The length of an unknown type is unknown too, so the next record cannot be found.
        return std::nullopt;
    }
  }
  return std::nullopt;
}

xcb_get_selection_owner_cookie_t request_settings_owner(xcb_connection_t* c, const X11Atoms& atoms) {
  return xcb_get_selection_owner(c, atoms.XSETTINGS_SELECTION);
}

std::optional<double> parse_xsettings_dpi(std::string_view data) {
  auto value = parse_xsettings_int(data, "Xft/DPI");
  if (!value) return std::nullopt;
  // The setting is in 1024ths of a dot per inch: 98304 means 96.
  double dpi = *value / 1024.0;
  if (!(dpi >= 24.0 && dpi <= 960.0)) return std::nullopt;
  return dpi;
}

DesktopSettings receive_settings(xcb_connection_t* c, const X11Atoms& atoms,
                                 xcb_get_selection_owner_cookie_t owner_cookie) {
  XcbReply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(c, owner_cookie, nullptr));
  if (!owner || owner->owner == XCB_NONE) return {};
  XcbReply<xcb_get_property_reply_t> property(xcb_get_property_reply(
      c, xcb_get_property(c, 0, owner->owner, atoms.XSETTINGS_SETTINGS, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
      nullptr));
  // A property that does not exist answers with format 0 and ends here as well.
  if (!property || property->format != 8) return {};
  std::string_view data(static_cast<const char*>(xcb_get_property_value(property.get())),
                        size_t(xcb_get_property_value_length(property.get())));
  DesktopSettings settings;
  settings.double_click_ms = parse_xsettings_int(data, "Net/DoubleClickTime");
  if (settings.double_click_ms && (*settings.double_click_ms < 100 || *settings.double_click_ms > 5000))
    settings.double_click_ms.reset();
  settings.dpi = parse_xsettings_dpi(data);
  return settings;
}

}  // namespace win32
