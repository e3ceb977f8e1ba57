// The Win32 subset this layer implements, for programs written against the platform's API.
#pragma once

#include "windef.h"
#include "winbase.h"
#include "wingdi.h"
#include "winuser.h"
