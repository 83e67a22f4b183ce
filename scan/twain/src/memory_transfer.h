// The memory transfer: a page delivered in strips into the application's buffers, never
// rotated or flipped, colour in RGB order.
#pragma once

#include <twain.h>
#include <windows.h>

#include "source_session.h"

namespace twainsource {

// DAT_IMAGEMEMXFER MSG_GET in states 600 and 700: the next strip into the application's buffer.
TW_UINT16 MemoryTransfer(SourceSession& s, pTW_IMAGEMEMXFER strip);

}  // namespace twainsource
