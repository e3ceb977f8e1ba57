// The message queue: retrieval order, WM_QUIT, sending against posting, TranslateMessage,
// filters, and what GetMessageW answers when the display goes away.
#include <gtest/gtest.h>

#include "support/user_fixture.h"

namespace {

using namespace win32::testing;
using user_test::sequence;
using user_test::set_handler;
using user_test::UserLayerTest;

// Pins down how the queue ranks and filters its contents, and when a loop ends. Tests put work in
// through PostMessageW, PostQuitMessage, injected input or the idle hook, then take it out with
// GetMessageW or PeekMessageW. A quit request is answered with 0, a lost display with -1, so the
// loops here run while the result is above 0. The recorder is added where it matters what the
// window procedure saw and how it was delivered.
class MessageLoopTest : public UserLayerTest {};

TEST_F(MessageLoopTest, PostQuitMessageEndsGetMessageWithTheLastExitCodeAfterPostedMessages) {
  HWND hwnd = create_top();
  // The quit request waits behind posted messages, even ones posted after it, so both WM_USER
  // messages come out before WM_QUIT does.
  PostQuitMessage(3);
  PostMessageW(hwnd, WM_USER + 1, 0, 0);
  PostQuitMessage(7);  // coalesces with the first; the last code wins
  PostMessageW(hwnd, WM_USER + 2, 0, 0);
  MSG msg{};
  std::vector<UINT> got;
  BOOL r;
  while ((r = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
    got.push_back(msg.message);
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(r, 0);
  EXPECT_EQ(msg.message, UINT(WM_QUIT));
  EXPECT_EQ(msg.wParam, WPARAM(7));
  EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
  // The quit was taken: nothing is left.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  DestroyWindow(hwnd);
}

TEST_F(MessageLoopTest, PostedMessagesComeBeforeInputAndPaintComesLast) {
  HWND hwnd = create_top();
  ShowWindow(hwnd, SW_SHOW);
  pump();
  // Paint, input and posted message are created in the reverse of the expected order, so the
  // result can't be mere order of arrival.
  InvalidateRect(hwnd, nullptr, FALSE);
  click_client(hwnd, {5, 5});
  PostMessageW(hwnd, WM_USER, 0, 0);
  auto log = record_messages(hwnd);
  MSG msg;
  std::vector<UINT> order;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    order.push_back(msg.message);
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_PAINT}));
  EXPECT_EQ(log.of(WM_PAINT).at(0).delivery, Delivery::posted);
  DestroyWindow(hwnd);
}

TEST_F(MessageLoopTest, SendMessageCallsTheProcedureDirectly) {
  HWND hwnd = create_top();
  set_handler([&](HWND h, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
    if (message == WM_USER) return LRESULT(wparam + lparam);
    return DefWindowProcW(h, message, wparam, lparam);
  });
  auto log = record_messages(hwnd);
  EXPECT_EQ(SendMessageW(hwnd, WM_USER, 40, 2), 42);
  ASSERT_EQ(log.messages().size(), 1u);
  EXPECT_EQ(log.messages()[0], (LoggedMessage{hwnd, WM_USER, 40, 2, Delivery::sent}));
  MSG msg;
  // Nothing is waiting, because the send went straight to the procedure and never passed through
  // the queue.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  DestroyWindow(hwnd);
}

