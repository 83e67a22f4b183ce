// The windowing calls that read a module's resources: menus (headless objects a program builds
// or loads from a MENU or MENUEX resource, never drawn), and bitmaps and icons loaded into the
// graphics engine's bitmaps and the icon records. Resources are found by module and the thread's
// UI language as FindResourceW finds them. Part of winuser.h.
#pragma once

#include "win/types.h"

// AppendMenuW, EnableMenuItem, CheckMenuItem, GetMenuState
#define MF_INSERT 0x00000000L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_BITMAP 0x00000004L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_OWNERDRAW 0x00000100L
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_STRING 0x00000000L
#define MF_DEFAULT 0x00001000L
#define MF_HELP 0x00004000L
#define MF_RIGHTJUSTIFY 0x00004000L
#define MFT_STRING MF_STRING
#define MFT_SEPARATOR MF_SEPARATOR
#define MFT_RADIOCHECK 0x00000200L
#define MFS_GRAYED 0x00000003L
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_DEFAULT MF_DEFAULT

// LoadImageW
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x00000000
#define LR_MONOCHROME 0x00000001
#define LR_LOADFROMFILE 0x00000010
#define LR_LOADTRANSPARENT 0x00000020
#define LR_DEFAULTSIZE 0x00000040
#define LR_CREATEDIBSECTION 0x00002000
#define LR_SHARED 0x00008000

extern "C" {
// --- Menus (menus.cpp) ---
// A menu bar or popup menu without items. Handles are process-wide, as on Windows.
WINBASEAPI HMENU WINAPI CreateMenu(void);
WINBASEAPI HMENU WINAPI CreatePopupMenu(void);
// Destroys the menu and the popup menus it holds; FALSE with ERROR_INVALID_MENU_HANDLE.
WINBASEAPI BOOL WINAPI DestroyMenu(HMENU hMenu);
WINBASEAPI BOOL WINAPI IsMenu(HMENU hMenu);
// Appends an item: MF_STRING with its text, MF_SEPARATOR, or MF_POPUP whose uIDNewItem is the
// popup menu's handle (the menu then owns it); with MF_GRAYED, MF_DISABLED, MF_CHECKED... as
// its state. MF_BITMAP and MF_OWNERDRAW items keep lpNewItem as their data.
WINBASEAPI BOOL WINAPI AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
// The number of items; -1 with ERROR_INVALID_MENU_HANDLE.
WINBASEAPI int WINAPI GetMenuItemCount(HMENU hMenu);
// The id of the item at nPos; (UINT)-1 for a popup or a position without an item.
WINBASEAPI UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos);
// The popup menu the item at nPos opens, or null.
WINBASEAPI HMENU WINAPI GetSubMenu(HMENU hMenu, int nPos);
// The item by command (searched in the popups too) or by position (MF_BYPOSITION): the
// previous MF_GRAYED/MF_DISABLED state, or (UINT)-1 when there is no such item.
WINBASEAPI BOOL WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
// The previous MF_CHECKED state, or (DWORD)-1 when there is no such item.
WINBASEAPI DWORD WINAPI CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
// The item's flags; for a popup, its item count in the high byte and MF_POPUP with its state
// in the low byte. (UINT)-1 when there is no such item.
WINBASEAPI UINT WINAPI GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
// The item's text as LoadStringW copies (cchMax 0: its length only); 0 without one.
WINBASEAPI int WINAPI GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags);
// A menu from a MENU or MENUEX template; null with ERROR_INVALID_PARAMETER for one that is cut
// short or of another version.
WINBASEAPI HMENU WINAPI LoadMenuIndirectW(const void* lpMenuTemplate);
// The module's RT_MENU resource; null with FindResourceW's error when there is none.
WINBASEAPI HMENU WINAPI LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName);

// --- Bitmaps and icons from resources (images.cpp) ---
// The module's RT_BITMAP resource as a screen bitmap (24 bits a pixel, see CreateDIBitmap);
// null with FindResourceW's error, or ERROR_INVALID_DATA for a bitmap that cannot be read.
WINBASEAPI HBITMAP WINAPI LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName);
// IMAGE_BITMAP as LoadBitmapW (cx and cy are not used). IMAGE_ICON: of the RT_GROUP_ICON
// group's images, the one nearest in size to cx x cy (0 with LR_DEFAULTSIZE: the system icon
// size; 0 without it: the group's first image's size), the deepest of those, made an icon of
// cx x cy as a 32-bit image with its AND mask. LR_LOADFROMFILE and cursors are not supported:
// null with ERROR_NOT_SUPPORTED.
WINBASEAPI HANDLE WINAPI LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad);
}

#define LoadMenu LoadMenuW
#define AppendMenu AppendMenuW
#define GetMenuString GetMenuStringW
#define LoadMenuIndirect LoadMenuIndirectW
#define LoadBitmap LoadBitmapW
#define LoadImage LoadImageW
