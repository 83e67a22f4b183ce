// The settings binding: modeaccess found by the name in string resource 32766 beside the module,
// the front functions through it, the ID predicates, the public-ID table and the operations on
// device modes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "dmatable.h"
#include "drvdma.h"
#include "module_attach.h"
#include "module_paths.h"
#include "modeaccess.h"
#include "setting_ids.h"

namespace {

struct Blocks {
    std::unique_ptr<DrvDevmode> dm = std::make_unique<DrvDevmode>();
    std::unique_ptr<PrinterDataBlock> pd = std::make_unique<PrinterDataBlock>();
};

class Bound : public ::testing::Test {
protected:
    void SetUp() override {
        Module_Attach(GetModuleHandleW(nullptr));
        ASSERT_TRUE(DmaLib_IsLoaded());
    }
    void TearDown() override { Module_Detach(); }
    Blocks b;
};

TEST(Unbound, OnlyTheConstantIdAnswers) {
    Blocks b;
    WORD kind = 0;
    INT32 size = 0;
    UINT64 value = 0;
    EXPECT_EQ(DrvDmaGetValue(kIdAlwaysOne, b.dm.get(), b.pd.get(), &kind, &size, &value), kDmaOk);
    EXPECT_EQ(kind, kDmaKindBit);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(DrvDmaGetValue(kIdAlwaysOne, b.dm.get(), b.pd.get(), nullptr, &size, &value), kDmaFailed);
    EXPECT_EQ(DrvDmaGetValue(7, b.dm.get(), b.pd.get(), &kind, &size, &value), kDmaFailed);
    SHORT v = 2;
    EXPECT_EQ(DrvDmaSetValue(7, b.dm.get(), b.pd.get(), kDmaKindShort, 2, &v), kDmaFailed);
    EXPECT_EQ(DrvDmaGetNumber(b.dm.get(), b.pd.get(), 7, kDmaKindShort), 0u);
    EXPECT_EQ(DmaLib_Load(nullptr), 0);  // a first call without an instance loads nothing
    EXPECT_FALSE(DmaLib_IsLoaded());
    DmaLib_Release();
}

TEST_F(Bound, GetsAndSetsThroughModeaccess) {
    SHORT landscape = 2;
    ASSERT_EQ(DrvDmaSetValue(7, b.dm.get(), b.pd.get(), kDmaKindShort, 2, &landscape), kDmaOk);
    EXPECT_EQ(b.dm->pub.dmOrientation, 2);
    EXPECT_EQ(DrvDmaGetNumber(b.dm.get(), b.pd.get(), 7, kDmaKindShort), 2u);

    // Texts come back as their address in place.
    const WCHAR* owner = u"Job Owner";
    ASSERT_EQ(DrvDmaSetValue(374, b.dm.get(), b.pd.get(), kDmaKindText, 258, &owner), kDmaOk);
    WORD kind;
    INT32 size;
    const WCHAR* where = nullptr;
    ASSERT_EQ(DrvDmaGetValue(374, b.dm.get(), b.pd.get(), &kind, &size, &where), kDmaOk);
    EXPECT_EQ(reinterpret_cast<const BYTE*>(where), reinterpret_cast<BYTE*>(b.dm.get()) + 930);
    EXPECT_EQ(std::u16string(where), u"Job Owner");
    EXPECT_EQ(size, 20);
    // NdevData and printer data texts are rebased on their own areas.
    ASSERT_EQ(DrvDmaGetValue(0x703, b.dm.get(), b.pd.get(), &kind, &size, &where), kDmaOk);
    EXPECT_EQ(reinterpret_cast<const BYTE*>(where), reinterpret_cast<BYTE*>(b.dm.get()) + 1548 + 4);
    ASSERT_EQ(DrvDmaGetValue(0x1401, b.dm.get(), b.pd.get(), &kind, &size, &where), kDmaOk);
    EXPECT_EQ(reinterpret_cast<const BYTE*>(where), b.pd->bytes + 18);
    EXPECT_EQ(DrvDmaGetNumber(b.dm.get(), b.pd.get(), 374, kDmaKindText),
              UINT64(reinterpret_cast<UINT_PTR>(reinterpret_cast<BYTE*>(b.dm.get()) + 930)));

    UINT64 one = 0;
    EXPECT_EQ(DrvDmaGetValue(kIdAlwaysOne, b.dm.get(), b.pd.get(), &kind, &size, &one), kDmaOk);
    EXPECT_EQ(one, 1u);
}

TEST_F(Bound, GetNumberChecksTheWidth) {
    reinterpret_cast<BYTE*>(b.dm.get())[300] = 0x42;  // 0x108: a byte handed out as kind 3
    EXPECT_EQ(DrvDmaGetNumber(b.dm.get(), b.pd.get(), 0x108, kDmaKindByte), 0u);
    EXPECT_EQ(DrvDmaGetNumber(b.dm.get(), b.pd.get(), 0x108, kDmaKindWord), 0x42u);
    EXPECT_EQ(DrvDmaGetNumber(b.dm.get(), b.pd.get(), 0x108, kDmaKindFont), 0u);
    EXPECT_EQ(DrvDmaGetNumber(nullptr, b.pd.get(), 0x108, kDmaKindWord), 0u);
    EXPECT_EQ(DrvDmaSetValueV(b.dm.get(), b.pd.get(), 0x108, kDmaKindWord, 2, 0x17), 0);
    EXPECT_EQ(reinterpret_cast<BYTE*>(b.dm.get())[300], 0x17);
    EXPECT_EQ(DrvDmaSetValueV(nullptr, b.pd.get(), 0x108, kDmaKindWord, 2, 0x17), -1);
}

TEST_F(Bound, SettingsEqualIgnoresTheSkippedIdsAndPrinterData) {
    Blocks other;
    EXPECT_EQ(Devmode_SettingsEqual(b.dm.get(), other.dm.get(), b.pd.get()), 1);
    const WCHAR* owner = u"Someone";
    ASSERT_EQ(DrvDmaSetValue(374, other.dm.get(), other.pd.get(), kDmaKindText, 258, &owner), kDmaOk);
    b.pd->bytes[100] = 7;
    EXPECT_EQ(Devmode_SettingsEqual(b.dm.get(), other.dm.get(), b.pd.get()), 1);
    other.dm->pub.dmDuplex = 2;
    EXPECT_EQ(Devmode_SettingsEqual(b.dm.get(), other.dm.get(), b.pd.get()), 0);
    other.dm->pub.dmDuplex = 0;
    // Texts count only once the text of 297 is set on either side.
    const WCHAR* stamp = u"Draft";
    ASSERT_EQ(DrvDmaSetValue(299, other.dm.get(), other.pd.get(), kDmaKindText, 130, &stamp), kDmaOk);
    EXPECT_EQ(Devmode_SettingsEqual(b.dm.get(), other.dm.get(), b.pd.get()), 1);
    const WCHAR* name = u"x";
    ASSERT_EQ(DrvDmaSetValue(297, other.dm.get(), other.pd.get(), kDmaKindText, 66, &name), kDmaOk);
    EXPECT_EQ(Devmode_SettingsEqual(b.dm.get(), other.dm.get(), b.pd.get()), 0);
}

TEST_F(Bound, CustomSizeAndResolution) {
    SHORT width = 1200, length = 12000;
    ASSERT_EQ(DrvDmaSetValue(1863, b.dm.get(), b.pd.get(), kDmaKindShort, 2, &width), kDmaOk);
    ASSERT_EQ(DrvDmaSetValue(1864, b.dm.get(), b.pd.get(), kDmaKindShort, 2, &length), kDmaOk);
    SHORT w = 0, l = 0;
    EXPECT_EQ(Setting_GetSizePair(b.dm.get(), b.pd.get(), &w, &l), 1);
    EXPECT_EQ(w, 1200);
    EXPECT_EQ(l, 12000);
    EXPECT_EQ(Devmode_SyncCustomSize(0, b.dm.get(), b.pd.get()), 1);
    EXPECT_EQ(b.dm->pub.dmPaperWidth, 1200);
    EXPECT_EQ(b.dm->pub.dmPaperLength, 12000);
    EXPECT_EQ(Devmode_SyncCustomSize(2, b.dm.get(), b.pd.get()), 0);

    struct { SHORT quality; int result; SHORT after; } cases[] = {{1200, 1, 300}, {300, 1, 300}, {600, 1, 300}};
    for (auto& c : cases) {
        b.dm->pub.dmPrintQuality = c.quality;
        b.dm->pub.dmYResolution = c.quality;
        EXPECT_EQ(Devmode_ClampResolution(b.dm.get()), c.result) << c.quality;
        EXPECT_EQ(b.dm->pub.dmPrintQuality, c.after);
        EXPECT_EQ(b.dm->pub.dmYResolution, c.after);
    }
    b.dm->pub.dmPaperLength = 30000;  // limit 237: 200 dpi
    b.dm->pub.dmPrintQuality = 600;
    EXPECT_EQ(Devmode_ClampResolution(b.dm.get()), 1);
    EXPECT_EQ(b.dm->pub.dmPrintQuality, 200);
    b.dm->pub.dmPaperWidth = b.dm->pub.dmPaperLength = 0;
    EXPECT_EQ(Devmode_ClampResolution(b.dm.get()), 0);
}

TEST(Modeaccess32, SameTablesUnderItsOwnName) {
    HMODULE m = LoadLibraryW(u"modeaccess32.dll");
    ASSERT_NE(m, nullptr);
    auto get = reinterpret_cast<PFN_dma_GetValue>(reinterpret_cast<void*>(GetProcAddress(m, "dma_GetValue")));
    auto set = reinterpret_cast<PFN_dma_SetValue>(reinterpret_cast<void*>(GetProcAddress(m, "dma_SetValue")));
    ASSERT_TRUE(get && set);
    Blocks b;
    UINT64 v = 3;
    EXPECT_EQ(set(320, b.dm.get(), b.pd.get(), kDmaKindWord, 2, &v), kDmaFailed);  // no position code for o = 0
    b.dm->pub.dmOrientation = 1;
    reinterpret_cast<BYTE*>(b.dm.get())[379] = 4;
    EXPECT_EQ(set(320, b.dm.get(), b.pd.get(), kDmaKindWord, 2, &v), kDmaOk);
    WORD kind, area;
    INT32 size;
    UINT64 out = 0;
    EXPECT_EQ(get(326, b.dm.get(), b.pd.get(), &kind, &size, &out, &area), kDmaOk);
    EXPECT_EQ(out, 0x0101u);
    FreeLibrary(m);
}

TEST(SettingIds, Predicates) {
    EXPECT_TRUE(Setting_IsStringId(297));
    EXPECT_TRUE(Setting_IsStringId(1288));
    EXPECT_FALSE(Setting_IsStringId(320));
    EXPECT_TRUE(Setting_IsPaperSizeIdOr256(256));
    EXPECT_FALSE(Setting_IsPaperSizeId(256));
    EXPECT_TRUE(Setting_IsTrayId(5889));
    EXPECT_FALSE(Setting_IsTrayId(5929));
    for (WORD i = 0; i < 20; ++i) EXPECT_EQ(Setting_PaperIdIndex(WORD(Setting_PaperIdFromIndex(i))), i);
    EXPECT_EQ(Setting_PaperIdIndex(300), 18);
    EXPECT_EQ(Setting_PaperIdFromIndex(18), 300);
    EXPECT_EQ(Setting_PaperIdIndex(267), 0xFFFF);
    EXPECT_EQ(Setting_PaperIdFromIndex(20), -1);
}

TEST(SettingIds, PublicIdMapping) {
    struct { WORD publicId, version, functionId; int found; } cases[] = {
        {0x121, 0, 0x728, 1},   {0x1001, 0, 0x1C0, 1},  {0x1C1, 0, 0x501, 1},  {0x1C1, 0x5002, 0x1C1, 1},
        {0x1CF, 0, 0x1021, 1},  {0x402, 0, 0x535, 1},   {0x65F, 0, 0x1896, 1}, {0x502, 0, 0, 0},
        {0x9001, 0, 0, 0},      {0x1C0, 0x5002, 0x1C0, 1}, {0x1C0, 0, 0, 0},
    };
    for (auto& c : cases) {
        WORD f = 0;
        EXPECT_EQ(Setting_MapIdForVersion(c.publicId, &f, c.version), c.found) << std::hex << c.publicId;
        if (c.found) {
            EXPECT_EQ(f, c.functionId) << std::hex << c.publicId;
        }
    }
    WORD p = 0;
    EXPECT_EQ(Setting_FindInTable(0x728, &p), 1);
    EXPECT_EQ(p, 0x121);
    EXPECT_EQ(Setting_FindInTable(0x121, &p), 0);  // 0x121 has no entry of its own
}

// Every pair of the public table names a function ID that modeaccess knows.
TEST(SettingIds, EveryPublicPairNamesAListedFunctionId) {
    Blocks b;
    size_t pairs = 0;
    for (const DmaPublicRange* row = kDmaPublicRanges; row->pairs; ++row)
        for (const DmaIdPair* p = row->pairs; p->publicId; ++p, ++pairs) {
            EXPECT_GE(p->publicId, row->first);
            EXPECT_LE(p->publicId, row->last);
            WORD kind, area;
            INT32 size;
            UINT64 value;
            WORD r = dma_GetValue(p->functionId, b.dm.get(), b.pd.get(), &kind, &size, &value, &area);
            EXPECT_EQ(r, kDmaOk) << std::hex << p->publicId << " -> " << p->functionId;
        }
    EXPECT_EQ(pairs, 738u);
}

}  // namespace
