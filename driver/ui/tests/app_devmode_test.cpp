// Device modes an application hands the M714e printer: the merge for document properties
// without a sheet, the spooled job device mode, the job's last adjustments and a form's margins.
#include <gtest/gtest.h>
#include <winspool.h>

#include <cstring>
#include <vector>

#include "app_devmode.h"
#include "cfg_profile.h"
#include "constraint_fixture.h"
#include "devmode_convert.h"
#include "devmode_upgrade.h"
#include "drvmem.h"
#include "drvservices.h"
#include "paper_list.h"
#include "paper_margins.h"
#include "profile_rules.h"

using namespace constraint_fixture;

namespace {

constexpr BYTE kUnwritten = 0xA5;

class AppDevmode : public ModelSettings {
protected:
    // The printer's default device mode in its short form.
    std::vector<BYTE> printerDefault() {
        std::vector<BYTE> bytes(sizeof(DrvDevmode));
        int made = 0;
        WORD size = WORD(kDrvShortSize);
        Mem_Free(Devmode_ForPrinter(printer, description, reinterpret_cast<DrvDevmode*>(bytes.data()), &size, &made));
        EXPECT_EQ(made, 1);
        bytes.resize(kDrvShortSize);
        return bytes;
    }
    DocumentSheetHeader header(DEVMODEW* in, DEVMODEW* out, DWORD mode) {
        return DocumentSheetHeader{48, 0, printer, nullptr, in, out, 0, mode};
    }
    DEVMODEW* asPublic() { return reinterpret_cast<DEVMODEW*>(dm.get()); }
};

TEST_F(AppDevmode, MergeForCallerAnswersBySizeAndMode) {
    std::vector<BYTE> out(kDrvShortSize, kUnwritten);
    auto* pdmOut = reinterpret_cast<DEVMODEW*>(out.data());
    struct Case {
        DWORD mode;
        bool output;
        LONG result;
    } cases[] = {
        {0, true, 1548},                    // the size, even with a buffer given
        {DM_OUT_BUFFER, false, 1548},       // no output device mode
        {DM_IN_BUFFER, true, 1},            // no output wanted: nothing written
    };
    for (const Case& c : cases) {
        DocumentSheetHeader h = header(nullptr, c.output ? pdmOut : nullptr, c.mode);
        EXPECT_EQ(Devmode_MergeForCaller(&h), c.result) << c.mode;
        EXPECT_EQ(h.cbOut, 1548u) << c.mode;
        EXPECT_EQ(out[0], kUnwritten) << c.mode;
    }
    EXPECT_EQ(Devmode_MergeForCaller(nullptr), -1);
}

TEST_F(AppDevmode, PublicOnlyInputGivesThePublicPart) {
    dm->pub.dmSize = WORD(kDrvPublicSize);
    dm->pub.dmDriverExtra = 0;
    std::vector<BYTE> out(kDrvShortSize, kUnwritten);
    DocumentSheetHeader h = header(asPublic(), reinterpret_cast<DEVMODEW*>(out.data()), DM_OUT_BUFFER | DM_IN_BUFFER);
    ASSERT_EQ(Devmode_MergeForCaller(&h), 1);
    const auto* result = reinterpret_cast<const DEVMODEW*>(out.data());
    EXPECT_EQ(result->dmSize, kDrvPublicSize);
    EXPECT_EQ(result->dmDriverExtra, 0);
    EXPECT_EQ(out[kDrvPublicSize], kUnwritten);
    EXPECT_EQ(out[kDrvShortSize - 1], kUnwritten);
}

TEST_F(AppDevmode, InputFailingTheSizeCheckGivesThePrinterDefault) {
    const std::vector<BYTE> expected = printerDefault();
    dm->pub.dmSize = 7;  // no public device mode is this small
    std::vector<BYTE> out(kDrvShortSize, kUnwritten);
    DocumentSheetHeader h = header(asPublic(), reinterpret_cast<DEVMODEW*>(out.data()), DM_OUT_BUFFER | DM_IN_BUFFER);
    ASSERT_EQ(Devmode_MergeForCaller(&h), 1);
    EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(out.data())->dmDriverExtra, kDrvShortSize - kDrvPublicSize);
    EXPECT_EQ(out, expected);
}

