// The public settings interface over dma_GetValue / dma_SetValue: a public ID is mapped to its
// function ID, the entry found in the function-ID tables, and the value converted between the
// interface's ANSI texts and LOGFONTA and the UTF-16 fields of the blocks.
#include "dma_public.h"

#include <cstring>
#include <memory>

#include "dma_records.h"
#include "dmatable.h"
#include "modeaccess.h"
#include "priv_blocks.h"
#include "setting_names.h"
#include "textcodec.h"
#include "wtext.h"

namespace {

// The one text setting that holds 8-bit text in its field.
constexpr WORD kFid8BitText = 329;

struct Setting {
    WORD functionId;
    const DmaIdEntry* entry;
    BYTE* field;
};

bool isFaxText(WORD id) { return id == kDmaIdFaxName || id == kDmaIdFaxNote; }
bool isScrambled(WORD id) { return id >= kDmaIdScrambledFirst && id <= kDmaIdScrambledLast; }

// The longest text, terminator included, a scrambled setting takes from a caller.
DWORD scrambledMaxLength(WORD id) { return id == kDmaIdScrambledFirst + 4 ? 21 : 13; }

// Finds the entry of a function ID and its field in the context's blocks.
bool findSetting(DdmContext* context, WORD functionId, Setting* out) {
    const DmaIdRange* row = kDmaIdRanges;
    while (row->entries && !(functionId >= row->first && functionId <= row->last)) ++row;
    if (!row->entries) return false;
    const DmaIdEntry* e = row->entries;
    while (e->functionId && e->functionId != functionId) ++e;
    if (!e->functionId) return false;
    BYTE* base = row->area == kDmaAreaPrinterData ? reinterpret_cast<BYTE*>(context->printerData)
                                                  : reinterpret_cast<BYTE*>(context->devmode);
    if (!base) return false;
    if (row->area == kDmaAreaNdev) base += kDrvNdevOffset;
    *out = {functionId, e, base + e->offset};
    return true;
}

// The common start: the public ID mapped (-1) and its setting found (-10).
int resolve(DdmContext* context, WORD publicId, Setting* out) {
    if (!context) return kPubFailed;
    WORD functionId = 0;
    if (!Dma_PublicToFunction(publicId, &functionId)) return kPubNotMapped;
    return findSetting(context, functionId, out) ? kPubOk : kPubFailed;
}

size_t unitsBounded(const BYTE* p, size_t maxUnits) {
    size_t n = 0;
    for (; n < maxUnits; ++n) {
        WCHAR c;
        std::memcpy(&c, p + 2 * n, 2);
        if (!c) break;
    }
    return n;
}

// The field's text (it may lie unaligned in its block) as a terminated wide string.
std::unique_ptr<WCHAR[]> fieldText(const BYTE* field, size_t maxUnits, size_t* units) {
    *units = unitsBounded(field, maxUnits);
    auto text = std::make_unique<WCHAR[]>(*units + 1);
    std::memcpy(text.get(), field, 2 * *units);
    text[*units] = 0;
    return text;
}

// ANSI bytes of `units` UTF-16 units, without terminator; -1 when they cannot be converted.
int ansiLength(const WCHAR* text, size_t units) {
    if (!units) return 0;
    int n = WideCharToMultiByte(CP_ACP, 0, text, int(units), nullptr, 0, nullptr, nullptr);
    return n > 0 ? n : -1;
}

// Converts `units` units into `out` and terminates it; false when they need more than
// `capacity` bytes with the terminator.
bool toAnsi(const WCHAR* text, size_t units, char* out, size_t capacity) {
    if (!capacity) return false;
    int n = 0;
    if (units) {
        n = WideCharToMultiByte(CP_ACP, 0, text, int(units), out, int(capacity - 1), nullptr, nullptr);
        if (n <= 0) return false;
    }
    out[n] = 0;
    return true;
}

// Converts a terminated ANSI text into at most `maxUnits` units, terminator included; the count
// written (with it) or 0 when it does not fit or cannot be converted.
int toWide(const char* text, WCHAR* out, size_t maxUnits) {
    if (!maxUnits) return 0;
    if (!text[0]) {
        out[0] = 0;
        return 1;
    }
    return MultiByteToWideChar(CP_ACP, 0, text, -1, out, int(maxUnits));
}

// UTF-16 units the text needs, terminator included; 0 when it cannot be converted.
int wideLength(const char* text) {
    if (!text[0]) return 1;
    return MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
}

int storeText(DdmContext* context, const Setting& s, const WCHAR* text, int units) {
    const WCHAR* p = text;
    WORD r = dma_SetValue(s.functionId, context->devmode, context->printerData, kDmaKindText,
                          INT32(2 * units), &p);
    return r == kDmaOk ? kPubOk : kPubFailed;
}

// Stores a text in the stored form the drivers read back: the scramble step, then Base64.
int storeScrambled(DdmContext* context, const Setting& s, const char* text, size_t length) {
    const size_t capacityUnits = s.entry->capacity / 2;
    auto wide = std::make_unique<WCHAR[]>(capacityUnits);
    if (!length) {
        wide[0] = 0;
        return storeText(context, s, wide.get(), 1);
    }
    auto scrambled = std::make_unique<BYTE[]>(length);
    int written = 0;
    if (Text_Scramble(reinterpret_cast<const BYTE*>(text), int(length), scrambled.get(), &written,
                      int(length)) != 0)
        return kPubFailed;
    const int textCapacity = int((length + 2) / 3 * 4 + 1);
    auto encoded = std::make_unique<char[]>(size_t(textCapacity));
    int encodedLength = 0;
    if (Base64_Encode(scrambled.get(), written, encoded.get(), &encodedLength, textCapacity) != 0)
        return kPubFailed;
    encoded[encodedLength] = 0;
    int units = toWide(encoded.get(), wide.get(), capacityUnits);
    if (units <= 0) return kPubFailed;
    return storeText(context, s, wide.get(), units);
}

int faxTextGet(DdmContext* context, WORD id, char* text, DWORD* size) {
    if (!size) return kPubFailed;
    if (!context->faxHeader) return kPubNotMapped;
    const bool name = id == kDmaIdFaxName;
    size_t units = 0;
    auto wide = fieldText(context->faxHeader + (name ? kDfaxNameOffset : kDfaxNoteOffset),
                          name ? kDfaxNameChars : kDfaxNoteChars, &units);
    int length = ansiLength(wide.get(), units);
    if (length < 0) return kPubFailed;
    if (text && *size >= DWORD(length) + 1)
        return toAnsi(wide.get(), units, text, *size) ? kPubOk : kPubFailed;
    *size = DWORD(length) + 1;
    return kPubBufferTooSmall;
}

int faxTextSet(DdmContext* context, WORD id, const char* text) {
    if (!context->faxHeader) return kPubNotMapped;
    if (!text) return kPubFailed;
    const bool name = id == kDmaIdFaxName;
    const size_t maxChars = name ? kDfaxNameChars : kDfaxNoteChars;
    int units = wideLength(text);
    if (units <= 0) return kPubFailed;
    if (size_t(units) - 1 > maxChars) return kPubTooLong;
    auto wide = std::make_unique<WCHAR[]>(size_t(units));
    if (toWide(text, wide.get(), size_t(units)) != units) return kPubFailed;
    std::memcpy(context->faxHeader + (name ? kDfaxNameOffset : kDfaxNoteOffset), wide.get(),
                2 * size_t(units));
    static constexpr WCHAR kTag[8] = {'D', 'F', 'A', 'X', '0', '0', '1', 0};
    static_assert(sizeof kTag == kBlockTagBytes);
    std::memcpy(context->faxHeader, kTag, sizeof kTag);
    return kPubOk;
}

// Kinds the interface hands out as numbers.
bool isNumberKind(WORD kind) {
    return (kind >= kDmaKindBit && kind <= kDmaKindDword) || kind == kDmaKindByte ||
           kind == kDmaKindLONG;
}

// A setting the number calls serve: a text or a font is for the text and font calls.
int resolveNumber(DdmContext* context, WORD publicId, Setting* s) {
    if (isFaxText(publicId)) return kPubIsText;
    const int r = resolve(context, publicId, s);
    if (r != kPubOk) return r;
    if (s->entry->kind == kDmaKindText) return kPubIsText;
    if (s->entry->kind == kDmaKindFont) return kPubIsFont;
    return kPubOk;
}

}  // namespace

