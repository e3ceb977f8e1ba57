// Steps that call the layer with handles it must refuse (null, stale, forged, of another
// kind) and steps that make, use and destroy objects of the fuzzer's own. A refused call
// answers the platform's failure value, changes no live-object count and never reaches
// another object.
#include <string>

#include "fuzz_check.h"
#include "fuzz_run.h"

namespace fuzz {
namespace {

using namespace win32::testing;

// The inverse of bits_of(). It does not look at the kind, which is what lets a menu's value be
// passed where a window is expected.
template <typename H>
H as(uint64_t value) {
  return reinterpret_cast<H>(static_cast<uintptr_t>(value));
}

// A snapshot taken before and after a call. The defaulted comparison goes member by member, so a
// single window, menu or GDI object more or less makes the two differ.
struct Counts {
  size_t windows;
  size_t menus;
  GdiCounts gdi;
  bool operator==(const Counts&) const = default;
};
Counts counts_now() { return Counts{live_windows(), live_menus(), gdi_live_objects()}; }

// Includes an empty name and one that no system is expected to have: own_objects() demands a font
// for each of them.
constexpr const char16_t* font_faces[] = {u"Segoe UI", u"DejaVu Sans", u"", u"No Such Face 12345", u"MS Shell Dlg"};

}  // namespace

// Stock objects and those own_objects() has registered are enough here, as check_invariants()
// holds the program to having no GDI object between steps.
bool Run::names_live_gdi_object(uint64_t value) const {
  return stock_objects_.count(value) != 0 || own_gdi_objects_.count(value) != 0;
}

// The remainder of one byte chooses null, stale, forged or a live handle of another kind; a byte
// of 6 gives 2, a forged value. A forged value can still name a live object of the wanted kind, so
// the callers have to sort that out before they expect a refusal.
uint64_t Run::pick_bad_value(HandleKind kind) {
  switch (in_.u8() % 4) {
    case 0:
      return 0;
    case 1:
      // stale_of() answers 0 while nothing of that kind has been destroyed; a forged value then
      // takes its place.
      if (uint64_t stale = pool_.stale_of(kind, in_)) return stale;
      return pool_.forge(in_);
    case 2:
      return pool_.forge(in_);
    default:
      // A live handle of another kind.
      if (kind == HandleKind::window) {
        // The flag is read only while a menu is shown, so the same bytes can mean different things
        // in different states of the program.
        if (auto menu = shown_popup_menu(); menu && in_.flag()) return bits_of(menu->menu);
        // Needs at least one stock object to be known, as the iterator is dereferenced at once.
        return *std::next(stock_objects_.begin(), static_cast<long>(in_.below(stock_objects_.size())));
      }
      // For menus, DCs and GDI objects the wrong kind is a window: the settings window if it is
      // open and the flag is clear, otherwise the main window.
      return bits_of(in_.flag() || !app_.settings() ? app_.main() : app_.settings());
  }
}

void Run::bad_window_call() {
  const uint64_t value = pick_bad_value(HandleKind::window);
  HWND hwnd = as<HWND>(value);
  if (hwnd && IsWindow(hwnd)) return;  // a forged value that happens to name a live window
  // Taken after the value is settled and before the call, so that the comparison at the end covers
  // the refused call alone.
  const Counts before = counts_now();
  const uint8_t call = in_.u8();
  // Cleared so that an error code left by an earlier call cannot pass for this one's.
  SetLastError(0);
  switch (call % 12) {
    case 0:
      FUZZ_CHECK(!DestroyWindow(hwnd), "DestroyWindow accepted a handle that names no window");
      FUZZ_CHECK(GetLastError() == ERROR_INVALID_WINDOW_HANDLE, "DestroyWindow's refusal set the wrong error");
      break;
    case 1:
      // FALSE is also the answer for a window that was hidden before, so it does not prove a
      // refusal; the error code does. The remainder keeps the command within 0 to 11, the
      // platform's range.
      FUZZ_CHECK(!ShowWindow(hwnd, in_.u8() % 12), "ShowWindow answered TRUE for a handle that names no window");
      FUZZ_CHECK(GetLastError() == ERROR_INVALID_WINDOW_HANDLE, "ShowWindow's refusal set the wrong error");
      break;
    case 2: {
      // An odd byte gives WM_DESTROY; an even one takes the message number from the input, and
      // only then are those further bytes used up.
      const UINT message = in_.u8() % 2 ? WM_DESTROY : in_.u32();
      const WPARAM wparam = in_.u64();
      FUZZ_CHECK(SendMessageW(hwnd, message, wparam, 0) == 0, "SendMessageW to no window answered non-zero");
      // A window procedure may answer 0 as well, so the error code is what tells a refusal from a
      // delivery.
      FUZZ_CHECK(GetLastError() == ERROR_INVALID_WINDOW_HANDLE, "SendMessageW's refusal set the wrong error");
      break;
    }
    case 3: {
      // A null window would post to the thread, which is valid.
      if (!hwnd) break;
      // Odd bytes try WM_QUIT, since a quit that got into the queue despite the refusal would end
      // the message loop.
      const UINT message = in_.u8() % 2 ? WM_QUIT : in_.u32();
      const WPARAM wparam = in_.u64();
      FUZZ_CHECK(!PostMessageW(hwnd, message, wparam, 0), "PostMessageW accepted a handle that names no window");
      FUZZ_CHECK(GetLastError() == ERROR_INVALID_WINDOW_HANDLE, "PostMessageW's refusal set the wrong error");
      break;
    }
    case 4: {
      RECT r{1, 2, 3, 4};
      FUZZ_CHECK(!GetWindowRect(hwnd, &r), "GetWindowRect answered for a handle that names no window");
      break;
    }
    case 5: {
      const POINT to{in_.i16(), in_.i16()};
      FUZZ_CHECK(!SetWindowPos(hwnd, nullptr, to.x, to.y, 10, 10, SWP_NOZORDER),
                 "SetWindowPos moved a handle that names no window");
      break;
    }
    case 6:
      // A null window invalidates every window, which is valid.
      if (!hwnd) break;
      FUZZ_CHECK(!InvalidateRect(hwnd, nullptr, TRUE), "InvalidateRect accepted a handle that names no window");
      break;
    case 7:
      if (!hwnd) break;  // the screen's DC
      FUZZ_CHECK(GetDC(hwnd) == nullptr, "GetDC gave a DC for a handle that names no window");
      break;
    case 8: {
      WCHAR buffer[8] = {u'x', u'x'};
      FUZZ_CHECK(GetWindowTextW(hwnd, buffer, 8) == 0, "GetWindowTextW read a handle that names no window");
      FUZZ_CHECK(!SetWindowTextW(hwnd, u"forged"), "SetWindowTextW accepted a handle that names no window");
      break;
    }
    case 9:
      FUZZ_CHECK(!SetForegroundWindow(hwnd), "SetForegroundWindow accepted a handle that names no window");
      break;
    case 10:
      FUZZ_CHECK(GetWindowLongPtrW(hwnd, GWLP_USERDATA) == 0, "GetWindowLongPtrW read a handle that names no window");
      FUZZ_CHECK(SetWindowLongPtrW(hwnd, GWLP_USERDATA, 1) == 0, "SetWindowLongPtrW wrote a handle that names no window");
      break;
    default:
      FUZZ_CHECK(!UpdateWindow(hwnd), "UpdateWindow accepted a handle that names no window");
      break;
  }
  FUZZ_CHECK(counts_now() == before, "a refused window call changed a live-object count");
}

void Run::bad_menu_call() {
  const uint64_t value = pick_bad_value(HandleKind::menu);
  HMENU menu = as<HMENU>(value);
  // A forged value can hit the menu being shown, which these calls would rightly accept.
  if (auto shown = shown_popup_menu(); shown && shown->menu == menu) return;
  const Counts before = counts_now();
  SetLastError(0);
  switch (in_.u8() % 3) {
    case 0:
      FUZZ_CHECK(!DestroyMenu(menu), "DestroyMenu accepted a handle that names no menu");
      FUZZ_CHECK(GetLastError() == ERROR_INVALID_MENU_HANDLE, "DestroyMenu's refusal set the wrong error");
      break;
    case 1:
      FUZZ_CHECK(!AppendMenuW(menu, MF_STRING, 77, u"forged"), "AppendMenuW accepted a handle that names no menu");
      FUZZ_CHECK(GetLastError() == ERROR_INVALID_MENU_HANDLE, "AppendMenuW's refusal set the wrong error");
      break;
    default: {
      // This step can run while the tray menu is open, so the check is that the state stays as it
      // was, not that no menu is shown.
      const bool was_shown = shown_popup_menu().has_value();
      const POINT at{in_.i16(), in_.i16()};
      FUZZ_CHECK(!TrackPopupMenu(menu, 0, at.x, at.y, 0, app_.main(), nullptr),
                 "TrackPopupMenu showed a handle that names no menu");
      FUZZ_CHECK(shown_popup_menu().has_value() == was_shown, "a refused TrackPopupMenu changed what menu is shown");
      break;
    }
  }
  FUZZ_CHECK(counts_now() == before, "a refused menu call changed a live-object count");
}

void Run::bad_gdi_call() {
  // Sound objects to pair the bad one with, made and released inside this step. They are
  // made first: a forged value may well be the one the next new object gets.
  HDC good_dc = CreateCompatibleDC(nullptr);
  HBRUSH good_brush = CreateSolidBrush(RGB(1, 2, 3));
  FUZZ_CHECK(good_dc && good_brush, "a memory DC or a brush could not be made");
  // The 1x1 bitmap that a new memory DC holds is an object too, though not a counted one.
  HBITMAP probe = CreateCompatibleBitmap(good_dc, 1, 1);
  // Selecting the probe answers the bitmap it displaces, which is how the default one's value is
  // learnt. The default goes back in before the probe is deleted, because a bitmap selected into a
  // DC cannot be deleted.
  HGDIOBJ default_bitmap = SelectObject(good_dc, probe);
  SelectObject(good_dc, default_bitmap);
  DeleteObject(probe);

  const bool as_dc = in_.flag();
  const uint64_t value = pick_bad_value(as_dc ? HandleKind::dc : HandleKind::gdi_object);
  // A value that names one of this step's own objects would be accepted, so it is no test of a
  // refusal.
  const bool names_own = value == bits_of(good_dc) || value == bits_of(good_brush) || value == bits_of(default_bitmap);
  // The last flag is read only for a null DC, and when set it ends the step there. This way out
  // must release both objects too, as check_invariants() allows no live GDI object between steps.
  if (names_own || (!as_dc && names_live_gdi_object(value)) || (as_dc && value == 0 && in_.flag())) {
    DeleteObject(good_brush);
    DeleteDC(good_dc);
    return;
  }
  // The brush and the DC made above are in both snapshots, so they do not disturb the comparison.
  const Counts before = counts_now();
  RECT r{0, 0, 4, 4};
  if (as_dc) {
    HDC dc = as<HDC>(value);
    switch (in_.u8() % 10) {
      case 0: FUZZ_CHECK(!DeleteDC(dc), "DeleteDC accepted a handle that names no DC"); break;
      case 1: FUZZ_CHECK(SelectObject(dc, good_brush) == nullptr, "SelectObject selected into no DC"); break;
      case 2: FUZZ_CHECK(ReleaseDC(nullptr, dc) == 0, "ReleaseDC released a handle that names no DC"); break;
      case 3: FUZZ_CHECK(FillRect(dc, &r, good_brush) == 0, "FillRect drew on no DC"); break;
      // The bad DC is tried as the source and then as the destination, each time with a sound DC
      // on the other side.
      case 4:
        FUZZ_CHECK(!BitBlt(good_dc, 0, 0, 4, 4, dc, 0, 0, SRCCOPY), "BitBlt copied from no DC");
        FUZZ_CHECK(!BitBlt(dc, 0, 0, 4, 4, good_dc, 0, 0, SRCCOPY), "BitBlt copied to no DC");
        break;
      case 5: FUZZ_CHECK(GetClipBox(dc, &r) == ERROR, "GetClipBox answered for no DC"); break;
      case 6: FUZZ_CHECK(DrawTextW(dc, u"text", -1, &r, DT_SINGLELINE) == 0, "DrawTextW drew on no DC"); break;
      case 7: FUZZ_CHECK(!RoundRect(dc, 0, 0, 4, 4, 2, 2), "RoundRect drew on no DC"); break;
      case 8:
        // The two failure values differ because 0 is a colour, black, so SetTextColor needs an
        // answer that no colour has.
        FUZZ_CHECK(SetBkMode(dc, TRANSPARENT) == 0, "SetBkMode answered for no DC");
        FUZZ_CHECK(SetTextColor(dc, RGB(1, 1, 1)) == CLR_INVALID, "SetTextColor answered for no DC");
        break;
      default:
        FUZZ_CHECK(GetDeviceCaps(dc, LOGPIXELSX) == 0, "GetDeviceCaps answered for no DC");
        break;
    }
  } else {
    HGDIOBJ object = as<HGDIOBJ>(value);
    switch (in_.u8() % 3) {
      case 0: FUZZ_CHECK(!DeleteObject(object), "DeleteObject accepted a handle that names no object"); break;
      case 1: FUZZ_CHECK(SelectObject(good_dc, object) == nullptr, "SelectObject selected no object"); break;
      default:
        // Small values name system colours as brushes; anything else must be refused.
        FillRect(good_dc, &r, static_cast<HBRUSH>(object));
        break;
    }
  }
  FUZZ_CHECK(counts_now() == before, "a refused GDI call changed a live-object count");
  // That both deletions succeed shows that the refused call did not destroy the sound objects it
  // was paired with.
  FUZZ_CHECK(DeleteObject(good_brush), "the fuzzer's own brush could not be deleted after a refused call");
  FUZZ_CHECK(DeleteDC(good_dc), "the fuzzer's own DC could not be deleted after a refused call");
}

// Makes one object of each kind, uses them with values from the input, destroys them and then
// tries the dead handles again. The drawing calls' answers are ignored, since odd sizes and flags
// may rightly draw nothing; what counts is that creation, selection and deletion work and that the
// counts end where they began.
void Run::own_objects() {
  const Counts before = counts_now();
  HDC dc = CreateCompatibleDC(nullptr);
  // Every value is read before the call that takes it: the order in which a call's
  // arguments are evaluated differs between compilers, and an input must mean one thing.
  const COLORREF brush_colour = in_.u32() & 0xFFFFFF;
  const int pen_width = in_.u8() % 9;
  const COLORREF pen_colour = in_.u32() & 0xFFFFFF;
  // The remainder keeps its sign, so heights run from -199 to 199; an input of -250 gives -50. On
  // the platform a negative height asks for a character height and 0 for a default.
  const int font_height = in_.i16() % 200;
  // Weights from 0 to 900 in steps of 100.
  const int font_weight = (in_.u8() % 10) * 100;
  const DWORD italic = in_.flag();
  const WCHAR* face = font_faces[in_.below(std::size(font_faces))];
  // Sizes run from 0 to 64, and a width or height of 0 must still give a bitmap, as the check
  // below demands one.
  const int bitmap_width = in_.u8() % 65;
  const int bitmap_height = in_.u8() % 65;
  HBRUSH brush = CreateSolidBrush(brush_colour);
  HPEN pen = CreatePen(PS_SOLID, pen_width, pen_colour);
  HFONT font = CreateFontW(font_height, 0, 0, 0, font_weight, italic, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                           CLEARTYPE_QUALITY, 0, face);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, bitmap_width, bitmap_height);
  HMENU menu = CreatePopupMenu();
  FUZZ_CHECK(dc && brush && pen && font && bitmap && menu, "an object of the fuzzer's own could not be made");

