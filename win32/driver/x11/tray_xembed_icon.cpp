// Implements the docked icon window of the freedesktop system-tray protocol: the XEmbed
// info, names and size hints, drawing, button and menu-key input, and the hover tooltip.
// Deliberately not: XEmbed focus and accelerator messages, which trays do not need from a
// plain icon; they are accepted and ignored.
#include "driver/x11/tray_xembed_icon.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "driver/sni/tray_icon_render.h"
#include "driver/sni/tray_text.h"
#include "driver/x11/tray_clock.h"
#include "driver/x11/tray_put_image.h"

namespace win32 {

namespace {

constexpr uint32_t system_tray_request_dock = 0;
constexpr uint32_t xembed_version = 0;
constexpr uint32_t xembed_mapped = 1;
// The keysym that on_key looks for among those of the pressed key; any other key has no effect on
// the icon.
constexpr uint32_t keysym_menu = 0xFF67;

// A neutral light grey under icons on a tray without an ARGB visual: the parents' pixels
// cannot be shown through across depths, and black (the server's default) is what users
// complain about. It sits close to the default backgrounds of the common light panels and
// does not glare on dark ones.
constexpr uint32_t opaque_background = 0xD6D6D6;

// ICCCM WM_SIZE_HINTS: 18 CARD32 fields; the flags say which are meaningful.
constexpr uint32_t hint_program_size = 1 << 3;
// Together with the bit above this makes 8 + 256 = 264 in hints[0], which declares fields 3 and 4
// (size) and 15 and 16 (base size) as filled in.
constexpr uint32_t hint_base_size = 1 << 8;
constexpr uint32_t wm_size_hints_fields = 18;

// StructureNotify matters most here: it brings the ConfigureNotify from which the icon learns the
// size the tray gave it. Without LeaveNotify a tooltip suppressed by a click would never come
// back.
constexpr uint32_t icon_event_mask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                     XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                     XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
                                     XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_KEY_PRESS |
                                     XCB_EVENT_MASK_FOCUS_CHANGE;

// An empty answer makes on_button return before it touches the tooltip, so turning the wheel over
// the icon neither hides the tooltip nor suppresses it.
std::optional<MouseButton> x_button(xcb_button_t detail) {
  switch (detail) {
    case 1: return MouseButton::left;
    case 2: return MouseButton::middle;
    case 3: return MouseButton::right;
    default: return std::nullopt;  // wheel and side buttons
  }
}

}  // namespace

// Window, graphics context and properties are requested before the dock message, so a tray that
// reacts to the message finds them in place. The window is neither mapped nor drawn here: the
// first picture comes with an Expose or a change of size. The context is copied, but its atoms and
// signals are references and must outlive the icon.
XembedIcon::XembedIcon(const XembedContext& context, TrayIconId id, const TrayVisual& visual, xcb_window_t owner,
                       const IconImage& image, const std::u16string& tooltip)
    : context_(context),
      id_(id),
      visual_(visual),
      image_(image),
      tooltip_(tooltip),
      width_(context.preferred_size),
      height_(context.preferred_size),
      tooltip_window_(context.connection, context.screen, context.atoms) {
  clicks_.set_double_click_ms(context.double_click_ms);
  xcb_connection_t* c = context_.connection;
  window_ = XcbResource(c, XcbResource::Kind::window, xcb_generate_id(c));
  if (visual_.argb) {
    // A window of another depth than its parent needs its own colormap and an explicit
    // border pixel, or the server answers BadMatch.
    const uint32_t values[] = {0, 0, icon_event_mask, visual_.colormap};
    // The server reads the values in ascending order of their mask bits, whatever the order in the
    // mask expression: back pixel, border pixel, event mask, colormap. The back pixel 0 has zero
    // alpha, so undrawn parts are transparent.
    xcb_create_window(c, visual_.depth, window_.id(), context_.screen->root, 0, 0, static_cast<uint16_t>(width_),
                      static_cast<uint16_t>(height_), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual_.visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP, values);
  } else {
    // Gives 0xFFD6D6D6, the same grey that draw() puts behind the picture, so the window's
    // background and the icon's match.
    const uint32_t values[] = {0xFF000000u | opaque_background, icon_event_mask};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window_.id(), context_.screen->root, 0, 0,
                      static_cast<uint16_t>(width_), static_cast<uint16_t>(height_), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, context_.screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  }
  // A graphics context works only with drawables of the depth it was created for, so it is made
  // from the icon window, and after it.
  gc_ = XcbResource(c, XcbResource::Kind::gc, xcb_generate_id(c));
  xcb_create_gc(c, gc_.id(), window_.id(), 0, nullptr);

  const uint32_t info[] = {xembed_version, xembed_mapped};
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_.id(), context_.atoms.xembed_info,
                      context_.atoms.xembed_info, 32, 2, info);
  // WM_CLASS is two strings, each ended by a NUL. size() counts both terminators, so names of 3
  // and 3 letters are sent as 8 bytes.
  const std::string wm_class = tray_program_name() + '\0' + tray_program_class() + '\0';
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_.id(), XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      static_cast<uint32_t>(wm_class.size()), wm_class.data());
  const uint32_t pid = static_cast<uint32_t>(getpid());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_.id(), context_.atoms.net_wm_pid, XCB_ATOM_CARDINAL, 32, 1,
                      &pid);
  uint32_t hints[wm_size_hints_fields] = {};
  hints[0] = hint_program_size | hint_base_size;
  // The preferred size goes in as both size and base size. It is only a wish: the size used for
  // drawing changes with ConfigureNotify.
  hints[3] = hints[15] = static_cast<uint32_t>(width_);
  hints[4] = hints[16] = static_cast<uint32_t>(height_);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_.id(), XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                      wm_size_hints_fields, hints);
  set_name_properties();

  xcb_client_message_event_t dock = {};
  dock.response_type = XCB_CLIENT_MESSAGE;
  dock.format = 32;
  dock.window = owner;
  dock.type = context_.atoms.system_tray_opcode;
  dock.data.data32[0] = XCB_CURRENT_TIME;
  dock.data.data32[1] = system_tray_request_dock;
  // The tray learns from this field which window to embed. The message goes out with an empty
  // event mask, which the server delivers to the client that created the owner window.
  dock.data.data32[2] = window_.id();
  // The owner may die at any moment; its BadWindow is of no interest, as DestroyNotify on
  // it tells the host to wait for the next tray.
  xcb_discard_reply(c, xcb_send_event_checked(c, 0, owner, XCB_EVENT_MASK_NO_EVENT,
                                              reinterpret_cast<const char*>(&dock))
                           .sequence);
  xcb_flush(c);
}