extern "C" __declspec(dllexport) int DMA_GetValue(DdmContext* context, WORD publicId, INT32* value) {
    Setting s{};
    const int r = resolveNumber(context, publicId, &s);
    if (r != kPubOk) return r;
    if (!value) return kPubFailed;
    *value = 0;
    WORD kind = 0, area = 0;
    INT32 size = 0;
    UINT64 got = 0;
    if (dma_GetValue(s.functionId, context->devmode, context->printerData, &kind, &size, &got, &area) !=
        kDmaOk)
        return kPubFailed;
    *value = INT32(DWORD(got));
    return kPubOk;
}

extern "C" __declspec(dllexport) int DMA_SetValue(DdmContext* context, WORD publicId, INT32 value) {
    Setting s{};
    const int r = resolveNumber(context, publicId, &s);
    if (r != kPubOk) return r;
    // Little-endian: a narrower setting takes the value's low bytes.
    WORD w = dma_SetValue(s.functionId, context->devmode, context->printerData, s.entry->kind,
                          Dma_KindWidth(s.entry->kind), &value);
    return w == kDmaOk ? kPubOk : kPubFailed;
}

extern "C" __declspec(dllexport) int DMA_GetStringData(DdmContext* context, WORD publicId, char* text,
                                                       DWORD* size) {
    if (!context) return kPubFailed;
    if (isFaxText(publicId)) return faxTextGet(context, publicId, text, size);
    Setting s{};
    int r = resolve(context, publicId, &s);
    if (r != kPubOk) return r;
    if (s.entry->kind == kDmaKindFont) return kPubIsFont;
    if (s.entry->kind != kDmaKindText) return kPubNotText;
    if (!size) return kPubFailed;
    const DWORD capacity = s.entry->capacity;
    const bool bytes8 = s.functionId == kFid8BitText;
    if (!text && *size == 0) {
        *size = isScrambled(publicId) ? scrambledMaxLength(publicId) : bytes8 ? capacity : capacity / 2;
        return kPubBufferTooSmall;
    }
    if (isScrambled(publicId) || !text) return kPubFailed;
    if (bytes8) {
        if (*size < capacity) return kPubBufferTooSmall;
        std::memcpy(text, s.field, capacity);
        return kPubOk;
    }
    if (*size < capacity / 2) return kPubBufferTooSmall;
    size_t units = 0;
    auto wide = fieldText(s.field, capacity / 2, &units);
    return toAnsi(wide.get(), units, text, capacity / 2) ? kPubOk : kPubFailed;
}

