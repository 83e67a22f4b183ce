// Bitmap files into packed DIBs. A file's header is outside input: every size derived from it
// is checked before it is used (the pixel rows against the file's own length before anything
// is set aside for them), and the gray walk never goes past the bytes that were read.
#include "dib_file.h"

#include <winuser.h>

#include <cstring>

#include "ui_units.h"
#include "wtext.h"

namespace {

constexpr WORD kBm = 0x4D42;
constexpr DWORD kFileHeaderSize = 14, kCoreHeaderSize = 12, kInfoHeaderSize = 40, kMaskBytes = 12;
constexpr DWORD kPiece = 32768;
constexpr UINT kStrBadHeader = 9363, kStrBadFile = 9364, kStrCaption = 9365;
constexpr DWORD kMaxDibBytes = 0x7FFFFFFF;
constexpr size_t kPathChars = 261;

thread_local BOOL t_gray = FALSE;
thread_local WCHAR t_lastReported[kPathChars] = {};

WORD u16(const BYTE* p) { return WORD(p[0] | p[1] << 8); }
DWORD u32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }

BYTE grayOf(BYTE r, BYTE g, BYTE b) { return BYTE(((unsigned(r) + b) * 85 + unsigned(g) * 86) >> 8); }

void grayEntry(BYTE* bgr) {
    if (bgr[0] == bgr[1] && bgr[1] == bgr[2]) return;
    bgr[0] = bgr[1] = bgr[2] = grayOf(bgr[2], bgr[1], bgr[0]);
}

// The padded row of a format, or 0 when it does not fit in 32 bits.
DWORD strideOf(LONG width, WORD bits) {
    const unsigned long long bitsPerRow = (unsigned long long)(width < 0 ? 0 : width) * bits;
    const unsigned long long stride = (bitsPerRow + 31) / 32 * 4;
    return stride > kMaxDibBytes ? 0 : DWORD(stride);
}

// Tells the user of the file once in a row per thread.
void report(HWND owner, UINT id, LPCWSTR path) {
    const WCHAR* p = path ? path : WTEXT("");
    if (lstrcmpiW(p, t_lastReported) == 0) return;
    lstrcpynW(t_lastReported, p, int(kPathChars));
    WCHAR* text = nullptr;
    if (Res_FormatString(nullptr, &text, 0, id, p) && text) {
        (void)Res_MessageBox(owner, int(kStrCaption), nullptr, MB_OK | MB_ICONWARNING, kResTextGiven, text);
        GlobalFree(text);
    }
}

}  // namespace

void Dib_SetGray(BOOL gray) { t_gray = gray; }

