// Window classes and window creation: the messages CreateWindowExW sends, in order, what
// they carry, and the ways creation fails.
#include <gtest/gtest.h>

#include "support/user_fixture.h"

namespace {

using namespace win32::testing;
using user_test::Names;
using user_test::sequence;
using user_test::set_handler;
using user_test::UserLayerTest;

// Creates windows and registers classes, then compares the recorded messages, the last error and
// the surviving windows with what is expected. Message tests open a log with record_messages()
// just before the call of interest and turn it into strings such as "w WM_CREATE" through
// sequence(), which is given a short name for each handle. One parameterised fixture varies the
// style of a top-level window and another makes a creation message fail. The remaining tests cover
// children, owners, bad arguments and the life of a class.
class CreateWindowTest : public UserLayerTest {};

// The expected list is compared as a whole, so a missing, extra or reordered message fails the
// case.
struct CreationCase {
  const char* name;
  DWORD style;
  std::vector<std::string> expected;
};

class CreationSequence : public UserLayerTest, public ::testing::WithParamInterface<CreationCase> {};

TEST_P(CreationSequence, SendsThePlatformsMessagesInOrder) {
  // The log must be open before creation, because these messages arrive inside CreateWindowExW,
  // before the caller has the handle.
  auto log = record_messages();
  HWND hwnd = create_top(GetParam().style);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(sequence(log, {{hwnd, "w"}}), GetParam().expected);
  // Sent messages go straight to the window procedure, which is why the whole list is there
  // although no message loop has run.
  for (const LoggedMessage& m : log.messages()) EXPECT_EQ(m.delivery, Delivery::sent);
  DestroyWindow(hwnd);
}

// Styles with a caption or a sizing frame are asked for WM_GETMINMAXINFO even before WM_NCCREATE;
// the plain popup is not. WS_VISIBLE appends the size, move, show and activation messages, with
// WM_ACTIVATE and WM_SETFOCUS falling between the two position messages.
INSTANTIATE_TEST_SUITE_P(
    Styles, CreationSequence,
    ::testing::Values(
        CreationCase{"captioned",
                     WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                     {"w WM_GETMINMAXINFO", "w WM_NCCREATE", "w WM_NCCALCSIZE", "w WM_CREATE"}},
        CreationCase{"sizable", WS_POPUP | WS_THICKFRAME,
                     {"w WM_GETMINMAXINFO", "w WM_NCCREATE", "w WM_NCCALCSIZE", "w WM_CREATE"}},
        CreationCase{"plain_popup", WS_POPUP, {"w WM_NCCREATE", "w WM_NCCALCSIZE", "w WM_CREATE"}},
        CreationCase{"visible_captioned",
                     WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                     {"w WM_GETMINMAXINFO", "w WM_NCCREATE", "w WM_NCCALCSIZE", "w WM_CREATE", "w WM_SIZE",
                      "w WM_MOVE", "w WM_SHOWWINDOW", "w WM_WINDOWPOSCHANGING", "w WM_ACTIVATE", "w WM_SETFOCUS",
                      "w WM_WINDOWPOSCHANGED"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CreateWindowTest, CreationMessagesCarryTheCreateStructAndTheCreationParameter) {
  // Just the address matters: it must come back unchanged as lpCreateParams.
  int marker = 0;
  CREATESTRUCTW nc{}, created{};
  std::u16string name_on_create;
  // The handler is in place before the window is created, since both messages arrive during that
  // call. It copies the structures because the pointer in lparam is good only while the message is
  // being handled.
  set_handler([&](HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
    if (message == WM_NCCREATE) nc = *reinterpret_cast<CREATESTRUCTW*>(lparam);
    if (message == WM_CREATE) {
      created = *reinterpret_cast<CREATESTRUCTW*>(lparam);
      WCHAR buffer[64];
      // Reading the text here, inside WM_CREATE, shows that it was already stored by the time this
      // message came.
      GetWindowTextW(hwnd, buffer, 64);
      name_on_create = buffer;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
  });
  register_test_class();
  HWND hwnd = CreateWindowExW(WS_EX_DLGMODALFRAME, user_test::test_class, u"Title", WS_CAPTION | WS_SYSMENU, 11, 22,
                              333, 244, nullptr, nullptr, GetModuleHandleW(nullptr), &marker);
  ASSERT_NE(hwnd, nullptr);
  // Both messages must describe the same window, so the same checks run over the two copies.
  for (const CREATESTRUCTW& cs : {nc, created}) {
    EXPECT_EQ(cs.lpCreateParams, &marker);
    EXPECT_EQ(cs.x, 11);
    EXPECT_EQ(cs.y, 22);
    EXPECT_EQ(cs.cx, 333);
    EXPECT_EQ(cs.cy, 244);
    EXPECT_EQ(cs.dwExStyle, DWORD(WS_EX_DLGMODALFRAME));
    EXPECT_EQ(std::u16string(cs.lpszName), u"Title");
    EXPECT_EQ(std::u16string(cs.lpszClass), user_test::test_class);
  }
  // DefWindowProcW's WM_NCCREATE took the text from the record.
  EXPECT_EQ(name_on_create, u"Title");
  DestroyWindow(hwnd);
}

// The handler returns answer for failing_message without calling DefWindowProcW and lets the
// default procedure handle the rest.
struct FailureCase {
  const char* name;
  UINT failing_message;
  LRESULT answer;
  std::vector<std::string> expected;
};

class CreationFailure : public UserLayerTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CreationFailure, DestroysTheWindowAndAnswersNull) {
  HWND seen = nullptr;
  set_handler([&](HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
    // A failed creation returns null, so the handle can be learnt only from the messages. The test
    // creates a single window, so each message stores the same value.
    seen = hwnd;
    if (message == GetParam().failing_message) return GetParam().answer;
    return DefWindowProcW(hwnd, message, wparam, lparam);
  });
  auto log = record_messages();
  HWND hwnd = create_top();
  EXPECT_EQ(hwnd, nullptr);
  EXPECT_EQ(sequence(log, {{seen, "w"}}), GetParam().expected);
  // Failure must leave nothing behind: the handle is dead, no window is counted and the driver
  // holds no top-level surface.
  EXPECT_FALSE(IsWindow(seen));
  EXPECT_EQ(live_windows(), 0u);
  EXPECT_TRUE(top_level_surfaces().empty());
}

// A window refused at WM_NCCREATE hears WM_NCDESTROY alone, as it never got as far as WM_CREATE.
// One refused at WM_CREATE gets WM_DESTROY first and then WM_NCDESTROY.
INSTANTIATE_TEST_SUITE_P(
    Answers, CreationFailure,
    ::testing::Values(FailureCase{"nccreate_false", WM_NCCREATE, FALSE,
                                  {"w WM_GETMINMAXINFO", "w WM_NCCREATE", "w WM_NCDESTROY"}},
                      FailureCase{"create_minus_one", WM_CREATE, -1,
                                  {"w WM_GETMINMAXINFO", "w WM_NCCREATE", "w WM_NCCALCSIZE", "w WM_CREATE",
                                   "w WM_DESTROY", "w WM_NCDESTROY"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CreateWindowTest, ChildGetsItsIdAndTellsItsParent) {
  HWND parent = create_top();
  // Opened after the parent exists, so that the parent's own creation messages stay out of the
  // sequence.
  auto log = record_messages();
  HWND child = create_child(parent, 42, WS_CHILD);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(sequence(log, {{parent, "parent"}, {child, "child"}}),
            (std::vector<std::string>{"child WM_NCCREATE", "child WM_NCCALCSIZE", "child WM_CREATE",
                                      "parent WM_PARENTNOTIFY"}));
  std::vector<LoggedMessage> notify = log.of(WM_PARENTNOTIFY);
  ASSERT_EQ(notify.size(), 1u);
  // The low word names the event and the high word carries the child's id.
  EXPECT_EQ(notify[0].wParam, MAKEWPARAM(WM_CREATE, 42));
  EXPECT_EQ(notify[0].lParam, reinterpret_cast<LPARAM>(child));
  EXPECT_EQ(GetWindowLongPtrW(child, GWLP_ID), 42);
  EXPECT_EQ(GetParent(child), parent);
  EXPECT_EQ(GetDlgItem(parent, 42), child);
  DestroyWindow(parent);
}

TEST_F(CreateWindowTest, NoParentNotifyKeepsTheParentUninformed) {
  HWND parent = create_top();
  register_test_class();
  // The log is limited to the parent, the one window whose silence matters here.
  auto log = record_messages(parent);
  HWND child = CreateWindowExW(WS_EX_NOPARENTNOTIFY, user_test::test_class, u"", WS_CHILD, 0, 0, 10, 10, parent,
                               reinterpret_cast<HMENU>(7), nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(log.of(WM_PARENTNOTIFY).empty());
  DestroyWindow(parent);
}

// The rectangle {5, 6, 55, 36} gives a child 50 by 30 at (5, 6). It has no border, so WM_SIZE
// reports that full size as its client area. The parent is told after the size and move messages
// but before the child is shown.
TEST_F(CreateWindowTest, AVisibleChildHearsItsSizeAndPlaceBeforeItIsShown) {
  HWND parent = create_top();
  auto log = record_messages();
  HWND child = create_child(parent, 3, WS_CHILD | WS_VISIBLE, RECT{5, 6, 55, 36});
  EXPECT_EQ(sequence(log, {{parent, "parent"}, {child, "child"}}),
            (std::vector<std::string>{"child WM_NCCREATE", "child WM_NCCALCSIZE", "child WM_CREATE",
                                      "child WM_SIZE", "child WM_MOVE", "parent WM_PARENTNOTIFY",
                                      "child WM_SHOWWINDOW", "child WM_WINDOWPOSCHANGING",
                                      "child WM_WINDOWPOSCHANGED"}));
  std::vector<LoggedMessage> size = log.of(WM_SIZE);
  ASSERT_EQ(size.size(), 1u);
  EXPECT_EQ(size[0].wParam, WPARAM(SIZE_RESTORED));
  EXPECT_EQ(size[0].lParam, MAKELPARAM(50, 30));
  // If no WM_MOVE was logged, at(0) throws and the test fails instead of reading past the end.
  EXPECT_EQ(log.of(WM_MOVE).at(0).lParam, MAKELPARAM(5, 6));
  DestroyWindow(parent);
}

// For the overlapped window CW_USEDEFAULT lets the system choose a position, while the explicit
// 300 by 200 is kept. For a popup the same constant has no such meaning, and both position and
// size become zero.
TEST_F(CreateWindowTest, DefaultPositionOnlyForOverlappedWindows) {
  HWND overlapped = create_top(WS_OVERLAPPED | WS_CAPTION, CW_USEDEFAULT, CW_USEDEFAULT, 300, 200);
  HWND popup = create_top(WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
  HWND child = create_child(overlapped, 1, WS_CHILD, RECT{0, 0, 10, 10});
  RECT r{};
  ASSERT_TRUE(GetWindowRect(overlapped, &r));
  EXPECT_GT(r.left, 0);
  EXPECT_GT(r.top, 0);
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_EQ(r.bottom - r.top, 200);
  ASSERT_TRUE(GetWindowRect(popup, &r));
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 0);
  EXPECT_EQ(r.bottom, 0);
  DestroyWindow(child);
  DestroyWindow(popup);
  DestroyWindow(overlapped);
}

TEST_F(CreateWindowTest, CreationFailsVisiblyForBadArguments) {
  register_test_class();
  // The last error is cleared first so that a value left by an earlier call cannot satisfy the
  // check.
  SetLastError(0);
  EXPECT_EQ(CreateWindowExW(0, u"No.Such.Class", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CANNOT_FIND_WND_CLASS));
  EXPECT_EQ(CreateWindowExW(0, user_test::test_class, u"", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_TLW_WITH_WSCHILD));
  HWND gone = create_top();
  DestroyWindow(gone);
  // The same dead handle is tried in both of its roles: as the parent of a WS_CHILD window and as
  // the owner of a popup.
  for (DWORD style : {DWORD(WS_CHILD), DWORD(WS_POPUP)}) {
    SetLastError(0);
    EXPECT_EQ(CreateWindowExW(0, user_test::test_class, u"", style, 0, 0, 1, 1, gone, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
  }
  EXPECT_EQ(live_windows(), 0u);
}

TEST_F(CreateWindowTest, ADisplayThatRefusesSurfacesFailsTopLevelCreationWithoutMessages) {
  set_refuse_surfaces(true);
  auto log = record_messages();
  EXPECT_EQ(create_top(), nullptr);
  // The empty log shows that the refusal ends creation before the window procedure hears anything,
  // not even WM_GETMINMAXINFO.
  EXPECT_TRUE(log.messages().empty());
  EXPECT_EQ(live_windows(), 0u);
}

TEST_F(CreateWindowTest, AnOwnedWindowRecordsItsOwnerAtTheDriver) {
  HWND owner = create_top();
  // Without WS_CHILD the window passed here becomes an owner, not a parent.
  HWND owned = create_top(WS_CAPTION | WS_SYSMENU, 0, 0, 100, 100, owner);
  ASSERT_NE(owned, nullptr);
  EXPECT_EQ(GetParent(owned), nullptr);  // an owner is not a parent
  ASSERT_TRUE(surface_of(owned).has_value());
  EXPECT_EQ(surface_of(owned)->owner, owner);
  EXPECT_EQ(surface_of(owned)->title, u"Test window");
  EXPECT_EQ(surface_of(owned)->class_name, user_test::test_class);
  // The owned window goes together with its owner, so it needs no call of its own.
  DestroyWindow(owner);
}

TEST_F(CreateWindowTest, RegisterClassRefusesADuplicateNameInAnyCase) {
  ASSERT_NE(register_test_class(), 0);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"vistrel.TEST";
  SetLastError(0);
  EXPECT_EQ(RegisterClassExW(&wc), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));
  // In a 64-bit build the structure takes 80 bytes, so 48 is a wrong size. The name is changed as
  // well, so that the refusal cannot be put down to a duplicate.
  wc.cbSize = 48;
  wc.lpszClassName = u"Other";
  EXPECT_EQ(RegisterClassExW(&wc), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

// The same call is made in three states: with a window alive it is refused, after the window is
// gone it succeeds, and once the class is gone it fails with a different error.
TEST_F(CreateWindowTest, UnregisterClassWaitsForItsWindows) {
  HWND hwnd = create_top();
  EXPECT_FALSE(UnregisterClassW(user_test::test_class, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_HAS_WINDOWS));
  DestroyWindow(hwnd);
  EXPECT_TRUE(UnregisterClassW(user_test::test_class, nullptr));
  EXPECT_FALSE(UnregisterClassW(user_test::test_class, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_DOES_NOT_EXIST));
}

TEST_F(CreateWindowTest, AnUnregisteredClassGivesItsAtomBack) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"vistrel.Cycled";
  // More cycles than there are class atoms: each registration must find one free.
  for (int cycle = 0; cycle < 20000; ++cycle) {
    const ATOM atom = RegisterClassExW(&wc);
    ASSERT_NE(atom, 0) << "cycle " << cycle;
    // Registered atoms run from 0xC000 to 0xFFFF, which is 16384 values. A class that kept its
    // atom after being unregistered would therefore exhaust them before cycle 20000.
    ASSERT_GE(atom, 0xC000);
    ASSERT_TRUE(UnregisterClassW(wc.lpszClassName, nullptr)) << "cycle " << cycle;
  }
  // After all those cycles the name must still register and produce a working window.
  ASSERT_NE(RegisterClassExW(&wc), 0);
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, u"x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(hwnd, nullptr);
  DestroyWindow(hwnd);
  EXPECT_TRUE(UnregisterClassW(wc.lpszClassName, nullptr));
}

TEST_F(CreateWindowTest, BuiltInClassesNeedNoRegistration) {
  HWND parent = create_top();
  // The spellings differ in case because class names are matched without regard to it.
  for (const WCHAR* name : {u"BUTTON", u"Static", u"button"}) {
    HWND control = CreateWindowExW(0, name, u"x", WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
    // The name is UTF-16, which a narrow stream cannot print as text, so googletest formats it.
    EXPECT_NE(control, nullptr) << testing::PrintToString(std::u16string(name));
  }
  DestroyWindow(parent);
}

}  // namespace