namespace {

// The common start of both text setters: the public ID mapped, its setting a text, a text given.
int textToSet(DdmContext* context, WORD publicId, const char* text, Setting* s) {
    int r = resolve(context, publicId, s);
    if (r != kPubOk) return r;
    if (s->entry->kind == kDmaKindFont) return kPubIsFont;
    if (s->entry->kind != kDmaKindText) return kPubNotText;
    return text ? kPubOk : kPubFailed;
}

}  // namespace

extern "C" __declspec(dllexport) int DMA_SetStringData(DdmContext* context, WORD publicId, const char* text,
                                                       DWORD length) {
    if (!context) return kPubFailed;
    if (isFaxText(publicId)) return faxTextSet(context, publicId, text);
    Setting s{};
    if (int r = textToSet(context, publicId, text, &s); r != kPubOk) return r;
    const DWORD capacity = s.entry->capacity;
    if (isScrambled(publicId)) {
        if (length > scrambledMaxLength(publicId)) return kPubTooLong;
        return storeScrambled(context, s, text, strnlen(text, length));
    }
    if (s.functionId == kFid8BitText) {
        if (length > capacity) return kPubTooLong;
        std::memcpy(s.field, text, length);
        std::memset(s.field + length, 0, capacity - length);
        return kPubOk;
    }
    if (length > capacity / 2) return kPubTooLong;
    auto wide = std::make_unique<WCHAR[]>(capacity / 2);
    int units = toWide(text, wide.get(), capacity / 2);
    if (units <= 0) return kPubFailed;
    return storeText(context, s, wide.get(), units);
}

