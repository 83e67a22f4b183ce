// A property-sheet session made for the M714e printer: the user papers' sizes from their spooler
// forms, the forms added for the description's papers, and a private-data file that vanished.
#include <gtest/gtest.h>
#include <compstui.h>
#include <winddiui.h>
#include <winspool.h>

#include <cstring>
#include <string>

#include "constraint_fixture.h"
#include "ddd_records.h"
#include "drvdma.h"
#include "drvmem.h"
#include "drvservices.h"
#include "favorite_set.h"
#include "module_paths.h"
#include "printer_store.h"
#include "res_strings.h"
#include "setting_ids.h"
#include "setting_names.h"
#include "sheet_session.h"
#include "sheet_state.h"
#include "wtext.h"

using namespace constraint_fixture;

namespace {

constexpr WORD kSlotWidth = 5889, kSlotLength = 5909;

struct FormSeen {
    bool found = false;
    DWORD flags = 0;
    SIZEL size{};
    RECTL area{};
};

FormSeen formOf(HANDLE printer, const char16_t* name) {
    FormSeen seen;
    DWORD needed = 0;
    (void)GetFormW(printer, const_cast<LPWSTR>(name), 1, nullptr, 0, &needed);
    if (!needed) return seen;
    std::vector<BYTE> buffer(needed);
    if (!GetFormW(printer, const_cast<LPWSTR>(name), 1, buffer.data(), needed, &needed)) return seen;
    const auto* form = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
    seen = FormSeen{true, form->Flags, form->Size, form->ImageableArea};
    return seen;
}

class SheetSession : public ModelSettings {
protected:
    void TearDown() override {
        UiSession_Destroy(session);
        ModelSettings::TearDown();
    }
    INT64 slotValue(WORD id) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 v = 0;
        EXPECT_EQ(DrvDmaGetValue(id, session->working.devmode, session->working.printerSettings, &kind, &size, &v), 0) << id;
        return INT64(v);
    }
    UiSession* session = nullptr;
};

TEST_F(SheetSession, UserPapersTakeTheirFormsSizes) {
    // Custom3 is the third user paper's form: 100 x 148 mm.
    WCHAR name[kCustomPaperNameUnits] = {};
    Module_InitPaths(GetModuleHandleW(nullptr), nullptr);
    ASSERT_EQ(ResString_CustomPaperName(2, name), 1);
    FORM_INFO_1W form{};
    form.Flags = FORM_USER;
    form.pName = name;
    form.Size = {100000, 148000};
    form.ImageableArea = {0, 0, 100000, 148000};
    ASSERT_TRUE(AddFormW(printer, 1, reinterpret_cast<BYTE*>(&form)));
    session = UiSession_Create(printer, nullptr, 0);
    ASSERT_NE(session, nullptr);
    for (WORD slot = 0; slot < 20; ++slot) {
        const INT64 width = slot == 2 ? 1000 : 2100, length = slot == 2 ? 1480 : 2970;
        EXPECT_EQ(slotValue(WORD(kSlotWidth + slot)), width) << slot;
        EXPECT_EQ(slotValue(WORD(kSlotLength + slot)), length) << slot;
    }
    ASSERT_NE(session->sheetState, nullptr);
    EXPECT_EQ(session->sheetState->printer, printer);
    EXPECT_EQ(std::u16string(session->sheetState->printerName), printer_fixture::kPrinter);
    EXPECT_NE(session->sheetState->registryPath, nullptr);
    EXPECT_NE(session->sheetState->portName, nullptr);
    EXPECT_TRUE(SettingsSet_IsValid(&session->initial));
}

