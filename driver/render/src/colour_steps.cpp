// The colour steps of drawing calls: the colours of text, brushes, pens and solid fills through
// grey conversion, brightness and contrast, tone table or profiles, adjustment table and black
// and white, and the rows and palettes of images through the image steps of the context.
#include <algorithm>
#include <cstring>

#include "clarix_color.h"
#include "draw_modes.h"
#include "drvhelpers.h"
#include "drvmem.h"
#include "drvservices.h"
#include "rd_settings.h"

namespace {

constexpr INT64 kKindsText = 1, kKindsOther = 2;

bool tooLarge(DWORD width, DWORD height) { return width > kColourMaxSide || height > kColourMaxSide; }

bool readNumber(WORD id, DrvDevmode* devmode, INT64* out) {
    WORD type = 0;
    INT32 size = 0;
    UINT64 value = 0;
    if (Setting_GetEffectiveEx(id, devmode, nullptr, &type, &size, &value)) return false;
    *out = INT64(WORD(value));
    return true;
}

bool allEqualBytes(const BYTE* colours, size_t count) {
    for (size_t i = 0; i < count; ++i, colours += 3)
        if (colours[0] != colours[1] || colours[1] != colours[2]) return false;
    return true;
}

// Only white stays white: every other colour, however light, prints black.
void blackAndWhite(BYTE* data, size_t count, bool grey) {
    if (grey) {
        for (size_t i = 0; i < count; ++i) data[i] = data[i] == 0xFF ? 0xFF : 0;
        return;
    }
    for (size_t i = 0; i < count; ++i, data += 3) {
        const BYTE v = data[0] == 0xFF && data[1] == 0xFF && data[2] == 0xFF ? 0xFF : 0;
        data[0] = data[1] = data[2] = v;
    }
}

}  // namespace

BYTE Rgb_RowGray(const BYTE* p) { return BYTE((p[0] * 28 + p[1] * 151 + p[2] * 77) >> 8); }

namespace {

// Image rows go through the steps this many pixels at a time (24 KB of scratch).
constexpr size_t kStripPixels = 8192;

// The image rows' steps over the whole image in one scratch block.
int convertWhole(ClarixColor* context, const BYTE* source, BYTE* destination, size_t count) {
    auto* work = static_cast<BYTE*>(Mem_Alloc(count * 3));
    if (!work) return kColourNoScratch;
    std::memcpy(work, source, count * 3);
    const WORD flags = context->runFlags;
    if (flags & kRunSlot1) Profile_Apply(context->slot1, work, work, DWORD(count));
    if (flags & kRunSlot2) Profile_Apply(context->slot2, work, work, DWORD(count));
    if (flags & kRunImageTable) ColorAdjust_Apply(context->tableImage, work, work, DWORD(count));
    const bool grey = (flags & kRunGray) != 0;
    if (grey) {
        for (size_t i = 0; i < count; ++i) destination[i] = Rgb_RowGray(work + 3 * i);
    } else {
        std::memcpy(destination, work, count * 3);
    }
    Mem_Free(work);
    return grey ? 2 : 1;
}

}  // namespace

WORD ColorImage_SelectSteps(ClarixColor* context, DrvPdev* pdev, int kind, const ColourStepChoice& choice) {
    if (!context || (kind != kColourKindText && kind != kColourKindOther)) return 0;
    WORD& word = kind == kColourKindText ? context->textSteps : context->otherSteps;
    word = 0;
    // The page-end overlay keeps the colours it was given.
    if (Overlay_IsDrawing(pdev)) return word;
    const bool text = kind == kColourKindText;
    if (choice.greyCandidate && choice.greyColours) {
        word |= kColourStepGray;
        if (text ? context->pairA : context->pairB) word |= kColourStepPair;
    }
    const bool tables = choice.monochrome ? !choice.blackWhite : !(word & kColourStepGray);
    if (tables) {
        if (text ? context->tableA : context->tableB) word |= kColourStepTable;
        if (context->slot1) word |= kColourStepSlot1;
        if (context->slot2) word |= kColourStepSlot2;
    }
    if (choice.blackWhite) word |= kColourStepBlackWhite;
    return word;
}