DWORD Dib_ColorCount(const BITMAPINFOHEADER* h) {
    if (h->biSize == kCoreHeaderSize) {
        // A core header's bit count lies at its offset 10.
        WORD bits = 0;
        std::memcpy(&bits, reinterpret_cast<const BYTE*>(h) + 10, sizeof bits);
        return bits <= 8 ? 1u << bits : 0;
    }
    if (h->biClrUsed) return h->biClrUsed;
    switch (h->biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

DWORD Dib_ColorTableSize(const BITMAPINFOHEADER* h) {
    const DWORD count = Dib_ColorCount(h);
    if (h->biSize == kCoreHeaderSize) return count * 3;
    return count * 4 + (h->biCompression == BI_BITFIELDS ? kMaskBytes : 0);
}

BOOL Dib_ReadHeader(HGLOBAL block, BITMAPINFOHEADER* header) {
    if (!block || !header) return FALSE;
    const void* p = GlobalLock(block);
    if (!p) return FALSE;
    std::memcpy(header, p, sizeof *header);
    GlobalUnlock(block);
    if (header->biSize != kCoreHeaderSize && header->biSizeImage == 0) {
        const LONG rows = header->biHeight < 0 ? -header->biHeight : header->biHeight;
        header->biSizeImage = DWORD(((header->biBitCount * header->biWidth + 31) / 32) * rows * 4);
    }
    return TRUE;
}

DWORD File_ReadExact(HANDLE file, void* buffer, DWORD size) {
    BYTE* at = static_cast<BYTE*>(buffer);
    for (DWORD done = 0; done < size;) {
        const DWORD want = size - done < kPiece ? size - done : kPiece;
        DWORD got = 0;
        if (!ReadFile(file, at + done, want, &got, nullptr) || got < want) return 0;
        done += got;
    }
    return size;
}

DWORD Dib_MaskToGray(DWORD pixel, const DWORD masks[3]) {
    int shifts[3] = {};
    DWORD maxima[3] = {};
    double sum = 0;
    int channels = 0;
    for (int i = 0; i < 3; ++i) {
        if (!masks[i]) continue;  // a channel without bits stays 0
        while (!((masks[i] >> shifts[i]) & 1)) ++shifts[i];
        maxima[i] = masks[i] >> shifts[i];
        sum += double((pixel & masks[i]) >> shifts[i]) / double(maxima[i]);
        ++channels;
    }
    if (!channels) return 0;
    const double mean = sum / 3.0;
    DWORD out = 0;
    for (int i = 0; i < 3; ++i)
        if (masks[i]) out |= (DWORD(mean * maxima[i] + 0.5) << shifts[i]) & masks[i];
    return out;
}

HGLOBAL Dib_ReadFileHeader(HANDLE file, BOOL* reported, HWND owner, LPCWSTR path) {
    LONG high = 0;
    const DWORD start = SetFilePointer(file, 0, &high, FILE_CURRENT);
    BYTE fileHeader[kFileHeaderSize];
    if (File_ReadExact(file, fileHeader, kFileHeaderSize) != kFileHeaderSize) return nullptr;
    if (u16(fileHeader) != kBm) {
        (void)SetFilePointer(file, LONG(start), nullptr, FILE_BEGIN);
        report(owner, kStrBadFile, path);
        if (reported) *reported = TRUE;
        return nullptr;
    }
    const DWORD offBits = u32(fileHeader + 10);
    BYTE raw[kInfoHeaderSize] = {};
    DWORD got = 0;
    if (!ReadFile(file, raw, kInfoHeaderSize, &got, nullptr) || got < kCoreHeaderSize) return nullptr;
    BITMAPINFOHEADER h{};
    const DWORD size = u32(raw);
    bool core = false;
    if (size == kCoreHeaderSize) {
        core = true;
        h.biSize = kInfoHeaderSize;
        h.biWidth = LONG(u16(raw + 4));
        h.biHeight = LONG(u16(raw + 6));
        h.biPlanes = u16(raw + 8);
        h.biBitCount = u16(raw + 10);
        if (h.biBitCount > 8 && h.biBitCount != 24) return nullptr;
        h.biClrUsed = h.biClrImportant = h.biBitCount <= 8 ? 1u << h.biBitCount : 0;
        // The colour table follows the 12-byte header directly.
        (void)SetFilePointer(file, LONG(start + kFileHeaderSize + kCoreHeaderSize), nullptr, FILE_BEGIN);
    } else if (size == kInfoHeaderSize && got == kInfoHeaderSize) {
        std::memcpy(&h, raw, sizeof h);
    } else {
        return nullptr;
    }
    static constexpr WORD kDepths[] = {1, 4, 8, 16, 24, 32};
    bool known = false;
    for (WORD d : kDepths) known = known || h.biBitCount == d;
    if (!known || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == LONG(0x80000000)) return nullptr;
    if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32)))
        return nullptr;
    // More colours than the depth can name are refused (256 at most for the deeper formats).
    const DWORD mostColours = h.biBitCount <= 8 ? 1u << h.biBitCount : 256;
    if (h.biClrUsed > mostColours) return nullptr;
    const LONG rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const DWORD stride = strideOf(h.biWidth, h.biBitCount);
    if (!stride || (unsigned long long)stride * DWORD(rows) > kMaxDibBytes) return nullptr;
    // The image size comes from the rows and stride, whatever the header says.
    h.biSizeImage = stride * DWORD(rows);
    if (!h.biClrUsed) h.biClrUsed = Dib_ColorCount(&h);
    const DWORD count = h.biClrUsed;
    const DWORD masks = h.biCompression == BI_BITFIELDS ? kMaskBytes : 0;
    // The rows must lie in the file, so that a few bytes never declare gigabytes to set aside;
    // only the last row's padding may be missing, as some writers leave it out.
    const unsigned long long bitsAt =
        offBits ? (unsigned long long)start + offBits
                : (unsigned long long)start + kFileHeaderSize + (core ? kCoreHeaderSize : kInfoHeaderSize) +
                      (unsigned long long)count * (core ? 3 : 4) + masks;
    const unsigned long long lastRow = ((unsigned long long)h.biWidth * h.biBitCount + 7) / 8;
    LARGE_INTEGER fileBytes{};
    if (!GetFileSizeEx(file, &fileBytes) || fileBytes.QuadPart < 0 ||
        bitsAt + (unsigned long long)stride * DWORD(rows - 1) + lastRow > (unsigned long long)fileBytes.QuadPart)
        return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kInfoHeaderSize + count * 4 + masks);
    BYTE* p = block ? static_cast<BYTE*>(GlobalLock(block)) : nullptr;
    if (!p) {
        if (block) GlobalFree(block);
        return nullptr;
    }
    std::memcpy(p, &h, sizeof h);
    BYTE* table = p + kInfoHeaderSize;
    bool ok = true;
    if (core) {
        ok = File_ReadExact(file, table, count * 3) == count * 3 || count == 0;
        for (DWORD i = count; ok && i-- > 0;) {
            const BYTE b = table[i * 3], g = table[i * 3 + 1], r = table[i * 3 + 2];
            table[i * 4] = b, table[i * 4 + 1] = g, table[i * 4 + 2] = r, table[i * 4 + 3] = 0;
        }
    } else {
        ok = count == 0 || File_ReadExact(file, table, count * 4) == count * 4;
    }
    if (ok && t_gray)
        for (DWORD i = 0; i < count; ++i) grayEntry(table + i * 4);
    if (ok && masks) ok = File_ReadExact(file, table + count * 4, kMaskBytes) == kMaskBytes;
    GlobalUnlock(block);
    if (!ok) {
        GlobalFree(block);
        return nullptr;
    }
    if (offBits) (void)SetFilePointer(file, LONG(start + offBits), nullptr, FILE_BEGIN);
    return block;
}

