// The fax cover sheet's blocks and prepared file copied into the stream through the PDEV's
// writer, each in a zeroed buffer of its own size.
#include "stream_copy.h"

#include "cover_data.h"
#include "cover_file.h"
#include "fax_job.h"
#include "spool_writer.h"

namespace {

BYTE* zeroed(DWORD size) { return static_cast<BYTE*>(GlobalAlloc(GPTR, size)); }

}  // namespace

int Stream_WritePreparedBlock(DrvPdev* pdev) {
    if (!pdev) return -1;
    const int size = CoverName_DataSize(pdev);
    if (size == 0) return 0;
    if (size < 0) return -1;
    BYTE* block = zeroed(DWORD(size));
    if (!block) return -1;
    const int n = CoverName_BuildData(pdev, block, size);
    const int rc = n < 0 || n > size || Pdev_Write(pdev, DWORD(n), block) ? -1 : 0;
    GlobalFree(block);
    return rc;
}

int Stream_CopyFileFrom(DrvPdev* pdev, HANDLE file) {
    if (file == INVALID_HANDLE_VALUE || !file) return -1;
    BYTE* piece = pdev ? zeroed(kStreamCopyPiece) : nullptr;
    if (!piece) {
        CloseHandle(file);
        return -1;
    }
    bool failed = false;
    int n;
    // The reader closes the file at its end or its failure.
    while ((n = CoverFile_Read(file, kStreamCopyPiece, piece)) > 0)
        if (!failed && Pdev_Write(pdev, DWORD(n), piece)) failed = true;
    GlobalFree(piece);
    return failed || n < 0 ? -1 : 0;
}

int Stream_CopyFile(DrvPdev* pdev) { return pdev ? Stream_CopyFileFrom(pdev, CoverFile_Open(pdev)) : -1; }

int Stream_WriteDrawingBlock(DrvPdev* pdev, const FaxDestination* destination) {
    if (!pdev || !destination) return -1;
    // The cover page asks for this block, which is built from the fax code's settings: the two
    // call each other.
    auto* settings = reinterpret_cast<CoverSettings*>(zeroed(sizeof(CoverSettings)));
    if (!settings) return -1;
    FaxDialSettings dial{};
    (void)Fax_ReadCoverSettings(pdev, settings);
    (void)Fax_ReadDialSettings(pdev, &dial);
    int rc = -1;
    const int size = Cover_DataSize(destination, settings, &dial);
    if (BYTE* block = size > 0 ? zeroed(DWORD(size)) : nullptr) {
        const int n = Cover_BuildData(destination, settings, &dial, pdev, block, size);
        rc = n < 0 || n > size || Pdev_Write(pdev, DWORD(n), block) ? -1 : 0;
        GlobalFree(block);
    }
    GlobalFree(settings);
    return rc;
}
