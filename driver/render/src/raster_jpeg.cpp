// JPEG blocks: a whole image block compressed by libjpeg through the job's raster temporary
// file, kept only when it is smaller than the data; and the choice of a block's method.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "raster_codec.h"
#include "tempfile.h"

// The platform types already define INT32: libjpeg's configuration leaves it alone then.
#define XMD_H
// Windows' rpcndr.h has a one-byte boolean of its own; libjpeg's (an int) goes by another name.
#define boolean jpeg_boolean
#include <jpeglib.h>
#include <jerror.h>

namespace {

constexpr size_t kJpegBufferSize = 4096;

// A buffer of `n` bytes; false without the memory.
bool sized(std::vector<BYTE>* v, DWORD n) {
    try {
        v->resize(n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// libjpeg reports a fatal error by calling error_exit, which must return here instead of
// ending the spooler's process.
struct ErrorExit {
    jpeg_error_mgr pub;
    jmp_buf back;
};

void errorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorExit*>(cinfo->err)->back, 1); }
void quiet(j_common_ptr) {}

// The destination writes each full buffer at the stream's write offset.
struct StreamDestination {
    jpeg_destination_mgr pub;
    TempFile* stream;
    JOCTET* buffer;
    DWORD offset;
    DWORD total;
};

bool writeOut(StreamDestination* d, DWORD n) {
    if (TempFile_Seek(d->stream, static_cast<LONG>(d->offset)) != static_cast<LONG>(d->offset)) return false;
    if (TempFile_Write(d->stream, d->buffer, n) != static_cast<int>(n)) return false;
    d->offset += n;
    d->total += n;
    return true;
}

void initDestination(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<StreamDestination*>(cinfo->dest);
    d->buffer = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, kJpegBufferSize));
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = kJpegBufferSize;
}

boolean emptyBuffer(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<StreamDestination*>(cinfo->dest);
    if (!writeOut(d, kJpegBufferSize)) ERREXIT(cinfo, JERR_FILE_WRITE);
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = kJpegBufferSize;
    return TRUE;
}

void termDestination(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<StreamDestination*>(cinfo->dest);
    const DWORD rest = static_cast<DWORD>(kJpegBufferSize - d->pub.free_in_buffer);
    if (rest && !writeOut(d, rest)) ERREXIT(cinfo, JERR_FILE_WRITE);
}

// What a row becomes on its way to the coder: blue-first pixels turned red-first, or palette
// indices turned into the palette's grey levels, in rows of their own; nothing to do: none.
// Blue-first rows go as they lie where libjpeg reads them so itself.
struct RowPrep {
    bool swapRedBlue;
    const BYTE* palette;  // 256 grey levels
    BYTE* rows;           // kRowsACall rows
};

// Rows handed to libjpeg a call: one iMCU row of the largest sampling it is set to.
constexpr WORD kRowsACall = 16;

#ifdef JCS_EXTENSIONS
constexpr bool kReadsBlueFirst = true;
#else
constexpr bool kReadsBlueFirst = false;
#endif

// Colour rows go to libjpeg as its planes, made here a row pair at a time by a kernel that
// reads the pixels once (libjpeg's own conversion and averaging would write full-size chroma
// rows first and read them again). The arithmetic is that of libjpeg's 6b interface, where the
// sampling is jpeg_set_defaults' 2x2 luma.
#if JPEG_LIB_VERSION < 70
constexpr bool kCodesRawPlanes = true;
#else
constexpr bool kCodesRawPlanes = false;
#endif

struct RawPlanes {
    RasterPlanesKernel kernel;
    BYTE* buffer;  // kRowsACall luma rows, then half as many rows of each chroma plane
    DWORD lumaWidth, chromaWidth;
};

// Luma to whole blocks; chroma to whole blocks of the half width.
DWORD lumaWidthFor(WORD width) { return (DWORD(width) + 7) / 8 * 8; }
DWORD chromaWidthFor(WORD width) { return (DWORD(width) + 15) / 16 * 8; }

