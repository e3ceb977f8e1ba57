// When the notification code loads libsystemd: only with a user bus to talk to, and then
// with every function it calls.
#if W32_HAVE_SDBUS
#include "driver/sni/sd_bus_library.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// Gives each test an empty runtime directory and no bus address, so the machine's own session bus
// can't sway the result.
class UserBus : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/sd-bus-test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    // rmdir takes only an empty directory, so the file goes first; where a test left none, the
    // failed remove does no harm.
    std::remove((dir_ + "/bus").c_str());
    rmdir(dir_.c_str());
  }
  std::string dir_;
};

TEST_F(UserBus, NeitherAnAddressNorASocketMeansNoBus) { EXPECT_FALSE(win32::user_bus_may_exist()); }

TEST_F(UserBus, TheRuntimeDirectorysSocketOrAnAddressMeansOne) {
  std::FILE* socket_stand_in = std::fopen((dir_ + "/bus").c_str(), "w");
  ASSERT_NE(socket_stand_in, nullptr);
  std::fclose(socket_stand_in);
  EXPECT_TRUE(win32::user_bus_may_exist());
  // With the file gone, only the address can make the next check true.
  std::remove((dir_ + "/bus").c_str());
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nowhere", 1);
  EXPECT_TRUE(win32::user_bus_may_exist());
  // An empty address counts as none.
  setenv("DBUS_SESSION_BUS_ADDRESS", "", 1);
  EXPECT_FALSE(win32::user_bus_may_exist());
}

TEST(SdBusLibrary, LoadsWithEveryFunctionAndTheVtableLayout) {
  const win32::SdBusLibrary* library = win32::sd_bus_library();
  ASSERT_NE(library, nullptr);
#define W32_EXPECT_RESOLVED(name) EXPECT_NE(library->name, nullptr) << #name;
  W32_SD_BUS_FUNCTIONS(W32_EXPECT_RESOLVED)
#undef W32_EXPECT_RESOLVED
  ASSERT_NE(library->vtable_format, nullptr);
  EXPECT_GT(*library->vtable_format, 0u);
  EXPECT_EQ(win32::sd_bus_library(), library) << "loaded once";
}

}  // namespace
#endif
