#include "fuzz_run.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz_check.h"

namespace fuzz {
namespace {

using namespace win32::testing;

// Enough steps for long sequences of input, few enough that one input stays quick.
constexpr int max_steps_per_run = 200;
// Menus opened from inside menus nest the hook; past this depth only cancelling is done.
constexpr int max_depth = 6;

struct ScreenChoice {
  int width;
  int height;
};
constexpr ScreenChoice screens[] = {{1920, 1080}, {640, 480}, {401, 300}, {2560, 1440}};
constexpr int dpis[] = {96, 120, 144, 168, 72, 240};

// The calls absorb_logs reads: the objects made and deleted. A record of every other call
// would cost more than the program's drawing.
bool makes_or_deletes(std::string_view function) {
  // The first letter turns most calls away before any comparison of names.
  if (function.empty() || (function[0] != 'C' && function[0] != 'D')) return false;
  return function.starts_with("Create") || function == "DeleteObject" || function == "DeleteDC";
}

}  // namespace

bool tracing() {
  static const bool on = std::getenv("VISTREL_FUZZ_TRACE") != nullptr;
  return on;
}

Setup read_setup(ByteReader& in) {
  Setup setup;
  const ScreenChoice& screen = screens[in.below(std::size(screens))];
  setup.screen_width = screen.width;
  setup.screen_height = screen.height;
  setup.dpi = dpis[in.below(std::size(dpis))];
  // Any show command the launcher may give, and a few it should not.
  const uint8_t show = in.u8();
  setup.show_command = show < 200 ? show % 12 : static_cast<int>(static_cast<int8_t>(show));
  return setup;
}

Run::Run(ByteReader& in, HandlePool& pool, const Setup& setup)
    : in_(in), pool_(pool), setup_(setup), arena_(&app_), log_(nullptr) {
  for (int i = 0; i <= DEFAULT_GUI_FONT; ++i)
    if (HGDIOBJ stock = GetStockObject(i)) stock_objects_.insert(bits_of(stock));

  WNDCLASSEXW foreign{};
  foreign.cbSize = sizeof(foreign);
  foreign.lpfnWndProc = &DefWindowProcW;
  foreign.hInstance = GetModuleHandleW(nullptr);
  foreign.lpszClassName = foreign_class_name;
  foreign_class_ = RegisterClassExW(&foreign);

  start_gdi_trace(&makes_or_deletes);
  win32::testing::on_idle([this] { return this->on_idle(); });
}

Run::~Run() {
  win32::testing::on_idle(nullptr);
  stop_gdi_trace();
  clear_gdi_trace();
  // The application object must outlive its windows: they keep its address.
  reset_layer();
  arena_.clear();
}

RunEnd Run::execute() {
  const int exit_code = app_.run(GetModuleHandleW(nullptr), setup_.show_command);
  if (tracing())
    std::fprintf(stderr, "  run ended with %d after %d steps%s: mode %d, delay %d, format %d\n", exit_code, steps_,
                 exiting_ ? " through Exit" : "", app_.mode(), app_.delay(), app_.format());
  check_after_run(exit_code);
  return exiting_ ? RunEnd::exited : RunEnd::ended_by_step;
}

bool Run::on_idle() {
  ++depth_;
  absorb_logs();
  check_invariants();
  if (!exiting_ && (in_.empty() || steps_ >= max_steps_per_run)) exiting_ = true;
  if (exiting_) {
    const bool more = exit_step();
    --depth_;
    return more;
  }
  ++steps_;
  if (depth_ > max_depth) {
    if (shown_popup_menu()) click_outside_menu();
  } else {
    perform_step();
  }
  --depth_;
  return true;
}

}  // namespace fuzz
