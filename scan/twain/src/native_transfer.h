// The native transfer: one page as a global-memory device-independent bitmap, and the count
// rules that decide whether the device stays open for another page.
#pragma once

#include <twain.h>
#include <windows.h>
#include <wingdi.h>

#include "source_session.h"

namespace twainsource {

// DAT_IMAGENATIVEXFER MSG_GET in state 600; `data` receives the bitmap's handle.
TW_UINT16 NativeTransfer(SourceSession& s, TW_MEMREF data);
// The count rules after a page's transfer of any result: a cancel or a failure ends the
// transfers, a page takes one from a fixed count or, while the feeder decides, asks it; once
// nothing is pending the transfers end.
void ApplyCountRules(SourceSession& s, TW_UINT16 rc);
// Once nothing is pending: the correction handle released, the band ended and the device closed.
void EndTransfers(TransferSettings& t);
// Bytes of the bitmap header and palette of the settings' image (40, 48 or 1064).
DWORD BitmapHeaderBytes(const TransferSettings& t);
// The bitmap header (bottom-up rows, pixels per metre from the resolution) and the palette of
// the settings' pixel type into `out`, BitmapHeaderBytes long.
void WriteBitmapHeader(const TransferSettings& t, BYTE* out);
// The source palette's entry i for the pixel type (black and white, gray ramp, 3-3-2).
RGBQUAD SourcePaletteEntry(WORD pixelType, int i);

}  // namespace twainsource