extern "C" __declspec(dllexport) int DMA_GetStringData_StrLength(DdmContext* context, WORD publicId,
                                                                 char* text, DWORD* size) {
    if (!context || !size) return kPubFailed;
    if (isFaxText(publicId)) return kPubNotMapped;
    Setting s{};
    int r = resolve(context, publicId, &s);
    if (r != kPubOk) return r;
    if (s.entry->kind == kDmaKindFont) return kPubIsFont;
    if (s.entry->kind != kDmaKindText) return kPubNotText;
    const DWORD capacity = s.entry->capacity;
    // A scrambled text is never handed out, not even through its length.
    if (isScrambled(publicId)) {
        if (text || *size) return kPubFailed;
        *size = scrambledMaxLength(publicId);
        return kPubBufferTooSmall;
    }
    const bool bytes8 = s.functionId == kFid8BitText;
    size_t units = 0;
    std::unique_ptr<WCHAR[]> wide;
    DWORD needed;
    if (bytes8) {
        needed = DWORD(strnlen(reinterpret_cast<const char*>(s.field), capacity)) + 1;
    } else {
        wide = fieldText(s.field, capacity / 2, &units);
        int length = ansiLength(wide.get(), units);
        if (length < 0) return kPubFailed;
        needed = DWORD(length) + 1;
    }
    if (needed > capacity) return kPubFailed;
    if (!text) {
        if (*size) return kPubFailed;
        *size = needed;
        return kPubBufferTooSmall;
    }
    if (*size < needed) {
        *size = needed;
        return kPubBufferTooSmall;
    }
    if (bytes8) {
        std::memcpy(text, s.field, needed - 1);
        text[needed - 1] = 0;
        return kPubOk;
    }
    return toAnsi(wide.get(), units, text, needed) ? kPubOk : kPubFailed;
}

extern "C" __declspec(dllexport) int DMA_SetStringData_StrLength(DdmContext* context, WORD publicId,
                                                                 const char* text) {
    if (!context) return kPubFailed;
    if (isFaxText(publicId)) return kPubNotMapped;
    Setting s{};
    if (int r = textToSet(context, publicId, text, &s); r != kPubOk) return r;
    const DWORD capacity = s.entry->capacity;
    if (isScrambled(publicId)) {
        // The drivers read this field only in its stored form: a plain text here would be lost.
        size_t length = std::strlen(text);
        if (length + 1 > scrambledMaxLength(publicId)) return kPubTooLong;
        return storeScrambled(context, s, text, length);
    }
    if (s.functionId == kFid8BitText) {
        size_t length = std::strlen(text);
        if (length > capacity - 1) return kPubTooLong;
        std::memset(s.field, 0, capacity);
        std::memcpy(s.field, text, length + 1);
        return kPubOk;
    }
    int units = wideLength(text);
    if (units <= 0) return kPubFailed;
    if (DWORD(units) > capacity / 2) return kPubTooLong;
    auto wide = std::make_unique<WCHAR[]>(size_t(units));
    if (toWide(text, wide.get(), size_t(units)) != units) return kPubFailed;
    std::memset(s.field, 0, capacity);
    return storeText(context, s, wide.get(), units);
}

namespace {

// The font setting a public ID names: a text (the fax texts among them) or any other kind is
// refused with its own code.
int resolveFont(DdmContext* context, WORD publicId, Setting* s) {
    if (isFaxText(publicId)) return kPubIsText;
    if (int r = resolve(context, publicId, s); r != kPubOk) return r;
    if (s->entry->kind == kDmaKindText) return kPubIsText;
    if (s->entry->kind != kDmaKindFont) return kPubNotText;
    return kPubOk;
}

}  // namespace

extern "C" __declspec(dllexport) int DMA_GetLogFontData(DdmContext* context, WORD publicId, LOGFONTA* font,
                                                        DWORD* size) {
    Setting s{};
    if (int r = resolveFont(context, publicId, &s); r != kPubOk) return r;
    if (!size) return kPubFailed;
    if (!font) {
        if (*size) return kPubFailed;
        *size = kLogFontASize;
        return kPubBufferTooSmall;
    }
    if (*size < DWORD(kLogFontASize)) return kPubBufferTooSmall;
    LOGFONTW stored;
    std::memcpy(&stored, s.field, sizeof stored);
    LOGFONTA out{};
    out.lfHeight = stored.lfHeight;
    out.lfWidth = stored.lfWidth;
    out.lfEscapement = stored.lfEscapement;
    out.lfOrientation = stored.lfOrientation;
    out.lfWeight = stored.lfWeight;
    std::memcpy(&out.lfItalic, &stored.lfItalic, 8);
    size_t units = unitsBounded(reinterpret_cast<const BYTE*>(stored.lfFaceName), LF_FACESIZE - 1);
    if (!toAnsi(stored.lfFaceName, units, out.lfFaceName, LF_FACESIZE)) return kPubFailed;
    std::memcpy(font, &out, sizeof out);
    return kPubOk;
}

