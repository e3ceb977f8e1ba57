// Notification-area icons: the part of shell32 that this layer implements.
#pragma once

#include "windef.h"

// Declares the tray entry point Shell_NotifyIconW and the record it takes. The NIM_ value picks
// the operation, and the NIF_ bits in uFlags say which members carry data.
#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002
#define NIM_SETFOCUS 0x00000003
#define NIM_SETVERSION 0x00000004

#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004
#define NIF_STATE 0x00000008
#define NIF_INFO 0x00000010
#define NIF_GUID 0x00000020
#define NIF_REALTIME 0x00000040
#define NIF_SHOWTIP 0x00000080

#define NOTIFYICON_VERSION 3
#define NOTIFYICON_VERSION_4 4

// Numbered from WM_USER upward; NIN_SELECT and NIN_KEYSELECT reach the program inside the lParam
// of its own callback message.
#define NIN_SELECT 0x0400
#define NIN_KEYSELECT 0x0401
#define NIN_BALLOONSHOW 0x0402
#define NIN_BALLOONHIDE 0x0403
#define NIN_BALLOONTIMEOUT 0x0404
#define NIN_BALLOONUSERCLICK 0x0405
#define NIN_POPUPOPEN 0x0406
#define NIN_POPUPCLOSE 0x0407

typedef struct _NOTIFYICONDATAW {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  WCHAR szTip[128];
  DWORD dwState;
  DWORD dwStateMask;
  WCHAR szInfo[256];
  union {
    UINT uTimeout;
    // Shares storage with uTimeout; NIM_SETVERSION reads it as the requested behaviour version.
    UINT uVersion;
  };
  WCHAR szInfoTitle[64];
  DWORD dwInfoFlags;
  GUID guidItem;
  HICON hBalloonIcon;
} NOTIFYICONDATAW, *PNOTIFYICONDATAW;

// Programs fill this record themselves and cbSize bytes of it are copied, so a member that moved
// would be misread without any error.
static_assert(sizeof(NOTIFYICONDATAW) == 976);
static_assert(offsetof(NOTIFYICONDATAW, hWnd) == 8 && offsetof(NOTIFYICONDATAW, uID) == 16);
static_assert(offsetof(NOTIFYICONDATAW, hIcon) == 32 && offsetof(NOTIFYICONDATAW, szTip) == 40);
static_assert(offsetof(NOTIFYICONDATAW, dwState) == 296 && offsetof(NOTIFYICONDATAW, uVersion) == 816);
static_assert(offsetof(NOTIFYICONDATAW, szInfoTitle) == 820 && offsetof(NOTIFYICONDATAW, guidItem) == 952);
static_assert(offsetof(NOTIFYICONDATAW, hBalloonIcon) == 968);

BOOL WINAPI Shell_NotifyIconW(DWORD dwMessage, NOTIFYICONDATAW* lpData);
