/*
 * Opens the settings window through the tray menu of a probe application and checks its look,
 * size, position and life cycle. Each test queues steps on a session, run_app plays them up to the
 * exit through the tray menu, and the captured values are checked afterwards. Window state has to
 * be read inside a step, because the exit destroys the windows. Input sent in one step is judged
 * in a later one, when its messages have been handled. Together the tests show one window that is
 * created on first use, hidden instead of destroyed, and centred again when shown.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "framework/probe_app.h"
#include "support/framework_harness.h"

namespace framework_test {
namespace {

namespace t = win32::testing;

// The styles are compared whole, not by mask, so an extra bit such as WS_TABSTOP on a control
// would fail the test.
constexpr LONG_PTR CHECK_BOX_STYLE = WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX;
constexpr LONG_PTR NOTE_STYLE = WS_CHILD | WS_VISIBLE;
constexpr LONG_PTR DONE_STYLE = WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON;

// Halves toward zero: -103 gives -51, where rounding down would give -52.
int truncated_half(int value) { return static_cast<int>(std::trunc(value / 2.0)); }

// Queues two steps and does nothing by itself: the right click has to open the menu before the
// next step can choose from it.
void open_settings_from_tray(Session& session) {
  session.then([] { tray_event(TrayEvent::right_click); }).then([] { choose_menu_item(u"Settings"); });
}

struct Control {
  HWND hwnd = nullptr;
  std::u16string text;
  RECT rect{};
  LONG_PTR style = 0;
  LONG_PTR id = 0;
  LRESULT check = 0;
  HGDIOBJ font = nullptr;
};

// A missing control yields the default values, with a null handle, so a test that needs the
// control must check hwnd before trusting the rest.
Control read_control(HWND settings, HWND child) {
  Control c;
  c.hwnd = child;
  if (!child) return c;
  c.text = text_of(child);
  c.rect = child_rect(settings, child);
  c.style = GetWindowLongPtrW(child, GWL_STYLE);
  c.id = GetWindowLongPtrW(child, GWLP_ID);
  c.check = SendMessageW(child, BM_GETCHECK, 0, 0);
  c.font = reinterpret_cast<HGDIOBJ>(SendMessageW(child, WM_GETFONT, 0, 0));
  return c;
}

// The check boxes by their identifiers, then the note (the one control with identifier 0)
// and the "Done" button.
std::vector<Control> read_controls(HWND settings, size_t check_boxes) {
  // The result has check_boxes + 2 entries whether or not the controls exist, with the note at
  // index check_boxes and the button right after it. An empty vector in a test therefore means
  // that the reading step did not run.
  std::vector<Control> controls;
  for (size_t i = 0; i < check_boxes; ++i) {
    controls.push_back(read_control(settings, GetDlgItem(settings, mockui::ID_SETTINGS_OPTION_BASE + int(i))));
  }
  controls.push_back(read_control(settings, GetDlgItem(settings, 0)));
  controls.push_back(read_control(settings, GetDlgItem(settings, IDOK)));
  return controls;
}

// Gives null for an index without a check box, which the label tests use to show that there is
// none past the last.
HWND check_box(HWND settings, int index) { return GetDlgItem(settings, mockui::ID_SETTINGS_OPTION_BASE + index); }

// Clicks 8 pixels in from the left edge at mid height, in the settings window's coordinates. For
// the first check box, at 24, 24 to 374, 52, that is the point (32, 38).
void click_control(HWND settings, HWND control) {
  const RECT r = child_rect(settings, control);
  click(settings, r.left + 8, (r.top + r.bottom) / 2);
}

void expect_rect(const RECT& r, LONG left, LONG top, LONG right, LONG bottom) {
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.right, right);
  EXPECT_EQ(r.bottom, bottom);
}

TEST(SettingsWindow, FromTheTrayMenuItHasItsClassCaptionOwnerAndControls) {
  Session session;
  ProbeApp app({.class_name = u"Probe.Owner", .title = u"Probe"});
  std::optional<t::SurfaceInfo> surface;
  std::u16string caption;
  LONG_PTR style = 0;
  LONG_PTR ex_style = 0;
  std::vector<Control> controls;
  size_t windows = 0;
  open_settings_from_tray(session);
  session.then([&] {
    surface = t::surface_of(app.settings());
    caption = text_of(app.settings());
    style = GetWindowLongPtrW(app.settings(), GWL_STYLE);
    ex_style = GetWindowLongPtrW(app.settings(), GWL_EXSTYLE);
    controls = read_controls(app.settings(), 3);
    windows = t::live_windows();
  });
  exit_through_tray_menu(session);
  EXPECT_EQ(run_app(session, app), 0);

  ASSERT_TRUE(surface.has_value());
  EXPECT_EQ(surface->class_name, u"Probe.Owner.Settings");
  EXPECT_EQ(surface->title, u"Probe Settings");
  EXPECT_EQ(caption, u"Probe Settings");
  EXPECT_EQ(surface->owner, app.main());
  EXPECT_TRUE(surface->shown);
  // The mask includes the minimise, maximise and sizing bits, so the comparison also proves that
  // they are absent.
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME),
            WS_CAPTION | WS_SYSMENU);
  EXPECT_EQ(ex_style & WS_EX_DLGMODALFRAME, WS_EX_DLGMODALFRAME);
  // The main window, the settings window and its five controls.
  EXPECT_EQ(windows, 7u);

  ASSERT_EQ(controls.size(), 5u);
  const HGDIOBJ stock_font = GetStockObject(DEFAULT_GUI_FONT);
  const char16_t* labels[] = {u"First option", u"Second option", u"Third option"};
  // Rows are 28 pixels high and start 42 apart, so the third one runs from 24 + 84 = 108 to 136.
  // The first box starts checked and the others unchecked.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(controls[i].hwnd, nullptr);
    EXPECT_EQ(controls[i].text, labels[i]);
    expect_rect(controls[i].rect, 24, 24 + 42 * i, 374, 52 + 42 * i);
    EXPECT_EQ(controls[i].style, CHECK_BOX_STYLE);
    EXPECT_EQ(controls[i].check, i == 0 ? BST_CHECKED : BST_UNCHECKED);
    EXPECT_EQ(controls[i].font, stock_font);
  }
  const Control& note = controls[3];
  ASSERT_NE(note.hwnd, nullptr);
  EXPECT_EQ(note.text, u"Demo settings are not saved.");
  expect_rect(note.rect, 24, 170, 374, 194);
  EXPECT_EQ(note.style, NOTE_STYLE);
  EXPECT_EQ(note.font, stock_font);
  const Control& done = controls[4];
  ASSERT_NE(done.hwnd, nullptr);
  EXPECT_EQ(done.text, u"Done");
  expect_rect(done.rect, 286, 220, 382, 252);
  EXPECT_EQ(done.style, DONE_STYLE);
  EXPECT_EQ(done.font, stock_font);
}

// The caption is the title followed by " Settings", and an empty title does not drop the blank
// between them.
TEST(SettingsWindow, AnEmptyTitleGivesACaptionWithItsLeadingBlank) {
  Session session;
  ProbeApp app({.title = u""});
  std::u16string caption;
  open_settings_from_tray(session);
  session.then([&] { caption = text_of(app.settings()); });
  exit_through_tray_menu(session);
  EXPECT_EQ(run_app(session, app), 0);
  EXPECT_EQ(caption, u" Settings");
}

// The outer size expected at a DPI, from 420 by 310 at 96. Fractions are cut off: at 120 the
// height is 387.5 and gives 387, at 168 it is 542.5 and gives 542.
struct SizeCase {
  int dpi;
  int width;
  int height;
};

class SettingsWindowSize : public testing::TestWithParam<SizeCase> {};

TEST_P(SettingsWindowSize, OuterSizeScalesAndControlsDoNot) {
  const SizeCase& c = GetParam();
  Session session({.width = 2560, .height = 1600, .dpi = c.dpi});
  ProbeApp app;
  RECT frame{};
  RECT first_box{};
  RECT done{};
  open_settings_from_tray(session);
  session.then([&] {
    GetWindowRect(app.settings(), &frame);
    first_box = child_rect(app.settings(), check_box(app.settings(), 0));
    done = child_rect(app.settings(), GetDlgItem(app.settings(), IDOK));
  });
  exit_through_tray_menu(session);
  EXPECT_EQ(run_app(session, app), 0);
  EXPECT_EQ(frame.right - frame.left, c.width);
  EXPECT_EQ(frame.bottom - frame.top, c.height);
  // The same pixel positions are expected at each DPI: the window grows while its controls keep
  // their places and sizes.
  expect_rect(first_box, 24, 24, 374, 52);
  expect_rect(done, 286, 220, 382, 252);
}

INSTANTIATE_TEST_SUITE_P(Dpi, SettingsWindowSize,
                         testing::Values(SizeCase{96, 420, 310}, SizeCase{120, 525, 387}, SizeCase{144, 630, 465},
                                         SizeCase{168, 735, 542}),
                         [](const auto& info) { return "dpi" + std::to_string(info.param.dpi); });

struct CentreCase {
  const char* name;
  int32_t client_width;
  int32_t client_height;
};

class SettingsWindowCentre : public testing::TestWithParam<CentreCase> {};

TEST_P(SettingsWindowCentre, StandsOverTheMainWindowWithOddHalvesTruncated) {
  Session session;
  ProbeApp app({.client_width = GetParam().client_width, .client_height = GetParam().client_height});
  RECT main{};
  RECT settings{};
  open_settings_from_tray(session);
  session.then([&] {
    GetWindowRect(app.main(), &main);
    GetWindowRect(app.settings(), &settings);
  });
  exit_through_tray_menu(session);
  EXPECT_EQ(run_app(session, app), 0);

  // The differences are positive when the main window is larger and negative when it is smaller.
  // The negative case tells cutting off from rounding down, as the two agree on positive values.
  const int dx = (main.right - main.left) - (settings.right - settings.left);
  const int dy = (main.bottom - main.top) - (settings.bottom - settings.top);
  // With an even difference both ways of halving give the same result, and the case would prove
  // nothing.
  ASSERT_NE(dx % 2, 0) << "the case needs an odd width difference";
  EXPECT_EQ(settings.left, main.left + truncated_half(dx));
  EXPECT_EQ(settings.top, main.top + truncated_half(dy));
}

// With the main window's frame added, client widths of 501 and 301 leave odd differences
// above and below the settings window's 420.
INSTANTIATE_TEST_SUITE_P(Sizes, SettingsWindowCentre,
                         testing::Values(CentreCase{"Wider", 501, 651}, CentreCase{"Narrower", 301, 201}),
                         [](const auto& info) { return std::string(info.param.name); });

// The box changes state through its automatic style. Besides the toggling, the test checks that
// the neighbouring box keeps its mark, that no window opens or closes, and that the click does not
// reach the main window's on_click.
TEST(SettingsWindow, ACheckBoxTogglesAndNothingElseHappens) {
  Session session;
  ProbeApp app;
  HWND second = nullptr;
  // -1 is no check state, so a step that did not run cannot pass for an unchecked box.
  LRESULT after_first_click = -1;
  LRESULT after_second_click = -1;
  LRESULT first_box = -1;
  bool still_shown = false;
  size_t windows = 0;
  open_settings_from_tray(session);
  session
      .then([&] {
        second = check_box(app.settings(), 1);
        click_control(app.settings(), second);
      })
      .then([&] {
        // The state is read before the second click, which is judged in the step after this one.
        after_first_click = SendMessageW(second, BM_GETCHECK, 0, 0);
        click_control(app.settings(), second);
      })
      .then([&] {
        after_second_click = SendMessageW(second, BM_GETCHECK, 0, 0);
        first_box = SendMessageW(check_box(app.settings(), 0), BM_GETCHECK, 0, 0);
        still_shown = IsWindowVisible(app.settings()) != FALSE;
        windows = top_level_windows().size();
      });
  exit_through_tray_menu(session);
  EXPECT_EQ(run_app(session, app), 0);
  EXPECT_EQ(after_first_click, BST_CHECKED);
  EXPECT_EQ(after_second_click, BST_UNCHECKED);
  EXPECT_EQ(first_box, BST_CHECKED);
  EXPECT_TRUE(still_shown);
  EXPECT_EQ(windows, 2u);
  EXPECT_TRUE(app.clicks.empty());
  EXPECT_EQ(app.settings_asked, 1);
}

// Alt+F4 arrives while the check box just clicked has the focus, and still closes the window.
enum class HideBy { done_button, close_box, alt_f4, cancel_command };

struct HideCase {
  const char* name;
  HideBy way;
};

class SettingsWindowHide : public testing::TestWithParam<HideCase> {};

// Moves the window and ticks its third box, hides it in one of four ways and opens it again. The
// same handle, the single request for labels and the kept marks together show that the window was
// hidden and reused, not rebuilt.
TEST_P(SettingsWindowHide, HidesAndShowsAgainWithItsCheckMarksRecentred) {
  Session session;
  ProbeApp app;
  HWND settings = nullptr;
  bool hidden = false;
  bool alive = false;
  RECT centred{};
  RECT moved{};
  RECT shown_again{};
  std::vector<Control> controls;
  open_settings_from_tray(session);
  session
      .then([&] {
        settings = app.settings();
        GetWindowRect(settings, &centred);
        // The window has to leave its centred place first, or the later recentring could not be
        // seen. SWP_NOSIZE makes the call ignore the zero width and height.
        SetWindowPos(settings, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        click_control(settings, check_box(settings, 2));
      })
      .then([&] {
        GetWindowRect(settings, &moved);
        switch (GetParam().way) {
          case HideBy::done_button: {
            // The middle of the button, (334, 236) with its usual rectangle, so the click goes
            // through real hit testing instead of a sent command.
            const RECT done = child_rect(settings, GetDlgItem(settings, IDOK));
            click(settings, (done.left + done.right) / 2, (done.top + done.bottom) / 2);
            break;
          }
          case HideBy::close_box:
            t::close_box(settings);
            break;
          case HideBy::alt_f4:
            t::alt_f4();
            break;
          case HideBy::cancel_command:
            // Sends the cancel command directly, as the window has no Cancel button to click.
            PostMessageW(settings, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            break;
        }
      })
      .then([&] {
        hidden = IsWindowVisible(settings) == FALSE;
        alive = IsWindow(settings) != FALSE;
      });
  open_settings_from_tray(session);
  session.then([&] {
    GetWindowRect(app.settings(), &shown_again);
    controls = read_controls(app.settings(), 3);
  });
  exit_through_tray_menu(session);
  EXPECT_EQ(run_app(session, app), 0);

  EXPECT_TRUE(hidden);
  EXPECT_TRUE(alive);
  EXPECT_EQ(app.settings(), settings);
  EXPECT_EQ(app.settings_asked, 1);
  ASSERT_EQ(controls.size(), 5u);
  EXPECT_EQ(controls[0].check, BST_CHECKED);
  EXPECT_EQ(controls[1].check, BST_UNCHECKED);
  EXPECT_EQ(controls[2].check, BST_CHECKED);
  // Confirms that the move took effect; without it the recentring check below could pass on a
  // window that had stayed in place.
  EXPECT_EQ(moved.left, 10);
  EXPECT_EQ(moved.top, 10);
  expect_rect(shown_again, centred.left, centred.top, centred.right, centred.bottom);
}

INSTANTIATE_TEST_SUITE_P(Ways, SettingsWindowHide,
                         testing::Values(HideCase{"DoneButton", HideBy::done_button},
                                         HideCase{"CloseBox", HideBy::close_box},
                                         HideCase{"AltF4", HideBy::alt_f4},
                                         HideCase{"CancelCommand", HideBy::cancel_command}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window manager iconifies the settings window together with the main window it
// belongs to; a double click on the icon brings both back, and "Settings" shows and
// activates it whichever order the two iconifications arrived in.
class SettingsWindowWithItsOwner : public testing::TestWithParam<bool> {};

TEST_P(SettingsWindowWithItsOwner, ComesBackWhenTheMainWindowIsRestored) {
  const bool settings_first = GetParam();
  Session session;
  ProbeApp app;
  bool hidden_with_main = false;
  bool back_with_main = false;
  bool shown = false;
  // Starts as true, the failing value, so the check cannot pass unless the last step ran.
  bool iconic = true;
  HWND foreground = nullptr;
  std::optional<t::SurfaceInfo> surface;
  open_settings_from_tray(session);
  session
      .then([&] {
        // Both requests are made within one step, so their order is set by the parameter alone.
        if (settings_first) t::minimize_by_wm(app.settings());
        t::minimize_by_wm(app.main());
        if (!settings_first) t::minimize_by_wm(app.settings());
      })
      .then([&] {
        // Minimising ends with neither window visible, so the tray icon is the way back that the
        // test uses.
        hidden_with_main = !IsWindowVisible(app.main()) && !IsWindowVisible(app.settings());
        tray_event(TrayEvent::left_double_click);
      })
      .then([&] {
        // Visibility alone is not enough here, because an iconified window still counts as visible
        // to IsWindowVisible.
        back_with_main = IsWindowVisible(app.main()) && IsWindowVisible(app.settings()) && !IsIconic(app.settings());
        tray_event(TrayEvent::right_click);
      })
      .then([] { choose_menu_item(u"Settings"); })
      .then([&] {
        shown = IsWindowVisible(app.settings()) != FALSE;
        iconic = IsIconic(app.settings()) != FALSE;
        foreground = GetForegroundWindow();
        surface = t::surface_of(app.settings());
      });
  exit_through_tray_menu(session);
  EXPECT_EQ(run_app(session, app), 0);
  EXPECT_TRUE(hidden_with_main);
  EXPECT_TRUE(back_with_main);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(iconic);
  EXPECT_EQ(foreground, app.settings());
  ASSERT_TRUE(surface.has_value());
  EXPECT_TRUE(surface->shown);
  EXPECT_FALSE(surface->minimized);
  EXPECT_TRUE(surface->active);
}

INSTANTIATE_TEST_SUITE_P(Orders, SettingsWindowWithItsOwner, testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "SettingsFirst" : "MainFirst"); });

// A dialog message loop would turn Enter into the default button's command and Escape into
// IDCANCEL, and both Done and IDCANCEL hide this window. Its staying visible after each key shows
// that neither translation takes place.
TEST(SettingsWindow, EscapeAndEnterHaveNoDialogMeaning) {
  Session session;
  ProbeApp app;
  bool shown_after_escape = false;
  bool shown_after_enter = false;
  open_settings_from_tray(session);
  session.then([&] { t::key_press(t::TestKey::escape); })
      .then([&] {
        shown_after_escape = IsWindowVisible(app.settings()) != FALSE;
        t::key_press(t::TestKey::enter, U'\r');
      })
      .then([&] { shown_after_enter = IsWindowVisible(app.settings()) != FALSE; });
  exit_through_tray_menu(session);
  EXPECT_EQ(run_app(session, app), 0);
  EXPECT_TRUE(shown_after_escape);
  EXPECT_TRUE(shown_after_enter);
}

TEST(SettingsWindow, ShowingItTwiceInARowCreatesItOnce) {
  Session session;
  ProbeApp app;
  HWND first = nullptr;
  size_t windows = 0;
  open_settings_from_tray(session);
  // The handle is kept between the two openings, so the comparison after the run can tell a reused
  // window from a second one.
  session.then([&] { first = app.settings(); });
  open_settings_from_tray(session);
  session.then([&] { windows = top_level_windows().size(); });
  exit_through_tray_menu(session);
  EXPECT_EQ(run_app(session, app), 0);
  EXPECT_EQ(app.settings(), first);
  EXPECT_EQ(app.settings_asked, 1);
  EXPECT_EQ(windows, 2u);
}

struct LabelsCase {
  const char* name;
  mockui::WideStringList labels;
};

class SettingsWindowLabels : public testing::TestWithParam<LabelsCase> {};

// The note and button keep fixed places whatever the number of labels. With four labels the last
// box runs from 24 + 126 = 150 to 178 and overlaps the note, which still starts at 170. With no
// labels those two controls are all there is.
TEST_P(SettingsWindowLabels, GivesOneCheckBoxPerLabelAndKeepsTheNoteAndButtonInPlace) {
  const mockui::WideStringList& labels = GetParam().labels;
  Session session;
  ProbeApp app({.labels = labels});
  std::vector<Control> controls;
  HWND one_past = nullptr;
  size_t windows = 0;
  open_settings_from_tray(session);
  session.then([&] {
    controls = read_controls(app.settings(), labels.size());
    // The identifier right after the last label must be unused; for the empty list that is the
    // base identifier itself.
    one_past = check_box(app.settings(), static_cast<int>(labels.size()));
    windows = t::live_windows();
  });
  exit_through_tray_menu(session);
  EXPECT_EQ(run_app(session, app), 0);

  EXPECT_EQ(one_past, nullptr);
  // Main and settings window, one check box per label, then the note and the button: 4 windows for
  // the empty list and 8 for four labels.
  EXPECT_EQ(windows, 2 + labels.size() + 2);
  ASSERT_EQ(controls.size(), labels.size() + 2);
  for (size_t i = 0; i < labels.size(); ++i) {
    SCOPED_TRACE(i);
    const int n = static_cast<int>(i);
    ASSERT_NE(controls[i].hwnd, nullptr);
    EXPECT_EQ(controls[i].text, labels[i]);
    expect_rect(controls[i].rect, 24, 24 + 42 * n, 374, 52 + 42 * n);
    EXPECT_EQ(controls[i].check, i == 0 ? BST_CHECKED : BST_UNCHECKED);
  }
  const Control& note = controls[labels.size()];
  const Control& done = controls[labels.size() + 1];
  EXPECT_EQ(note.text, u"Demo settings are not saved.");
  expect_rect(note.rect, 24, 170, 374, 194);
  EXPECT_EQ(done.text, u"Done");
  expect_rect(done.rect, 286, 220, 382, 252);
}

INSTANTIATE_TEST_SUITE_P(Lists, SettingsWindowLabels,
                         testing::Values(LabelsCase{"Empty", {}}, LabelsCase{"One", {u"Only"}},
                                         LabelsCase{"Four", {u"One", u"Two", u"Three", u"Four overlapping the note"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsWindow, ExitWithItOpenDestroysBothWindows) {
  Session session;
  ProbeApp app;
  HWND main = nullptr;
  HWND settings = nullptr;
  open_settings_from_tray(session);
  // The handles are saved while both windows live, so they can be tested after the exit whatever
  // the application's own fields hold by then.
  session.then([&] {
    main = app.main();
    settings = app.settings();
  });
  exit_through_tray_menu(session);
  EXPECT_EQ(run_app(session, app), 0);
  // IsWindow is also false for a null handle, so the check for destruction means something only if
  // the window once existed.
  ASSERT_NE(settings, nullptr);
  EXPECT_FALSE(IsWindow(settings));
  EXPECT_FALSE(IsWindow(main));
  EXPECT_TRUE(t::tray_icons().empty());
}

}  // namespace
}  // namespace framework_test
