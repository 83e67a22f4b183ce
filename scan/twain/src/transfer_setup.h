// The image-describing and transfer set-up operations: DAT_IMAGEINFO and DAT_SETUPMEMXFER,
// answered from the negotiated settings.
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
[[nodiscard]] TW_UINT16 OnSetupMemXfer(SourceSession& s, pTW_SETUPMEMXFER setup);

}  // namespace twainsource