TEST_F(AppDevmode, KnownOutputBlockIsNeverOverrun) {
    // The driver's full answer is asked for; a block too small for it gets the public part.
    set(1341, 1);
    for (SIZE_T room : {SIZE_T(600), SIZE_T(kDrvShortSize)}) {
        auto* block = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, room));
        ASSERT_NE(block, nullptr);
        std::memset(block, kUnwritten, room);
        DocumentSheetHeader h = header(asPublic(), reinterpret_cast<DEVMODEW*>(block), DM_OUT_BUFFER | DM_IN_BUFFER);
        EXPECT_EQ(Devmode_MergeForCaller(&h), 1) << room;
        const auto* result = reinterpret_cast<const DEVMODEW*>(block);
        EXPECT_EQ(result->dmSize, kDrvPublicSize) << room;
        EXPECT_EQ(result->dmDriverExtra, room < kDrvShortSize ? 0 : kDrvShortSize - kDrvPublicSize) << room;
        if (room < kDrvShortSize) {
            EXPECT_EQ(block[kDrvPublicSize], kUnwritten);
        }
        GlobalFree(block);
    }
}

TEST_F(AppDevmode, SpooledJobDevmodeIsKeptAndACraftedOneRebuilt) {
    DEVMODEW* first = nullptr;
    ASSERT_EQ(DocEvent_OnCreateDc(printer, nullptr, &first), 1);
    ASSERT_NE(first, nullptr);
    const auto* spooled = reinterpret_cast<const DrvSpooledDevmode*>(first);
    EXPECT_EQ(first->dmSize + first->dmDriverExtra, kDrvSpooledSize);
    EXPECT_EQ(first->dmDriverExtra, 5236);
    // The spooler's own one is left alone.
    DEVMODEW* again = nullptr;
    EXPECT_EQ(DocEvent_OnCreateDc(printer, first, &again), 1);
    EXPECT_EQ(again, nullptr);
    // One with the spooled sizes and tail but not the driver's settings is rebuilt.
    std::vector<BYTE> crafted(reinterpret_cast<const BYTE*>(spooled), reinterpret_cast<const BYTE*>(spooled) + kDrvSpooledSize);
    std::memset(crafted.data() + kDrvPublicSize, 0xFF, kDrvShortSize - kDrvPublicSize);
    DEVMODEW* rebuilt = nullptr;
    EXPECT_EQ(DocEvent_OnCreateDc(printer, reinterpret_cast<DEVMODEW*>(crafted.data()), &rebuilt), 1);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->dmDriverExtra, 5236);
    EXPECT_NE(std::memcmp(rebuilt, crafted.data(), kDrvShortSize), 0);
    Mem_Free(rebuilt);
    Mem_Free(first);
}

TEST_F(AppDevmode, SpooledTailLayout) {
    DEVMODEW* made = nullptr;
    ASSERT_EQ(DocEvent_OnCreateDc(printer, nullptr, &made), 1);
    ASSERT_NE(made, nullptr);
    const BYTE* tail = reinterpret_cast<const BYTE*>(made) + kDrvWorkingSize;
    auto u16 = [&](size_t at) { WORD v; std::memcpy(&v, tail + at, 2); return v; };
    auto u32 = [&](size_t at) { DWORD v; std::memcpy(&v, tail + at, 4); return v; };
    auto* job = reinterpret_cast<DrvDevmode*>(made);
    EXPECT_EQ(u16(0), 24);
    // The page record as PageRecord_Fill gives it for the job's own settings.
    WORD record[6] = {};
    EXPECT_EQ(PageRecord_Fill(printer, job, pd.get(), record), 1);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(u16(2 + 2 * i), record[i]) << i;
    EXPECT_EQ(u16(14), 0);
    EXPECT_EQ(u32(16), PaperList_UserFormsEnabled(description, pd.get()));
    EXPECT_EQ(u32(20), DWORD(Profile_ItemFlagBit1(270, description->cfgProfile)));
    Mem_Free(made);
}

