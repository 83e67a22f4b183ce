// The window layer's side of the program driver (m714e-ui): while a driver drives the process
// (M714E_UI_DRIVER names its channel), the layer's loops run its steps whenever they would
// otherwise wait or end for want of a user (driver_channel.cpp).
#pragma once

#include <windows.h>
#include <winuser.h>

#include "plat_ui.h"

namespace plat::ui::detail {

// Whether a driver drives this process now.
bool driverAttached();
// The calling thread would wait for input (GetMessageW with nothing queued, a modal loop with
// no scripted step): runs the driver's pending steps; true when it ran one (the caller looks at
// its queue again), false when none is pending.
bool runDriverSteps();
// A modal loop or popup menu with nothing to do and no scripted step: while the driver is
// attached, waits for its next step and runs it (true); false when no driver drives the process
// or it has gone, and the loop ends as without one.
bool waitForDriverStep();
// A popup menu opened: the driver's pick (0 dismisses), as its steps choose it; false when no
// driver drives the process.
bool waitForDriverPick(HWND owner, UINT& pick);

// The driver's `answer` and `pick` steps for a box or menu not open yet: the next one takes it.
bool takeDriverAnswer(int& out);
void queueDriverAnswer(int button);
void queueDriverPick(UINT pick);

// The message box open now, the innermost when one opened another; null when none is
// (message_box.cpp).
HWND openMessageBox();

// The popup menus' record (popup_menus.cpp), shared with the driver's steps.
bool takePopupPick(UINT& out);
void recordPopupOpen(const PopupMenuCall& call);
void recordPopupResult(UINT chosen, bool refused);
// The popup menu open now (the innermost); false when none is.
bool openPopupMenu(PopupMenuCall& out);

}  // namespace plat::ui::detail
