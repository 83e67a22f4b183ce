// The image-describing and transfer set-up operations: DAT_IMAGEINFO, DAT_IMAGELAYOUT,
// DAT_PALETTE8, DAT_SETUPMEMXFER and DAT_SETUPFILEXFER, answered from the negotiated settings.
#pragma once

#include <twain.h>
#include <windows.h>

#include "source_session.h"

namespace twainsource {

// The memory transfer's strip geometry as DAT_SETUPMEMXFER reported it, for the debug copy.
struct MemoryStrips {
    bool headerPending = false;
    DWORD width = 0, lines = 0;
};
MemoryStrips& MemoryStripSetup();

// Bytes of a delivered line of `width` pixels: 48 bits a pixel for 48-bit colour, else by the
// pixel type (1, 8, 24 or 8), DWORD-aligned.
DWORD DeliveredLineBytes(const TransferSettings& s, DWORD width);

[[nodiscard]] TW_UINT16 OnImageInfo(SourceSession& s, pTW_IMAGEINFO info);
// DAT_IMAGELAYOUT: the frame in the current unit, the default all-zero frame, or a frame set
// (TWCC_BADPROTOCOL when inverted; an empty one puts back the whole glass and fails with
// TWCC_OPERATIONERROR).
[[nodiscard]] TW_UINT16 OnImageLayout(SourceSession& s, TW_UINT16 msg, pTW_IMAGELAYOUT layout);
// DAT_PALETTE8 MSG_GET: the 256 entries of the pixel type's palette, as the native transfer's
// bitmap carries them (TWCC_BADVALUE without a record).
[[nodiscard]] TW_UINT16 OnPalette8(SourceSession& s, pTW_PALETTE8 palette);
[[nodiscard]] TW_UINT16 OnSetupMemXfer(SourceSession& s, pTW_SETUPMEMXFER setup);
// DAT_SETUPFILEXFER: the file transfer's name and format (BMP only).
[[nodiscard]] TW_UINT16 OnSetupFileXfer(SourceSession& s, TW_UINT16 msg, pTW_SETUPFILEXFER setup);

}  // namespace twainsource
