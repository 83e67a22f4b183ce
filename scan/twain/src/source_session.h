// SourceSession: the one session of the loaded library (state, condition code, the application
// that has the source open, the source's identity and the negotiated settings).
#pragma once

#include <twain.h>
#include <windows.h>

#include "transfer_settings.h"

namespace twainsource {

// TWAIN states 3 to 7, kept as 300 to 700.
constexpr LONG kStateOpenable = 300;
constexpr LONG kStateOpen = 400;
constexpr LONG kStateEnabled = 500;
constexpr LONG kStateReady = 600;
constexpr LONG kStateTransferring = 700;

struct SourceSession {
    LONG state = kStateOpenable;
    TW_UINT16 conditionCode = TWCC_SUCCESS;
    TW_IDENTITY appIdentity{};  // Id 0: no application has the source open
    TW_IDENTITY sourceIdentity{};
    HMODULE instance = nullptr;
    HWND parentWindow = nullptr;
    HWND scanDialog = nullptr;
    HWND progressDialog = nullptr;
    TransferSettings settings{};
    bool showProgress = true;  // the progress window during the transfer, as MSG_ENABLEDS or Scan asked
    bool previewRunning = false;  // the scan dialog fills its preview: the image filter is skipped
    bool previewScan = false;     // the scan being processed is the dialog's preview
};

SourceSession& Session();

// The source's identity as the library sets it up at load: its numbers and the four strings of
// the user's language.
void SetUpSourceIdentity(SourceSession& s);

}  // namespace twainsource
