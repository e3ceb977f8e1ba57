// Owners for sd-bus connections and slots, and the names the watcher is known by.
#pragma once

#include <cstdint>
#include <memory>

struct sd_bus;
struct sd_bus_slot;

namespace win32 {

struct SniSlotUnref {
  void operator()(sd_bus_slot* slot) const;
};
struct SniBusClose {
  void operator()(sd_bus* bus) const;
};
using SniSlot = std::unique_ptr<sd_bus_slot, SniSlotUnref>;
using SniBus = std::unique_ptr<sd_bus, SniBusClose>;

inline constexpr const char* sni_watcher_name = "org.kde.StatusNotifierWatcher";
inline constexpr const char* sni_watcher_path = "/StatusNotifierWatcher";
inline constexpr const char* sni_watcher_interface = "org.kde.StatusNotifierWatcher";
// Calls to the watcher, another program, are given a short time: a hung watcher must not
// keep the icon from falling back to the system tray for the default 25 seconds.
inline constexpr uint64_t sni_watcher_timeout_us = 2'000'000;

// Milliseconds until an sd-bus connection's next timeout, or -1 for none.
int sni_bus_timeout_ms(sd_bus* bus);

}  // namespace win32
