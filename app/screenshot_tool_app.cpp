/*
 * Keeps the demo screen as three indices and a status line, and redraws everything from them. The
 * base class hands over a left-button release in logical pixels; the first rectangle that holds
 * the point decides what happens, and a changed field invalidates the main window. The paint that
 * follows reads the fields back and passes logical coordinates to the painter, which scales them.
 * Painting never alters the state.
 */
#include "screenshot_tool_app.h"

namespace {

using mockui::LogicalRect;
using mockui::WideString;

constexpr const WCHAR* DELAY_LABELS[3] = {TEXT("No delay"), TEXT("3 seconds"), TEXT("5 seconds")};
constexpr const WCHAR* FORMAT_LABELS[3] = {TEXT("PNG"), TEXT("JPG"), TEXT("WEBP")};
// Entry n is drawn inside mode_card_rects[n], so the two arrays must keep the same order.
constexpr const WCHAR* mode_labels[3] = {TEXT("Area"), TEXT("Window"), TEXT("Full screen")};

constexpr const WCHAR* STATUS_INITIAL = TEXT("Choose a mode and press the capture button.");
constexpr const WCHAR* STATUS_MODE_SELECTED = TEXT("Mode selected. No screen content will be captured.");
constexpr const WCHAR* STATUS_CAPTURE_DISABLED = TEXT("Demo only - screenshot capture is disabled.");

constexpr COLORREF PAGE = RGB(246, 247, 250);
constexpr COLORREF ACCENT = RGB(124, 77, 255);
constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr COLORREF INK = RGB(24, 32, 51);
constexpr COLORREF MUTED = RGB(110, 119, 136);
constexpr COLORREF SETTINGS_BUTTON = RGB(233, 235, 242);
constexpr COLORREF SELECTED_FILL = RGB(238, 233, 255);
constexpr COLORREF OUTLINE = RGB(224, 227, 235);
constexpr COLORREF SECOND_THUMBNAIL = RGB(183, 166, 248);
// Not a colour: the painter outlines the shape in its own fill colour.
constexpr COLORREF OUTLINE_IN_FILL = static_cast<COLORREF>(-1);

constexpr UINT LEFT_MIDDLE = DT_SINGLELINE | DT_VCENTER;
constexpr UINT CENTRED = DT_SINGLELINE | DT_VCENTER | DT_CENTER;

// These bound the loops and the wrap-around below. Raising one without extending the arrays it
// indexes, labels and card rectangles alike, would read past their end.
constexpr int MODE_COUNT = 3;
constexpr int DELAY_COUNT = 3;
constexpr int FORMAT_COUNT = 3;

}  // namespace

// The client area is given in logical pixels and run scales it: at 144 DPI, 500 by 650 becomes 750
// by 975. The label members only point at literals, so nothing has to be freed.
ScreenshotToolApp::ScreenshotToolApp()
    : mockui::TrayApp(TEXT("Brivane.ScreenshotTool"), TEXT("Vistrel"), 500, 650),
      status_text(STATUS_INITIAL),
      delay_labels{DELAY_LABELS[0], DELAY_LABELS[1], DELAY_LABELS[2]},
      format_labels{FORMAT_LABELS[0], FORMAT_LABELS[1], FORMAT_LABELS[2]} {}

ScreenshotToolApp::~ScreenshotToolApp() = default;

// The lambda returns at the first hit, so a click has one effect at most; its result says whether
// the screen must be drawn again.
void ScreenshotToolApp::on_click(int x, int y) {
  const bool changed = [&] {
    for (int32_t mode = 0; mode < MODE_COUNT; ++mode) {
      if (mode_card_rects[mode].contains(x, y)) {
        // Pressing the card already selected still counts as a change, because the status line may
        // hold the capture text and must be replaced.
        selected_mode = mode;
        status_text = STATUS_MODE_SELECTED;
        return true;
      }
    }
    if (delay_card_rect.contains(x, y)) {
      // Steps 0, 1, 2 and back to 0, since (2 + 1) % 3 is 0. The status line keeps its text.
      delay_index = (delay_index + 1) % DELAY_COUNT;
      return true;
    }
    if (format_card_rect.contains(x, y)) {
      format_index = (format_index + 1) % FORMAT_COUNT;
      return true;
    }
    if (capture_button_rect.contains(x, y)) {
      status_text = STATUS_CAPTURE_DISABLED;
      return true;
    }
    if (settings_button_rect.contains(x, y)) {
      // Opening the settings window changes nothing on this screen.
      show_settings();
    }
    return false;
  }();
  // State changes never draw: the next WM_PAINT redraws the whole screen from the state.
  if (changed) InvalidateRect(main_window, nullptr, FALSE);
}

// The order matters: the first option starts out checked. Rows are 42 apart from 24, so the third
// ends at 136; a fourth would span 150 to 178 and run into the note placed at 170.
mockui::WideStringList ScreenshotToolApp::settings_options() {
  return {
      TEXT("Show Vistrel in the notification area"),
      TEXT("Copy mock result to clipboard"),
      TEXT("Play a capture sound"),
  };
}

