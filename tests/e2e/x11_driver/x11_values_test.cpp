// The X11 driver's pure pieces, checked without a server: the property values it writes,
// how it reads the DPI and the double-click time, how it cuts images into requests and
// how it names keys.
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <string>

#include "driver/x11/x11_backing.h"
#include "driver/x11/x11_first_frame.h"
#include "driver/x11/x11_keyboard.h"
#include "driver/x11/x11_screen.h"
#include "driver/x11/x11_text.h"
#include "driver/x11/x11_wm_hints.h"
#include "driver/x11/x11_xsettings.h"
#include "driver/x11/xkb_library.h"
#include "driver/xkb/xkb_keys.h"

namespace win32 {
namespace {

// The frame is 514 by 687 and the client area 500 by 650, with offsets of 7 and 30 between their
// corners, so a test can tell which rectangle a value was taken from.
SurfaceParams main_window_params() {
  SurfaceParams p;
  p.frame = {703, 256, 1217, 943};
  p.client = {710, 286, 1210, 936};
  p.minimize_box = true;
  p.close_box = true;
  return p;
}

// The position comes from the frame (703, 256), the size from the client area: 1210 - 710 = 500
// and 936 - 286 = 650. A fixed size is expressed by repeating that size as both minimum (v[5],
// v[6]) and maximum (v[7], v[8]).
TEST(X11WmHints, FixedSizeWindowHasEqualMinimumAndMaximumAndAskedPosition) {
  auto v = normal_hints_value(main_window_params());
  // In ICCCM terms: user position, program position, minimum size, maximum size and window
  // gravity.
  EXPECT_EQ(v[0], 1u | 4u | 16u | 32u | 512u);
  EXPECT_EQ(v[1], 703u);
  EXPECT_EQ(v[2], 256u);
  EXPECT_EQ(v[3], 500u);
  EXPECT_EQ(v[4], 650u);
  EXPECT_EQ(v[5], 500u);
  EXPECT_EQ(v[6], 650u);
  EXPECT_EQ(v[7], 500u);
  EXPECT_EQ(v[8], 650u);
  // North-west gravity makes the position refer to the outer corner of the window manager's frame,
  // which is why the frame's corner is the one passed.
  EXPECT_EQ(v[17], uint32_t(XCB_GRAVITY_NORTH_WEST));
}

TEST(X11WmHints, ResizableWindowHasNoSizeLimits) {
  SurfaceParams p = main_window_params();
  p.resizable = true;
  auto v = normal_hints_value(p);
  // The limits have to be switched off in the flags; zeroed fields with the flags still set would
  // be read as limits.
  EXPECT_EQ(v[0] & (16u | 32u), 0u);
  EXPECT_EQ(v[5], 0u);
  EXPECT_EQ(v[7], 0u);
}

TEST(X11WmHints, NegativePositionSurvivesAsTwosComplement) {
  SurfaceParams p = main_window_params();
  // The property holds unsigned 32-bit values, so -5 is stored as 0xFFFFFFFB and has to read back
  // as -5.
  p.frame = {-5, -20, 509, 667};
  auto v = normal_hints_value(p);
  EXPECT_EQ(int32_t(v[1]), -5);
  EXPECT_EQ(int32_t(v[2]), -20);
}

// The minimize box adds 8 to the functions and 32 to the decorations. The close box adds 32 to the
// functions and leaves the decorations alone, as the last two cases show.
TEST(X11WmHints, MotifHintsOfferOnlyTheBoxesTheWindowHas) {
  struct Case {
    bool minimize, close;
    uint32_t functions, decorations;
  } cases[] = {
      {true, true, 4 | 8 | 32, 2 | 8 | 16 | 32},  // the main window
      {false, true, 4 | 32, 2 | 8 | 16},          // the settings window
      {false, false, 4, 2 | 8 | 16},
  };
  for (const Case& c : cases) {
    SurfaceParams p;
    p.minimize_box = c.minimize;
    p.close_box = c.close;
    auto v = motif_hints_value(p);
    // Both the functions field and the decorations field are marked as valid.
    EXPECT_EQ(v[0], 3u);
    EXPECT_EQ(v[1], c.functions) << c.minimize << c.close;
    EXPECT_EQ(v[2], c.decorations) << c.minimize << c.close;
  }
}

// The flags 1, 2 and 64 announce the input, state and group fields. Without a leader (0) the group
// flag must be missing, or the window would claim to belong to window 0.
TEST(X11WmHints, WmHintsStartNormalOrIconicInTheLeadersGroup) {
  auto normal = wm_hints_value(false, 0x400001);
  EXPECT_EQ(normal[0], 1u | 2u | 64u);
  EXPECT_EQ(normal[1], 1u);
  EXPECT_EQ(normal[2], WM_STATE_NORMAL);
  EXPECT_EQ(normal[8], 0x400001u);
  EXPECT_EQ(wm_hints_value(true, 0)[2], WM_STATE_ICONIC);
  EXPECT_EQ(wm_hints_value(true, 0)[0] & 64u, 0u);
}

TEST(X11WmHints, WmClassIsInstanceThenClassEachTerminated) {
  // The explicit length keeps the embedded terminators, since a plain C string would end at the
  // first one: 7 + 1 for the instance and 22 + 1 for the class make 31.
  EXPECT_EQ(wm_class_value("vistrel", "Brivane.ScreenshotTool"), std::string("vistrel\0Brivane.ScreenshotTool\0", 31));
}

// Each image goes out as width, height and its pixels unchanged; an image whose pixels do not
// fill its size is left out rather than sent short.
TEST(X11WmHints, NetWmIconListsEveryImageAsWidthHeightThenPixels) {
  win32::IconImage one{1, {0xFF102030u}};
  win32::IconImage two{2, {0x80FFFFFFu, 0, 0xFF000000u, 0x01020304u}};
  // A 2 by 2 image needs four pixels and this one has three. It stands between two good images to
  // show that the one after it is still written.
  win32::IconImage short_one{2, {1, 2, 3}};
  EXPECT_EQ(win32::net_wm_icon_value({one, short_one, two}),
            (std::vector<uint32_t>{1, 1, 0xFF102030u, 2, 2, 0x80FFFFFFu, 0, 0xFF000000u, 0x01020304u}));
  EXPECT_TRUE(win32::net_wm_icon_value({}).empty());
}

TEST(X11FirstFrame, TheDescriptorIsAWholeNumberWithinIntsRange) {
  struct Case {
    const char* text;
    std::optional<int> fd;
  };
  // 2147483648 is one past int's maximum, and 4294967299 is 2^32 + 3, which would turn into a
  // plausible 3 if it were cut to 32 bits. Signs, spaces and trailing characters are refused as
  // well, so the whole text must be digits.
  for (const Case& c : {Case{"3", 3}, Case{"0", 0}, Case{"2147483647", 2147483647}, Case{"2147483648", {}},
                        Case{"4294967299", {}}, Case{"-1", {}}, Case{"+3", {}}, Case{" 3", {}}, Case{"3 ", {}},
                        Case{"3x", {}}, Case{"", {}}})
    EXPECT_EQ(win32::parse_descriptor(c.text), c.fd) << "'" << c.text << "'";
}

TEST(X11Text, Latin1KeepsLatin1AndMarksTheRest) {
  EXPECT_EQ(utf16_to_latin1(u"caf\u00e9 \u20ac"), "caf\xe9 ?");
  // The emoji is a surrogate pair in UTF-16; the two units together give one question mark, not
  // two.
  EXPECT_EQ(utf16_to_latin1(u"\U0001F600"), "?");
}

// The name must match in full (Xft.dpix is another resource), may stand on any line and needs no
// newline after its value. Text that is not a number, and zero, count as no setting.
TEST(X11Screen, XftDpiIsReadFromTheResourceString) {
  struct Case {
    const char* resources;
    std::optional<double> dpi;
  } cases[] = {
      {"Xft.dpi:\t144\n", 144.0},
      {"Xcursor.size:\t24\nXft.dpi: 120.5\nXft.antialias:\t1\n", 120.5},
      {"Xft.dpi:\t96", 96.0},
      {"Xft.antialias:\t1\n", std::nullopt},
      {"Xft.dpi:\tlots\n", std::nullopt},
      {"Xft.dpi:\t0\n", std::nullopt},
      {"Xft.dpix:\t200\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_xft_dpi(c.resources), c.dpi) << c.resources;
}

TEST(X11Screen, DpiFromThePhysicalSizeIsRoundedToAWholeNumber) {
  // Xvfb -dpi 144 gives 1200 pixels 212 millimetres high: 143.77, shown as 144.
  EXPECT_EQ(dpi_from_size(1200, 212), 144);
  // 1080 * 25.4 / 286 is 95.92, which rounds to 96. A zero in either argument gives 0, meaning the
  // size is unknown, rather than a division by zero.
  EXPECT_EQ(dpi_from_size(1080, 286), 96);
  EXPECT_EQ(dpi_from_size(1080, 0), 0);
  EXPECT_EQ(dpi_from_size(0, 286), 0);
  EXPECT_EQ(round_dpi(119.5), 120);
}

// Builds an _XSETTINGS_SETTINGS value in either byte order.
class SettingsBlob {
 public:
  // The header is 12 bytes: the byte-order mark with three bytes of padding, the serial and the
  // count. The count therefore sits at offset 8, where bytes() fills it in.
  explicit SettingsBlob(bool big_endian) : big_(big_endian) {
    data_ += char(big_endian ? 1 : 0);
    data_.append(3, '\0');
    u32(7);  // serial
    u32(0);  // count, filled in by count()
  }
  SettingsBlob& integer(const std::string& name, uint32_t value) {
    header(0, name);
    u32(value);
    ++count_;
    return *this;
  }
  // The stored length is that of the text without its padding, so a reader must round it up to
  // reach the next entry.
  SettingsBlob& string(const std::string& name, const std::string& value) {
    header(1, name);
    u32(uint32_t(value.size()));
    data_ += value;
    pad();
    ++count_;
    return *this;
  }
  // A colour is four 16-bit channels, 8 bytes in all, so it needs no padding.
  SettingsBlob& color(const std::string& name) {
    header(2, name);
    data_.append(8, '\x7f');
    ++count_;
    return *this;
  }
  std::string bytes() const {
    std::string d = data_;
    // Patches a copy, so the builder can still be added to. A count of 2 becomes 02 00 00 00 in
    // little-endian order and 00 00 00 02 in big-endian order.
    for (int i = 0; i < 4; ++i) d[8 + size_t(i)] = char(big_ ? (count_ >> (24 - 8 * i)) : (count_ >> (8 * i)));
    return d;
  }

 private:
  void header(char type, const std::string& name) {
    data_ += type;
    data_ += '\0';
    u16(uint16_t(name.size()));
    data_ += name;
    pad();
    u32(1);  // last-change serial
  }
  // Entries start on multiples of four, so padding the total length also aligns the entry:
  // "Net/ThemeName" takes 4 + 13 = 17 bytes, padded to 20.
  void pad() {
    while (data_.size() % 4) data_ += '\0';
  }
  void u16(uint16_t v) {
    data_ += char(big_ ? v >> 8 : v);
    data_ += char(big_ ? v : v >> 8);
  }
  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) data_ += char(big_ ? v >> (24 - 8 * i) : v >> (8 * i));
  }
  bool big_;
  std::string data_;
  uint32_t count_ = 0;
};

// The wanted integers come last, so the parser has to step over a padded string and a fixed-size
// colour correctly to reach them.
TEST(X11Xsettings, FindsTheIntegerAfterOtherKindsInEitherByteOrder) {
  for (bool big : {false, true}) {
    std::string blob = SettingsBlob(big)
                           .string("Net/ThemeName", "Adwaita")
                           .color("Gtk/Color")
                           .integer("Net/CursorBlink", 1)
                           .integer("Net/DoubleClickTime", 250)
                           .bytes();
    EXPECT_EQ(parse_xsettings_int(blob, "Net/DoubleClickTime"), 250) << big;
    EXPECT_EQ(parse_xsettings_int(blob, "Net/CursorBlink"), 1) << big;
    EXPECT_EQ(parse_xsettings_int(blob, "Net/Missing"), std::nullopt) << big;
    // A string setting is not an integer, whatever its name.
    EXPECT_EQ(parse_xsettings_int(blob, "Net/ThemeName"), std::nullopt) << big;
  }
}

TEST(X11Xsettings, TruncatedOrEmptyDataGivesNothingAndReadsNoFurther) {
  std::string blob = SettingsBlob(false).string("Net/ThemeName", "Adwaita").integer("Net/DoubleClickTime", 250).bytes();
  // The wanted entry is the last one, so any shorter prefix lacks at least a byte of it.
  for (size_t cut = 0; cut < blob.size(); ++cut)
    EXPECT_EQ(parse_xsettings_int(blob.substr(0, cut), "Net/DoubleClickTime"), std::nullopt) << cut;
  // A count larger than the entries that follow.
  std::string lying = blob;
  // Offset 8 is the low byte of the little-endian count: it now claims nine entries where two
  // exist, and the search must stop at the end of the data.
  lying[8] = 9;
  EXPECT_EQ(parse_xsettings_int(lying, "Net/Other"), std::nullopt);
}

// Xft/DPI counts in 1024ths; a value outside the DPIs the layer takes, or a negative one
// (the integer is signed), says nothing.
TEST(X11Xsettings, XftDpiIsIn1024thsAndOnlyWithinTheUsableRange) {
  struct Case {
    int64_t value;  // the setting, or -1 for none
    std::optional<double> dpi;
  };
  // 98304 + 512 is 96.5 * 1024, so fractions survive. 24 and 960 are the accepted ends of the
  // range, 23 and 961 just miss it. 0xFFFFFC00 is -1024 as a signed integer, or -1 DPI.
  for (const Case& c : {Case{144 * 1024, 144.0}, Case{98304 + 512, 96.5}, Case{24 * 1024, 24.0},
                        Case{960 * 1024, 960.0}, Case{23 * 1024, {}}, Case{961 * 1024, {}}, Case{0, {}},
                        Case{0xFFFFFC00, {}}, Case{-1, {}}}) {
    SettingsBlob blob(false);
    // An unrelated setting comes first, so the case without Xft/DPI still searches a list that has
    // an entry.
    blob.integer("Net/DoubleClickTime", 250);
    if (c.value >= 0) blob.integer("Xft/DPI", uint32_t(c.value));
    EXPECT_EQ(win32::parse_xsettings_dpi(blob.bytes()), c.dpi) << c.value;
  }
}

// A band costs 24 bytes of request plus 4 bytes per pixel. For a width of 1 the byte limit would
// allow 1048570 rows, so there the cap of 32767 decides.
TEST(X11Backing, PutImageBandsStayWithinTheRequestLimit) {
  struct Case {
    int32_t width;
    uint32_t max_bytes;
    int32_t rows;
  } cases[] = {
      {500, 262140, 131},  // (262140 - 24) / 2000
      {750, 16777212, 5592},
      {100, 424, 1},  // exactly one row: 24 + 400
      {100, 423, 1},  // less than one row still sends one (the server would refuse it; never happens)
      {1, 4u << 20, 32767},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rows_per_put_image(c.width, c.max_bytes), c.rows) << c.width << " " << c.max_bytes;
    // A single row is sent even when it exceeds the limit (424 bytes against 423), so the size
    // check holds from two rows up.
    if (c.rows > 1) {
      EXPECT_LE(24u + uint64_t(c.rows) * uint64_t(c.width) * 4, c.max_bytes);
    }
  }
}

// A rectangle wholly outside collapses to an empty one at the image's corner. An inverted one
// becomes empty at its left and top, so width and height never come out negative.
TEST(X11Backing, DirtyRectanglesAreClampedToTheImage) {
  struct Case {
    ScreenRect dirty, clamped;
  } cases[] = {
      {{0, 0, 500, 650}, {0, 0, 500, 650}},
      {{-10, -10, 20, 30}, {0, 0, 20, 30}},
      {{490, 640, 600, 700}, {490, 640, 500, 650}},
      {{600, 700, 900, 900}, {500, 650, 500, 650}},
      {{30, 30, 10, 10}, {30, 30, 30, 30}},
  };
  for (const Case& c : cases) {
    ScreenRect r = clamp_to_image(c.dirty, 500, 650);
    EXPECT_EQ(r.left, c.clamped.left);
    EXPECT_EQ(r.top, c.clamped.top);
    EXPECT_EQ(r.right, c.clamped.right);
    EXPECT_EQ(r.bottom, c.clamped.bottom);
  }
}

TEST(X11Keyboard, TheLibrariesLoadOnceWithEveryFunction) {
  const XkbLibrary* library = xkb_library();
  // Stops the test here on failure, because the checks below dereference the pointer.
  ASSERT_NE(library, nullptr);
#define W32_EXPECT_RESOLVED(name) EXPECT_NE(library->name, nullptr) << #name;
  // The list macro applies the check to each function it names, so a function added to the list is
  // covered without a change here.
  W32_XKB_FUNCTIONS(W32_EXPECT_RESOLVED)
#undef W32_EXPECT_RESOLVED
  EXPECT_EQ(xkb_library(), library);
}

// Several keysyms share one key: both Enter keys, the left and right Alt, and ISO_Left_Tab, which
// Shift+Tab commonly produces. Keys without a name of their own, such as a and F5, become other.
TEST(X11Keyboard, KeysymsMapToTheLayersKeys) {
  struct Case {
    xkb_keysym_t sym;
    Key key;
  } cases[] = {
      {XKB_KEY_space, Key::space},       {XKB_KEY_Return, Key::enter},    {XKB_KEY_KP_Enter, Key::enter},
      {XKB_KEY_Escape, Key::escape},     {XKB_KEY_Tab, Key::tab},         {XKB_KEY_ISO_Left_Tab, Key::tab},
      {XKB_KEY_Up, Key::up},             {XKB_KEY_KP_Down, Key::down},    {XKB_KEY_Left, Key::left},
      {XKB_KEY_Right, Key::right},       {XKB_KEY_Menu, Key::menu},       {XKB_KEY_F4, Key::f4},
      {XKB_KEY_F10, Key::f10},           {XKB_KEY_Alt_L, Key::alt},       {XKB_KEY_Alt_R, Key::alt},
      {XKB_KEY_Shift_R, Key::shift},     {XKB_KEY_Control_L, Key::control}, {XKB_KEY_a, Key::other},
      {XKB_KEY_F5, Key::other},          {XKB_KEY_NoSymbol, Key::other},
  };
  for (const Case& c : cases) EXPECT_EQ(key_for_keysym(c.sym), c.key) << std::hex << c.sym;
}

}  // namespace
}  // namespace win32
