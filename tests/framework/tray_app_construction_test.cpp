/*
 * Checks what constructing a ProbeApp does when run_app is never called. One test reads the fields
 * back from a fresh object; the other compares the live objects from before the app's scope with
 * those after it, then tries to create windows by class name. Both open a Session first, so it
 * outlives the app.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "framework/probe_app.h"
#include "support/framework_harness.h"

namespace framework_test {
namespace {

namespace t = win32::testing;

TEST(TrayAppConstruction, FreshObjectHoldsOnlyWhatItsSubclassPassed) {
  Session session;
  ProbeApp app({.class_name = u"Probe.Fresh", .title = u"Fresh title", .client_width = 321, .client_height = 123});

  EXPECT_EQ(app.instance_field(), nullptr);
  EXPECT_EQ(app.main(), nullptr);
  EXPECT_EQ(app.settings(), nullptr);
  NOTIFYICONDATAW all_zero_bytes;
  // memset clears padding bytes too, so the memcmp below compares the whole record against known
  // zeros.
  std::memset(&all_zero_bytes, 0, sizeof(all_zero_bytes));
  EXPECT_EQ(std::memcmp(&app.icon_record(), &all_zero_bytes, sizeof(NOTIFYICONDATAW)), 0);
  EXPECT_EQ(app.class_name_field(), u"Probe.Fresh");
  EXPECT_TRUE(app.settings_class_name_field().empty());
  EXPECT_EQ(app.title_field(), u"Fresh title");
  EXPECT_EQ(app.client_width_field(), 321);
  EXPECT_EQ(app.client_height_field(), 123);
  EXPECT_EQ(app.scale(), 1.0f);
}

TEST(TrayAppConstruction, WithoutRunNoWindowClassOrIconIsMade) {
  Session session;
  const LiveObjects before = live_objects();
  {
    ProbeApp app({.class_name = u"Probe.Unrun"});
  }
  EXPECT_EQ(live_objects(), before);
  EXPECT_TRUE(t::tray_icons().empty());
  EXPECT_TRUE(top_level_windows().empty());

  // Had construction registered either class, these creations would succeed.
  for (const char16_t* name : {u"Probe.Unrun", u"Probe.Unrun.Settings"}) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(name)));
    // Cleared so that the code checked below cannot be left over from an earlier call.
    SetLastError(0);
    HWND window = CreateWindowExW(0, name, u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, program_instance(),
                                  nullptr);
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
    // EXPECT_EQ carries on after a failure, so a window made by mistake is removed before the next
    // name is tried.
    if (window) DestroyWindow(window);
  }
}

}  // namespace
}  // namespace framework_test
