// Image data blocks. Every length is worked out in 64 bits before it is cut to a ReadImage
// field, and an image whose rows or blocks do not fit one is refused before a byte is written.
#include "image_blocks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "drvpdev.h"
#include "raster_codec.h"
#include "tempfile.h"
#include "xl_ops.h"

namespace {

// The most of a coded image kept in memory while it is made.
constexpr UINT64 kJpegStreamInMemory = 32u << 20;

struct Buffers {
    BYTE* raw = nullptr;
    BYTE* packed = nullptr;
    BYTE* seed = nullptr;
    ~Buffers() {
        std::free(raw);
        std::free(packed);
        std::free(seed);
    }
};

}  // namespace

BOOL Image_SendRows(DrvPdev* pdev, DWORD rowBytes, DWORD rowCount, ImagePlacement* pl, const BYTE* rows) {
    if (!pdev || !pl || !rows || !rowBytes || !rowCount || rowCount > 0xFFFF) return FALSE;
    const DWORD pad = rowBytes % 4 ? 4 - rowBytes % 4 : 0;
    const UINT64 padded = UINT64(rowBytes) + pad;
    if (padded > 0xFFFFFFFFu) return FALSE;
    // A row longer than a block's bytes goes one row a block.
    UINT64 perBlock = rowCount;
    if (perBlock * padded > kImageBlockMax) perBlock = std::max<UINT64>(kImageBlockMax / padded, 1);
    const UINT64 rawBytes = perBlock * padded;

    Buffers b;
    b.raw = static_cast<BYTE*>(std::calloc(size_t(rawBytes), 1));
    if (!b.raw) return FALSE;
    WORD compression = pl->compression;
    // The delta-row commands of a row: its 2-byte count and at most 9 bytes for 8 changed ones.
    const UINT64 packedBytes = compression == kImageDeltaRow ? perBlock * 3 + rawBytes * 12 / 10
                               : compression == kImageRunLength ? rawBytes * 15 / 10 + perBlock * 4
                                                                : 0;
    if (compression != kImageNoCompression && !(b.packed = static_cast<BYTE*>(std::malloc(size_t(packedBytes)))))
        compression = kImageNoCompression;
    if (compression == kImageDeltaRow && !(b.seed = static_cast<BYTE*>(std::calloc(rowBytes, 1))))
        compression = kImageNoCompression;

    static const BYTE zeros[4] = {0, 0, 0, 0};
    BYTE encodedPad[8];
    const DWORD padLength = pad ? Raster_RleEncode(encodedPad, zeros, pad) : 0;
    pl->pad = WORD(pad);
    pl->compressedPadLength = WORD(padLength);
    pl->paddedRow = DWORD(padded);
    pl->rawBlock = b.raw;
    pl->compressedBlock = b.packed;

    const bool swap = pl->blueFirst != 0;
    BOOL ok = TRUE;
    for (DWORD start = 0; start < rowCount && ok;) {
        const DWORD n = DWORD(std::min<UINT64>(rowCount - start, perBlock));
        BYTE* raw = b.raw;
        BYTE* packed = b.packed;
        WORD blockCompression = compression;
        for (DWORD i = 0; i < n; ++i) {
            const BYTE* row = rows + UINT64(start + i) * rowBytes;
            // Rows are coded as they go out, from their copy in the block.
            BYTE* copied = raw;
            raw = swap ? Raster_CopyRowSwapPad(raw, row, rowBytes, zeros, pad)
                       : Raster_CopyRowPad(raw, row, rowBytes, zeros, pad);
            if (blockCompression == kImageDeltaRow) {
                // The seed is the row before as it went out: in this block, or kept from the last.
                const DWORD length = Raster_DeltaRow(packed, copied, i ? copied - padded : b.seed, rowBytes);
                // A row whose commands do not fit their 16-bit count ends compression.
                if (!length) blockCompression = compression = kImageNoCompression;
                packed += length;
            } else if (blockCompression == kImageRunLength) {
                packed = Raster_RleRowPad(packed, copied, rowBytes, encodedPad, padLength, nullptr);
            }
        }
        const UINT64 rawLength = UINT64(n) * padded;
        UINT64 packedLength = blockCompression != kImageNoCompression ? UINT64(packed - b.packed) : 0;
        if (blockCompression != kImageNoCompression && packedLength >= rawLength) {
            // A block that does not shrink goes uncompressed. Run-length blocks stand alone; a
            // delta-row block needs the seed, which a device may or may not renew from an
            // uncompressed block, so the image's later blocks go uncompressed too.
            if (blockCompression == kImageDeltaRow) compression = kImageNoCompression;
            blockCompression = kImageNoCompression;
            packedLength = 0;
        }
        if (compression == kImageDeltaRow) std::memcpy(b.seed, b.raw + UINT64(n - 1) * padded, rowBytes);
        const BYTE mode = blockCompression == kImageDeltaRow   ? kXlCompressDeltaRow
                          : blockCompression == kImageRunLength ? kXlCompressRle
                                                                : kXlCompressNone;
        const UINT64 length = mode == kXlCompressNone ? rawLength : packedLength;
        const BYTE* data = mode == kXlCompressNone ? b.raw : b.packed;
        pl->startRow = start;
        pl->blockRows = n;
        pl->rawBlockBytes = DWORD(rawLength);
        pl->compressedBlockBytes = DWORD(packedLength);
        if (length > 0xFFFFFFFFu || Xl_ReadImage(pdev, WORD(start), WORD(n), mode, 4, DWORD(length)) ||
            Xl_ImageData(pdev, DWORD(length), data))
            ok = FALSE;
        start += n;
    }
    pl->rawBlock = pl->compressedBlock = nullptr;
    return ok;
}