  // The positions matter below: 1 to 4 are the objects that get selected into the DC, and 5 is the
  // menu, which is retired by hand.
  const uint64_t made[] = {bits_of(dc), bits_of(brush), bits_of(pen), bits_of(font), bits_of(bitmap),
                           bits_of(menu)};
  for (uint64_t v : made) FUZZ_CHECK(!pool_.is_stale(v), "a new object was handed a stale handle's value");
  for (uint64_t v : {made[1], made[2], made[3], made[4]}) own_gdi_objects_.insert(v);

  // The previous objects are kept because they must go back into the DC before the new ones are
  // deleted. A fresh DC already holds one of each kind, so none of the four answers may be null.
  HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
  HGDIOBJ old_brush = SelectObject(dc, brush);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  HGDIOBJ old_font = SelectObject(dc, font);
  FUZZ_CHECK(old_bitmap && old_brush && old_pen && old_font, "selecting a new object answered no previous one");
  // Values in braces are evaluated from left to right, so these reads keep their order without a
  // variable for each. The edges lie between -99 and 99, so the rectangle may be inverted or reach
  // beyond the bitmap.
  RECT r{in_.i16() % 100, in_.i16() % 100, in_.i16() % 100, in_.i16() % 100};
  const std::u16string text = in_.text(24);
  // Unrestricted bits can include DT_CALCRECT, with which DrawTextW rewrites r, so the shapes
  // drawn below may get another rectangle than the one read above.
  const UINT text_format = in_.u32();
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, text_format);
  const SIZE corner{in_.i16() % 50, in_.i16() % 50};
  RoundRect(dc, r.left, r.top, r.right, r.bottom, corner.cx, corner.cy);
  FillRect(dc, &r, brush);
  // BitBlt takes the last two as width and height, not as edges, and they may be negative. Source
  // and destination are the same DC, so the two areas can overlap.
  const RECT blit{in_.i16() % 80, in_.i16() % 80, in_.i16() % 80, in_.i16() % 80};
  const POINT source{in_.i16() % 80, in_.i16() % 80};
  BitBlt(dc, blit.left, blit.top, blit.right, blit.bottom, dc, source.x, source.y, SRCCOPY);
  const UINT item_flags = in_.flag() ? MF_SEPARATOR : MF_STRING;
  const UINT item_id = in_.u16();
  AppendMenuW(menu, item_flags, item_id, text.c_str());

  // A bitmap selected into a DC cannot be deleted; the DC keeps drawing into it.
  FUZZ_CHECK(!DeleteObject(bitmap), "DeleteObject deleted a bitmap still selected into a DC");
  FillRect(dc, &r, brush);

  HWND window = nullptr;
  // Without a registered class no window is made, and the flag is not read either.
  if (foreign_class_ && in_.flag()) {
    HWND owner = in_.flag() ? app_.main() : nullptr;
    const DWORD style = in_.flag() ? WS_OVERLAPPEDWINDOW : WS_POPUP;
    // The last two are the width and height, 0 to 255, while the position may be far off the
    // screen.
    const RECT place{in_.i16(), in_.i16(), in_.u8(), in_.u8()};
    window = CreateWindowExW(0, foreign_class_name, text.c_str(), style, place.left, place.top, place.right,
                             place.bottom, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
    // A window is not demanded, unlike the objects above; every later use tests for null.
    if (window) {
      FUZZ_CHECK(!pool_.is_stale(bits_of(window)), "a new window was handed a stale handle's value");
      if (in_.flag()) ShowWindow(window, SW_SHOW);
    }
  }

  // Deselecting comes first, since the bitmap was just shown to be undeletable while the DC held
  // it.
  SelectObject(dc, old_font);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_bitmap);
  FUZZ_CHECK(DeleteObject(font) && DeleteObject(pen) && DeleteObject(brush) && DeleteObject(bitmap),
             "an object of the fuzzer's own could not be deleted once deselected");
  FUZZ_CHECK(DeleteDC(dc), "the fuzzer's memory DC could not be deleted");
  FUZZ_CHECK(DestroyMenu(menu), "the fuzzer's menu could not be destroyed");
  if (window) FUZZ_CHECK(DestroyWindow(window), "the fuzzer's window could not be destroyed");

  // The GDI objects and the window join the stale values when the trace and the message
  // log are next read, in the order things happened; menus leave no trace, so here.
  for (uint64_t v : {made[1], made[2], made[3], made[4]}) own_gdi_objects_.erase(v);
  pool_.retire(HandleKind::menu, made[5]);

  // What was destroyed stays refused.
  SetLastError(0);
  // Tried within the same step, straight after the destruction, so a handle has to be refused at
  // once and not only after the logs are next read.
  FUZZ_CHECK(!DeleteObject(brush) && !DeleteDC(dc), "a deleted GDI handle was accepted again");
  FUZZ_CHECK(!DestroyMenu(menu) && GetLastError() == ERROR_INVALID_MENU_HANDLE, "a destroyed menu was accepted again");
  if (window) FUZZ_CHECK(!IsWindow(window) && !DestroyWindow(window), "a destroyed window was accepted again");
  FUZZ_CHECK(counts_now() == before, "the fuzzer's own objects left a live-object count changed");
}

