// The prepared cover sheet: a page of the driver's own, in a file beside the driver that the
// description names, read in small pieces into the stream in front of a fax document.
#pragma once

#include <windows.h>

struct DrvPdev;

inline constexpr DWORD kCoverFilePiece = 512;

// `name` in `directory` (which ends with its separator), opened for reading, not shared; the
// file must exist. The handle, or INVALID_HANDLE_VALUE.
HANDLE CoverFile_OpenIn(LPCWSTR directory, LPCWSTR name);
// The file named by string 0 of the description's entry 28 in the printer driver's folder.
HANDLE CoverFile_Open(DrvPdev* pdev);
// Up to `max` bytes of the file in pieces of at most 512: the bytes read, 0 at the end or -1
// when a read fails. At 0 and -1 the file is closed and its handle must not be used again.
[[nodiscard]] int CoverFile_Read(HANDLE file, DWORD max, BYTE* buffer);
