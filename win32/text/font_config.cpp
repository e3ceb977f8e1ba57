#include "text/font_config.h"

#include <mutex>
#include <thread>

namespace win32::text {
namespace {

struct Loader {
  std::once_flag started;
  std::thread thread;
  std::once_flag joined;
  FcConfig* config = nullptr;
};

Loader& loader() {
  // Immortal: the configuration is used until the process ends.
  static Loader* instance = new Loader();
  return *instance;
}

void load(Loader& l) {
  // FcInitLoadConfigAndFonts reads the configuration and the font caches, which is the
  // cost worth moving off the thread that makes the windows.
  if (FcInit()) l.config = FcConfigGetCurrent();
}

}  // namespace

void start_loading_font_config() {
  Loader& l = loader();
  std::call_once(l.started, [&l] {
    try {
      l.thread = std::thread([&l] { load(l); });
    } catch (const std::system_error&) {
      // No thread to spare: the first use loads the configuration instead.
    }
  });
}

FcConfig* font_config() {
  Loader& l = loader();
  std::call_once(l.started, [] {});
  std::call_once(l.joined, [&l] {
    if (l.thread.joinable())
      l.thread.join();
    else
      load(l);
  });
  return l.config;
}

}  // namespace win32::text