BOOL Image_SendJpeg(DrvPdev* pdev, ImageRecord* rec, ImagePlacement* pl, const BYTE* rows) {
    if (!rec) return FALSE;
    const INT64 rowBytes = INT64(rec->width) * (rec->format == kRasterRgb24 ? 3 : 1);
    return Image_SendJpegAt(pdev, rec, pl, rows, rowBytes);
}

BOOL Image_SendJpegAt(DrvPdev* pdev, ImageRecord* rec, ImagePlacement* pl, const BYTE* rows, INT64 stride) {
    if (!pdev || !rec || !pl || !rows) return FALSE;
    const bool rgb = rec->format == kRasterRgb24;
    // The stage takes 8-bit RGB or gray pixels; a palette image is not for it.
    if (rec->bitsPerComponent != 8 || rec->format == kRasterIndexedB ||
        (rec->format == kRasterIndexedA && rec->paletteLength < 256) ||
        (!rgb && rec->format != kRasterGray8 && rec->format != kRasterIndexedA))
        return TRUE;
    const UINT64 rowBytes = UINT64(rec->width) * (rgb ? 3 : 1);
    const UINT64 total = rowBytes * rec->height;
    if (!total || total > 0xFFFFFFFFu) return TRUE;
    BYTE format = rgb ? kRasterRgb24 : kRasterGray8;
    std::vector<BYTE> data;  // the coded image

    TempFile stream;
    (void)TempFile_Init(&stream, 0, nullptr);  // only a null record fails
    // The coded image is smaller than the rows or of no use: it stays in memory up to a bound,
    // past it (or without the memory) in a file of the temporary folder.
    (void)TempFile_CreateInMemory(&stream, DWORD(std::min<UINT64>(total, kJpegStreamInMemory)));
    BYTE method = 0;
    DWORD length = DWORD(total);
    // Surface rows hold blue first, the stage and the device read red first; a grey palette
    // image goes as its grey levels. The rows are turned one at a time on their way.
    const WORD status =
        Raster_JpegCompressRowsAt(&stream, &format, rec->width, rec->height, &method, &length, rows, stride, rgb,
                                  rec->format == kRasterIndexedA ? rec->palette : nullptr, &data);
    (void)TempFile_Delete(&stream);  // the file only carried this image
    if (status != kJpegDone || format != kRasterJpeg) return TRUE;
    rec->dataForm = kImageDataJpeg;
    if (Xl_SetCursor(pdev, pl->x, pl->y) || Xl_SetColorSpace(pdev, rgb ? kSpaceRgb : kSpaceGray) ||
        Xl_BeginImage(pdev, 0, kDepth8, rec->width, rec->height, rec->destWidth, rec->destHeight))
        return FALSE;
    pl->startRow = 0;
    pl->blockRows = rec->height;
    if (Xl_ReadImage(pdev, 0, rec->height, kXlCompressJpeg, 3, length) || Xl_ImageData(pdev, length, data.data()))
        return FALSE;
    return TRUE;
}
