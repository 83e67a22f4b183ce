// A property-sheet session made for the M714e printer: the user papers' sizes from their spooler
// forms, the forms added for the description's papers, and a private-data file that vanished.
#include <gtest/gtest.h>
#include <winspool.h>

#include <cstring>
#include <string>

#include "constraint_fixture.h"
#include "ddd_records.h"
#include "drvdma.h"
#include "drvservices.h"
#include "module_paths.h"
#include "res_strings.h"
#include "setting_ids.h"
#include "setting_names.h"
#include "sheet_session.h"
#include "sheet_state.h"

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

}  // namespace
