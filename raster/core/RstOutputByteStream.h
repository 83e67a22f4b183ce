// The output twin of rstCreateStreamByDovrelInputStorage: the byte stream record through which
// the function-style encoders write to an output storage, big-endian until told otherwise.
#pragma once

#include "RstByteStream.h"

class OutputStorage;

// A new record over storage, owned by the caller (freed through close); the storage must
// outlive it. None, silently, without a storage; none after reporting -1
// "rstCreateStreamByDovrelOutputStorage()" when it cannot be allocated.
RstByteStream* rstCreateStreamByDovrelOutputStorage(OutputStorage* storage);
