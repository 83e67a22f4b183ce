// The strip transfers: a page delivered strip by strip, never rotated or flipped, into the
// application's buffers (the memory transfer, colour in RGB order) or into a BMP file (the file
// transfer, rows bottom-up in bitmap order).
#pragma once

#include <twain.h>
#include <windows.h>

#include "source_session.h"

namespace twainsource {

// DAT_IMAGEMEMXFER MSG_GET in states 600 and 700: the next strip into the application's buffer.
TW_UINT16 MemoryTransfer(SourceSession& s, pTW_IMAGEMEMXFER strip);
// The scan dialog's preview, strip by strip as the memory transfer delivers them (colour in RGB
// order) into `out` (`length` bytes): kBandMore, kBandLast, or a failure or cancel that ended
// the page; each strip's row bytes and rows.
int PreviewStrip(SourceSession& s, BYTE* out, DWORD length, DWORD& rowBytes, DWORD& rows);

// DAT_IMAGEFILEXFER MSG_GET in state 600: the page as a BMP file at the settings' file name.
TW_UINT16 FileTransfer(SourceSession& s);

}  // namespace twainsource
