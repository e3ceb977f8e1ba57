/*
 * Builds the values of the window-manager properties and writes them to X windows. The functions
 * ending in _value make no X calls; the set_ functions pass their results to set_cardinals (32-bit
 * items) or set_string (bytes), both of which replace the whole property. set_top_level_properties
 * runs through the set for a new window, apart from the icon, which is set on its own. Requests
 * are queued without a flush or an error check, so flushing is up to the caller.
 */
#include "driver/x11/x11_wm_hints.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "driver/x11/x11_text.h"

namespace win32 {
namespace {

void set_cardinals(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type, const uint32_t* values,
                   uint32_t count) {
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 32, count, values);
}

void set_string(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type, const std::string& s) {
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 8, uint32_t(s.size()), s.data());
}

// X refuses windows of zero width or height, so 0 or a negative size becomes 1.
uint32_t clamp_size(int32_t v) { return v > 0 ? uint32_t(v) : 1u; }

}  // namespace

// The array follows the WM_SIZE_HINTS layout of 18 words. The position comes from the frame but
// the size from the client area. A fixed 300 by 200 window gets 300 in words 3, 5 and 7 and 200 in
// words 4, 6 and 8; for a resizable one words 5 to 8 stay zero and unflagged.
std::array<uint32_t, 18> normal_hints_value(const SurfaceParams& params) {
  std::array<uint32_t, 18> v{};
  uint32_t width = clamp_size(params.client.width()), height = clamp_size(params.client.height());
  v[0] = WM_NORMAL_HINTS_US_POSITION | WM_NORMAL_HINTS_P_POSITION | WM_NORMAL_HINTS_P_WIN_GRAVITY;
  v[1] = uint32_t(params.frame.left);
  v[2] = uint32_t(params.frame.top);
  v[3] = width;
  v[4] = height;
  if (!params.resizable) {
    v[0] |= WM_NORMAL_HINTS_P_MIN_SIZE | WM_NORMAL_HINTS_P_MAX_SIZE;
    v[5] = v[7] = width;
    v[6] = v[8] = height;
  }
  // North-west gravity: the requested position is where the frame's top-left corner goes,
  // which is how the layer computes window rectangles.
  v[17] = XCB_GRAVITY_NORTH_WEST;
  return v;
}

// The first word says which of the others count. A fixed window with only a close box gets
// functions 4 | 32 = 36 and decorations 2 | 8 | 16 = 26; closing has a function bit but no
// decoration bit.
std::array<uint32_t, 5> motif_hints_value(const SurfaceParams& params) {
  uint32_t functions = MWM_FUNC_MOVE;
  uint32_t decorations = MWM_DECOR_BORDER | MWM_DECOR_TITLE | MWM_DECOR_MENU;
  if (params.minimize_box) {
    functions |= MWM_FUNC_MINIMIZE;
    decorations |= MWM_DECOR_MINIMIZE;
  }
  if (params.close_box) functions |= MWM_FUNC_CLOSE;
  if (params.resizable) {
    functions |= MWM_FUNC_RESIZE;
    decorations |= MWM_DECOR_RESIZEH;
  }
  return {MWM_HINTS_FUNCTIONS | MWM_HINTS_DECORATIONS, functions, decorations, 0, 0};
}

std::array<uint32_t, 9> wm_hints_value(bool iconic, xcb_window_t group_leader) {
  constexpr uint32_t input_hint = 1, state_hint = 2, window_group_hint = 64;
  std::array<uint32_t, 9> v{};
  // Without a leader the flags are 3, with one 67. Words 3 to 7 stay zero, and no flag claims
  // them.
  v[0] = input_hint | state_hint | (group_leader ? window_group_hint : 0);
  v[1] = 1;
  v[2] = iconic ? WM_STATE_ICONIC : WM_STATE_NORMAL;
  v[8] = group_leader;
  return v;
}

std::string wm_class_value(const std::string& instance, const std::string& class_name) {
  std::string v = instance;
  // The NULs are part of the value, so it must travel with its size, as set_string does, and not
  // as a C string.
  v += '\0';
  v += class_name;
  v += '\0';
  return v;
}

std::vector<uint32_t> net_wm_icon_value(const std::vector<IconImage>& images) {
  std::vector<uint32_t> v;
  for (const IconImage& image : images) {
    // Readers find the next image by multiplying width and height, so a wrong pixel count would
    // misplace everything after it. Such an image is left out; a valid 16 by 16 one adds 2 + 256 =
    // 258 words.
    if (image.size <= 0 || image.argb.size() != size_t(image.size) * size_t(image.size)) continue;
    v.push_back(uint32_t(image.size));
    v.push_back(uint32_t(image.size));
    v.insert(v.end(), image.argb.begin(), image.argb.end());
  }
  return v;
}

