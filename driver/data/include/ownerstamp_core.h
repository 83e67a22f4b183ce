// ownerstamp's builders and checks as plain functions, for ownerstamp's exports and for the
// modules that carry the same character walk (the PostScript family). Codes and buffer rules
// are those of ownerstamp.h.
#pragma once

#include "ownerstamp.h"

namespace ownerstamp_core {

BOOL Owner_BuildFromText(WORD kind, LPCSTR text, WORD columnSelector, WORD rowSelector, LPSTR outBuf,
                         LPCSTR address, WORD* ioLen, WORD mask, SHORT* outCode);
BOOL Owner_BuildFromTextW(WORD kind, LPCWSTR text, WORD columnSelector, WORD rowSelector, LPSTR outBuf, WORD* ioLen,
                          WORD mask, SHORT* outCode);
BOOL Owner_BuildFromUserHost(WORD kind, WORD columnSelector, WORD rowSelector, LPSTR outBuf, LPCSTR address,
                             WORD* ioLen, WORD mask, SHORT* outCode);
BOOL Owner_CheckText(WORD kind, LPCSTR text, WORD mask, SHORT* outCode);
BOOL Owner_CheckTextW(WORD kind, LPCWSTR text, WORD mask, SHORT* outCode);
BOOL Owner_BuildHostNameItem(WORD kind, LPSTR outBuf, WORD* ioLen, WORD mask, SHORT* outCode);
BOOL Owner_BuildHostAddressItem(LPSTR outBuf, WORD* ioLen, SHORT* outCode);
BOOL Owner_BuildNupItem(WORD kind, LPSTR outBuf, WORD* ioLen, SHORT* outCode);

// The character walk alone: whether every character of `text` is of a class `mask` allows
// (0 meaning the default mask), counted to at most `maxBytes`. 0 passes, 1 refused (a
// character outside the classes, empty or blanks only), 2 longer than `maxBytes`.
int Owner_WalkCharacters(const char* text, int maxBytes, WORD mask);

}  // namespace ownerstamp_core
