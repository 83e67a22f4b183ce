// The notification the source sends back through the source manager when the transfer is
// ready, with the scan dialog's settings taken over when it pressed Scan.
#pragma once

#include <twain.h>
#include <windows.h>

#include "scan_settings.h"
#include "source_session.h"

namespace twainsource {

// Records whether the progress window is shown, releases a correction handle left from an
// earlier transfer, takes over `dialogState` when given (saved as DefaultScanMode, applied to the
// settings, and a correction bound to `previewImage` when Image Auto Correction is on), then
// state 600 and MSG_XFERREADY.
void PostXferReady(SourceSession& s, const ScanSettings* dialogState, HGLOBAL previewImage, bool progress);
// The user closed the scan dialog: MSG_CLOSEDSREQ to the application.
void PostCloseDsRequest(SourceSession& s);

}  // namespace twainsource
