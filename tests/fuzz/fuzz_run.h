// One run of the program under the fuzzer: the real TrayApp::run on the headless screen,
// driven step by step from the input each time its message loop (or its tray menu's) would
// wait. Steps are user input, messages from anywhere, and layer calls with bad handles;
// after each one the invariants are checked. When the input is used up the run ends the
// way a user ends the program, through the tray menu's "Exit".
#pragma once

#include <windows.h>

#include <cstdint>
#include <set>
#include <vector>

#include "byte_reader.h"
#include "fuzz_app.h"
#include "handle_pool.h"
#include "message_args.h"
#include "win32/testing.h"

namespace fuzz {

struct Setup {
  int screen_width = 1920;
  int screen_height = 1080;
  int dpi = 96;
  int show_command = SW_SHOWNORMAL;
};
Setup read_setup(ByteReader& in);

// With VISTREL_FUZZ_TRACE set, each step and each run's end is written to stderr, to see
// what an input does.
bool tracing();

// The class of the top-level windows that the fuzzer makes and destroys itself.
inline constexpr WCHAR foreign_class_name[] = u"Fuzz.Foreign";

// How a run ended, as far as the harness is concerned.
enum class RunEnd : uint8_t {
  exited,         // through the tray menu's "Exit" at the end of the input
  ended_by_step,  // a step legitimately ended the program: the run is started again
};

class Run {
 public:
  Run(ByteReader& in, HandlePool& pool, const Setup& setup);
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;
  ~Run();

  RunEnd execute();

 private:
  // The message loop's idle hook: checks, then performs the next step.
  bool on_idle();

  // run_steps.cpp: one step of input, chosen by the next byte.
  void perform_step();
  void click_main();
  void click_settings();
  void raw_pointer();
  void tray_event();
  void send_or_post(bool post);
  void tray_message();
  void command_message();
  void menu_action();
  void key_input();
  void window_manager_action();
  void show_window_call();
  void window_geometry_call();
  HWND pick_target();
  HWND pick_window_of_program();
  POINT pick_main_point();

  // run_handles.cpp: layer calls with null, stale, forged and wrong-kind handles, and
  // objects the fuzzer makes and destroys itself.
  void bad_window_call();
  void bad_menu_call();
  void bad_gdi_call();
  void own_objects();
  void foreign_tray_icon();
  uint64_t pick_bad_value(HandleKind kind);
  bool names_live_gdi_object(uint64_t value) const;

  // run_checks.cpp
  void absorb_logs();
  void check_invariants();
  void check_after_run(int exit_code);
  bool exit_step();

  ByteReader& in_;
  HandlePool& pool_;
  Setup setup_;
  FuzzApp app_;
  MessageArena arena_;
  win32::testing::MessageRecorder log_;

  // Windows alive according to the creation and destruction messages the log showed.
  std::set<HWND> alive_windows_;
  // Messages the fuzzer itself sent, whose first log entry is not the layer's doing.
  std::vector<win32::testing::LoggedMessage> hand_sent_;
  std::set<uint64_t> stock_objects_;
  std::set<uint64_t> memory_dcs_;
  std::set<uint64_t> own_gdi_objects_;
  // Menus seen shown since none was; they are stale once no menu is alive.
  std::vector<HMENU> seen_menus_;

  std::set<int> accepted_exit_codes_;
  bool any_exit_code_ = false;
  bool main_destroy_seen_ = false;
  bool quit_posted_in_main_loop_ = false;
  bool exiting_ = false;
  int exit_attempts_ = 0;
  int steps_ = 0;
  int depth_ = 0;
  ATOM foreign_class_ = 0;
};

}  // namespace fuzz