void Run::foreign_tray_icon() {
  // Another window's icon, or an icon of the main window under another identifier: the
  // program's own icon (main window, identifier 1) must never be touched by these calls.
  NOTIFYICONDATAW record{};
  record.cbSize = sizeof(record);
  const bool on_main = in_.flag();
  // A forged value may name no window at all, so an add that fails is accepted below.
  record.hWnd = on_main ? app_.main() : as<HWND>(pool_.forge(in_));
  record.uID = in_.u32();
  // Moves the identifier off the program's own: 1 becomes 2.
  if (on_main && record.uID == mockui::TRAY_ICON_ID) ++record.uID;
  // A forged value can turn out to be the main window, and the identifier was not adjusted for
  // that case.
  if (!on_main && record.hWnd == app_.main()) return;
  record.uFlags = in_.u32();
  record.uCallbackMessage = in_.u32();
  record.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  const std::u16string tip = in_.text(200);
  // The input may give up to 200 units, more than the field holds; lstrcpynW cuts the text and
  // ends it with a NUL inside the array.
  lstrcpynW(record.szTip, tip.c_str(), static_cast<int>(std::size(record.szTip)));
  const size_t icons_before = tray_icons().size();
  // The remainder covers the platform's five actions, NIM_ADD (0) to NIM_SETVERSION (4).
  const DWORD action = in_.u8() % 5;
  const BOOL done = Shell_NotifyIconW(action, &record);
  // An icon added by this method is deleted again before it returns, so there is never one of its
  // own to modify or delete.
  if (action == NIM_MODIFY || action == NIM_DELETE)
    FUZZ_CHECK(!done, "Shell_NotifyIconW changed an icon that was never added");
  if (done && action == NIM_ADD) {
    FUZZ_CHECK(tray_icons().size() == icons_before + 1, "an added icon is not shown");
    // The same record finds the icon again by its window and identifier. It has to go within this
    // step, because check_invariants() accepts no icon besides the program's.
    FUZZ_CHECK(Shell_NotifyIconW(NIM_DELETE, &record), "an added icon could not be deleted");
  }
  FUZZ_CHECK(tray_icons().size() == icons_before, "a foreign icon call left the notification area changed");
}

}  // namespace fuzz