// Later calls cover earlier ones, so each shape is drawn before the text that lies on it.
void ScreenshotToolApp::paint(mockui::Painter& painter) {
  // Nobody clears the bitmap beforehand, so the page colour must cover the whole clip box;
  // this fill alone is in device pixels.
  RECT clip{};
  GetClipBox(painter.dc, &clip);
  HBRUSH page = CreateSolidBrush(PAGE);
  FillRect(painter.dc, &clip, page);
  DeleteObject(page);

  const LogicalRect logo{24, 24, 56, 56};
  painter.fill_round_rect(logo, 10, ACCENT, OUTLINE_IN_FILL);
  painter.draw_text(TEXT("+"), logo, 20, WHITE, FW_BOLD, CENTRED);
  painter.draw_text(TEXT("Vistrel"), {68, 20, 260, 61}, 21, INK, FW_BOLD, LEFT_MIDDLE);
  painter.fill_round_rect(settings_button_rect, 10, SETTINGS_BUTTON, OUTLINE_IN_FILL);
  painter.draw_text(TEXT("..."), settings_button_rect, 18, MUTED, FW_BOLD, CENTRED);

  painter.draw_text(TEXT("CAPTURE MODE"), {24, 76, 476, 102}, 11, MUTED, FW_BOLD, LEFT_MIDDLE);
  for (int32_t mode = 0; mode < MODE_COUNT; ++mode) {
    const bool selected = mode == selected_mode;
    painter.fill_round_rect(mode_card_rects[mode], 12, selected ? SELECTED_FILL : WHITE, selected ? ACCENT : OUTLINE);
    painter.draw_text(mode_labels[mode], mode_card_rects[mode], 14, selected ? ACCENT : INK, FW_BOLD, CENTRED);
  }

  painter.draw_text(TEXT("OPTIONS"), {24, 180, 476, 204}, 11, MUTED, FW_BOLD, LEFT_MIDDLE);
  draw_option_card(painter, delay_card_rect, TEXT("Delay"), delay_labels[delay_index], INK, MUTED);
  draw_option_card(painter, format_card_rect, TEXT("Format"), format_labels[format_index], INK, MUTED);

  painter.fill_round_rect(capture_button_rect, 16, ACCENT, OUTLINE_IN_FILL);
  painter.draw_text(TEXT("Take screenshot"), capture_button_rect, 17, WHITE, FW_BOLD, CENTRED);
  painter.draw_text(status_text, {24, 359, 476, 388}, 11, MUTED, FW_NORMAL, CENTRED);

  painter.draw_text(TEXT("SAVE TO"), {24, 399, 476, 425}, 11, MUTED, FW_BOLD, LEFT_MIDDLE);
  // This row and the recent list are only drawn; on_click tests no rectangle here.
  painter.fill_round_rect({24, 432, 476, 480}, 12, WHITE, OUTLINE);
  painter.draw_text(TEXT("Pictures\\Vistrel"), {43, 432, 400, 480}, 13, INK, FW_NORMAL, LEFT_MIDDLE);
  painter.draw_text(TEXT("..."), {430, 432, 462, 480}, 16, MUTED, FW_BOLD, CENTRED);

  painter.draw_text(TEXT("RECENT"), {24, 501, 476, 527}, 11, MUTED, FW_BOLD, LEFT_MIDDLE);
  draw_recent_item(painter, 540, TEXT("Screenshot 001"), TEXT("Just now"), ACCENT, INK, MUTED);
  draw_recent_item(painter, 590, TEXT("Screenshot 000"), TEXT("Yesterday"), SECOND_THUMBNAIL, INK, MUTED);
}

// Everything is placed from the card's edges. For the delay card, 24 to 238 across, the value runs
// from 40 to 208, exactly where the arrow's column begins.
void ScreenshotToolApp::draw_option_card(mockui::Painter& painter, const LogicalRect& rect, const WideString& label,
                                         const WideString& value, COLORREF value_colour, COLORREF label_colour) {
  const LogicalRect& r = rect;
  painter.fill_round_rect(r, 12, WHITE, OUTLINE);
  // The label and the value overlap by three pixels; each is centred in its own band.
  painter.draw_text(label, {r.left + 16, r.top + 4, r.right - 16, r.top + 25}, 10, label_colour, FW_NORMAL,
                    LEFT_MIDDLE);
  painter.draw_text(value, {r.left + 16, r.top + 22, r.right - 30, r.bottom - 3}, 14, value_colour, FW_BOLD,
                    LEFT_MIDDLE);
  painter.draw_text(TEXT("v"), {r.right - 30, r.top, r.right - 10, r.bottom}, 12, label_colour, FW_BOLD, CENTRED);
}

// Only the vertical position varies. With top at 540 the row ends at 582, and the name and time
// bands, 540 to 566 and 561 to 581, overlap without harm because text is drawn with a transparent
// background.
void ScreenshotToolApp::draw_recent_item(mockui::Painter& painter, int top, const WideString& name,
                                         const WideString& time, COLORREF thumbnail_colour, COLORREF name_colour,
                                         COLORREF time_colour) {
  const int t = top;
  painter.fill_round_rect({24, t, 476, t + 42}, 10, WHITE, OUTLINE_IN_FILL);
  painter.fill_round_rect({31, t + 7, 65, t + 35}, 7, thumbnail_colour, OUTLINE_IN_FILL);
  painter.draw_text(name, {78, t, 320, t + 26}, 13, name_colour, FW_BOLD, LEFT_MIDDLE);
  painter.draw_text(time, {78, t + 21, 320, t + 41}, 10, time_colour, FW_NORMAL, LEFT_MIDDLE);
  painter.draw_text(TEXT("..."), {430, t, 466, t + 42}, 14, time_colour, FW_BOLD, CENTRED);
}