TEST_F(MessageLoopTest, PeekWithoutRemoveLeavesTheMessageAndFiltersSelect) {
  HWND a = create_top();
  HWND b = create_top();
  PostMessageW(a, WM_USER + 1, 0, 0);
  PostMessageW(b, WM_USER + 2, 0, 0);
  PostMessageW(nullptr, WM_USER + 3, 0, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, UINT(WM_USER + 1));
  ASSERT_TRUE(PeekMessageW(&msg, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, UINT(WM_USER + 2));
  // A window handle of -1 selects messages posted to no window, so the older message for a is
  // passed over.
  ASSERT_TRUE(PeekMessageW(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, UINT(WM_USER + 3));
  EXPECT_EQ(msg.hwnd, nullptr);
  // The range is inclusive, and all that is left is WM_USER + 1, just below it.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER + 2, WM_USER + 5, PM_REMOVE));
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER + 1, WM_USER + 1, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, a);
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST_F(MessageLoopTest, QuitIgnoresTheFilters) {
  HWND hwnd = create_top();
  PostQuitMessage(5);
  MSG msg;
  // Neither the window nor the message range matches WM_QUIT, yet it is returned.
  EXPECT_EQ(GetMessageW(&msg, hwnd, WM_USER, WM_USER), 0);
  EXPECT_EQ(msg.wParam, WPARAM(5));
  DestroyWindow(hwnd);
}

TEST_F(MessageLoopTest, TranslateMessageQueuesTheCharacterNext) {
  HWND hwnd = create_top();
  ShowWindow(hwnd, SW_SHOW);
  pump();
  PostMessageW(hwnd, WM_USER, 0, 0);
  // This queues the key's press and release together, before any translation, so WM_CHAR has to be
  // slipped in ahead of a release that is already waiting.
  key_press(TestKey::other, U'q');
  auto log = record_messages(hwnd);
  MSG msg;
  // The posted message first, then the key, its character, and the key's release.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(log.ids(), (std::vector<UINT>{WM_USER, WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
  // The key code is the capital letter whatever was typed; the case shows in WM_CHAR alone.
  EXPECT_EQ(log.of(WM_KEYDOWN).at(0).wParam, WPARAM('Q'));
  EXPECT_EQ(log.of(WM_CHAR).at(0).wParam, WPARAM(u'q'));
  // The top two bits say that the key was down before and is now being released.
  EXPECT_EQ(log.of(WM_KEYUP).at(0).lParam & 0xC0000000, LPARAM(0xC0000000));
  DestroyWindow(hwnd);
}

TEST_F(MessageLoopTest, LosingTheDisplayAnswersMinusOneWithAQuitRecordCarryingOne) {
  HWND hwnd = create_top();
  lose_display();
  MSG msg{};
  // The record is filled in despite the error result, so a program that returns msg.wParam after
  // its loop exits with 1.
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), -1);
  EXPECT_EQ(msg.message, UINT(WM_QUIT));
  EXPECT_EQ(msg.wParam, WPARAM(1));
  // It stays gone.
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), -1);
  DestroyWindow(hwnd);
}

TEST_F(MessageLoopTest, TheIdleHookDrivesALoopStepByStep) {
  HWND hwnd = create_top();
  int step = 0;
  // Runs when the queue is empty; true means there may be new work to look for, false that there
  // is none. Step 0 supplies the one message the loop sees, step 1 ends it with code 9.
  on_idle([&] {
    switch (step++) {
      case 0: PostMessageW(hwnd, WM_USER, 1, 0); return true;
      case 1: PostQuitMessage(9); return true;
      default: return false;
    }
  });
  MSG msg;
  std::vector<WPARAM> seen;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) seen.push_back(msg.wParam);
  EXPECT_EQ(seen, (std::vector<WPARAM>{1}));
  EXPECT_EQ(msg.wParam, WPARAM(9));
  // The hook refers to local variables, so it is removed before they go out of scope.
  on_idle(nullptr);
  DestroyWindow(hwnd);
}

TEST_F(MessageLoopTest, WithNothingLeftToDoTheHeadlessDisplayEndsTheLoop) {
  // With no window, message or hook, waiting could never end, so the call answers as it does for a
  // lost display.
  MSG msg;
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), -1);
  EXPECT_EQ(msg.wParam, WPARAM(1));
}

TEST_F(MessageLoopTest, DispatchOfAMessageForADeadWindowDoesNothing) {
  HWND hwnd = create_top();
  MSG msg{};
  msg.hwnd = hwnd;
  msg.message = WM_USER;
  // Destroyed after the handle was copied into msg, so the dispatch meets a handle that was once
  // valid.
  DestroyWindow(hwnd);
  EXPECT_EQ(DispatchMessageW(&msg), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
}

}  // namespace