bool takesRawPlanes(const jpeg_compress_struct* cinfo) {
    const jpeg_component_info* c = cinfo->comp_info;
    return cinfo->num_components == 3 && cinfo->jpeg_color_space == JCS_YCbCr && c[0].h_samp_factor == 2 &&
           c[0].v_samp_factor == 2 && c[1].h_samp_factor == 1 && c[1].v_samp_factor == 1 && c[2].h_samp_factor == 1 &&
           c[2].v_samp_factor == 1;
}

// One iMCU row a call; past the image's last row each plane goes on as its last row made (a
// last odd row pairs with itself first), as libjpeg pads.
void codeRaw(jpeg_compress_struct* cinfo, WORD width, WORD rows, const BYTE* data, INT64 stride, bool blueFirst,
             const RawPlanes* raw) {
    constexpr WORD kChromaRows = kRowsACall / 2;
    JSAMPROW luma[kRowsACall], cb[kChromaRows], cr[kChromaRows];
    BYTE* at = raw->buffer;
    for (JSAMPROW& r : luma) r = at, at += raw->lumaWidth;
    for (JSAMPROW& r : cb) r = at, at += raw->chromaWidth;
    for (JSAMPROW& r : cr) r = at, at += raw->chromaWidth;
    JSAMPARRAY planes[3] = {luma, cb, cr};
    for (WORD y = 0; y < rows; y = static_cast<WORD>(y + kRowsACall)) {
        const WORD n = static_cast<WORD>(std::min<int>(kRowsACall, rows - y));
        for (WORD i = 0; i < n; i = static_cast<WORD>(i + 2)) {
            const BYTE* row0 = data + stride * static_cast<INT64>(y + i);
            const BYTE* row1 = i + 1 < n ? row0 + stride : row0;
            const RasterPlanes out{luma[i], luma[i + 1], cb[i / 2], cr[i / 2], raw->lumaWidth, raw->chromaWidth};
            raw->kernel(row0, row1, width, blueFirst, &out, 0);
        }
        const WORD lumaMade = static_cast<WORD>((n + 1) / 2 * 2), chromaMade = static_cast<WORD>((n + 1) / 2);
        for (WORD i = lumaMade; i < kRowsACall; ++i) std::memcpy(luma[i], luma[lumaMade - 1], raw->lumaWidth);
        for (WORD i = chromaMade; i < kChromaRows; ++i) {
            std::memcpy(cb[i], cb[chromaMade - 1], raw->chromaWidth);
            std::memcpy(cr[i], cr[chromaMade - 1], raw->chromaWidth);
        }
        (void)jpeg_write_raw_data(cinfo, planes, kRowsACall);
    }
}

// Compresses into the stream; false when libjpeg gave up. Nothing that lives across the jump
// changes between setjmp and longjmp. Row y starts at data + stride * y.
bool compress(jpeg_compress_struct* cinfo, StreamDestination* dest, BYTE format, WORD width, WORD rows,
              const BYTE* data, INT64 stride, const RowPrep* prep, const RawPlanes* raw) {
    auto* err = reinterpret_cast<ErrorExit*>(cinfo->err);
    if (setjmp(err->back)) return false;
    jpeg_create_compress(cinfo);
    cinfo->dest = &dest->pub;
    cinfo->image_width = width;
    cinfo->image_height = rows;
    const bool rgb = format == kRasterRgb24;
    const bool blueFirst = prep && prep->swapRedBlue;
    cinfo->input_components = rgb ? 3 : 1;
#ifdef JCS_EXTENSIONS
    // The same conversion from the bytes' other order: the coded bytes are those of the rows
    // turned red first.
    cinfo->in_color_space = !rgb ? JCS_GRAYSCALE : blueFirst ? JCS_EXT_BGR : JCS_RGB;
#else
    cinfo->in_color_space = rgb ? JCS_RGB : JCS_GRAYSCALE;
#endif
    jpeg_set_defaults(cinfo);
    cinfo->optimize_coding = TRUE;
    jpeg_set_quality(cinfo, kJpegQuality, TRUE);
    if (raw && takesRawPlanes(cinfo)) {
        cinfo->raw_data_in = TRUE;
        jpeg_start_compress(cinfo, TRUE);
        codeRaw(cinfo, width, rows, data, stride, blueFirst, raw);
        jpeg_finish_compress(cinfo);
        return true;
    }
    jpeg_start_compress(cinfo, TRUE);
    const size_t rowBytes = static_cast<size_t>(width) * cinfo->input_components;
    const bool turned = prep && prep->rows && (prep->palette || (blueFirst && !kReadsBlueFirst));
    JSAMPROW group[kRowsACall];
    for (WORD y = 0; y < rows;) {
        const WORD n = static_cast<WORD>(std::min<int>(kRowsACall, rows - y));
        for (WORD i = 0; i < n; ++i) {
            const BYTE* in = data + stride * static_cast<INT64>(y + i);
            group[i] = const_cast<BYTE*>(in);  // the coder only reads its rows
            if (!turned) continue;
            BYTE* row = prep->rows + rowBytes * i;
            group[i] = row;
            if (prep->palette) {
                for (size_t x = 0; x < rowBytes; ++x) row[x] = prep->palette[in[x]];
            } else {
                // The rows' pixel exchange kernel (its vector form where the processor has one).
                (void)Raster_CopyRowSwapPad(row, in, static_cast<DWORD>(rowBytes), nullptr, 0);
            }
        }
        y = static_cast<WORD>(y + jpeg_write_scanlines(cinfo, group, n));
    }
    jpeg_finish_compress(cinfo);
    return true;
}

}  // namespace

