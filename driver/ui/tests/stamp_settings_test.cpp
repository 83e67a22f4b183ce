// Stamps between their stored records and the settings over a sheet of the M714e: the record's
// layout, and a stamp's settings through its record and the printer's store back to the same
// settings.
#include "devopts_fixture.h"

#include <cstddef>
#include <algorithm>
#include <cstring>

#include "ctl_event.h"
#include "ctl_state.h"
#include "drvdma.h"
#include "drvmem.h"
#include "stamp_page_sheet.h"
#include "stamp_preview.h"
#include "stamp_settings.h"
#include "stamps.h"
#include "wtext.h"

using namespace devopts_fixture;

static_assert(offsetof(StampRecord, name) == 0 && sizeof(StampRecord::name) == 66);
static_assert(offsetof(StampRecord, text) == 66 && sizeof(StampRecord::text) == 130);
static_assert(offsetof(StampRecord, n1) == 196 && offsetof(StampRecord, n2) == 200);  // colour, its code
static_assert(offsetof(StampRecord, n3) == 204 && offsetof(StampRecord, n4) == 208);  // pale, frame
static_assert(offsetof(StampRecord, n5) == 210 && offsetof(StampRecord, n6) == 212);  // position, repeat
static_assert(offsetof(StampRecord, font) == 216 && offsetof(StampRecord, closing) == 308);  // font, scale
static_assert(kStampPathOffset == 310 && sizeof(StampRecord) - kStampPathOffset == 522);
static_assert(sizeof(StampRecord) == 832);

namespace {

constexpr WORD kIdColourCode = 300;

class StampSettings : public SheetOverPrinter {
protected:
    void SetUp() override {
        SheetOverPrinter::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(Dlg_GetDevmodePair(dialog, &devmode, &settings), 1);
    }
    void TearDown() override {
        for (const WString& n : stored) (void)Stamp_Delete(printer, n.c_str(), description);
        SheetOverPrinter::TearDown();
    }
    void setNumber(WORD id, LONG v) { stamp_sheet::setNumber(devmode, settings, id, v); }
    void setText(WORD id, LPCWSTR text) { stamp_sheet::setText(devmode, settings, id, text); }
    StampRecord record() {
        StampRecord r{};
        EXPECT_EQ(StampRecord_FromSettings(dialog, description, devmode, settings, &r), 1);
        return r;
    }
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    std::vector<WString> stored;
};

// Every field of the record in its place, and the record through the store back into the
// settings as it was.
TEST_F(StampSettings, SettingsToTheStoreAndBackAreEqual) {
    setText(stamp_id::kName, WTEXT("Copy"));
    setText(stamp_id::kText, WTEXT("COPY 7"));
    setNumber(stamp_id::kColour, RGB(10, 20, 30));
    setNumber(kIdColourCode, 8);
    setNumber(stamp_id::kPale, 1);
    setNumber(stamp_id::kFrame, kFrameRound);
    setNumber(stamp_id::kPosition, 0x303);
    setNumber(stamp_id::kRepeat, 1);
    setNumber(stamp_id::kScale, 750);
    setText(stamp_id::kImagePath, WTEXT(""));
    const StampRecord first = record();
    EXPECT_EQ(WString(first.name), WString(WTEXT("Copy")));
    EXPECT_EQ(WString(first.text), WString(WTEXT("COPY 7")));
    EXPECT_EQ(first.n1, DWORD(RGB(10, 20, 30)));
    EXPECT_EQ(first.n2, 8);
    EXPECT_EQ(first.n3, 1u);
    EXPECT_EQ(first.n4, kFrameRound);
    EXPECT_EQ(first.n5, 0x303);
    EXPECT_EQ(first.n6, 1u);
    EXPECT_EQ(first.closing, 750);
    ASSERT_EQ(Stamp_Write(printer, &first, description), kStampOk);
    stored.push_back(first.name);
    // Other settings between, then the stored stamp loaded again.
    setText(stamp_id::kName, WTEXT("Other"));
    setText(stamp_id::kText, WTEXT("OTHER"));
    setNumber(stamp_id::kPosition, 0x101);
    setNumber(stamp_id::kScale, 1000);
    ASSERT_EQ(StampRecord_ToSettings(WTEXT("Copy"), dialog, kStampLoadStored, description, devmode, settings), 0);
    const StampRecord again = record();
    EXPECT_EQ(std::memcmp(&first, &again, sizeof first), 0);
}

TEST_F(StampSettings, AnImagePathFillsTheRecordsEnd) {
    WCHAR path[kStampPathChars] = {};
    for (size_t i = 0; i + 1 < kStampPathChars; ++i) path[i] = WCHAR('a' + i % 26);
    setText(stamp_id::kName, WTEXT("Logo"));
    setText(stamp_id::kText, WTEXT(""));
    setText(stamp_id::kImagePath, path);
    const StampRecord r = record();
    const auto* at = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(&r) + kStampPathOffset);
    EXPECT_EQ(WString(at), WString(path));
    EXPECT_EQ(at[kStampPathChars - 1], 0);
}

TEST_F(StampSettings, BlankMissingAndBuiltinLoads) {
    setText(stamp_id::kName, WTEXT("Kept"));
    setText(stamp_id::kText, WTEXT("KEPT"));
    const StampRecord kept = record();
    ASSERT_EQ(Stamp_Write(printer, &kept, description), kStampOk);
    stored.push_back(kept.name);
    EXPECT_EQ(StampRecord_ToSettings(WTEXT("Not stored"), dialog, kStampLoadStored, description, devmode, settings),
              kStampLoadMissing);
    ASSERT_EQ(StampRecord_ToSettings(WTEXT("Kept"), dialog, kStampLoadBlank, description, devmode, settings), 0);
    const StampRecord blank = record();
    EXPECT_EQ(blank.name[0], 0);
    EXPECT_EQ(blank.text[0], 0);
    ASSERT_EQ(StampRecord_ToSettings(nullptr, dialog, kStampLoadBuiltin, description, devmode, settings), 0);
    const StampRecord builtin = record();
    EXPECT_EQ(builtin.name[0], 0) << "the built-in default";
    EXPECT_NE(builtin.font.lfFaceName[0], 0);
    EXPECT_EQ(StampRecord_ToSettings(WTEXT("Kept"), nullptr, kStampLoadStored, description, devmode, settings),
              kStampLoadMissing) << "no sheet";
}

// A stamp change names every stamp setting after what the event held.
TEST(StampIds, AppendedAfterTheChangedOnes) {
    CtlEvent event{};
    const WORD before[] = {8};
    ASSERT_EQ(CtlEvent_AppendIds(&event, before, 1), 1);
    ASSERT_EQ(StampIds_AppendChanged(&event), 1);
    std::vector<WORD> ids;
    for (const WORD* id = event.idList; id && *id; ++id) ids.push_back(*id);
    Mem_Free(event.idList);
    ASSERT_EQ(ids.size(), 28u);
    EXPECT_EQ(ids.front(), 8);
    EXPECT_EQ(ids[1], 297);
    for (WORD id : {299, 301, 1855, 1287, 302, 303, 1288, 300, 304, 305, 319, 1856, 1857})
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
}

}  // namespace
