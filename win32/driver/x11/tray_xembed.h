// The freedesktop system tray as seen from an application: who owns the tray selection of
// this screen, which visual it wants, and the icons docked in it.
#pragma once

#include <xcb/xcb.h>

#include <map>
#include <memory>
#include <set>

#include "driver/x11/tray_atoms.h"
#include "driver/sni/tray_signals.h"
#include "driver/x11/tray_xcb_owners.h"
#include "driver/x11/tray_xembed_icon.h"

namespace win32 {

class XembedHost {
 public:
  XembedHost(xcb_connection_t* connection, xcb_screen_t* screen, int screen_number, TraySignals& signals);
  ~XembedHost();
  XembedHost(const XembedHost&) = delete;
  XembedHost& operator=(const XembedHost&) = delete;

  // Whether a tray owns the selection now.
  bool available() const { return owner_ != XCB_NONE; }
  // Docks the icon, or redraws it when it is docked already. Nothing happens without a tray.
  void show(TrayIconId icon, const IconImage& image, const std::u16string& tooltip);
  // Undocks the icon and makes sure the server has destroyed its window before returning.
  void hide(TrayIconId icon);
  void set_double_click_ms(uint32_t ms);

  bool handle_event(const xcb_generic_event_t* event);
  int next_timeout_ms() const;
  void process_timers();

 private:
  // Looks the owner up with the server grabbed, so that it cannot die between the lookup
  // and the request to hear of its death. Answers whether the owner changed.
  bool find_owner();
  void lose_owner();
  void read_visual();
  void retire(std::unique_ptr<XembedIcon> icon);
  void sync();

  xcb_connection_t* connection_;
  xcb_screen_t* screen_;
  TrayAtoms atoms_;
  XembedContext context_;
  xcb_window_t owner_ = XCB_NONE;
  TrayVisual visual_;
  XcbResource colormap_;
  std::map<TrayIconId, std::unique_ptr<XembedIcon>> icons_;
  // Windows destroyed whose last events may still be queued; they are still ours to eat.
  std::set<xcb_window_t> retired_;
};

}  // namespace win32