extern "C" __declspec(dllexport) int DMA_SetLogFontData(DdmContext* context, WORD publicId,
                                                        const LOGFONTA* font, DWORD size) {
    Setting s{};
    if (int r = resolveFont(context, publicId, &s); r != kPubOk) return r;
    if (!font) return kPubFailed;
    if (size > DWORD(kLogFontASize)) return kPubTooLong;
    // The stored font keeps 16-bit metrics widened; the high halves carry nothing.
    auto low16 = [](LONG v) { return LONG(SHORT(WORD(DWORD(v)))); };
    LOGFONTW stored{};
    stored.lfHeight = low16(font->lfHeight);
    stored.lfWidth = low16(font->lfWidth);
    stored.lfEscapement = low16(font->lfEscapement);
    stored.lfOrientation = low16(font->lfOrientation);
    stored.lfWeight = low16(font->lfWeight);
    std::memcpy(&stored.lfItalic, &font->lfItalic, 8);
    char face[LF_FACESIZE];
    size_t length = strnlen(font->lfFaceName, LF_FACESIZE - 1);
    std::memcpy(face, font->lfFaceName, length);
    face[length] = 0;
    if (toWide(face, stored.lfFaceName, LF_FACESIZE) <= 0) return kPubFailed;
    const LOGFONTW* p = &stored;
    WORD w = dma_SetValue(s.functionId, context->devmode, context->printerData, kDmaKindFont,
                          INT32(sizeof stored), &p);
    return w == kDmaOk ? kPubOk : kPubFailed;
}

namespace {

// The two-bit class of an enumerated setting; -1 for a kind the interface does not hand out.
int enumClass(WORD kind) {
    if (isNumberKind(kind)) return 0;
    if (kind == kDmaKindText) return 1;
    if (kind == kDmaKindFont) return 2;
    return -1;
}

WORD kindOf(WORD functionId) {
    for (const DmaIdRange* row = kDmaIdRanges; row->entries; ++row)
        if (functionId >= row->first && functionId <= row->last)
            for (const DmaIdEntry* e = row->entries; e->functionId; ++e)
                if (e->functionId == functionId) return e->kind;
    return 0;
}

struct Enumerator {
    WORD capacity;
    INT32* pairs;
    WORD found = 0;
    // kPubOk to go on, else the result to end with.
    int add(WORD functionId, WORD kind) {
        WORD publicId = 0;
        if (!Dma_FunctionToPublic(functionId, &publicId)) return kPubOk;
        int cls = enumClass(kind);
        if (cls < 0) return kPubFailed;
        if (pairs) {
            if (found == capacity) return kPubBufferTooSmall;
            pairs[2 * found] = publicId;
            pairs[2 * found + 1] = INT32((DWORD(pairs[2 * found + 1]) & ~DWORD(3)) | DWORD(cls));
        }
        ++found;
        return kPubOk;
    }
};

}  // namespace

extern "C" __declspec(dllexport) int DMA_EnumDMAID_ByTargetInfo(DdmContext* context, INT32 target,
                                                                WORD* count, INT32* pairs) {
    if (!context || !count) return kPubFailed;
    Enumerator en{*count, pairs};
    if (target == 1) {
        for (const DmaIdRange* row = kDmaIdRanges; row->entries; ++row)
            for (const DmaIdEntry* e = row->entries; e->functionId; ++e)
                if (int r = en.add(e->functionId, e->kind); r != kPubOk) return r;
    } else if (const DmaRecordRow* table = DmaRecord_Table(target)) {
        for (; table->functionId; ++table)
            if (int r = en.add(table->functionId, kindOf(table->functionId)); r != kPubOk) return r;
    } else {
        return kPubBadTarget;
    }
    *count = en.found;
    return pairs ? kPubOk : kPubBufferTooSmall;
}

extern "C" __declspec(dllexport) int DMA_QueryStructSize(INT32 kind) {
    switch (kind) {
        case kDmaItemStamp: return kDmaStampRecordSize;
        case kDmaItemFaxSender: return kDmaFaxSenderRecordSize;
        case kDmaItemMargin: return kDmaMarginRecordSize;
        case kDmaItemFaxAddress: return int(kDfaxEntryBytes);
        case kDmaItemFaxHeader: return int(kDfaxHeadBytes);
        default: return 0;
    }
}
