// Blocks and files the fax cover sheet puts into the stream as they stand: the document name's
// record, a prepared cover file and the cover data block of one destination.
#pragma once

#include <windows.h>

#include "drvpdev.h"
#include "fax_cover.h"

// A prepared cover file goes into the stream in pieces of this size.
inline constexpr DWORD kStreamCopyPiece = 0x4000;

// The document name's record (none when the job has no name): 0, or -1 when it cannot be made
// or written.
[[nodiscard]] int Stream_WritePreparedBlock(DrvPdev* pdev);
// The description's prepared cover file, copied whole: 0, or -1 when it is missing, cannot be
// read to its end or a piece could not be written (the pieces after a failed write are still
// read, and not written).
[[nodiscard]] int Stream_CopyFile(DrvPdev* pdev);
// The same for a file already open for reading; the file is closed either way.
[[nodiscard]] int Stream_CopyFileFrom(DrvPdev* pdev, HANDLE file);
// The cover data block of `destination`, with the job's cover and dial settings: 0, or -1 when
// it has no items, cannot be built or written.
[[nodiscard]] int Stream_WriteDrawingBlock(DrvPdev* pdev, const FaxDestination* destination);
