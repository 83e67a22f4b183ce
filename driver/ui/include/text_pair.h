// The settings notices' result: up to two texts shown to the user together, each null or a
// UTF-16 text the pair owns. Pair and texts are global memory blocks.
#pragma once

#include <windows.h>

struct TextPair {
    WCHAR* text[2];
};

// The text at index (which may be null), *status 0; for index 2 or more null with *status 1;
// for a null pair null with *status 0.
WCHAR* TextPair_Get(const TextPair* pair, WORD index, SHORT* status);
// Frees both texts and the pair and clears *pair; 0 only for a null pointer.
int TextPair_Free(TextPair** pair);
