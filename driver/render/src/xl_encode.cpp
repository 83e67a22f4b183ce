// PCL XL data encoding: every writer places its value in a local and hands its bytes, in
// memory order, to the spool writer; on the little-endian machines the driver runs on that is
// the low-byte-first binding the stream header declares.
#include "xl_encode.h"

#include <bit>

#include "drvpdev.h"
#include "spool_writer.h"

namespace {

int put(DrvPdev* pdev, DWORD n, const void* bytes) {
    if (!pdev) return -1;
    return SpoolWriter_Write(pdev->spoolWriter, n, bytes) < 0 ? -1 : 0;
}

template <typename T>
int putValue(DrvPdev* pdev, T value) {
    static_assert(std::endian::native == std::endian::little);
    return put(pdev, sizeof(T), &value);
}

template <typename T>
int tagged(DrvPdev* pdev, BYTE tag, T value) {
    if (Xl_PutByte(pdev, tag)) return -1;
    return putValue(pdev, value);
}

template <typename T>
int taggedPair(DrvPdev* pdev, BYTE tag, T x, T y) {
    if (Xl_PutByte(pdev, tag) || putValue(pdev, x)) return -1;
    return putValue(pdev, y);
}

template <typename T>
int taggedBox(DrvPdev* pdev, BYTE tag, T x1, T y1, T x2, T y2) {
    if (Xl_PutByte(pdev, tag) || putValue(pdev, x1) || putValue(pdev, y1) || putValue(pdev, x2)) return -1;
    return putValue(pdev, y2);
}

int arrayHeader(DrvPdev* pdev, BYTE tag, WORD count) {
    if (Xl_PutByte(pdev, tag)) return -1;
    return count < 256 ? Xl_ValueUByte(pdev, static_cast<BYTE>(count)) : Xl_ValueUInt16(pdev, count);
}

bool fitsUByte(SHORT v) { return static_cast<WORD>(v) <= 255; }

}  // namespace

int Xl_PutByte(DrvPdev* pdev, BYTE value) { return put(pdev, 1, &value); }
int Xl_PutOperator(DrvPdev* pdev, BYTE op) { return Xl_PutByte(pdev, op); }
int Xl_PutUint16(DrvPdev* pdev, WORD value) { return putValue(pdev, value); }
int Xl_PutUint32(DrvPdev* pdev, DWORD value) { return putValue(pdev, value); }
int Xl_PutReal32(DrvPdev* pdev, float value) { return putValue(pdev, value); }
int Xl_PutBytes(DrvPdev* pdev, DWORD n, const void* bytes) { return put(pdev, n, bytes); }

int Xl_PutAttrId(DrvPdev* pdev, WORD id) {
    if (id < 256) {
        BYTE bytes[2] = {kXlAttrId8, static_cast<BYTE>(id)};
        return put(pdev, 2, bytes);
    }
    return tagged(pdev, kXlAttrId16, id);
}

int Xl_PutDataLength(DrvPdev* pdev, DWORD n) {
    if (n < 256) {
        BYTE bytes[2] = {kXlData8, static_cast<BYTE>(n)};
        return put(pdev, 2, bytes);
    }
    return tagged(pdev, kXlData32, n);
}

int Xl_PutEmbeddedData(DrvPdev* pdev, DWORD n, const void* bytes) {
    if (Xl_PutDataLength(pdev, n)) return -1;
    return put(pdev, n, bytes);
}

int Xl_ValueUByte(DrvPdev* pdev, BYTE v) { return tagged(pdev, kXlUByte, v); }
int Xl_ValueUInt16(DrvPdev* pdev, WORD v) { return tagged(pdev, kXlUInt16, v); }
int Xl_ValueUInt32(DrvPdev* pdev, DWORD v) { return tagged(pdev, kXlUInt32, v); }
int Xl_ValueSInt16(DrvPdev* pdev, SHORT v) { return tagged(pdev, kXlSInt16, v); }
int Xl_ValueReal32(DrvPdev* pdev, float v) { return tagged(pdev, kXlReal32, v); }
int Xl_ValueUByteXY(DrvPdev* pdev, BYTE x, BYTE y) { return taggedPair(pdev, kXlUByteXY, x, y); }
int Xl_ValueUInt16XY(DrvPdev* pdev, WORD x, WORD y) { return taggedPair(pdev, kXlUInt16XY, x, y); }
int Xl_ValueSInt16XY(DrvPdev* pdev, SHORT x, SHORT y) { return taggedPair(pdev, kXlSInt16XY, x, y); }
int Xl_ValueReal32XY(DrvPdev* pdev, float x, float y) { return taggedPair(pdev, kXlReal32XY, x, y); }
int Xl_ValueUByteBox(DrvPdev* pdev, BYTE x1, BYTE y1, BYTE x2, BYTE y2) {
    return taggedBox(pdev, kXlUByteBox, x1, y1, x2, y2);
}
int Xl_ValueSInt16Box(DrvPdev* pdev, SHORT x1, SHORT y1, SHORT x2, SHORT y2) {
    return taggedBox(pdev, kXlSInt16Box, x1, y1, x2, y2);
}

int Xl_ValueXY(DrvPdev* pdev, SHORT x, SHORT y) {
    if (fitsUByte(x) && fitsUByte(y)) return Xl_ValueUByteXY(pdev, static_cast<BYTE>(x), static_cast<BYTE>(y));
    return Xl_ValueSInt16XY(pdev, x, y);
}

int Xl_ValueBox(DrvPdev* pdev, SHORT x1, SHORT y1, SHORT x2, SHORT y2) {
    if (fitsUByte(x1) && fitsUByte(y1) && fitsUByte(x2) && fitsUByte(y2))
        return Xl_ValueUByteBox(pdev, static_cast<BYTE>(x1), static_cast<BYTE>(y1), static_cast<BYTE>(x2),
                                static_cast<BYTE>(y2));
    return Xl_ValueSInt16Box(pdev, x1, y1, x2, y2);
}

int Xl_ArrayHeaderUByte(DrvPdev* pdev, WORD count) { return arrayHeader(pdev, kXlUByteArray, count); }
int Xl_ArrayHeaderUInt16(DrvPdev* pdev, WORD count) { return arrayHeader(pdev, kXlUInt16Array, count); }
int Xl_ArrayHeaderSInt16(DrvPdev* pdev, WORD count) { return arrayHeader(pdev, kXlSInt16Array, count); }

int Xl_ArrayHeaderUByteLong(DrvPdev* pdev, WORD count) {
    if (Xl_PutByte(pdev, kXlUByteArray)) return -1;
    return Xl_ValueUInt16(pdev, count);
}

int Xl_ArrayUByte(DrvPdev* pdev, WORD count, const BYTE* bytes) {
    if (Xl_ArrayHeaderUByte(pdev, count)) return -1;
    return put(pdev, count, bytes);
}

int Xl_ArrayUInt16(DrvPdev* pdev, WORD count, const WORD* elements) {
    if (Xl_ArrayHeaderUInt16(pdev, count)) return -1;
    return put(pdev, DWORD(count) * 2, elements);
}

int Xl_ArraySInt16(DrvPdev* pdev, WORD count, const SHORT* elements) {
    if (Xl_ArrayHeaderSInt16(pdev, count)) return -1;
    return put(pdev, DWORD(count) * 2, elements);
}

int Xl_ArrayUByteLong(DrvPdev* pdev, WORD count, const BYTE* bytes) {
    if (Xl_ArrayHeaderUByteLong(pdev, count)) return -1;
    return put(pdev, count, bytes);
}
