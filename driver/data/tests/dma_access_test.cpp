// dma_GetValue / dma_SetValue over every table entry, the special rules and the failure codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dmatable.h"
#include "modeaccess.h"
#include "setting_names.h"

namespace {

struct Blocks {
    std::unique_ptr<DrvDevmode> dm = std::make_unique<DrvDevmode>();
    std::unique_ptr<PrinterDataBlock> pd = std::make_unique<PrinterDataBlock>();
    BYTE* dmBytes() { return reinterpret_cast<BYTE*>(dm.get()); }
    BYTE* pdBytes() { return pd->bytes; }
    BYTE* areaBase(WORD area) {
        return area == kDmaAreaPrinterData ? pdBytes()
               : area == kDmaAreaNdev      ? dmBytes() + kDrvNdevOffset
                                           : dmBytes();
    }
};

struct Got {
    WORD result, kind, area;
    INT32 size;
    UINT64 value;
};

Got get(Blocks& b, WORD id) {
    Got g{0, 0xEEEE, 0xEEEE, -7, 0xCCCCCCCCCCCCCCCCull};
    g.result = dma_GetValue(id, b.dm.get(), b.pd.get(), &g.kind, &g.size, &g.value, &g.area);
    return g;
}

WORD setNumber(Blocks& b, WORD id, WORD kind, INT32 size, UINT64 v) {
    return dma_SetValue(id, b.dm.get(), b.pd.get(), kind, size, &v);
}

WORD setText(Blocks& b, WORD id, const std::u16string& s, INT32 size) {
    const char16_t* p = s.c_str();
    return dma_SetValue(id, b.dm.get(), b.pd.get(), kDmaKindText, size, &p);
}

// IDs whose set also writes elsewhere; they have tests of their own below.
bool hasFollowUp(WORD id) { return id == 14 || id == 311 || id == 364 || id == 267 || id == 320 || id == 341; }

std::vector<std::pair<WORD, const DmaIdEntry*>> allEntries() {
    std::vector<std::pair<WORD, const DmaIdEntry*>> all;
    for (const DmaIdRange* r = kDmaIdRanges; r->entries; ++r)
        for (const DmaIdEntry* e = r->entries; e->functionId; ++e) all.emplace_back(r->area, e);
    return all;
}

// The bytes in which two snapshots of both blocks differ, as (area-relative offset) per area.
struct Diff {
    std::vector<size_t> dm, pd;
};
Diff diff(const std::vector<BYTE>& before, Blocks& b) {
    Diff d;
    for (size_t i = 0; i < sizeof(DrvDevmode); ++i)
        if (before[i] != b.dmBytes()[i]) d.dm.push_back(i);
    for (size_t i = 0; i < sizeof(PrinterDataBlock); ++i)
        if (before[sizeof(DrvDevmode) + i] != b.pdBytes()[i]) d.pd.push_back(i);
    return d;
}
std::vector<BYTE> snapshot(Blocks& b) {
    std::vector<BYTE> s(sizeof(DrvDevmode) + sizeof(PrinterDataBlock));
    std::memcpy(s.data(), b.dmBytes(), sizeof(DrvDevmode));
    std::memcpy(s.data() + sizeof(DrvDevmode), b.pdBytes(), sizeof(PrinterDataBlock));
    return s;
}

TEST(DmaTable, RangesListTheirEntriesInTableOrder) {
    // Row 11 is the one list that is not ascending.
    const DmaIdRange& row11 = kDmaIdRanges[10];
    ASSERT_EQ(row11.first, 0x1601);
    std::vector<WORD> ids;
    for (const DmaIdEntry* e = row11.entries; e->functionId; ++e) ids.push_back(e->functionId);
    ASSERT_EQ(ids.size(), 254u);
    EXPECT_EQ(ids[21], 0x1616);
    EXPECT_EQ(ids[22], 0x2009);
    EXPECT_EQ(ids[29], 0x1801);
    EXPECT_EQ(ids.back(), 0x2014);
    EXPECT_EQ(kDmaIdRanges[11].first, 0x001);
    EXPECT_EQ(kDmaIdRanges[12].entries, nullptr);
}

TEST(DmaTable, SpotOffsets) {
    struct Row { WORD id, area, kind, out; UINT64 offset; DWORD cap; } rows[] = {
        {0x001, 0, 6, 0, 0, 64},       {0x013, 0, 6, 0, 102, 64},     {0x015, 0, 2, 0, 96, 0},
        {0x110, 0, 8, 3, 321, 0},      {0x130, 0, 9, 0, 588, 92},     {0x160, 0, 3, 0, 806, 0},
        {0x176, 0, 6, 0, 930, 258},    {0x177, 0, 6, 0, 1188, 258},   {0x187, 0, 8, 3, 352, 0},
        {0x1C2, 0, 8, 0, 1495, 0},     {0x1CA, 0, 8, 0, 1508, 0},     {0x1D1, 0, 8, 0, 1540, 0},
        {0x504, 0, 1, 5, 288, 0},      {0x560, 0, 1, 0, 1516, 0},     {0x749, 1, 6, 0, 3820, 58},
        {0x748, 1, 2, 0, 3818, 0},     {0x110A, 2, 8, 0, 4460, 0},    {0x1453, 2, 1, 0, 4728, 0},
        {0x1896, 2, 3, 0, 4722, 0},    {0x173C, 2, 6, 0, 3772, 64},   {0x2014, 2, 6, 0, 4492, 66},
        {0x200B, 2, 3, 0, 4, 0},       {0x1411, 2, 3, 0, 1188, 0},
    };
    auto all = allEntries();
    for (const Row& want : rows) {
        SCOPED_TRACE(want.id);
        auto it = std::find_if(all.begin(), all.end(), [&](auto& p) { return p.second->functionId == want.id; });
        ASSERT_NE(it, all.end());
        EXPECT_EQ(it->first, want.area);
        EXPECT_EQ(it->second->kind, want.kind);
        EXPECT_EQ(it->second->outKind, want.out);
        EXPECT_EQ(it->second->offset, want.offset);
        EXPECT_EQ(it->second->capacity, want.cap);
    }
}

TEST(DmaTable, BitMasksFollowTheirIds) {
    const DmaBitEntry* tables[] = {kDmaBitsDevmode, kDmaBitsPrinter1, kDmaBitsPrinter2};
    const WORD firsts[] = {0x501, 0x1001, 0x1201};
    const size_t rows[] = {96, 64, 32};
    for (int t = 0; t < 3; ++t) {
        size_t n = 0;
        for (const DmaBitEntry* e = tables[t]; e->functionId; ++e, ++n) {
            EXPECT_EQ(e->functionId, firsts[t] + n);
            EXPECT_EQ(e->mask, 1u << (n % 32));
        }
        EXPECT_EQ(n, rows[t]);
    }
}

// Every entry: a get on zeroed blocks, a set of a distinctive value that changes only the
// entry's own bytes (or bit), and a get that returns it.
TEST(DmaAccess, EveryEntryRoundTrips) {
    size_t checked = 0;
    for (auto [area, e] : allEntries()) {
        WORD id = e->functionId;
        if (hasFollowUp(id)) continue;
        SCOPED_TRACE(testing::Message() << "function ID 0x" << std::hex << id);
        Blocks b;
        Got g0 = get(b, id);
        ASSERT_EQ(g0.result, kDmaOk);
        EXPECT_EQ(g0.area, area);
        WORD outKind = e->outKind ? e->outKind : e->kind;
        EXPECT_EQ(g0.kind, outKind);

        auto before = snapshot(b);
        BYTE* base = b.areaBase(area);
        size_t areaStart = area == kDmaAreaNdev ? kDrvNdevOffset : 0;
        if (e->kind == kDmaKindText) {
            EXPECT_EQ(g0.size, 2);
            EXPECT_EQ(g0.value, e->offset);
            std::u16string s;
            for (size_t i = 0; i + 1 < e->capacity / 2; ++i) s += char16_t(u'A' + (i + id) % 26);
            std::memset(base + e->offset, 0x5A, e->capacity);  // so that even "" changes bytes
            before = snapshot(b);
            ASSERT_EQ(setText(b, id, s, INT32(e->capacity)), kDmaOk);
            Got g = get(b, id);
            EXPECT_EQ(g.size, INT32(2 * s.size() + 2));
            EXPECT_EQ(std::memcmp(base + g.value, s.c_str(), 2 * s.size() + 2), 0);
            Diff d = diff(before, b);
            auto& changed = area == kDmaAreaPrinterData ? d.pd : d.dm;
            ASSERT_FALSE(changed.empty());
            EXPECT_GE(changed.front(), areaStart + e->offset);
            EXPECT_LT(changed.back(), areaStart + e->offset + e->capacity);
        } else if (e->kind == kDmaKindFont) {
            EXPECT_EQ(g0.size, kLogFontWSize);
            BYTE font[kLogFontWSize];
            for (int i = 0; i < kLogFontWSize; ++i) font[i] = BYTE(i + 1);
            const BYTE* p = font;
            ASSERT_EQ(dma_SetValue(id, b.dm.get(), b.pd.get(), kDmaKindFont, kLogFontWSize, &p), kDmaOk);
            Got g = get(b, id);
            EXPECT_EQ(std::memcmp(base + g.value, font, kLogFontWSize), 0);
        } else if (Dma_IsBitId(id)) {
            EXPECT_EQ(g0.value & 0xFFFFFFFF, id == 1284 ? 1u : 0u);
            EXPECT_EQ(g0.size, Dma_KindWidth(outKind));
            // A one-bit setting without output kind takes kind 1 whatever size is passed.
            INT32 size = e->outKind ? 4 : 99;
            ASSERT_EQ(setNumber(b, id, kDmaKindBit, size, id == 1284 ? 0 : 1), kDmaOk);
            Diff d = diff(before, b);
            auto& changed = area == kDmaAreaPrinterData ? d.pd : d.dm;
            ASSERT_EQ(changed.size(), 1u);
            WORD first = id <= 0x560 ? 0x501 : id <= 0x1040 ? 0x1001 : 0x1201;
            unsigned bitNo = (id - first) % 32;
            EXPECT_EQ(changed[0], areaStart + e->offset + bitNo / 8);
            EXPECT_EQ(base[e->offset + bitNo / 8], BYTE(1u << (bitNo % 8)));
            Got g = get(b, id);
            EXPECT_EQ(g.value & 0xFFFFFFFF, id == 1284 ? 0u : 1u);
        } else {
            int width = Dma_KindWidth(e->kind);
            EXPECT_EQ(g0.size, Dma_KindWidth(outKind));
            EXPECT_EQ(g0.value & ((UINT64(1) << (8 * g0.size)) - 1), 0u);
            UINT64 v = width == 1 ? 0xA7 : width == 2 ? 0xB6C5 : 0xF1E2D3C4;
            if (id >= 392 && id <= 403) v &= 0xFFull << (8 * ((id - 392) % 3));
            ASSERT_EQ(setNumber(b, id, e->kind, width, v), kDmaOk);
            if (e->outKind) {  // handed in at the wider kind: truncated to the stored width
                ASSERT_EQ(setNumber(b, id, e->outKind, Dma_KindWidth(e->outKind), v | 0x1100), kDmaOk);
            }
            Got g = get(b, id);
            UINT64 mask = (UINT64(1) << (8 * g.size)) - 1;
            EXPECT_EQ(g.value & mask, v);
            Diff d = diff(before, b);
            auto& changed = area == kDmaAreaPrinterData ? d.pd : d.dm;
            ASSERT_FALSE(changed.empty());
            EXPECT_GE(changed.front(), areaStart + e->offset);
            EXPECT_LT(changed.back(), areaStart + e->offset + width);
            EXPECT_TRUE((area == kDmaAreaPrinterData ? d.dm : d.pd).empty());
        }
        ++checked;
    }
    EXPECT_EQ(checked, 814u - 6u);
}

TEST(DmaAccess, LookupFailures) {
    Blocks b;
    struct Case { WORD id; bool nullDm, nullPd; WORD want; } cases[] = {
        {0x121, false, false, kDmaFailed},   // in a range, not listed
        {0x1041, false, false, kDmaFailed},
        {0x600, false, false, kDmaNoRange},  // in no range
        {0x9029, false, false, kDmaNoRange},
        {0, false, false, kDmaNoRange},
        {0x108, true, false, kDmaFailed},    // area 0 without a device mode
        {0x701, true, false, kDmaFailed},
        {0x1401, false, true, kDmaFailed},   // area 2 without printer data
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        WORD kind = 77, area = 0;
        INT32 size = 77;
        UINT64 value = 77;
        DrvDevmode* dm = c.nullDm ? nullptr : b.dm.get();
        PrinterDataBlock* pd = c.nullPd ? nullptr : b.pd.get();
        EXPECT_EQ(dma_GetValue(c.id, dm, pd, &kind, &size, &value, &area), c.want);
        EXPECT_EQ(kind, 77);  // untouched on failure
        EXPECT_EQ(size, 77);
        EXPECT_EQ(value, 77u);
        EXPECT_EQ(dma_SetValue(c.id, dm, pd, 3, 2, &value), c.want);
    }
    WORD kind, area;
    INT32 size;
    UINT64 value;
    EXPECT_EQ(dma_GetValue(0x108, b.dm.get(), b.pd.get(), nullptr, &size, &value, &area), kDmaFailed);
    EXPECT_EQ(dma_GetValue(0x108, b.dm.get(), b.pd.get(), &kind, &size, nullptr, &area), kDmaFailed);
    EXPECT_EQ(dma_SetValue(0x108, b.dm.get(), b.pd.get(), 8, 1, nullptr), kDmaFailed);
}

TEST(DmaAccess, ByteWithOutputKind) {
    Blocks b;
    b.dmBytes()[300] = 0x9C;
    Got g = get(b, 0x108);
    EXPECT_EQ(g.kind, kDmaKindWord);
    EXPECT_EQ(g.size, 2);
    EXPECT_EQ(g.value & 0xFFFF, 0x9Cu);
    EXPECT_EQ(setNumber(b, 0x108, kDmaKindByte, 1, 5), kDmaOk);
    EXPECT_EQ(b.dmBytes()[300], 5);
    EXPECT_EQ(setNumber(b, 0x108, kDmaKindWord, 2, 6), kDmaOk);
    EXPECT_EQ(b.dmBytes()[300], 6);
    EXPECT_EQ(setNumber(b, 0x108, kDmaKindWord, 4, 7), kDmaBadSize);
    EXPECT_EQ(setNumber(b, 0x108, kDmaKindDword, 4, 7), kDmaBadKind);
    EXPECT_EQ(b.dmBytes()[300], 6);
}

TEST(DmaAccess, InvertedFlag1284) {
    Blocks b;
    EXPECT_EQ(get(b, 1284).value & 0xFFFFFFFF, 1u);
    EXPECT_EQ(get(b, 1284).kind, kDmaKindDword);
    ASSERT_EQ(setNumber(b, 1284, kDmaKindDword, 4, 0), kDmaOk);
    DWORD word;
    std::memcpy(&word, b.dmBytes() + 288, 4);
    EXPECT_EQ(word, 1u << 3);
    EXPECT_EQ(get(b, 1284).value & 0xFFFFFFFF, 0u);
    EXPECT_EQ(setNumber(b, 1284, kDmaKindDword, 2, 0), kDmaBadSize);  // has an output kind
}

TEST(DmaAccess, ByteGroupsOfOneWord) {
    Blocks b;
    const BYTE init[4] = {0x56, 0x34, 0x12, 0x00};
    std::memcpy(b.dmBytes() + 356, init, 4);
    EXPECT_EQ(get(b, 392).value & 0xFFFFFFFF, 0x56u);
    EXPECT_EQ(get(b, 393).value & 0xFFFFFFFF, 0x3400u);
    EXPECT_EQ(get(b, 394).value & 0xFFFFFFFF, 0x120000u);
    ASSERT_EQ(setNumber(b, 393, kDmaKindDword, 4, 0xAB00), kDmaOk);
    const BYTE want[4] = {0x56, 0xAB, 0x12, 0x00};
    EXPECT_EQ(std::memcmp(b.dmBytes() + 356, want, 4), 0);
    ASSERT_EQ(setNumber(b, 394, kDmaKindDword, 4, 0xFFFFFFFF), kDmaOk);  // only bits 16-23
    const BYTE want2[4] = {0x56, 0xAB, 0xFF, 0x00};
    EXPECT_EQ(std::memcmp(b.dmBytes() + 356, want2, 4), 0);
}

TEST(DmaAccess, PrintQualityPair) {
    Blocks b;
    b.dm->pub.dmPrintQuality = 600;
    b.dm->pub.dmYResolution = 600;
    b.dm->pub.dmColor = 2;
    EXPECT_EQ(get(b, 14).value & 0xFFFFFFFF, 600u * 65536 + 600);
    ASSERT_EQ(setNumber(b, 14, kDmaKindDword, 4, (1200u << 16) | 300u), kDmaOk);
    EXPECT_EQ(b.dm->pub.dmPrintQuality, 1200);
    EXPECT_EQ(b.dm->pub.dmYResolution, 300);
    EXPECT_EQ(b.dm->pub.dmColor, 2);  // the neighbour of dmPrintQuality is not touched
    b.dm->pub.dmYResolution = -1;
    EXPECT_EQ(get(b, 14).value & 0xFFFFFFFF, (1200u << 16) - 1);
}

TEST(DmaAccess, FontAngles) {
    Blocks b;
    ASSERT_EQ(setNumber(b, 311, kDmaKindLONG, 4, 900), kDmaOk);
    LONG esc, orient;
    std::memcpy(&esc, b.dmBytes() + 596, 4);
    std::memcpy(&orient, b.dmBytes() + 600, 4);
    EXPECT_EQ(esc, 900);
    EXPECT_EQ(orient, 900);
    EXPECT_EQ(get(b, 311).value & 0xFFFFFFFF, 900u);
    orient = 0;
    std::memcpy(b.dmBytes() + 600, &orient, 4);
    EXPECT_EQ(get(b, 311).result, kDmaFailed);
    EXPECT_EQ(get(b, 309).result, kDmaOk);
    EXPECT_EQ(get(b, 310).result, kDmaOk);
    ASSERT_EQ(setNumber(b, 364, kDmaKindLONG, 4, 450), kDmaOk);
    std::memcpy(&orient, b.dmBytes() + 828, 4);
    EXPECT_EQ(orient, 450);
    std::memcpy(b.dmBytes() + 828, &esc, 4);
    EXPECT_EQ(get(b, 364).result, kDmaOk);  // no equality check for the second font
}

TEST(DmaAccess, TextCapacity) {
    Blocks b;
    // 0x176: 258 bytes, so 128 characters and the terminator fill it.
    std::u16string fits(128, u'x'), over(129, u'y');
    EXPECT_EQ(setText(b, 0x176, fits, 258), kDmaOk);
    EXPECT_EQ(setText(b, 0x176, over, 258), kDmaBadTextSize);
    EXPECT_EQ(setText(b, 0x176, fits, 259), kDmaBadTextSize);  // size above the capacity
    EXPECT_EQ(setText(b, 0x176, fits, 100), kDmaBadTextSize);  // string longer than size
    Got g = get(b, 0x176);
    EXPECT_EQ(g.value, 930u);
    EXPECT_EQ(g.area, kDmaAreaDevmode);
    EXPECT_EQ(g.size, 258);
    const char16_t* null = nullptr;
    EXPECT_EQ(dma_SetValue(0x176, b.dm.get(), b.pd.get(), kDmaKindText, 258, &null), kDmaFailed);
    // A shorter text leaves the rest of the field as it was.
    EXPECT_EQ(setText(b, 0x176, u"ab", 6), kDmaOk);
    EXPECT_EQ(b.dmBytes()[930 + 6], 'x');
}

TEST(DmaAccess, AnsiTextField329) {
    // 329 holds 8-bit text in a 49-byte field; the getter measures it in UTF-16 units, at most
    // 24, and never reads past the field.
    Blocks b;
    std::memset(b.dmBytes() + 693, 'Q', 49);
    Got g = get(b, 329);
    EXPECT_EQ(g.size, 50);
    std::memcpy(b.dmBytes() + 693, "ABCD\0\0", 6);
    EXPECT_EQ(get(b, 329).size, 6);
    std::u16string s(23, u'z');
    EXPECT_EQ(setText(b, 329, s, 49), kDmaOk);
    EXPECT_EQ(setText(b, 329, std::u16string(24, u'z'), 49), kDmaBadTextSize);
}

TEST(DmaAccess, PaperSourceSelectsItsPair) {
    struct Case { UINT64 v; WORD result; BYTE pair; } cases[] = {
        {0, 0, 0}, {1, 0, 3}, {3, 0, 3}, {2, 0, 4}, {7, 0, 4}, {4, 0, 2}, {8, 0, 2}, {5, 0, 1}, {6, 0, 1},
        {9, kDmaFailed, 0xEE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        Blocks b;
        b.dmBytes()[686] = 0xEE;
        EXPECT_EQ(setNumber(b, 267, kDmaKindByte, 1, c.v), c.result);
        EXPECT_EQ(b.dmBytes()[308], BYTE(c.v));  // the main store happens first
        EXPECT_EQ(b.dmBytes()[686], c.pair);
    }
}

TEST(DmaAccess, PositionCodeOfTrays) {
    struct Case { WORD id; UINT64 code; SHORT orientation; BYTE feed; WORD result; WORD pair; } cases[] = {
        {320, 3, 1, 4, 0, 0x0101},  {320, 3, 1, 2, 0, 0x0303},  {320, 3, 2, 2, 0, 0x0101},
        {320, 3, 2, 16, 0, 0x0303}, {320, 0, 5, 0, 0, 0},       {320, 9, 0, 0, 0, 0x0606},
        {320, 11, 1, 1, 0, 0x0808}, {320, 6, 1, 32, 0, 0x0104}, {320, 5, 1, 1, 0, 0x0404},
        {320, 3, 3, 4, kDmaFailed, 0xEEEE}, {320, 3, 1, 3, kDmaFailed, 0xEEEE},
        {320, 12, 1, 4, kDmaFailed, 0xEEEE},
        {341, 2, 1, 1, 0, 0x0101},  {341, 1, 1, 2, 0, 0x0202},  {341, 5, 0, 0, 0, 0x0606},
        {341, 6, 1, 1, kDmaFailed, 0xEEEE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " code " << c.code << " o " << c.orientation
                                        << " f " << int(c.feed));
        Blocks b;
        WORD pairOffset = c.id == 320 ? 688 : 794;
        WORD init = 0xEEEE;
        std::memcpy(b.dmBytes() + pairOffset, &init, 2);
        b.dm->pub.dmOrientation = c.orientation;
        b.dmBytes()[379] = c.feed;  // ID 295
        EXPECT_EQ(setNumber(b, c.id, kDmaKindWord, 2, c.code), c.result);
        WORD pair;
        std::memcpy(&pair, b.dmBytes() + pairOffset, 2);
        EXPECT_EQ(pair, c.pair);
    }
}

TEST(DmaAccess, NumbersWidenByZeroExtension) {
    Blocks b;
    SHORT minus = -2;
    std::memcpy(b.dmBytes() + 328, &minus, 2);  // ID 0x112, signed 16-bit
    Got g = get(b, 0x112);
    EXPECT_EQ(g.kind, kDmaKindShort);
    EXPECT_EQ(g.value & 0xFFFF, 0xFFFEu);
}

// A poster factor of 0 beside one that is not (tiles across in the low byte, down in the high
// byte) is refused with its own code and leaves the stored layout as it was; 0 whole is no
// poster layout.
TEST(DmaAccess, APosterWithoutTilesIsRefused) {
    Blocks b;
    ASSERT_EQ(setNumber(b, kFidPosterTiles, kDmaKindWord, 2, 0x202), kDmaOk);
    for (UINT64 v : {0x002ull, 0x200ull}) {
        EXPECT_EQ(setNumber(b, kFidPosterTiles, kDmaKindWord, 2, v), kDmaBadValue) << v;
        EXPECT_EQ(get(b, kFidPosterTiles).value & 0xFFFF, 0x202u);
    }
    EXPECT_EQ(setNumber(b, kFidPosterTiles, kDmaKindWord, 2, 0x303), kDmaOk);
    EXPECT_EQ(setNumber(b, kFidPosterTiles, kDmaKindWord, 2, 0), kDmaOk);
    EXPECT_STREQ(DrvResult_Find(DrvResultKind::Dma, kDmaBadValue)->name, "kDmaBadValue");
}

}  // namespace
