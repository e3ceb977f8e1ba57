// Window creation: the messages CreateWindowExW sends, in order, and its failure paths.
#include <gtest/gtest.h>

#include "support/user_fixture.h"

namespace {

using namespace win32::testing;
using user_test::set_handler;
using user_test::UserLayerTest;

class CreateWindowTest : public UserLayerTest {};

TEST_F(CreateWindowTest, CaptionedTopLevelWindowGetsTheCreationMessagesInOrder) {
  auto log = record_messages();
  HWND hwnd = create_top();
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(log.ids(), (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE}));
  for (const LoggedMessage& m : log.messages()) {
    EXPECT_EQ(m.hwnd, hwnd);
    EXPECT_EQ(m.delivery, Delivery::sent);
  }
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_TRUE(DestroyWindow(hwnd));
}

}  // namespace
