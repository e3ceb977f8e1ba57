/*
 * Marks the process as DPI aware, and reports success unconditionally.
 */
#include <windows.h>

#include "gdi/process_dpi.h"

BOOL WINAPI SetProcessDPIAware(void) {
  win32::set_process_dpi_aware();
  return TRUE;
}
