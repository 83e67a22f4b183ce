// The records of the cover data block and the measures they need: the text matrix of a size,
// the advances of an item's characters from the device font's metrics, and the block's size.
#include "cover_data.h"

#include <cstring>
#include <initializer_list>

#include "ddd_access.h"
#include "ddd_settings.h"
#include "drvmem.h"
#include "drvpdev.h"
#include "rd_settings.h"
#include "wtext.h"

namespace {

inline constexpr BYTE kHeader[kCoverHeaderBytes] = {'A', 'R', 'A', 'K', 0x02, 'A', 'L', 0x01, 0x00, 0x00, 0x00, 0x0D};
inline constexpr BYTE kModeThreeBytes = 4, kModeOneByte = 3;
inline constexpr BYTE kTextKind = 0x02;
inline constexpr int kTextFixedBytes = 15;
inline constexpr int kNameFixedBytes = 29;
inline constexpr WORD kEntryCoverFonts = 27;  // the font records of styles 1 and 2
inline constexpr WORD kFontCodeFlag = 0x0002;
inline constexpr BYTE kModeValue = 0x02;
inline constexpr SHORT kStyleSecond = 2;
inline constexpr WORD kSetDocumentPath = 1830;
inline constexpr size_t kDocumentPathUnits = 129;  // the setting's field
inline constexpr size_t kBaseNameUnits = 255;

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

int Cover_TextItemIn(DddHandle* description, int resolutionX, int resolutionY, const FaxCoverItem* item,
                     CoverTextItem* out) {
    if (!description || !item || !out) return 0;
    std::memset(out, 0, sizeof *out);
    const WORD number =
        WORD(Ddd_GetNumber(description->main, kEntryCoverFonts, sizeof(WORD), item->style == kStyleSecond ? 1 : 0));
    if (!number) return 0;
    DddValue* record = nullptr;
    for (WORD n = 1; n; ++n) {
        if (Ddd_GetRecordById(1, description->main, description->secondary, kDddKindFont, n, &record)) return 0;
        if (record->id == number) break;
        (void)DddValue_Free(&record, -1);  // a record of another font: released, the walk goes on
    }
    if (!record) return 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    FontMetrics metrics{};
    int ok = DddValue_GetType11Data(record, &data, &size) == kDddOk && data && size > kFontRecordHead &&
             FontMetrics_Parse(data + kFontRecordHead, &metrics, size - kFontRecordHead) == 0;
    if (ok) {
        out->fontCode = WORD(record->id | kFontCodeFlag);
        char* ansi = nullptr;
        int length = 0;
        ok = Text_ToAnsiAcp(item->text, &ansi, &length);
        if (ok) {
            out->length = length < kCoverTextMaxBytes ? length : kCoverTextMaxBytes;
            std::memcpy(out->text, ansi, size_t(out->length));
            Mem_Free(ansi);
            ok = CoverText_WidthsAt(resolutionX, &metrics, item->size, out->text, out->length, &out->widths);
        }
        out->x = float(item->x) * float(resolutionX) / 254.0f;
        out->y = float(item->y) * float(resolutionY) / 254.0f;
    }
    (void)DddValue_Free(&record, -1);  // the metrics were read from it and are not kept
    return ok;
}

int Cover_TextItem(DrvPdev* pdev, const FaxCoverItem* item, CoverTextItem* out) {
    if (!pdev) return 0;
    DddHandle* description = Ddd_Open(pdev->printer);
    if (!description) return 0;
    const int ok = Cover_TextItemIn(description, pdev->resolutionX, pdev->resolutionY, item, out);
    (void)Ddd_Close(description);  // opened for this item only
    return ok;
}

int Cover_ItemsData(DddHandle* description, const CoverResolutions* resolutions, const FaxCoverItem* items,
                    int count, BYTE* buffer, int capacity) {
    if (!resolutions || !buffer || count < 0 || (count && !items)) return -1;
    const int need = Cover_ItemsDataSize(items, count);
    if (need < 0 || capacity < need) return -1;
    auto* text = static_cast<CoverTextItem*>(Mem_Alloc(sizeof(CoverTextItem)));
    if (!text) return -1;
    BYTE* p = buffer;
    p += Cover_HeaderRecord(p);
    p += Cover_ModeRecord(p, kModeValue, kModeThreeBytes, 0);
    int result = 0;
    for (int i = 0; i < count; ++i) {
        const FaxCoverItem& item = items[i];
        if (!Cover_TextItemIn(description, resolutions->textX, resolutions->textY, &item, text)) {
            result = -1;
            break;
        }
        if (i == 0 || item.style != items[i - 1].style) p += Cover_FontRecord(p, text->fontCode);
        if (i == 0 || item.size != items[i - 1].size) {
            CoverMatrix m;
            Cover_MatrixAt(resolutions->matrixX, resolutions->matrixY, item.size, &m);
            p += Cover_SizeRecord(p, &m);
        }
        p += Cover_TextRecord(p, text->x, text->y, text->widths.advance, text->widths.count, text->text, text->length);
    }
    Mem_Free(text);
    return result < 0 ? -1 : int(p - buffer);
}

int Cover_BuildData(const FaxDestination* destination, const CoverSettings* settings, const FaxDialSettings* dial,
                    DrvPdev* pdev, BYTE* buffer, int capacity) {
    if (!pdev) return -1;
    FaxCoverItem* items = nullptr;
    int count = 0;
    if (!FaxCover_BuildItems(destination, settings, dial, &items, &count)) return -1;
    const CoverResolutions resolutions = {pdev->resolutionX, pdev->resolutionY, Pdev_GetSetting16(pdev, kSetResolution),
                                          Pdev_GetSetting16(pdev, kSetResolutionY)};
    // One opening of the description serves every item of the block.
    DddHandle* description = Ddd_Open(pdev->printer);
    int result = -1;
    if (description) {
        result = Cover_ItemsData(description, &resolutions, items, count, buffer, capacity);
        (void)Ddd_Close(description);  // read only
    }
    Mem_Free(items);
    return result;
}

WCHAR* Doc_BaseNameOf(LPCWSTR path) {
    if (!path) return nullptr;
    size_t end = 0, start = 0;
    while (path[end]) {
        if (path[end] == WTEXT('\\') || path[end] == WTEXT('/') || path[end] == WTEXT(':')) start = end + 1;
        ++end;
    }
    for (size_t i = end; i > start; --i)
        if (path[i - 1] == WTEXT('.')) {
            end = i - 1;
            break;
        }
    const size_t n = end - start < kBaseNameUnits ? end - start : kBaseNameUnits;
    auto* name = static_cast<WCHAR*>(Mem_Alloc((n + 1) * sizeof(WCHAR)));
    if (!name) return nullptr;
    std::memcpy(name, path + start, n * sizeof(WCHAR));
    name[n] = 0;
    return name;
}

WCHAR* Doc_BaseName(DrvPdev* pdev) {
    const WCHAR* setting = Pdev_GetSettingText(pdev, kSetDocumentPath);
    if (!setting) return nullptr;
    // The device mode's field may be full to its end without a terminator.
    WCHAR path[kDocumentPathUnits + 1];
    size_t n = 0;
    while (n < kDocumentPathUnits && setting[n]) ++n;
    std::memcpy(path, setting, n * sizeof(WCHAR));
    path[n] = 0;
    return Doc_BaseNameOf(path);
}

int CoverName_DataSizeOf(LPCWSTR name) {
    if (!name || !name[0]) return 0;
    char* ansi = nullptr;
    int length = 0;
    if (!Text_ToAnsiAcp(name, &ansi, &length)) return -1;
    Mem_Free(ansi);
    return length > 0xFFFF ? -1 : kNameFixedBytes + length;
}

int CoverName_BuildDataOf(LPCWSTR name, BYTE* buffer, int capacity) {
    if (!name || !name[0] || !buffer) return -1;
    char* ansi = nullptr;
    int length = 0;
    if (!Text_ToAnsiAcp(name, &ansi, &length)) return -1;
    int n = -1;
    if (length <= 0xFFFF && capacity >= kNameFixedBytes + length) n = Cover_NameRecord(buffer, ansi, length);
    Mem_Free(ansi);
    return n;
}

int CoverName_DataSize(DrvPdev* pdev) {
    WCHAR* name = Doc_BaseName(pdev);
    const int n = CoverName_DataSizeOf(name);
    Mem_Free(name);
    return n;
}

int CoverName_BuildData(DrvPdev* pdev, BYTE* buffer, int capacity) {
    WCHAR* name = Doc_BaseName(pdev);
    const int n = CoverName_BuildDataOf(name, buffer, capacity);
    Mem_Free(name);
    return n;
}
