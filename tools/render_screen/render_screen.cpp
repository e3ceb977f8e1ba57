// Renders the demo screen through the whole program: the real ScreenshotToolApp runs on a
// headless virtual screen, receives the requested clicks as pointer input, and the main
// window's last presented frame is written to a PNG file. The program then leaves through
// its tray menu's "Exit", as a user would end it.
#include <windows.h>

#include <cmath>
#include <cstdio>

#include "png_output.h"
#include "render_options.h"
#include "screenshot_tool_app.h"
#include "win32/testing.h"

namespace t = win32::testing;

namespace {

// The device pixel whose conversion back to logical pixels (divide, truncate) lands on the
// requested logical point: rounding to nearest could land one pixel short.
int to_device(int logical, float scale) { return static_cast<int>(std::ceil(static_cast<float>(logical) * scale)); }

HWND find_main_window() {
  for (const t::SurfaceInfo& surface : t::top_level_surfaces()) {
    if (surface.class_name == u"Brivane.ScreenshotTool") return surface.hwnd;
  }
  return nullptr;
}

bool capture(HWND window, const std::string& path) {
  RECT client{};
  GetClientRect(window, &client);
  std::vector<uint32_t> rgb;
  rgb.reserve(static_cast<size_t>(client.right) * static_cast<size_t>(client.bottom));
  for (int y = 0; y < client.bottom; ++y) {
    for (int x = 0; x < client.right; ++x) {
      const auto pixel = t::presented_pixel(window, {x, y});
      if (!pixel) {
        std::fprintf(stderr, "render_screen: the main window has presented no frame\n");
        return false;
      }
      rgb.push_back(*pixel);
    }
  }
  return render_screen::write_png(path, client.right, client.bottom, rgb);
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = render_screen::parse_options(argc, argv);
  if (!options) return 2;

  t::use_headless(options->screen_width, options->screen_height, options->dpi);
  const float scale = static_cast<float>(options->dpi) / 96.0f;

  enum class Phase { clicking, capturing, opening_menu, exiting, failed };
  Phase phase = Phase::clicking;
  size_t next_click = 0;
  bool written = false;
  HWND main_window = nullptr;

  // Each call comes when the program has handled everything so far and would wait, so a
  // click has been answered and its repaint presented before the next phase reads pixels.
  t::on_idle([&]() -> bool {
    if (!main_window) main_window = find_main_window();
    if (!main_window) {
      std::fprintf(stderr, "render_screen: the program shows no main window\n");
      return false;
    }
    switch (phase) {
      case Phase::clicking:
        if (next_click < options->clicks.size()) {
          const render_screen::LogicalPoint p = options->clicks[next_click++];
          t::click_client(main_window, {to_device(p.x, scale), to_device(p.y, scale)});
          return true;
        }
        phase = Phase::capturing;
        [[fallthrough]];
      case Phase::capturing:
        written = capture(main_window, options->out);
        if (!written) {
          phase = Phase::failed;
          return false;
        }
        phase = Phase::opening_menu;
        [[fallthrough]];
      case Phase::opening_menu: {
        const std::vector<t::TrayIconInfo> icons = t::tray_icons();
        if (icons.empty()) {
          std::fprintf(stderr, "render_screen: the program shows no notification-area icon to exit through\n");
          return false;
        }
        t::tray_right_click(icons[0].hwnd, icons[0].id);
        phase = Phase::exiting;
        return true;
      }
      case Phase::exiting:
        if (!t::click_menu_item(u"Exit")) {
          std::fprintf(stderr, "render_screen: the tray menu has no \"Exit\"\n");
          return false;
        }
        phase = Phase::failed;
        return true;
      case Phase::failed:
        std::fprintf(stderr, "render_screen: the program did not end after \"Exit\"\n");
        return false;
    }
    return false;
  });

  int exit_code = 0;
  {
    ScreenshotToolApp app;
    exit_code = app.run(GetModuleHandleW(nullptr), SW_SHOWNORMAL);
  }
  t::on_idle(nullptr);
  t::reset_layer();

  if (!written) return 1;
  if (exit_code != 0) {
    std::fprintf(stderr, "render_screen: the program ended with %d\n", exit_code);
    return 1;
  }
  std::printf("%s: %d dpi, %zu click(s)\n", options->out.c_str(), options->dpi, options->clicks.size());
  return 0;
}
