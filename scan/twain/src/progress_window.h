// The progress window: a small modeless dialog with a bar and a Cancel button that every
// transfer opens, steps band by band and closes; while it exists the user has not cancelled.
// It is shown only when the application asked for indicators.
#pragma once

#include <windows.h>

namespace twainsource {

// The dialog's messages of the scan dialog's family.
constexpr UINT SCM_PROGRESS_STEP = 0x9006;
constexpr UINT SCM_PROGRESS_DONE = 0x900D;
constexpr UINT SCM_PROGRESS_SCALE = 0x9017;
constexpr UINT SCM_PROGRESS_PAINT = 0x9019;

// What the bar shows: `current` of `total`, as a percentage while `textId` is 0, else that
// string; `closing` while a close runs.
struct ProgressState {
    double total = 0;
    double current = 0;
    UINT textId = 0;
    HWND bar = nullptr;
    bool closing = false;
    HCURSOR cursor = nullptr;
};

ProgressState& Progress();

// Opens the window over the scan dialog (disabled meanwhile) or the application's window, for
// `total` steps; shown when the session's switch asks for it. None when a window exists already
// or the dialog cannot be made.
HWND OpenProgress(double total);
// Advance by n, or multiply the total by n: 1, or 0 when the window is gone (cancelled).
int StepProgress(int n);
int ScaleProgress(int n);
// Lets the scan dialog and the progress window handle their waiting messages: 1 while the
// window exists, 0 when it is gone.
int PumpProgress();
// Closes the window: at once when cancelled, else after showing "Finished..." for 100 ms.
void CloseProgress(bool cancelled);

}  // namespace twainsource
