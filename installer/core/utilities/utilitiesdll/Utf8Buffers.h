// UTF-16 text to and from UTF-8 in byte buffers.
#pragma once

#include "ByteBuffer.h"

namespace ZantoUtilities {

// The UTF-8 bytes of the text and one zero byte; empty for a null text or a failed conversion.
SETUPCORE_API ByteBuffer UTF8_Encode(const WCHAR* text);
// The UTF-16LE units of a zero-terminated UTF-8 text and one zero unit. A text whose second
// byte is zero is taken to be UTF-16 already and copied up to its wide terminator, which the
// caller guarantees; empty for a null text or one that does not convert.
SETUPCORE_API ByteBuffer UTF8_Decode(const char* text);
// The same for the length bytes at text, for bytes from outside: a guessed UTF-16 text ends at
// its wide terminator or at the end of the bytes, and UTF-8 text at its zero byte or the end.
SETUPCORE_API ByteBuffer UTF8_Decode(const char* text, DWORD length);

}  // namespace ZantoUtilities
