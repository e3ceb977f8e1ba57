#include "soak_session.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

#include "resident_memory.h"
#include "soak_app.h"
#include "win32/testing.h"

namespace soak {
namespace {

using namespace win32::testing;

// Logical points: the middle of each clickable element, and two points that hit nothing.
constexpr POINT targets[] = {{95, 138}, {250, 138}, {405, 138}, {131, 237}, {369, 237},
                             {250, 322}, {459, 41},  {250, 500}, {10, 10}};

class Session {
 public:
  explicit Session(const SoakPlan& plan) : plan_(plan) {}

  SoakResult run() {
    use_headless(1920, 1080, 120);
    on_idle([this] { return step(); });
    result_.exit_code = app_.run(GetModuleHandleW(nullptr), SW_SHOWNORMAL);
    on_idle(nullptr);
    take_sample();
    if (result_.failure.empty() && result_.exit_code != 0) result_.failure = "\"Exit\" did not end the program with 0";
    if (result_.failure.empty() && (live_windows() || live_menus() || gdi_live_objects().total()))
      result_.failure = "windows, menus or GDI objects outlived the program";
    reset_layer();
    check_growth();
    return result_;
  }

 private:
  bool fail(const char* what) {
    if (result_.failure.empty()) result_.failure = what;
    // Ending the session as if the display were gone stops the program at once.
    return false;
  }

  bool step() {
    const auto menu = shown_popup_menu();
    if (gdi_live_objects().total() != 0) return fail("GDI objects outlived the operation that made them");
    if (live_menus() != (menu ? 1u : 0u)) return fail("a menu outlived its TrackPopupMenu");
    // The main window, the settings window and its five controls.
    if (live_windows() > 7) return fail("windows piled up");

    if (menu) {
      if (exiting_) {
        click_menu_item(u"Exit");
      } else {
        // Cancel most menus; now and then choose "Open", which only restores the window.
        if (menus_ % 4 == 0)
          click_menu_item(u"Open");
        else if (menus_ % 4 == 1)
          key_press(TestKey::escape);
        else
          click_outside_menu();
      }
      return true;
    }
    if (exiting_) {
      if (++exit_attempts_ > 8) return fail("the program does not end through \"Exit\"");
      tray_right_click(app_.main(), 1);
      return true;
    }
    if (clicks_ == plan_.clicks) {
      exiting_ = true;
      tray_right_click(app_.main(), 1);
      return true;
    }
    const size_t menu_every = plan_.menus ? std::max<size_t>(1, plan_.clicks / plan_.menus) : 0;
    if (menu_every && clicks_ % menu_every == 0 && menus_ < plan_.menus && !menu_pending_) {
      ++menus_;
      menu_pending_ = true;
      tray_right_click(app_.main(), 1);
      return true;
    }
    menu_pending_ = false;
    const POINT logical = targets[clicks_ % std::size(targets)];
    const POINT device{static_cast<LONG>(std::lround(float(logical.x) * app_.scale())),
                       static_cast<LONG>(std::lround(float(logical.y) * app_.scale()))};
    click_client(app_.main(), device);
    ++clicks_;
    const size_t every = std::max<size_t>(1, plan_.clicks / std::max<size_t>(1, plan_.samples));
    if (clicks_ % every == 0) take_sample();
    return true;
  }

  void take_sample() {
    result_.samples.push_back(Sample{clicks_, menus_, resident_kilobytes(), live_windows(), live_menus(),
                                     gdi_live_objects().total()});
  }

  // The first half of the run fills the caches (fonts, shaped text, surfaces) and, under
  // AddressSanitizer, its quarantine of freed memory; over the second half the resident
  // set must stay flat.
  void check_growth() {
    if (result_.samples.size() < 3 || !result_.failure.empty()) return;
    const size_t baseline = result_.samples[result_.samples.size() / 2].resident_kilobytes;
    const size_t last = result_.samples.back().resident_kilobytes;
    if (last > baseline && last - baseline > plan_.max_growth_kilobytes)
      result_.failure = "the resident set kept growing after warm-up";
  }

  SoakPlan plan_;
  SoakApp app_;
  SoakResult result_;
  size_t clicks_ = 0;
  size_t menus_ = 0;
  bool menu_pending_ = false;
  bool exiting_ = false;
  int exit_attempts_ = 0;
};

}  // namespace

SoakResult run_soak(const SoakPlan& plan) { return Session(plan).run(); }

}  // namespace soak
