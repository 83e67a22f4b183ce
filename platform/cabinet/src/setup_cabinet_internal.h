// SetupIterateCabinetW's walk for the file queue of the same library, which stages a cabinet's
// files in a private folder and flushes them together before it puts any of them in place.
#pragma once

#include "setupapi.h"

namespace plat::setup {

// SetupIterateCabinetW (Reserved 0); with flushEach false the extracted files are in place
// unflushed, and the caller flushes them before anyone relies on them.
BOOL iterateCabinet(PCWSTR CabinetFile, PSP_FILE_CALLBACK_W MsgHandler, PVOID Context, bool flushEach);

}  // namespace plat::setup