// The resources are reset by hand so that their destroy requests are queued before the flush. Left
// to the member destructors, they would be queued after it and could stay in the buffer. Those
// destructors then find id 0 and do nothing.
XembedIcon::~XembedIcon() {
  tooltip_window_.hide();
  gc_.reset();
  window_.reset();
  xcb_flush(context_.connection);
}

// An icon without a tooltip is named after the program's class, so the names are set either way.
// Lengths are in bytes of UTF-8, not in characters.
void XembedIcon::set_name_properties() {
  const std::string name = tooltip_.empty() ? tray_program_class() : utf8_of(tooltip_);
  xcb_connection_t* c = context_.connection;
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_.id(), context_.atoms.net_wm_name,
                      context_.atoms.utf8_string, 8, static_cast<uint32_t>(name.size()), name.data());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_.id(), XCB_ATOM_WM_NAME, context_.atoms.utf8_string, 8,
                      static_cast<uint32_t>(name.size()), name.data());
}

// The picture is redrawn on every call, the names are sent again only when the text differs. A
// tooltip on screen is refreshed at once; one still pending needs nothing, as process_timers reads
// the text when it falls due.
void XembedIcon::update(const IconImage& image, const std::u16string& tooltip) {
  image_ = image;
  if (tooltip != tooltip_) {
    tooltip_ = tooltip;
    set_name_properties();
    if (tooltip_window_.visible()) show_tooltip();
    if (tooltip_.empty()) tooltip_window_.hide();
  }
  draw();
}