TEST_F(SheetSession, MissingFormsAreAddedForTheDescriptionsPapers) {
    ASSERT_EQ(DrvUi_AddMissingForms(printer, description), 1);
    Module_InitPaths(GetModuleHandleW(nullptr), nullptr);
    WCHAR name[kCustomPaperNameUnits] = {};
    ASSERT_EQ(ResString_CustomPaperName(0, name), 1);
    const FormSeen custom = formOf(printer, name);
    ASSERT_TRUE(custom.found);
    EXPECT_EQ(custom.flags, DWORD(FORM_PRINTER));
    EXPECT_EQ(custom.size.cx, 210000);
    EXPECT_EQ(custom.size.cy, 297000);
    // Every other paper that is not a built-in form now has a printer form with its record's
    // size and margins; the custom paper 256 gets none.
    for (WORD n = 1;; ++n) {
        DddValue* record = nullptr;
        if (Ddd_GetRecordById(0, description->main, description->secondary, kDddKindPaper, n, &record) || !record) break;
        const auto* paper = reinterpret_cast<const DddPaper*>(record);
        if (paper->head.id != 256 && !Setting_IsPaperSizeId(paper->head.id) && paper->name && !FormList_IsEnabled(printer, n)) {
            const FormSeen seen = formOf(printer, paper->name);
            EXPECT_TRUE(seen.found) << n;
            if (seen.found && seen.flags == FORM_PRINTER) {
                const LONG w = LONG(paper->slots[0][0].a) * 100, h = LONG(paper->slots[0][0].b) * 100;
                EXPECT_EQ(seen.size.cx, w) << n;
                EXPECT_EQ(seen.size.cy, h) << n;
                EXPECT_EQ(seen.area.left, LONG(paper->slots[1][0].a) * 100) << n;
                EXPECT_EQ(seen.area.top, LONG(paper->slots[1][1].b) * 100) << n;
                EXPECT_EQ(seen.area.right, w - LONG(paper->slots[1][1].a) * 100) << n;
                EXPECT_EQ(seen.area.bottom, h - LONG(paper->slots[1][0].b) * 100) << n;
            }
        }
        (void)DddValue_Free(&record, -1);
    }
    EXPECT_EQ(DrvUi_AddMissingForms(printer, nullptr), 0);
}

TEST_F(SheetSession, AVanishedPrivateDataFileLoadsFromTheStoreAndIsNoLongerNamed) {
    setText(kFidDocPropFile, u"C:\\gone\\private.dat");
    auto* input = reinterpret_cast<DEVMODEW*>(dm.get());
    session = UiSession_Create(printer, input, 0);
    ASSERT_NE(session, nullptr);
    const auto* file = reinterpret_cast<const WCHAR*>(UINT_PTR(
        DrvDmaGetNumber(session->working.devmode, session->working.printerSettings, kFidDocPropFile, 6)));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::u16string(file), u"");
}

// The sheet function's reasons for each kind: the sheet flags and permission INIT gives the sheet
// state, the header GET_INFO_HEADER fills, and DESTROY ending the session.
TEST_F(SheetSession, ReasonsByKind) {
    Module_InitPaths(GetModuleHandleW(nullptr), nullptr);
    const std::u16string longName(300, u'n');
    struct Case {
        WORD kind;
        DWORD mode;        // the document header's fMode, or the device header's Flags
        DWORD permission;
        WORD sheetFlags;
        WORD headerFlags;
        ULONG_PTR icon;
    };
    const Case cases[] = {
        {kSheetDocument, 0, 1, 0x21, 6, 64082},    {kSheetDocument, 0x20, 0, 0x21, 6, 64082},
        {kSheetDocument, 0x60, 0, 0x11, 6, 64082}, {kSheetDocument, 0x40, 1, 0x11, 6, 64082},
        {kSheetDevice, 0, 1, 0x12, 6, 64082},      {kSheetDevice, DPS_NOPERMISSION, 0, 0x12, 6, 64082},
        {kSheetJob, 0, 1, 4, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.kind << " " << c.mode);
        DOCUMENTPROPERTYHEADER document{sizeof document, 0, printer, const_cast<LPWSTR>(longName.c_str()), nullptr,
                                        nullptr, 0, c.mode};
        DEVICEPROPERTYHEADER device{sizeof device, WORD(c.mode), printer, const_cast<LPWSTR>(longName.c_str())};
        const void* header = c.kind == kSheetDevice ? static_cast<const void*>(&device) : &document;
        PROPSHEETUI_INFO info{};
        info.cbSize = sizeof info;
        info.Reason = PROPSHEETUI_REASON_INIT;
        ASSERT_EQ(PropSheetUi_Dispatch(c.kind, &info, 0, header, nullptr), 1);
        auto* made = reinterpret_cast<UiSession*>(info.UserData);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->sheetState->permission, c.permission);
        EXPECT_EQ(made->sheetState->sheetFlags, c.sheetFlags);
        EXPECT_NE(made->sheetState->description, nullptr);

        PROPSHEETUI_INFO_HEADER sheet{};
        sheet.cbSize = sizeof sheet;
        info.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
        ASSERT_EQ(PropSheetUi_Dispatch(c.kind, &info, LPARAM(&sheet), header, nullptr), 1);
        EXPECT_EQ(sheet.Flags, c.headerFlags);
        EXPECT_EQ(sheet.IconID, c.icon);
        WCHAR prefix[128] = {};
        (void)LoadStringW(ResModule_Get(), 5098, prefix, 128);
        ASSERT_NE(sheet.pTitle, nullptr);
        EXPECT_EQ(std::u16string(sheet.pTitle), (std::u16string(prefix) + longName).substr(0, 127));

        info.Reason = PROPSHEETUI_REASON_SET_RESULT;
        EXPECT_EQ(PropSheetUi_Dispatch(c.kind, &info, 0, header, nullptr), 0);
        info.Reason = PROPSHEETUI_REASON_DESTROY;
        EXPECT_EQ(PropSheetUi_Dispatch(c.kind, &info, 0, header, nullptr), 1);
        EXPECT_EQ(info.UserData, 0u);
    }
}

