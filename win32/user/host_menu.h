// Menus that a tray host draws itself. A host asks for an icon's menu; the layer posts the
// icon's menu callback tagged with that request, and the TrackPopupMenu the program calls
// while that callback is being dispatched hands the menu to the driver instead of drawing
// it, then waits, modal as ever, until the host says which item was chosen, if any.
#pragma once

#include <windows.h>

#include <optional>

#include "driver/driver.h"
#include "user/popup_menu.h"

namespace win32 {

// Posts the icon's callback message on behalf of the host's request.
void post_host_menu_request(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, TrayIconId icon);

// Brackets one DispatchMessageW. A request whose callback was dispatched without the
// program taking it (it showed no menu) is declined to the driver when the dispatch ends.
class HostMenuDispatch {
 public:
  explicit HostMenuDispatch(const MSG& msg);
  ~HostMenuDispatch();
  HostMenuDispatch(const HostMenuDispatch&) = delete;
  HostMenuDispatch& operator=(const HostMenuDispatch&) = delete;

 private:
  bool active_ = false;
};

// The icon whose host asked for the menu that `owner`'s callback, being dispatched now, is
// showing; 0 when the menu is the program's own doing. Taken once.
TrayIconId take_host_menu_request(HWND owner);

// TrackPopupMenu for a menu the host shows: its result, or nullopt when the driver does not
// take the menu and the layer must draw it.
std::optional<BOOL> track_host_menu(TrayIconId icon, const Menu& menu, UINT flags, HWND owner);
bool host_menu_tracking_active();
// The host closed the menu it was given; `chosen` indexes its items, -1 for none.
void host_menu_done(TrayIconId icon, int chosen);
// Forgets pending requests and ends tracking at once (the session is being torn down).
void reset_host_menus();

}  // namespace win32
