// The preview control (class PrevCtl): the preview scan shown on a drawing of the bed with rulers
// along the top and left, the selection and the preview area dragged on it, zoom and scrolling,
// and the raw preview cut to the selection for Scan.
#pragma once

#include <windows.h>

#include "scan_settings.h"

namespace twainsource {

constexpr UINT SCM_PREVIEW_BAND = 0x9008;
constexpr UINT SCM_PREVIEW_DISCARD = 0x9009;
constexpr UINT SCM_PREVIEW_BEGIN = 0x900A;
constexpr UINT SCM_PREVIEW_END = 0x900B;
constexpr UINT SCM_PREVIEW_RENDER = 0x900C;
constexpr UINT SCM_PREVIEW_AREA = 0x901B;

constexpr LONG kBedWidth = 10199;
// The bed's height on the glass or in the feeder (any source from 1 on).
LONG BedHeight(LONG source);

// What a band of the preview scan hands over (SCM_PREVIEW_BAND's lParam).
struct PreviewBand {
    HGLOBAL image;
    LONG left, top, right, bottom;  // the scanned area, bed units
    DWORD size;                     // bytes of the block
    DWORD rows;                     // rows received
};

// The control over the dialog's placeholders, its settings the dialog's; null on failure.
HWND CreatePreviewControl(HWND dialog, ScanSettings& s);
void ClosePreviewControl(ScanSettings& s);
// Unregisters the control's class once its window is gone with the dialog.
void ReleasePreviewClass();

// The bed rectangle in client pixels of a control of `client` size with rulers of `ruler` size,
// at `zoom` percent, before scrolling.
RECT BedRectangle(const RECT& client, SIZE ruler, SHORT zoom, LONG source);
// A bed point on the control's client area (toClient) or back, at the control's zoom, source
// and scroll position; false for a window that is no preview control.
bool MapBedPoint(HWND preview, POINT& p, bool toClient);
// The bed frame in client pixels at `zoom` and `source`, and the image area it is clipped to;
// false for a window that is no preview control.
bool PreviewFrameRect(HWND preview, const RECT& bed, SHORT zoom, LONG source, RECT& frame, RECT& imageArea);

// The control's scroll ranges set again for the bed of the settings' source, and the control
// drawn again; false for a window that is no preview control.
bool LayOutPreview(HWND preview);

// The four histograms counted again from the processed preview the control shows, so that they
// show the image as displayed; false when it shows none.
bool CountShownHistograms(ScanSettings& s);

}  // namespace twainsource
