// The sizes of window frames and captions. The 96-DPI values live in one table and are
// scaled for the DPI the process sees; AdjustWindowRectEx, GetSystemMetrics and the
// layer's own client-area computation all read them from here.
#pragma once

#include <windows.h>

namespace win32 {

struct FrameInsets {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

FrameInsets frame_insets(DWORD style, DWORD ex_style, bool menu);

}  // namespace win32
