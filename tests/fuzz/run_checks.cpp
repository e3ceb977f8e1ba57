// What must hold between any two steps, at the end of every run, and the way out of a run
// when the input is used up.
#include <algorithm>

#include "fuzz_check.h"
#include "fuzz_run.h"

namespace fuzz {
namespace {

using namespace win32::testing;

// Idle moments allowed for closing menus, opening the tray menu and choosing "Exit".
constexpr int max_exit_attempts = 24;
// A sanity bound on menus alive at once while one is shown; nested tray menus are few.
constexpr size_t max_live_menus = 16;

const char16_t* const status_texts[] = {u"Choose a mode and press the capture button.",
                                        u"Mode selected. No screen content will be captured.",
                                        u"Demo only - screenshot capture is disabled."};
// The position in this list is the delay index, so label 1 must read "3 seconds"; format_texts is
// matched to its index in the same way.
const char16_t* const delay_texts[] = {u"No delay", u"3 seconds", u"5 seconds"};
const char16_t* const format_texts[] = {u"PNG", u"JPG", u"WEBP"};

}  // namespace

// Drains the message log and the GDI trace into the sets of live and stale handles. Both are
// cleared at the end, so an entry is counted once. It must run before the window counts are
// compared, since alive_windows_ changes nowhere else in these checks.
void Run::absorb_logs() {
  for (const LoggedMessage& m : log_.messages()) {
    // Tested before this entry can retire anything: a window's own WM_NCDESTROY passes, but a
    // later entry for the same handle fails, even within one batch.
    FUZZ_CHECK(!pool_.is_stale(bits_of(m.hwnd)), "a window procedure received a message for a destroyed handle");
    if (m.hwnd == app_.main() && m.message == WM_DESTROY) main_destroy_seen_ = true;
    // Each hand-sent record cancels one equal entry, so a WM_NCCREATE or WM_NCDESTROY sent by a
    // step does not alter the live set. A second equal entry counts as the layer's own. The
    // WM_DESTROY flag is set before this, so a hand-sent one counts there.
    auto mine = std::find(hand_sent_.begin(), hand_sent_.end(), m);
    if (mine != hand_sent_.end()) {
      hand_sent_.erase(mine);
      continue;
    }
    // Real creation and destruction messages are sent, so a posted one announces nothing.
    if (m.delivery == Delivery::posted) continue;
    if (m.message == WM_NCCREATE) {
      alive_windows_.insert(m.hwnd);
      pool_.note_live(bits_of(m.hwnd));
    } else if (m.message == WM_NCDESTROY) {
      alive_windows_.erase(m.hwnd);
      pool_.retire(HandleKind::window, bits_of(m.hwnd));
    }
  }
  log_.clear();
  // A leftover record would otherwise cancel a genuine entry in a later batch.
  hand_sent_.clear();

  for (const GdiCall& call : gdi_trace()) {
    const uint64_t result = static_cast<uint64_t>(call.result);
    if (call.function.starts_with("Create")) {
      // A failed creation gives 0, which passes because the pool never stores 0 as stale.
      FUZZ_CHECK(!pool_.is_stale(result), "a new GDI object was handed a stale handle's value");
      if (call.function == "CreateCompatibleDC") memory_dcs_.insert(result);
      pool_.note_live(result);
    } else if (call.function == "DeleteObject" && call.result && !call.args.empty()) {
      const uint64_t object = static_cast<uint64_t>(call.args[0]);
      // Deleting a stock object can succeed while the object stays usable, so its value must not
      // become stale.
      if (!stock_objects_.count(object)) pool_.retire(HandleKind::gdi_object, object);
    } else if (call.function == "DeleteDC" && call.result && !call.args.empty()) {
      const uint64_t dc = static_cast<uint64_t>(call.args[0]);
      // Only a DC whose CreateCompatibleDC was traced is retired; erase returns 0 for any other.
      if (memory_dcs_.erase(dc)) pool_.retire(HandleKind::dc, dc);
    }
  }
  clear_gdi_trace();
}

// Runs at the start of an idle moment, so a failure here points to the step before it, or to the
// program's startup if no step has run.
void Run::check_invariants() {
  FUZZ_CHECK(!quit_posted_in_main_loop_, "a WM_QUIT posted to the program did not end its message loop");
  FUZZ_CHECK(app_.mode() >= 0 && app_.mode() <= 2, "the selected mode left 0 to 2");
  FUZZ_CHECK(app_.delay() >= 0 && app_.delay() <= 2, "the delay index left 0 to 2");
  FUZZ_CHECK(app_.format() >= 0 && app_.format() <= 2, "the format index left 0 to 2");
  FUZZ_CHECK(std::find(std::begin(status_texts), std::end(status_texts), app_.status()) != std::end(status_texts),
             "the status line holds a text the demo never sets");
  for (int i = 0; i < 3; ++i) {
    FUZZ_CHECK(std::u16string_view(app_.delay_label(i)) == delay_texts[i], "a delay label changed");
    FUZZ_CHECK(std::u16string_view(app_.format_label(i)) == format_texts[i], "a format label changed");
  }

  // Between steps nobody holds a GDI object: every operation releases what it makes.
  FUZZ_CHECK(gdi_live_objects().total() == 0, "GDI objects outlived the operation that made them");

  const auto menu = shown_popup_menu();
  if (menu) {
    FUZZ_CHECK(!pool_.is_stale(bits_of(menu->menu)), "a shown menu has a destroyed menu's handle");
    pool_.note_live(bits_of(menu->menu));
    if (std::find(seen_menus_.begin(), seen_menus_.end(), menu->menu) == seen_menus_.end())
      seen_menus_.push_back(menu->menu);
    FUZZ_CHECK(live_menus() >= 1 && live_menus() <= max_live_menus, "menus piled up while a menu is shown");
  } else {
    FUZZ_CHECK(live_menus() == 0, "a menu outlived its TrackPopupMenu");
    // Retired only when no menu is alive: while one is shown, an outer menu seen earlier may still
    // exist beneath it.
    for (HMENU seen : seen_menus_) pool_.retire(HandleKind::menu, bits_of(seen));
    seen_menus_.clear();
  }

  FUZZ_CHECK(live_windows() == alive_windows_.size(),
             "the live windows differ from those the creation and destruction messages announced");
  // Equal counts alone could hide one missed creation and one missed destruction, 3 against 3;
  // testing each handle exposes the dead one.
  for (HWND window : alive_windows_) FUZZ_CHECK(IsWindow(window), "a window announced as created is not a window");
  for (HWND shown : top_level_surface_windows())
    FUZZ_CHECK(shown && IsWindow(shown), "the display holds a window the program no longer has");

  const std::vector<TrayIconInfo> icons = tray_icons();
  if (app_.icon().hWnd) {
    FUZZ_CHECK(icons.size() == 1, "the program does not have exactly its one tray icon");
    FUZZ_CHECK(icons[0].hwnd == app_.main() && icons[0].id == mockui::TRAY_ICON_ID, "the tray icon is not the program's");
    FUZZ_CHECK(icons[0].callback_message == mockui::WM_TRAYICON, "the tray icon's callback message changed");
  } else {
    FUZZ_CHECK(icons.empty(), "a tray icon stayed after the program removed its own");
  }
}

// Takes one action per idle moment and lets the loop continue. From a plain screen, the first call
// opens the tray menu and the next, made from the menu's own loop, chooses "Exit".
bool Run::exit_step() {
  // Attempts 1 to 24 pass and the 25th aborts, so a program that ignores "Exit" cannot hang the
  // run.
  FUZZ_CHECK(++exit_attempts_ <= max_exit_attempts, "the program does not end through its tray menu's \"Exit\"");
  if (const auto menu = shown_popup_menu()) {
    const bool has_exit = std::any_of(menu->items.begin(), menu->items.end(),
                                      [](const MenuItemInfo& item) { return item.text == u"Exit"; });
    // A menu without "Exit", or one that refuses the click, is dismissed so that a later attempt
    // can open the tray menu afresh.
    if (!has_exit || !click_menu_item(u"Exit")) click_outside_menu();
    return true;
  }
  FUZZ_CHECK(IsWindow(app_.main()), "the program still waits for input after its main window is gone");
  FUZZ_CHECK(!tray_icons().empty(), "the program runs without its tray icon, so \"Exit\" cannot be reached");
  tray_right_click(app_.main(), mockui::TRAY_ICON_ID);
  return true;
}

// Absorbs once more because the closing windows' last messages arrive after the final idle moment.
void Run::check_after_run(int exit_code) {
  absorb_logs();
  FUZZ_CHECK(!shown_popup_menu(), "a menu is still shown after the message loop ended");
  FUZZ_CHECK(live_menus() == 0, "a menu outlived the run");
  FUZZ_CHECK(gdi_live_objects().total() == 0, "GDI objects outlived the run");
  FUZZ_CHECK(live_windows() == alive_windows_.size(),
             "the live windows differ from those the creation and destruction messages announced");

  // If no step has accepted a code and the main window never got WM_DESTROY, the set is empty and
  // any ending fails.
  if (main_destroy_seen_) accepted_exit_codes_.insert(0);
  if (!any_exit_code_)
    FUZZ_CHECK(accepted_exit_codes_.count(exit_code) != 0,
               "the program ended on its own, or with an exit code nothing asked for");

  // A run may also end with the main window alive, for instance after a WM_QUIT from outside, so
  // these checks depend on its being gone.
  if (!IsWindow(app_.main())) {
    // The program's own way out: its main window's destruction took everything with it.
    FUZZ_CHECK(live_windows() == 0, "windows outlived the main window's destruction");
    FUZZ_CHECK(tray_icons().empty(), "the tray icon outlived the main window");
    FUZZ_CHECK(app_.icon().hWnd == nullptr, "the icon record still names the destroyed window");
  }
  if (exiting_ && !any_exit_code_) {
    FUZZ_CHECK(exit_code == 0, "\"Exit\" did not end the program with 0");
    FUZZ_CHECK(!IsWindow(app_.main()), "\"Exit\" ended the loop but left the main window");
  }
}

}  // namespace fuzz