HGLOBAL Dib_ReadFileBits(HANDLE file, HGLOBAL block) {
    BITMAPINFOHEADER h{};
    if (!Dib_ReadHeader(block, &h)) return nullptr;
    const DWORD head = h.biSize + Dib_ColorTableSize(&h);
    HGLOBAL grown = GlobalReAlloc(block, head + h.biSizeImage, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!grown) {
        GlobalFree(block);
        return nullptr;
    }
    BYTE* p = static_cast<BYTE*>(GlobalLock(grown));
    if (!p) {
        GlobalFree(grown);
        return nullptr;
    }
    BYTE* bits = p + head;
    // A short file leaves the rest of the rows zero; only what came is walked.
    DWORD read = 0;
    for (DWORD done = 0; done < h.biSizeImage;) {
        const DWORD want = h.biSizeImage - done < kPiece ? h.biSizeImage - done : kPiece;
        DWORD got = 0;
        if (!ReadFile(file, bits + done, want, &got, nullptr) || got == 0) break;
        done += got;
        read = done;
        if (got < want) break;
    }
    const bool bitfields = h.biCompression == BI_BITFIELDS;
    const BYTE* fileMasks = p + h.biSize + Dib_ColorCount(&h) * 4;
    if (t_gray && (h.biBitCount == 16 || h.biBitCount == 24 || h.biBitCount == 32)) {
        const DWORD stride = strideOf(h.biWidth, h.biBitCount);
        const DWORD rows = DWORD(h.biHeight < 0 ? -h.biHeight : h.biHeight);
        DWORD masks[3] = {};
        if (bitfields) {
            for (int i = 0; i < 3; ++i) masks[i] = u32(fileMasks + 4 * i);
        } else if (h.biBitCount == 16) {
            masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
        } else {
            masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
        }
        const DWORD bytesPerPixel = h.biBitCount / 8u;
        for (DWORD y = 0; y < rows; ++y) {
            BYTE* row = bits + size_t(y) * stride;
            for (LONG x = 0; x < h.biWidth; ++x) {
                BYTE* px = row + size_t(x) * bytesPerPixel;
                if (size_t(px - bits) + bytesPerPixel > read) break;
                if (h.biBitCount == 24) {
                    grayEntry(px);
                } else if (h.biBitCount == 16) {
                    const WORD v = WORD(Dib_MaskToGray(u16(px), masks));
                    px[0] = BYTE(v), px[1] = BYTE(v >> 8);
                } else {
                    const DWORD v = Dib_MaskToGray(u32(px), masks);
                    px[0] = BYTE(v), px[1] = BYTE(v >> 8), px[2] = BYTE(v >> 16), px[3] = BYTE(v >> 24);
                }
            }
        }
    }
    GlobalUnlock(grown);
    return grown;
}

HGLOBAL Dib_LoadFile(LPCWSTR path, HWND owner) {
    HANDLE file = path ? CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                       : INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE) {
        report(owner, kStrBadFile, path);
        return nullptr;
    }
    BOOL reported = FALSE;
    HGLOBAL block = Dib_ReadFileHeader(file, &reported, owner, path);
    if (!block) {
        CloseHandle(file);
        if (!reported) report(owner, kStrBadHeader, path);
        return nullptr;
    }
    block = Dib_ReadFileBits(file, block);
    CloseHandle(file);
    return block;
}

int OptionKey_Make(LPCWSTR name, WCHAR** out) {
    if (!name || !out) return 0;
    const int n = lstrlenW(name);
    auto* text = static_cast<WCHAR*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, SIZE_T(n) * 2 + 10));
    if (!text) return 0;
    lstrcpyW(text, WTEXT("CV_"));
    lstrcpyW(text + 3, name);
    *out = text;
    return 1;
}
