// The steps that are input from the user, the window manager, the tray host and other
// programs' messages.
#include <cmath>
#include <cstdio>

#include "fuzz_check.h"
#include "fuzz_run.h"

namespace fuzz {
namespace {

using namespace win32::testing;

// The settings window's control identifiers, plus 0 for the note.
constexpr int settings_control_ids[] = {2000, 2001, 2002, IDOK, 0};

// The tray icon's events worth reaching often; any other code comes from raw bytes.
constexpr UINT tray_events[] = {WM_CONTEXTMENU, WM_RBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN,
                                WM_RBUTTONDOWN, WM_MOUSEMOVE, 0x0400 /* NIN_SELECT */, 0x0401 /* NIN_KEYSELECT */,
                                0x0406 /* NIN_POPUPOPEN */, 0x0407 /* NIN_POPUPCLOSE */};

// command_message() takes its id from this list three times in four, and a raw 16-bit id
// otherwise.
constexpr UINT commands[] = {mockui::ID_TRAY_OPEN, mockui::ID_TRAY_SETTINGS, mockui::ID_TRAY_EXIT, IDOK, IDCANCEL,
                             2000, 2001, 2002};

// Message numbers the program and the layer give meaning to, to be reached more often
// than raw numbers would.
constexpr UINT known_messages[] = {
    WM_NULL, WM_CREATE, WM_DESTROY, WM_MOVE, WM_SIZE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS, WM_ENABLE,
    WM_SETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH, WM_PAINT, WM_CLOSE, WM_QUIT, WM_ERASEBKGND, WM_SHOWWINDOW,
    WM_ACTIVATEAPP, WM_GETMINMAXINFO, WM_SETFONT, WM_GETFONT, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED,
    WM_CONTEXTMENU, WM_NCCREATE, WM_NCDESTROY, WM_NCCALCSIZE, WM_NCLBUTTONDOWN, WM_KEYDOWN, WM_KEYUP, WM_CHAR,
    WM_SYSKEYDOWN, WM_SYSKEYUP, WM_COMMAND, WM_SYSCOMMAND, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP,
    WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_PARENTNOTIFY, WM_ENTERMENULOOP,
    WM_EXITMENULOOP, BM_GETCHECK, BM_SETCHECK, BM_GETSTATE, BM_SETSTATE, mockui::WM_TRAYICON, WM_USER, WM_APP,
};

// send_or_post() puts one of these in wParam for about half of the WM_SYSCOMMAND messages it
// picks. The others keep the value the arena prepared.
constexpr WPARAM system_commands[] = {SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE, SC_RESTORE, 0xF010 /* SC_MOVE */,
                                      0xF000 /* SC_SIZE */, 0xF100 /* SC_KEYMENU */, 0xF180 /* SC_DEFAULT */};

// "open" differs from "Open" only in case, so a click by label is also tried with a text that
// nearly matches.
const char16_t* const menu_texts[] = {u"Open", u"Settings", u"Exit", u"", u"open"};

// Where in a rectangle's span a coordinate lands: the edges that belong to it and the
// ones that do not.
int32_t coordinate_in(int32_t low, int32_t high, uint8_t how) {
  // For low 10 and high 20 the first five cases give 10, 9, 19, 20 and 15. The default uses the
  // same byte as an offset: how = 17 gives 10 + 17 % 11 = 16. The + 1 lets the offset reach high
  // itself and keeps the divisor at 1 when low equals high.
  switch (how % 6) {
    case 0: return low;
    case 1: return low - 1;
    case 2: return high - 1;
    case 3: return high;
    case 4: return low + (high - low) / 2;
    default: return low + (how % (high - low + 1));
  }
}

}  // namespace

// One input byte chooses the step, and repeated case labels set how often each comes up:
// click_main() has 7 of the 32 values, most others one or two. A byte of 60 gives 28, a click on
// the main window. Only 27 and 31 have no label of their own, so they reach default. Renumbering
// the cases changes what every saved input does.
void Run::perform_step() {
  const uint8_t step = in_.u8() % 32;
  if (tracing()) std::fprintf(stderr, "  step %d: %d\n", steps_, step);
  switch (step) {
    case 0: case 1: case 2: case 3: case 28: case 29: case 30: click_main(); break;
    case 4: click_settings(); break;
    case 5: case 6: raw_pointer(); break;
    case 7: case 8: tray_event(); break;
    case 9: case 10: send_or_post(false); break;
    case 11: send_or_post(true); break;
    case 12: tray_message(); break;
    case 13: command_message(); break;
    case 14: case 15: menu_action(); break;
    case 16: key_input(); break;
    case 17: window_manager_action(); break;
    case 18: show_window_call(); break;
    case 19: app_.show_settings(); break;
    case 20: bad_window_call(); break;
    case 21: bad_menu_call(); break;
    case 22: bad_gdi_call(); break;
    case 23: own_objects(); break;
    case 24: window_geometry_call(); break;
    case 25: {
      const int code = in_.i32();
      PostQuitMessage(code);
      // The codes are collected in a set, so one from an earlier quit stays acceptable after a
      // later step posts another.
      accepted_exit_codes_.insert(code);
      break;
    }
    // One step value in 32, and then one byte value in four, so with evenly spread input the
    // display is lost about once in 128 steps.
    case 26:
      // The display goes away under the program; its loop ends with an error.
      if (in_.u8() % 4 == 0) {
        lose_display();
        any_exit_code_ = true;
      }
      break;
    default: foreign_tray_icon(); break;
  }
}

// Gives a client point of the main window in device pixels. One time in four it is a raw pair of
// 16-bit values. Otherwise it lies in or just around one element's logical rectangle, scaled to
// the window's current scale.
POINT Run::pick_main_point() {
  const float scale = app_.scale();
  if (in_.u8() % 4 == 0) {
    // Anywhere a display could report, including far outside the window.
    return POINT{in_.i16(), in_.i16()};
  }
  const mockui::LogicalRect& r = app_.element(static_cast<int>(in_.below(FuzzApp::element_count)));
  const int32_t lx = coordinate_in(r.left, r.right, in_.u8());
  const int32_t ly = coordinate_in(r.top, r.bottom, in_.u8());
  // Device pixels around the scaled point, so that truncation at the edges is exercised.
  const int nudge_x = static_cast<int>(in_.below(3)) - 1;
  const int nudge_y = static_cast<int>(in_.below(3)) - 1;
  // floor() rounds down on both sides of zero, where the cast alone would round towards it: -1 at
  // scale 1.5 is -1.5 and becomes -2, not -1. A coordinate of 21 at the same scale becomes 31, and
  // the nudge spreads it over 30 to 32.
  return POINT{static_cast<LONG>(std::floor(float(lx) * scale)) + nudge_x,
               static_cast<LONG>(std::floor(float(ly) * scale)) + nudge_y};
}

// The point is drawn first and the byte for the button after it. Seven values in eight of that
// byte give the left button.
void Run::click_main() {
  const POINT p = pick_main_point();
  const uint8_t how = in_.u8();
  const Button button = how % 8 == 7 ? Button::right : Button::left;
  if (how % 16 == 15)
    double_click_client(app_.main(), p, button);
  else
    click_client(app_.main(), p, button);
}

void Run::click_settings() {
  HWND settings = app_.settings();
  // The settings window may not exist yet, or its handle may be stale after a step destroyed it.
  // Returning here reads no input, so the next step starts at the byte this one would have used.
  if (!settings || !IsWindow(settings)) return;
  // The raw point is read even when a case below replaces it, so its four bytes are consumed
  // either way. Half of the values of the next byte keep it.
  POINT p{in_.i16(), in_.i16()};
  switch (in_.u8() % 4) {
    case 0: {
      // A check box.
      const int i = static_cast<int>(in_.below(3));
      // Row i starts at y = 24 + 42 * i and is 28 pixels high, so the three rows cover 24 to 51,
      // 66 to 93 and 108 to 135. The 14 pixels between rows are reached only by the raw point.
      p = POINT{24 + static_cast<LONG>(in_.below(350)), 24 + 42 * i + static_cast<LONG>(in_.below(28))};
      break;
    }
    case 1:
      // The "Done" button.
      p = POINT{286 + static_cast<LONG>(in_.below(96)), 220 + static_cast<LONG>(in_.below(32))};
      break;
    default:
      break;
  }
  click_client(settings, p, in_.u8() % 8 == 7 ? Button::right : Button::left);
}

// Sends presses, releases and moves on their own as well as whole clicks, so a button can go up
// without having gone down, or go up over another window than the one it was pressed on.
void Run::raw_pointer() {
  // Braces evaluate their values from left to right, so x is read before y. Function arguments
  // have no such order, and two reads among them could make the same input replay differently.
  const POINT screen{in_.i16(), in_.i16()};
  const Button button = in_.flag() ? Button::right : Button::left;
  switch (in_.u8() % 6) {
    case 0: press_at(screen, button); break;
    case 1: release_at(screen, button); break;
    case 2: move_to(screen); break;
    case 3: click_at(screen, button); break;
    // The two client cases draw a second point aimed at the main window's elements; the screen
    // point read above goes unused.
    case 4: press_client(app_.main(), pick_main_point(), button); break;
    default: release_client(app_.main(), pick_main_point(), button); break;
  }
}

void Run::tray_event() {
  // One time in four the id is a raw 32-bit value, which will seldom be the program's own icon.
  const UINT id = in_.u8() % 4 == 0 ? in_.u32() : mockui::TRAY_ICON_ID;
  const POINT anchor{in_.i16(), in_.i16()};
  // Half of the time the cursor is moved to a place drawn apart from the anchor, so the position
  // in the event and the cursor's position can disagree.
  if (in_.flag()) {
    const POINT cursor{in_.i16(), in_.i16()};
    set_cursor_pos(cursor);
  }
  switch (in_.u8() % 5) {
    case 0: tray_right_click(app_.main(), id, anchor); break;
    case 1: tray_left_click(app_.main(), id, anchor); break;
    case 2: tray_left_double_click(app_.main(), id, anchor); break;
    case 3: tray_context_menu_key(app_.main(), id, anchor); break;
    default: tray_key_select(app_.main(), id, anchor); break;
  }
}

// The result may be null or stale: case 2 hands out the settings handle unchecked, and GetDlgItem
// answers null for a control it does not find. Callers that need a live window test it with
// IsWindow first.
HWND Run::pick_window_of_program() {
  switch (in_.u8() % 4) {
    case 0:
    case 1:
      return app_.main();
    case 2:
      return app_.settings();
    default: {
      HWND settings = app_.settings();
      // GetDlgItem needs a live parent, so without a settings window the choice falls back to the
      // main window.
      if (!settings || !IsWindow(settings)) return app_.main();
      return GetDlgItem(settings, settings_control_ids[in_.below(std::size(settings_control_ids))]);
    }
  }
}

// Three values in eight give something other than a current window of the program: a handle from
// the pool's stale ones, a forged one, or null. The other five go to pick_window_of_program(),
// which may itself return a stale handle.
HWND Run::pick_target() {
  switch (in_.u8() % 8) {
    case 0: return reinterpret_cast<HWND>(static_cast<uintptr_t>(pool_.stale_of(HandleKind::window, in_)));
    case 1: return reinterpret_cast<HWND>(static_cast<uintptr_t>(pool_.forge(in_)));
    case 2: return nullptr;
    default: return pick_window_of_program();
  }
}

// Delivers one message to a target that may be dead, and checks what the layer answers. Half of
// the message numbers come from known_messages, the rest are raw 32-bit or 16-bit values.
void Run::send_or_post(bool post) {
  HWND target = pick_target();
  UINT message;
  switch (in_.u8() % 4) {
    case 0: message = in_.u32(); break;
    case 1: message = in_.u16(); break;
    default: message = known_messages[in_.below(std::size(known_messages))]; break;
  }
  // The arguments are prepared for this message and target, so both must be settled first.
  MessageArgs args = arena_.prepare(message, target, in_);
  if (message == WM_SYSCOMMAND && in_.flag()) args.wparam = system_commands[in_.below(std::size(system_commands))];

  // Taken before the call, because handling the message can destroy the window. Asking afterwards
  // would apply the rules for dead targets to a window that was alive when the message went out.
  const bool target_alive = target && IsWindow(target);
  if (post) {
    const BOOL posted = PostMessageW(target, message, args.wparam, args.lparam);
    // A quit posted to any window, or to the thread, ends the loop with its wParam. Posted
    // from the program's own loop it must do so before that loop waits again.
    if (posted && message == WM_QUIT) {
      // An exit code is an int, so only the low 32 bits of wParam count: 0x100000005 is recorded
      // as 5.
      accepted_exit_codes_.insert(static_cast<int>(static_cast<uint32_t>(args.wparam)));
      // A popup menu runs a message loop of its own, which may be the one to take the quit, so the
      // flag is not set while a menu is shown.
      if (depth_ == 1 && !shown_popup_menu()) quit_posted_in_main_loop_ = true;
    }
    // Null is left out of this check because PostMessageW with no window posts to the calling
    // thread and may rightly succeed.
    if (target && !target_alive) FUZZ_CHECK(!posted, "PostMessageW accepted a message for a window that is not alive");
    return;
  }
  // Logged before the call, since SendMessageW runs the window procedure before it returns.
  if (target_alive) hand_sent_.push_back(LoggedMessage{target, message, args.wparam, args.lparam, Delivery::sent});
  // Cleared so that an error left by an earlier call cannot satisfy the check on GetLastError()
  // below.
  SetLastError(0);
  const LRESULT result = SendMessageW(target, message, args.wparam, args.lparam);
  // A null target counts as not alive here, so sending to it has to fail like sending to a
  // destroyed window.
  if (!target_alive) {
    FUZZ_CHECK(result == 0, "SendMessageW to a window that is not alive answered non-zero");
    FUZZ_CHECK(GetLastError() == ERROR_INVALID_WINDOW_HANDLE,
               "SendMessageW to a window that is not alive did not set ERROR_INVALID_WINDOW_HANDLE");
  }
  if (args.text_buffer) {
    // The buffer has one unit more than the capacity passed on, filled with a guard value. With a
    // capacity of 8, index 8 must still hold it. Posted messages return above, because their
    // answer is not known yet.
    FUZZ_CHECK(args.text_buffer[args.text_capacity] == u'\xFEFE', "a text answer wrote past the buffer it was given");
    if (target_alive && message == WM_GETTEXT && args.text_capacity > 0) {
      // The count leaves out the terminator, so with a capacity of 8 the largest valid answer is
      // 7. A capacity of 0 has no room even for the terminator and is skipped.
      FUZZ_CHECK(result >= 0 && static_cast<size_t>(result) < args.text_capacity, "WM_GETTEXT answered more than fits");
      FUZZ_CHECK(args.text_buffer[result] == 0, "WM_GETTEXT left its text unterminated");
    }
  }
}

// Builds the tray callback message by hand instead of going through the tray helpers, so events
// and ids can be combined that those would not produce.
void Run::tray_message() {
  const UINT event = in_.u8() % 4 == 0 ? in_.u16() : tray_events[in_.below(std::size(tray_events))];
  const UINT id = in_.u8() % 4 == 0 ? in_.u16() : mockui::TRAY_ICON_ID;
  const WPARAM anchor = static_cast<WPARAM>(in_.u64());
  // The event goes in the low word, the id in the next, and 16 raw bits above them. Event 0x0205
  // with id 1 and upper bits 7 gives 0x700010205, so a reader has to mask out each word.
  const LPARAM lparam = static_cast<LPARAM>(MAKELONG(event, id)) | (static_cast<LPARAM>(in_.u16()) << 32);
  if (in_.flag()) {
    PostMessageW(app_.main(), mockui::WM_TRAYICON, anchor, lparam);
  } else {
    // Only the sent form is logged here; the posted one is delivered later by a message loop.
    hand_sent_.push_back(LoggedMessage{app_.main(), mockui::WM_TRAYICON, anchor, lparam, Delivery::sent});
    SendMessageW(app_.main(), mockui::WM_TRAYICON, anchor, lparam);
  }
}

void Run::command_message() {
  HWND target = in_.u8() % 3 == 0 ? app_.settings() : app_.main();
  if (!target || !IsWindow(target)) return;
  const UINT id = in_.u8() % 4 == 0 ? in_.u16() : commands[in_.below(std::size(commands))];
  const WORD notification = in_.u16();
  // MAKEWPARAM fills only the low 32 bits. Raw bits above them mean that id 2000 is found with
  // LOWORD, not by comparing the whole wParam.
  const WPARAM upper = static_cast<WPARAM>(in_.u32()) << 32;
  const WPARAM wparam = MAKEWPARAM(id, notification) | upper;
  const LPARAM lparam = static_cast<LPARAM>(in_.u64());
  if (in_.flag()) {
    PostMessageW(target, WM_COMMAND, wparam, lparam);
  } else {
    hand_sent_.push_back(LoggedMessage{target, WM_COMMAND, wparam, lparam, Delivery::sent});
    SendMessageW(target, WM_COMMAND, wparam, lparam);
  }
}

// Opening a menu and using it are separate steps. With no menu shown, this one right-clicks the
// tray icon and stops; a later one can act on the menu that click opened.
void Run::menu_action() {
  if (!shown_popup_menu()) {
    tray_right_click(app_.main(), mockui::TRAY_ICON_ID, POINT{in_.i16(), in_.i16()});
    return;
  }
  switch (in_.u8() % 8) {
    case 0:
    case 1:
    case 2: {
      const char16_t* text = menu_texts[in_.below(std::size(menu_texts))];
      click_menu_item(text, in_.flag() ? Button::right : Button::left);
      break;
    }
    case 3: click_outside_menu(); break;
    case 4: key_press(TestKey::escape); break;
    case 5: steal_menu_grab(); break;
    case 6: key_press(in_.flag() ? TestKey::down : TestKey::up); break;
    default: key_press(TestKey::enter); break;
  }
}

void Run::key_input() {
  constexpr TestKey keys[] = {TestKey::other, TestKey::space, TestKey::enter, TestKey::escape, TestKey::tab,
                              TestKey::up,    TestKey::down,  TestKey::left,  TestKey::right,  TestKey::menu_key};
  const TestKey key = keys[in_.below(std::size(keys))];
  // The remainder covers 0 to 0x10FFFF, the whole code point range, surrogates included. Half of
  // the time the key carries no text.
  const char32_t text = in_.u8() % 2 ? char32_t(in_.u32() % 0x110000) : 0;
  switch (in_.u8() % 3) {
    case 0: key_down(key, text); break;
    case 1: key_up(key, text); break;
    default: key_press(key, text); break;
  }
}

// Acts on a top-level window as a window manager would, and one time in four destroys a window
// directly.
void Run::window_manager_action() {
  HWND target = in_.flag() ? app_.main() : app_.settings();
  if (!target || !IsWindow(target)) return;
  switch (in_.u8() % 4) {
    case 0: close_box(target); break;
    case 1: minimize_by_wm(target); break;
    case 2: restore_by_wm(target); break;
    default: {
      // A window of the program destroyed behind its back: the application keeps the
      // handle, stale from now on, and must go on working with it (the settings window is
      // never created again, the main window's WM_DESTROY destroys it a second time).
      HWND victim = in_.flag() ? target : pick_window_of_program();
      // pick_window_of_program() may give a null or stale handle, so the victim is tested again.
      // It may also be a control inside the settings window, and a live one of either kind must be
      // destroyed successfully.
      if (victim && IsWindow(victim)) FUZZ_CHECK(DestroyWindow(victim), "DestroyWindow refused a live window");
      break;
    }
  }
}

void Run::show_window_call() {
  HWND target = pick_window_of_program();
  if (!target || !IsWindow(target)) return;
  const uint8_t how = in_.u8();
  // 240 is a multiple of 12, so the commands 0 to 11 come up equally often. The last 16 byte
  // values pass a raw integer instead.
  const int command = how < 240 ? how % 12 : in_.i32();
  ShowWindow(target, command);
}

void Run::window_geometry_call() {
  HWND target = pick_window_of_program();
  if (!target || !IsWindow(target)) return;
  switch (in_.u8() % 4) {
    case 0: {
      const RECT r{in_.i16(), in_.i16(), in_.i16(), in_.i16()};
      // A null rectangle stands for the whole client area. The raw one may have its edges the
      // wrong way round.
      const RECT* area = in_.flag() ? &r : nullptr;
      const BOOL erase = in_.flag();
      InvalidateRect(target, area, erase);
      break;
    }
    case 1:
      UpdateWindow(target);
      break;
    case 2: {
      // The flags keep the z-order and activation alone. Sizes may be negative but stay
      // below what would make each repaint's bitmap gigabytes large.
      const RECT place{in_.i16(), in_.i16(), in_.i16() % 2048, in_.i16() % 2048};
      // The mask keeps the eight lowest flags, among them those that show or hide the window and
      // those that ignore the size or position. SWP_NOZORDER also makes the null insert-after
      // handle irrelevant.
      const UINT flags = (in_.u32() & 0x00FF) | SWP_NOZORDER | SWP_NOACTIVATE;
      SetWindowPos(target, nullptr, place.left, place.top, place.right, place.bottom, flags);
      break;
    }
    default:
      SetForegroundWindow(target);
      break;
  }
}

}  // namespace fuzz