// The sheet's favourites live from its start to its end; the settings it reported are kept as
// favourite 2 then, and a sheet that reported nothing keeps none.
TEST_F(SheetSession, FavouritesLiveWithTheSheetAndItsResultIsKept) {
    Module_InitPaths(GetModuleHandleW(nullptr), nullptr);
    for (DWORD reported : {0u, 1u}) {
        SCOPED_TRACE(reported);
        DOCUMENTPROPERTYHEADER document{sizeof document, 0, printer, const_cast<LPWSTR>(WTEXT("M714e")), nullptr,
                                        nullptr, 0, 0};
        PROPSHEETUI_INFO info{};
        info.cbSize = sizeof info;
        info.Reason = PROPSHEETUI_REASON_INIT;
        ASSERT_EQ(PropSheetUi_Dispatch(kSheetDocument, &info, 0, &document, nullptr), 1);
        auto* made = reinterpret_cast<UiSession*>(info.UserData);
        FavoriteSet* set = nullptr;
        EXPECT_EQ(SheetState_GetFavorites(made->sheetState, &set), 1);
        EXPECT_NE(set, nullptr);
        made->sheetState->resultFlag = reported;
        info.Reason = PROPSHEETUI_REASON_DESTROY;
        EXPECT_EQ(PropSheetUi_Dispatch(kSheetDocument, &info, 0, &document, nullptr), 1);
        void* data = nullptr;
        DWORD size = 0;
        const int found =
            UserReg_QueryValue(printer, description, &data, &size, WTEXT("Favorite\\UserSel02"), WTEXT("DEVMODE"));
        Mem_Free(data);
        EXPECT_EQ(found == 0, reported == 1);
    }
}

TEST_F(SheetSession, AFailedInitLeavesNothing) {
    DOCUMENTPROPERTYHEADER document{sizeof(DOCUMENTPROPERTYHEADER), 0, nullptr, const_cast<LPWSTR>(u"x"), nullptr,
                                    nullptr, 0, 0};
    PROPSHEETUI_INFO info{};
    info.Reason = PROPSHEETUI_REASON_INIT;
    EXPECT_EQ(PropSheetUi_Dispatch(kSheetDocument, &info, 0, &document, nullptr), -1);  // no printer
    EXPECT_EQ(info.UserData, 0u);
    EXPECT_EQ(PropSheetUi_Dispatch(kSheetDocument, &info, 0, nullptr, nullptr), -1);
    info.Reason = 7;
    EXPECT_EQ(PropSheetUi_Dispatch(kSheetDocument, &info, 0, &document, nullptr), -1);
    EXPECT_EQ(UiSession_Create(nullptr, nullptr, 0), nullptr);
}

}  // namespace