std::string resource_instance_name() {
  // An empty variable counts as unset.
  if (const char* name = std::getenv("RESOURCE_NAME"); name && *name) return name;
#if defined(__GLIBC__)
  if (program_invocation_short_name && *program_invocation_short_name) return program_invocation_short_name;
#endif
  return "vistrel";
}

void set_window_title(xcb_connection_t* c, const X11Atoms& atoms, xcb_window_t w, const std::u16string& title) {
  std::string utf8 = utf8_of(title), latin1 = utf16_to_latin1(title);
  set_string(c, w, atoms.NET_WM_NAME, atoms.UTF8_STRING, utf8);
  set_string(c, w, atoms.NET_WM_ICON_NAME, atoms.UTF8_STRING, utf8);
  set_string(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, latin1);
  set_string(c, w, XCB_ATOM_WM_ICON_NAME, XCB_ATOM_STRING, latin1);
}

void set_window_icon(xcb_connection_t* c, const X11Atoms& atoms, xcb_window_t w, const std::vector<IconImage>& images) {
  std::vector<uint32_t> v = net_wm_icon_value(images);
  // Also reached when every image was skipped as malformed, so an old icon does not linger.
  if (v.empty())
    xcb_delete_property(c, w, atoms.NET_WM_ICON);
  else
    set_cardinals(c, w, atoms.NET_WM_ICON, XCB_ATOM_CARDINAL, v.data(), uint32_t(v.size()));
}

void set_window_type(xcb_connection_t* c, const X11Atoms& atoms, xcb_window_t w, xcb_atom_t type) {
  set_cardinals(c, w, atoms.NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, &type, 1);
}

void set_normal_hints(xcb_connection_t* c, xcb_window_t w, const SurfaceParams& params) {
  auto v = normal_hints_value(params);
  set_cardinals(c, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, v.data(), uint32_t(v.size()));
}

void set_wm_hints(xcb_connection_t* c, xcb_window_t w, bool iconic, xcb_window_t group_leader) {
  auto v = wm_hints_value(iconic, group_leader);
  set_cardinals(c, w, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, v.data(), uint32_t(v.size()));
}

void set_top_level_properties(const TopLevelContext& ctx, xcb_window_t w, const SurfaceParams& params) {
  xcb_connection_t* c = ctx.connection;
  const X11Atoms& atoms = *ctx.atoms;
  set_window_title(c, atoms, w, params.title);
  set_string(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING,
             wm_class_value(resource_instance_name(), utf16_to_latin1(params.class_name)));
  set_normal_hints(c, w, params);
  // Starts as not iconic; show_top_level rewrites this hint if the window is first shown
  // minimized.
  set_wm_hints(c, w, false, ctx.leader);
  auto motif = motif_hints_value(params);
  set_cardinals(c, w, atoms.MOTIF_WM_HINTS, atoms.MOTIF_WM_HINTS, motif.data(), uint32_t(motif.size()));
  // Listing WM_DELETE_WINDOW makes the window manager send a message on close instead of cutting
  // the client's connection.
  const xcb_atom_t protocols[] = {atoms.WM_DELETE_WINDOW, atoms.NET_WM_PING};
  set_cardinals(c, w, atoms.WM_PROTOCOLS, XCB_ATOM_ATOM, protocols, 2);
  uint32_t pid = uint32_t(getpid());
  set_cardinals(c, w, atoms.NET_WM_PID, XCB_ATOM_CARDINAL, &pid, 1);
  // _NET_WM_PID only means something together with the machine it belongs to.
  char host[256] = {};
  // The last byte is withheld from the call, so the zeroed buffer stays terminated even when the
  // name is cut short. On failure the property is simply not set.
  if (gethostname(host, sizeof host - 1) == 0) set_string(c, w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, host);
  if (ctx.leader) set_cardinals(c, w, atoms.WM_CLIENT_LEADER, XCB_ATOM_WINDOW, &ctx.leader, 1);
  if (ctx.owner) set_cardinals(c, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, &ctx.owner, 1);
  set_window_type(c, atoms, w, ctx.owner ? atoms.NET_WM_WINDOW_TYPE_DIALOG : atoms.NET_WM_WINDOW_TYPE_NORMAL);
}

}  // namespace win32
