// The records of the cover data block and the measures they need: the text matrix of a size,
// the advances of an item's characters from the device font's metrics, and the block's size.
#include "cover_data.h"

#include <cstring>
#include <initializer_list>

#include "drvmem.h"
#include "drvpdev.h"
#include "rd_settings.h"

namespace {

inline constexpr BYTE kHeader[kCoverHeaderBytes] = {'A', 'R', 'A', 'K', 0x02, 'A', 'L', 0x01, 0x00, 0x00, 0x00, 0x0D};
inline constexpr BYTE kModeThreeBytes = 4, kModeOneByte = 3;
inline constexpr BYTE kTextKind = 0x02;
inline constexpr int kTextFixedBytes = 15;
inline constexpr int kNameFixedBytes = 29;

BYTE* put16(BYTE* p, WORD v) {
    p[0] = BYTE(v >> 8), p[1] = BYTE(v);
    return p + 2;
}

BYTE* putFloat(BYTE* p, float f) {
    DWORD bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    p[0] = BYTE(bits >> 24), p[1] = BYTE(bits >> 16), p[2] = BYTE(bits >> 8), p[3] = BYTE(bits);
    return p + 4;
}

BYTE* putTag(BYTE* p, const char (&tag)[3]) {
    p[0] = BYTE(tag[0]), p[1] = BYTE(tag[1]);
    return p + 2;
}

// The ANSI bytes an item's text takes in its text record, as many as the record holds.
int itemBytes(const FaxCoverItem& item) {
    char* ansi = nullptr;
    int length = 0;
    if (!Text_ToAnsiAcp(item.text, &ansi, &length)) return 0;
    Mem_Free(ansi);
    return length < kCoverTextMaxBytes ? length : kCoverTextMaxBytes;
}

}  // namespace

int Cover_HeaderRecord(BYTE* out) {
    std::memcpy(out, kHeader, sizeof kHeader);
    return kCoverHeaderBytes;
}

int Cover_ModeRecord(BYTE* out, BYTE value, BYTE type, DWORD data) {
    if (type != kModeThreeBytes && type != kModeOneByte) return -1;
    BYTE* p = putTag(out, "AM");
    *p++ = value;
    *p++ = type;
    if (type == kModeThreeBytes) *p++ = BYTE(data >> 16), *p++ = BYTE(data >> 8);
    *p++ = BYTE(data);
    return int(p - out);
}

int Cover_FontRecord(BYTE* out, WORD fontCode) {
    put16(putTag(out, "DA"), fontCode);
    return kCoverFontBytes;
}

int Cover_SizeRecord(BYTE* out, const CoverMatrix* matrix) {
    BYTE* p = putTag(out, "Db");
    for (float f : matrix->m) p = putFloat(p, f);
    return kCoverSizeBytes;
}

int Cover_TextRecord(BYTE* out, float x, float y, const float* widths, int count, const char* text, int length) {
    if (!text || length <= 0 || length > kCoverTextMaxBytes || count < 0 || count > kCoverTextMaxBytes ||
        (count && !widths))
        return 0;
    BYTE* p = putTag(out, "Dd");
    p = putFloat(putFloat(p, x), y);
    *p++ = kTextKind;
    p = put16(p, WORD(count));
    for (int i = 0; i < count; ++i) p = putFloat(p, widths[i]);
    p = put16(p, WORD(length));
    std::memcpy(p, text, size_t(length));
    return kTextFixedBytes + 4 * count + length;
}

int Cover_NameRecord(BYTE* out, const char* name, int length) {
    if (length < 0 || length > 0xFFFF || (length && !name)) return 0;
    BYTE* p = put16(putTag(out, "Eg"), WORD(length));
    if (length) std::memcpy(p, name, size_t(length));
    p += length;
    for (float f : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) p = putFloat(p, f);
    *p = 0;
    return kNameFixedBytes + length;
}

void Cover_MatrixAt(int resolutionX, int resolutionY, int size, CoverMatrix* out) {
    std::memset(out, 0, sizeof *out);
    out->m[0] = float(resolutionX) * float(size) / 720.0f;
    out->m[3] = -(float(resolutionY) * float(size) / 720.0f);
}

void Cover_MatrixForSize(DrvPdev* pdev, int size, CoverMatrix* out) {
    Cover_MatrixAt(Pdev_GetSetting16(pdev, kSetResolution), Pdev_GetSetting16(pdev, kSetResolutionY), size, out);
}

int CoverText_WidthsAt(int resolutionX, FontMetrics* metrics, int size, const char* text, int length,
                       CoverWidths* out) {
    if (!metrics || !out || length < 0 || length > kCoverTextMaxBytes || (length && !text)) return 0;
    out->count = 0;
    for (int i = 0; i < length;) {
        WORD code = BYTE(text[i]);
        if (IsDBCSLeadByte(BYTE(text[i])) && i + 1 < length) code = WORD(code << 8 | BYTE(text[i + 1])), ++i;
        ++i;
        const int w = FontMetrics_CharWidth(metrics, code);
        if (w < 0) return 0;
        out->advance[out->count++] = float(w) * float(size) / 1000.0f * float(resolutionX) / 72.0f / 10.0f;
    }
    return 1;
}

int CoverText_Widths(DrvPdev* pdev, FontMetrics* metrics, int size, const char* text, int length, CoverWidths* out) {
    if (!pdev) return 0;
    return CoverText_WidthsAt(pdev->resolutionX, metrics, size, text, length, out);
}

int Cover_ItemsDataSize(const FaxCoverItem* items, int count) {
    if (count < 0 || (count && !items)) return -1;
    int size = kCoverHeaderBytes + kCoverModeBytes;
    for (int i = 0; i < count; ++i) {
        if (i == 0 || items[i].style != items[i - 1].style) size += kCoverFontBytes;
        if (i == 0 || items[i].size != items[i - 1].size) size += kCoverSizeBytes;
        size += kTextFixedBytes + 5 * itemBytes(items[i]);
    }
    return size;
}

int Cover_DataSize(const FaxDestination* destination, const CoverSettings* settings, const FaxDialSettings* dial) {
    FaxCoverItem* items = nullptr;
    int count = 0;
    if (!FaxCover_BuildItems(destination, settings, dial, &items, &count)) return -1;
    const int size = Cover_ItemsDataSize(items, count);
    Mem_Free(items);
    return size;
}
