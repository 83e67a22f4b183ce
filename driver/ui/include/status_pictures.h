// The first page's status-monitor link pictures and the colour pages' stretched pictures: the
// window procedures their picture descriptors name, and the item handler of the picture that
// shows while the status monitor reports a live link to the device.
#pragma once

#include <windows.h>

#include "ctl_event.h"
#include "picture_controls.h"

struct CtlItem;

// Shows and enables the control (state 0) while the status link applies and "BidiLink" holds 1 in
// its first 16 bits; hides and disables it (state 6) otherwise. The state applied.
WORD StatusLink_UpdateVisibility(HWND dialog, int controlId);

// The device picture 1187: a click starts the status monitor while the link applies, and its hand
// cursor shows only then.
LRESULT StatusLinkIcon_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item);
// The link picture 3856: its timer updates it, and a click starts the monitor as 1187's does.
LRESULT StatusLinkPoll_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item);
// Its item handler: the poll timer runs while the page is active, the picture follows the link at
// activation and refresh; then the kind handler's answer.
int StatusLinkPoll_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
// Paints the descriptor's bitmap stretched over the whole client area.
LRESULT StretchPicture_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item);

inline constexpr UINT_PTR kStatusPollTimer = 1;
inline constexpr UINT kStatusPollPeriod = 5000;  // ms

// Their kind-14 descriptors: the device picture with the link's procedure, the link picture
// (bitmap 5651) and the stretched pictures of bitmaps 5138, 5139 and 5140.
extern const PictureSpec kPictureStatusLinkIcon;
extern const PictureSpec kPictureStatusPoll;
extern const PictureSpec kPictureStretch5138;
extern const PictureSpec kPictureStretch5139;
extern const PictureSpec kPictureStretch5140;
