// fontconfig's configuration, loaded once for the process. Loading it reads and parses
// dozens of files, so it may be started early on a thread of its own and overlap work that
// needs no fonts; the first question about fonts waits for it.
#pragma once

#include <fontconfig/fontconfig.h>

namespace win32::text {

// Starts loading the configuration unless it is loaded or loading already.
void start_loading_font_config();

// The loaded configuration (waiting for the load when it is under way); null when
// fontconfig has none, in which case no face can be opened.
FcConfig* font_config();

}  // namespace win32::text
