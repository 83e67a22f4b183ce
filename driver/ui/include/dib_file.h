// Windows bitmap files loaded into one movable global block as a packed DIB (40-byte header,
// colour table, rows), with old 12-byte headers upgraded and, while the calling thread's gray
// flag is set, the colours turned to gray. A file that cannot be used is reported once in a row
// per thread.
#pragma once

#include <windows.h>
#include <wingdi.h>

// The packed DIB of the file (the caller frees it with GlobalFree), or null after telling the
// user, unless the same path was the last one reported on this thread.
HGLOBAL Dib_LoadFile(LPCWSTR path, HWND owner = nullptr);
// The header and colour table of the file at its position, left at the pixel data; null when
// the file is no usable bitmap (*reported says whether a message was shown).
HGLOBAL Dib_ReadFileHeader(HANDLE file, BOOL* reported, HWND owner, LPCWSTR path);
// The block grown by its rows and filled from the file; null (the block freed) without memory.
HGLOBAL Dib_ReadFileBits(HANDLE file, HGLOBAL block);
// The block's header, with biSizeImage filled in when it was 0; false for a null block.
BOOL Dib_ReadHeader(HGLOBAL block, BITMAPINFOHEADER* header);
DWORD Dib_ColorCount(const BITMAPINFOHEADER* header);
DWORD Dib_ColorTableSize(const BITMAPINFOHEADER* header);
// size when every byte came, in pieces of 32768, else 0.
DWORD File_ReadExact(HANDLE file, void* buffer, DWORD size);
// The pixel's channels under the three masks set to their mean level; other bits 0.
DWORD Dib_MaskToGray(DWORD pixel, const DWORD masks[3]);
// The gray flag of the calling thread (the stamp preview sets it round its own loads).
void Dib_SetGray(BOOL gray);
// "CV_" + name in a new global block; 1, or 0 without memory.
int OptionKey_Make(LPCWSTR name, WCHAR** out);