int ColorImage_Apply(ClarixColor* context, WORD steps, int kind, const BYTE* source, BYTE* destination, DWORD width,
                     DWORD height) {
    if (!context || !source || !destination) return -1;
    if (tooLarge(width, height)) return kColourTooLarge;
    const size_t count = size_t(width) * height;
    if (!steps) {
        std::memmove(destination, source, count * 3);
        return 1;
    }
    auto* work = static_cast<BYTE*>(Mem_Alloc(count * 3));
    if (!work) return kColourNoScratch;
    std::memcpy(work, source, count * 3);
    const bool text = kind == kColourKindText;
    bool grey = false;
    if (steps & kColourStepGray) {
        Rgb_ToGray(work, work, WORD(width), WORD(height));  // one byte a colour, written behind the reads
        grey = true;
    }
    if (steps & kColourStepPair) ColorAdjust_ApplyGray(text ? context->pairA : context->pairB, work, work,
                                                       DWORD(grey ? count : count * 3));
    if (!grey) {
        if (steps & kColourStepSlot1) Profile_Apply(context->slot1, work, work, DWORD(count));
        if (steps & kColourStepSlot2) Profile_Apply(context->slot2, work, work, DWORD(count));
        if (steps & kColourStepTable) ColorAdjust_Apply(text ? context->tableA : context->tableB, work, work, DWORD(count));
    }
    if (steps & kColourStepBlackWhite) blackAndWhite(work, count, grey);
    std::memcpy(destination, work, grey ? count : count * 3);
    Mem_Free(work);
    return grey ? 2 : 1;
}

int ColorImage_Process(ClarixColor* context, DrvPdev* pdev, DrvDevmode* devmode, const BYTE* source,
                       BYTE* destination, DWORD width, DWORD height, int kind) {
    if (!context || !pdev || !devmode || !source || !destination) return -1;
    if (kind != kColourKindText && kind != kColourKindOther) return -1;
    INT64 output = 0, greyKinds = 0, blackKinds = 0;
    if (!readNumber(kSetColourSelect, devmode, &output) || !readNumber(kSetGreyKinds, devmode, &greyKinds)) return -1;
    if (tooLarge(width, height)) return kColourTooLarge;
    const INT64 mine = kind == kColourKindText ? kKindsText : kKindsOther;
    WORD steps = 0;
    if (readNumber(kSetBlackWhiteKinds, devmode, &blackKinds)) {
        ColourStepChoice choice{};
        choice.greyCandidate = (greyKinds & mine) && output != 1;
        choice.greyColours = choice.greyCandidate && allEqualBytes(source, size_t(width) * height);
        choice.blackWhite = (blackKinds & mine) != 0;
        choice.monochrome = output == 1;
        steps = ColorImage_SelectSteps(context, pdev, kind, choice);
    } else {
        (kind == kColourKindText ? context->textSteps : context->otherSteps) = 0;
    }
    const int rc = ColorImage_Apply(context, steps, kind, source, destination, width, height);
    // A greyscale job prints every colour grey, as its image rows: the colours of text, pens,
    // brushes and fills end as one grey byte each, weighted as image pixels are.
    if (rc == 1 && output == 1) {
        for (size_t i = 0, n = size_t(width) * height; i < n; ++i) destination[i] = Rgb_RowGray(destination + 3 * i);
        return 2;
    }
    return rc;
}

int ColorImage_ConvertRows(ClarixColor* context, const BYTE* source, BYTE* destination, DWORD width, DWORD height) {
    if (!context || !source || !destination) return -1;
    if (tooLarge(width, height)) return kColourTooLarge;
    const size_t count = size_t(width) * height;
    const WORD flags = context->runFlags;
    if (!(flags & (kRunSlot1 | kRunSlot2 | kRunImageTable | kRunGray))) {
        if (destination != source) std::memmove(destination, source, count * 3);
        return 1;
    }
    const bool grey = (flags & kRunGray) != 0;
    // Destination rows that start inside the source but not at its start would be written
    // before they are read: the whole image goes through the scratch block first.
    const bool shifted = destination != source && destination < source + count * 3 &&
                         source < destination + (grey ? count : count * 3);
    if (shifted) return convertWhole(context, source, destination, count);
    // Otherwise strip by strip, each in the scratch block while it is still in the cache; a
    // strip is read whole before its own output, which never reaches a later strip, is written.
    const size_t strip = std::min(count, kStripPixels);
    auto* work = static_cast<BYTE*>(Mem_Alloc(strip * 3));
    if (!work) return kColourNoScratch;
    for (size_t at = 0; at < count; at += strip) {
        const DWORD n = DWORD(std::min(strip, count - at));
        const BYTE* from = source + at * 3;
        auto step = [&](auto apply, const auto* table) {
            apply(table, from, work, n);
            from = work;
        };
        if (flags & kRunSlot1) step(Profile_Apply, context->slot1);
        if (flags & kRunSlot2) step(Profile_Apply, context->slot2);
        if (flags & kRunImageTable) step(ColorAdjust_Apply, context->tableImage);
        if (grey) {
            BYTE* to = destination + at;
            for (DWORD i = 0; i < n; ++i) to[i] = Rgb_RowGray(from + 3 * size_t(i));
        } else {
            std::memcpy(destination + at * 3, work, size_t(n) * 3);
        }
    }
    Mem_Free(work);
    return grey ? 2 : 1;
}