namespace {

// Codes the rows into the stream; the coded bytes then go to `out`, which takes at least
// `room` bytes, or, with `room` 0, to `coded`.
WORD compressRows(TempFile* stream, BYTE* format, WORD width, WORD rows, BYTE* methodOut, DWORD* length,
                  const BYTE* data, INT64 stride, const RowPrep* prep, BYTE* out, std::vector<BYTE>* coded,
                  RasterPlanesKernel kernel) {
    if (!stream || !format || !methodOut || !length || !data || (!out && !coded)) return kJpegBadArgument;
    if (TempFile_State(stream) != 1 && TempFile_Create(stream) != 0) return kJpegNoStream;
    std::vector<BYTE> planes;
    RawPlanes raw{kernel, nullptr, lumaWidthFor(width), chromaWidthFor(width)};
    const bool coloursRaw = kCodesRawPlanes && kernel && *format == kRasterRgb24 && width && rows;
    if (coloursRaw) {
        if (!sized(&planes, kRowsACall * (raw.lumaWidth + raw.chromaWidth))) return kJpegNoStream;
        raw.buffer = planes.data();
    }

    jpeg_compress_struct cinfo{};
    ErrorExit err{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.output_message = quiet;
    StreamDestination dest{};
    dest.pub.init_destination = initDestination;
    dest.pub.empty_output_buffer = emptyBuffer;
    dest.pub.term_destination = termDestination;
    dest.stream = stream;

    WORD result;
    if (!compress(&cinfo, &dest, *format, width, rows, data, stride, prep, coloursRaw ? &raw : nullptr)) {
        result = kJpegLibraryFailed;
    } else if (dest.total >= *length) {
        result = kJpegNotSmaller;
    } else if (TempFile_Seek(stream, 0) != 0) {
        result = kJpegNoStream;
    } else if (!out && !sized(coded, dest.total)) {
        result = kJpegNoStream;
    } else if (TempFile_Read(stream, out ? out : coded->data(), dest.total) != static_cast<int>(dest.total)) {
        result = kJpegShortRead;
    } else {
        *length = dest.total;
        *format = kRasterJpeg;
        *methodOut = 4;
        result = kJpegDone;
    }
    jpeg_destroy_compress(&cinfo);
    return result;
}

// Only the vector kernel beats libjpeg's own conversion (its vector code, whatever
// M714E_SIMD says); without it libjpeg converts the rows, and the portable kernel, the
// reference, makes only the vector one's last columns.
RasterPlanesKernel planesKernel() {
    static const RasterPlanesKernel kernel = Raster_JpegPlanesVectorUsed() ? Raster_JpegPlanesAvx2 : nullptr;
    return kernel;
}

}  // namespace

WORD Raster_JpegCompress(TempFile* stream, BYTE* format, WORD width, WORD rows, BYTE* methodOut, DWORD* length,
                         BYTE* data) {
    const INT64 stride = INT64(width) * (format && *format == kRasterRgb24 ? 3 : 1);
    return compressRows(stream, format, width, rows, methodOut, length, data, stride, nullptr, data, nullptr,
                        planesKernel());
}

WORD Raster_JpegCompressRows(TempFile* stream, BYTE* format, WORD width, WORD rows, BYTE* methodOut, DWORD* length,
                             const BYTE* data, BOOL blueFirst, const BYTE* palette, std::vector<BYTE>* coded) {
    const INT64 stride = INT64(width) * (format && *format == kRasterRgb24 ? 3 : 1);
    return Raster_JpegCompressRowsAt(stream, format, width, rows, methodOut, length, data, stride, blueFirst, palette,
                                     coded);
}

WORD Raster_JpegCompressRowsAt(TempFile* stream, BYTE* format, WORD width, WORD rows, BYTE* methodOut, DWORD* length,
                               const BYTE* data, INT64 stride, BOOL blueFirst, const BYTE* palette,
                               std::vector<BYTE>* coded) {
    return Raster_JpegCompressRowsWith(planesKernel(), stream, format, width, rows, methodOut, length, data, stride,
                                       blueFirst, palette, coded);
}

WORD Raster_JpegCompressRowsWith(RasterPlanesKernel kernel, TempFile* stream, BYTE* format, WORD width, WORD rows,
                                 BYTE* methodOut, DWORD* length, const BYTE* data, INT64 stride, BOOL blueFirst,
                                 const BYTE* palette, std::vector<BYTE>* coded) {
    if (!format || !coded || (palette && *format != kRasterGray8) || (blueFirst && *format != kRasterRgb24))
        return kJpegBadArgument;
    const bool turned = palette || (blueFirst && !kReadsBlueFirst);
    std::vector<BYTE> turnedRows;
    if (!sized(&turnedRows, turned ? DWORD(width) * (blueFirst ? 3 : 1) * kRowsACall : 0)) return kJpegNoStream;
    const RowPrep prep{blueFirst != FALSE, palette, turnedRows.empty() ? nullptr : turnedRows.data()};
    return compressRows(stream, format, width, rows, methodOut, length, data, stride, &prep, nullptr, coded, kernel);
}

WORD Raster_JpegBlock(RasterBlockInfo* info, BYTE* data) {
    if (!info) return kJpegBadArgument;
    return Raster_JpegCompress(info->stream, info->format, info->width, info->rows, info->methodOut, info->length, data);
}

int Raster_ChooseMethod(const RasterBlockInfo* info, const BYTE*, BYTE* method) {
    if (!info || !method || !info->format || !info->length) return 1;
    const BYTE f = *info->format;
    const WORD bpp = info->bitsPerPixel;
    const BYTE req = info->requested;
    auto is = [&](BYTE format, WORD bits) { return f == format && bpp == bits; };
    const bool deep = is(kRasterRgb24, 24) || is(kRasterGray8, 8) || is(kRasterIndexedB, 8) || is(kRasterIndexedA, 8);
    const bool oneBit = is(kRasterIndexedB, 1) || is(kRasterIndexedA, 1);
    BYTE m = 1;
    const bool sized = req == 4 || req == 6 || req == 7 || req == 8;
    if (info->sizeRule != 1 || (sized && *info->length < 1024)) {
        m = 1;
    } else if (req == 8) {
        m = deep ? 8 : 1;
    } else if (req == 4 && (is(kRasterRgb24, 24) || is(kRasterGray8, 8) || is(kRasterIndexedA, 8)) &&
               info->condition1 == 2 && info->condition2 == 204) {
        m = 4;
    } else if (req == 4 && deep) {
        m = 8;
    } else if (req == 4 || req == 7) {
        m = oneBit ? 7 : 1;
    } else if (req == 6) {
        m = oneBit ? 6 : 1;
    }
    *method = m;
    return m == 1 ? 1 : 0;
}
