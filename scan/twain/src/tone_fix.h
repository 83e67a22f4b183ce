// The colour-correction library ("tonefix"), bound for one transfer: a handle made from the
// dialog's preview cut to the selection, which then corrects every band of the transfer.
#pragma once

#include <windows.h>

namespace twainsource {

// A correction handle from a packed 24-bit device-independent bitmap (header, then DWORD-aligned
// rows, which are left as they were); 0 when the library is loaded already, is missing or lacks
// an entry, or refuses the image.
HANDLE BindToneFix(HGLOBAL previewImage);
// Deletes the handle and frees the library, when it is loaded.
void ReleaseToneFix(HANDLE handle);
// Corrects `lines` tight lines of `width` red-first pixels in place; false when refused.
bool ToneFixCorrect(HANDLE handle, BYTE* pixels, DWORD width, DWORD lines);

}  // namespace twainsource