void XembedIcon::draw() {
  const TrayPixels pixels = tray_compose_icon(image_, width_, height_,
                                              visual_.argb ? std::nullopt : std::optional(opaque_background));
  // Must equal the depth the window was created with: the visual's for ARGB, else the root's,
  // which the window copied from its parent.
  const uint8_t depth = visual_.argb ? visual_.depth : context_.screen->root_depth;
  if (!tray_put_image(context_.connection, window_.id(), gc_.id(), depth, pixels)) {
    // Shared by all icons, so a failure that repeats at every redraw is reported once per process.
    static bool said = false;
    if (!said) std::fprintf(stderr, "vistrel: the tray icon cannot be drawn at depth %u\n", depth);
    said = true;
  }
  xcb_flush(context_.connection);
}

void XembedIcon::on_button(const xcb_button_press_event_t* e, bool pressed) {
  const std::optional<MouseButton> button = x_button(e->detail);
  if (!button) return;
  if (pressed) {
    cancel_tooltip();
    // Holds until LeaveNotify clears it; motion after the click would otherwise arm the tooltip
    // again.
    tooltip_suppressed_ = true;
  }
  const ScreenPoint root{e->root_x, e->root_y};
  const std::optional<TrayInput> input = pressed ? clicks_.press(*button, root, e->time) : clicks_.release(*button);
  if (input) context_.signals.tray_input(id_, *input, anchor_of(e->event_x, e->event_y, root), e->time);
}

// The bounds are half-open: at width 22, x from 0 to 21 counts as on the icon. Otherwise the
// window's origin is asked from the server, so a 22 by 22 icon at (1800, 5) answers (1811, 16). If
// that fails, the pointer position is used.
ScreenPoint XembedIcon::anchor_of(int16_t event_x, int16_t event_y, ScreenPoint root) {
  if (event_x >= 0 && event_y >= 0 && event_x < width_ && event_y < height_) return root;
  xcb_connection_t* c = context_.connection;
  XcbReply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
      c, xcb_translate_coordinates(c, window_.id(), context_.screen->root, 0, 0), nullptr));
  if (!at) return root;
  return ScreenPoint{at->dst_x + width_ / 2, at->dst_y + height_ / 2};
}

void XembedIcon::on_key(const xcb_key_press_event_t* e) {
  xcb_connection_t* c = context_.connection;
  XcbReply<xcb_get_keyboard_mapping_reply_t> map(
      xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, e->detail, 1), nullptr));
  if (!map) return;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
  const int count = xcb_get_keyboard_mapping_keysyms_length(map.get());
  // All keysyms of the key are searched, so the menu key is found at whatever shift level or group
  // it is mapped.
  if (std::find(syms, syms + count, keysym_menu) == syms + count) return;
  cancel_tooltip();
  // The point (-1, -1) lies outside the icon on purpose, which makes anchor_of choose the centre.
  context_.signals.tray_input(id_, TrayInput::context_menu, anchor_of(-1, -1, ScreenPoint{e->root_x, e->root_y}),
                              e->time);
}

// Each call moves the deadline: motion at 1000 and again at 1200 makes it due at 1800. While
// suppressed nothing is armed, so no hover is reported either.
void XembedIcon::arm_tooltip(ScreenPoint pointer) {
  if (tooltip_suppressed_ || tooltip_window_.visible()) return;
  rest_point_ = pointer;
  tooltip_due_ = tray_now_ms() + tray_tooltip_delay_ms;
}

void XembedIcon::cancel_tooltip() {
  tooltip_due_.reset();
  tooltip_window_.hide();
}

