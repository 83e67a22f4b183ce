// The PCL XL data encoding: operators, attribute identifiers and typed values of protocol
// class 2.0/2.1 turned into bytes for the PDEV's spool writer. The stream header declares the
// low-byte-first binding, so every multi-byte number goes out least significant byte first.
// Every writer returns 0 when the spool writer took every byte and -1 at the first failed
// write; bytes written before it stay written.
#pragma once

#include <windows.h>

struct DrvPdev;

// Data type tags.
inline constexpr BYTE kXlUByte = 0xC0;
inline constexpr BYTE kXlUInt16 = 0xC1;
inline constexpr BYTE kXlUInt32 = 0xC2;
inline constexpr BYTE kXlSInt16 = 0xC3;
inline constexpr BYTE kXlReal32 = 0xC5;
inline constexpr BYTE kXlUByteArray = 0xC8;
inline constexpr BYTE kXlUInt16Array = 0xC9;
inline constexpr BYTE kXlSInt16Array = 0xCB;
inline constexpr BYTE kXlUByteXY = 0xD0;
inline constexpr BYTE kXlUInt16XY = 0xD1;
inline constexpr BYTE kXlSInt16XY = 0xD3;
inline constexpr BYTE kXlReal32XY = 0xD5;
inline constexpr BYTE kXlUByteBox = 0xE0;
inline constexpr BYTE kXlSInt16Box = 0xE3;
inline constexpr BYTE kXlAttrId8 = 0xF8;
inline constexpr BYTE kXlAttrId16 = 0xF9;
inline constexpr BYTE kXlData32 = 0xFA;
inline constexpr BYTE kXlData8 = 0xFB;

// --- raw writers ---
[[nodiscard]] int Xl_PutByte(DrvPdev* pdev, BYTE value);
[[nodiscard]] int Xl_PutOperator(DrvPdev* pdev, BYTE op);
[[nodiscard]] int Xl_PutUint16(DrvPdev* pdev, WORD value);
[[nodiscard]] int Xl_PutUint32(DrvPdev* pdev, DWORD value);
[[nodiscard]] int Xl_PutReal32(DrvPdev* pdev, float value);
[[nodiscard]] int Xl_PutBytes(DrvPdev* pdev, DWORD n, const void* bytes);
[[nodiscard]] int Xl_PutAttrId(DrvPdev* pdev, WORD id);
[[nodiscard]] int Xl_PutDataLength(DrvPdev* pdev, DWORD n);
[[nodiscard]] int Xl_PutEmbeddedData(DrvPdev* pdev, DWORD n, const void* bytes);

// --- typed values ---
[[nodiscard]] int Xl_ValueUByte(DrvPdev* pdev, BYTE v);
[[nodiscard]] int Xl_ValueUInt16(DrvPdev* pdev, WORD v);
[[nodiscard]] int Xl_ValueUInt32(DrvPdev* pdev, DWORD v);
[[nodiscard]] int Xl_ValueSInt16(DrvPdev* pdev, SHORT v);
[[nodiscard]] int Xl_ValueReal32(DrvPdev* pdev, float v);
[[nodiscard]] int Xl_ValueUByteXY(DrvPdev* pdev, BYTE x, BYTE y);
[[nodiscard]] int Xl_ValueUInt16XY(DrvPdev* pdev, WORD x, WORD y);
[[nodiscard]] int Xl_ValueSInt16XY(DrvPdev* pdev, SHORT x, SHORT y);
[[nodiscard]] int Xl_ValueReal32XY(DrvPdev* pdev, float x, float y);
[[nodiscard]] int Xl_ValueUByteBox(DrvPdev* pdev, BYTE x1, BYTE y1, BYTE x2, BYTE y2);
[[nodiscard]] int Xl_ValueSInt16Box(DrvPdev* pdev, SHORT x1, SHORT y1, SHORT x2, SHORT y2);
// ubyte form when every value, taken as unsigned 16-bit, is at most 255; else sint16.
[[nodiscard]] int Xl_ValueXY(DrvPdev* pdev, SHORT x, SHORT y);
[[nodiscard]] int Xl_ValueBox(DrvPdev* pdev, SHORT x1, SHORT y1, SHORT x2, SHORT y2);

// --- arrays (count as a ubyte value below 256, else uint16; the Long form always uint16) ---
[[nodiscard]] int Xl_ArrayHeaderUByte(DrvPdev* pdev, WORD count);
[[nodiscard]] int Xl_ArrayUByte(DrvPdev* pdev, WORD count, const BYTE* bytes);
[[nodiscard]] int Xl_ArrayHeaderUInt16(DrvPdev* pdev, WORD count);
[[nodiscard]] int Xl_ArrayUInt16(DrvPdev* pdev, WORD count, const WORD* elements);
[[nodiscard]] int Xl_ArrayHeaderSInt16(DrvPdev* pdev, WORD count);
[[nodiscard]] int Xl_ArraySInt16(DrvPdev* pdev, WORD count, const SHORT* elements);
[[nodiscard]] int Xl_ArrayHeaderUByteLong(DrvPdev* pdev, WORD count);
[[nodiscard]] int Xl_ArrayUByteLong(DrvPdev* pdev, WORD count, const BYTE* bytes);