TEST_F(AppDevmode, PageRecordNeedsItsSettingAndAForm) {
    struct Case {
        INT64 on;
        bool filled;
    } cases[] = {{0, false}, {1, true}};
    for (const Case& c : cases) {
        set(387, c.on);
        WORD record[6] = {};
        EXPECT_EQ(PageRecord_Fill(printer, dm.get(), pd.get(), record), 1);
        if (!c.filled) {
            for (WORD w : record) EXPECT_EQ(w, 0) << c.on;
            continue;
        }
        WORD form = 0;
        ASSERT_EQ(FormList_FindUsable(printer, dm->pub.dmPaperSize, &form), 1);
        WORD margins[4] = {};
        (void)PaperMargin_GetForForm(printer, form, int(get(463)), margins);
        EXPECT_EQ(record[0], dm->pub.dmPaperSize);
        EXPECT_EQ(record[1], form);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(record[2 + i], margins[i]) << i;
    }
}

TEST_F(AppDevmode, FormMarginsComeInTheirOrder) {
    constexpr WORD kForm = 9;
    const PaperMargin stored{{1, 2, 3, 4}};
    MarginTable* table = PaperMargin_Load(printer);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(PaperMargin_SetEntry(printer, table, kForm, &stored), kMarginOk);
    ASSERT_EQ(PaperMargin_Save(printer, table), kMarginOk);
    (void)PaperMargin_Free(table);
    WORD margins[4] = {};
    EXPECT_EQ(PaperMargin_GetForForm(printer, kForm, 0, margins), 0);
    EXPECT_EQ(std::vector<WORD>(margins, margins + 4), (std::vector<WORD>{3, 4, 1, 2}));
    // The user's stored margin comes first when asked for.
    WCHAR* path = nullptr;
    ASSERT_EQ(Ddd_GetRegistryPath(description->main, 0, &path), 0);
    const PaperMargin user{{5, 6, 7, 8}};
    ASSERT_EQ(PaperMargin_WriteValue(printer, description, path, kForm, &user), kMarginOk);
    EXPECT_EQ(PaperMargin_GetForForm(printer, kForm, 1, margins), 0);
    EXPECT_EQ(std::vector<WORD>(margins, margins + 4), (std::vector<WORD>{7, 8, 5, 6}));
    (void)PaperMargin_DeleteKey(printer, description, 1, path);
    Mem_Free(path);
    // Without a description nothing is known: 46 each.
    EXPECT_EQ(PaperMargin_GetForForm(nullptr, kForm, 0, margins), -1);
    EXPECT_EQ(std::vector<WORD>(margins, margins + 4), (std::vector<WORD>{46, 46, 46, 46}));
}

TEST_F(AppDevmode, JobWrapperGoesWhenTheJobCannotCarryIt) {
    struct Case {
        WORD id;
        INT64 value;
    } cases[] = {{334, 1}, {5203, 1}, {406, 1}, {286, 2}, {1296, 1}, {1297, 1}, {1298, 1},
                 {1299, 1}, {1300, 1}, {1301, 1}, {1332, 1}, {336, 1}, {339, 1}};
    const DrvDevmode savedDm = *dm;
    const PrinterDataBlock savedPd = *pd;
    set(1333, 1);
    EXPECT_EQ(Job_AdjustSettings(description, dm.get(), pd.get()), 1);
    EXPECT_EQ(get(1333), 1) << "nothing against it";
    for (const Case& c : cases) {
        *dm = savedDm;
        *pd = savedPd;
        set(1333, 1);
        set(c.id, c.value);
        EXPECT_EQ(Job_AdjustSettings(description, dm.get(), pd.get()), 1);
        EXPECT_EQ(get(1333), 0) << c.id;
    }
    // Locked by the configuration, it stays.
    CfgItem item{1333, 1, kCfgEnforced};
    CfgProfile locked{1, 0, &item, nullptr};
    CfgProfile* own = description->cfgProfile;
    description->cfgProfile = &locked;
    *dm = savedDm;
    *pd = savedPd;
    set(1333, 1);
    set(334, 1);
    EXPECT_EQ(Job_AdjustSettings(description, dm.get(), pd.get()), 1);
    description->cfgProfile = own;
    EXPECT_EQ(get(1333), 1);
}

}  // namespace