// The position is asked each time because the tray may have moved the icon, and ConfigureNotify
// may give coordinates relative to the parent.
void XembedIcon::show_tooltip() {
  xcb_connection_t* c = context_.connection;
  XcbReply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
      c, xcb_translate_coordinates(c, window_.id(), context_.screen->root, 0, 0), nullptr));
  if (!at) return;
  tooltip_window_.show(utf8_of(tooltip_), ScreenRect{at->dst_x, at->dst_y, at->dst_x + width_, at->dst_y + height_});
}

int XembedIcon::next_timeout_ms(uint64_t now) const {
  if (!tooltip_due_) return -1;
  // An overdue deadline answers 0 before the subtraction, which is unsigned and would wrap. Due at
  // 1600 and asked at 1250, it answers 350.
  return *tooltip_due_ <= now ? 0 : static_cast<int>(*tooltip_due_ - now);
}

void XembedIcon::process_timers(uint64_t now) {
  if (!tooltip_due_ || *tooltip_due_ > now) return;
  // Cleared first, so one rest is reported once; the next motion may arm it again.
  tooltip_due_.reset();
  // The rest is reported whether or not there is a tooltip to show: the layer may want to
  // tell the program that the pointer is on its icon.
  context_.signals.tray_input(id_, TrayInput::hover, rest_point_, XCB_CURRENT_TIME);
  if (!tooltip_.empty()) show_tooltip();
}

// True means the event is consumed and the host stops asking other icons. The mask 0x7F strips the
// bit that marks events sent by another client, so 0x84 is handled as 4, a button press.
bool XembedIcon::handle_event(const xcb_generic_event_t* event) {
  if (tooltip_window_.handle_event(event)) return true;
  const xcb_window_t self = window_.id();
  switch (event->response_type & 0x7F) {
    case XCB_EXPOSE: {
      const auto* e = reinterpret_cast<const xcb_expose_event_t*>(event);
      if (e->window != self) return false;
      // The count tells how many more Expose events follow. draw() repaints the whole icon, so a
      // run of 2, 1, 0 costs one drawing.
      if (e->count == 0) draw();
      return true;
    }
    case XCB_CONFIGURE_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
      if (e->window != self) return false;
      // A mere move also arrives here and needs no drawing. The new size is stored first because
      // draw() composes at it.
      if (e->width != width_ || e->height != height_) {
        width_ = e->width;
        height_ = e->height;
        draw();
      }
      return true;
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
      const auto* e = reinterpret_cast<const xcb_button_press_event_t*>(event);
      if (e->event != self) return false;
      on_button(e, (event->response_type & 0x7F) == XCB_BUTTON_PRESS);
      return true;
    }
    case XCB_KEY_PRESS: {
      const auto* e = reinterpret_cast<const xcb_key_press_event_t*>(event);
      if (e->event != self) return false;
      on_key(e);
      return true;
    }
    case XCB_KEY_RELEASE:
      return reinterpret_cast<const xcb_key_release_event_t*>(event)->event == self;
    case XCB_ENTER_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_enter_notify_event_t*>(event);
      if (e->event != self) return false;
      arm_tooltip(ScreenPoint{e->root_x, e->root_y});
      return true;
    }
    case XCB_MOTION_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
      if (e->event != self) return false;
      // The delay counts from the moment the pointer stops, not from when it came in.
      arm_tooltip(ScreenPoint{e->root_x, e->root_y});
      return true;
    }
    case XCB_LEAVE_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_leave_notify_event_t*>(event);
      if (e->event != self) return false;
      cancel_tooltip();
      tooltip_suppressed_ = false;
      return true;
    }
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT:
      return reinterpret_cast<const xcb_focus_in_event_t*>(event)->event == self;
    case XCB_MAP_NOTIFY:
      return reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == self;
    case XCB_UNMAP_NOTIFY:
      return reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window == self;
    case XCB_REPARENT_NOTIFY:
      return reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window == self;
    case XCB_CLIENT_MESSAGE:
      // XEmbed's own messages (embedded, focus, activation) need no answer from an icon.
      return reinterpret_cast<const xcb_client_message_event_t*>(event)->window == self;
    default:
      return false;
  }
}

}  // namespace win32
