// An icon's menu as a com.canonical.dbusmenu object on the icon's own connection. The menu
// is the program's: the host's requests turn into menu requests to the layer, which answers
// with the items of the menu the program shows (begin) and hears which one the host chose.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "driver/driver.h"
#include "driver/sni/tray_signals.h"

struct sd_bus;
struct sd_bus_message;
struct sd_bus_slot;

namespace win32 {

class DbusMenu {
 public:
  static constexpr const char* path = "/MenuBar";

  DbusMenu(sd_bus* bus, TrayIconId icon, TraySignals& signals);
  ~DbusMenu();
  DbusMenu(const DbusMenu&) = delete;
  DbusMenu& operator=(const DbusMenu&) = delete;
  bool exported() const { return slot_ != nullptr; }

  // The layer hands over the menu the program shows for a request; always taken.
  void begin(const std::vector<TrayMenuItem>& items);
  // The layer gave the menu up, or answered a request without one.
  void end();
  // The icon is being withdrawn: a menu still open is closed without a choice.
  void withdraw();

  int next_timeout_ms() const;
  void process_timers();

  // For the bus callbacks.
  int get_layout(sd_bus_message* call);
  int get_group_properties(sd_bus_message* call);
  int get_property(sd_bus_message* call);
  int event(sd_bus_message* call);
  int event_group(sd_bus_message* call);
  int about_to_show(sd_bus_message* call);
  int about_to_show_group(sd_bus_message* call);

 private:
  enum class Request : uint8_t { none, capture, live };
  struct HeldCall;

  void ask(Request why);
  void on_event(int32_t id, const char* name);
  // Answers the calls that waited for the program's menu; `changed` for AboutToShow.
  void answer_held(bool changed);
  void finish(int chosen);
  int reply_layout(sd_bus_message* call, int32_t parent, int32_t depth, const std::vector<std::string>& names);

  sd_bus* bus_;
  TrayIconId icon_;
  TraySignals& signals_;
  sd_bus_slot* slot_ = nullptr;
  std::vector<TrayMenuItem> items_;
  bool have_items_ = false;
  uint32_t revision_ = 1;
  Request request_ = Request::none;
  uint64_t request_deadline_ms_ = 0;
  bool tracking_ = false;
  int pending_choice_ = -1;
  bool pending_close_ = false;
  std::vector<HeldCall> held_;
};

}  // namespace win32
