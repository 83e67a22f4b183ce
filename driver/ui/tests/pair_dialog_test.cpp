// The pair dialog's value check over its page table and its template in the resource module: the
// shorter length may not pass the longer (the value warning when the shorter was typed, the range
// warning when the longer was), one warning at a time, and with inch display a typed value that
// displays as the stored one keeps the stored device value.
#include "devopts_fixture.h"

#include "constraint_resolve.h"
#include "ctl_edit.h"
#include "ctl_steps.h"
#include "drvhelpers.h"
#include "drvmem.h"
#include "option_cache.h"
#include "page_items.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "setting_pictures.h"
#include "wtext.h"

using namespace devopts_fixture;

namespace {

constexpr INT32 kPage = 55, kDialog = 3790, kShorter = 3791, kLonger = 3792;
constexpr WORD kIdShorter = 1863, kIdLonger = 1864;

INT_PTR CALLBACK quietDialog(HWND, UINT, WPARAM, LPARAM) { return 0; }

class PairDialog : public SheetOverPrinter {
protected:
    void SetUp() override {
        SheetOverPrinter::SetUp();
        if (HasFatalFailure()) return;
        info = PageItems_Find(kPage, -1);
        ASSERT_NE(info, nullptr);
        const PageDesc pages[] = {{kDialog, DlgProc_Page55, kPage, *info}};
        state.pageTable = PageTable_Create(pages, 1);
        ASSERT_NE(state.pageTable, nullptr);
        page = CreateDialogParamW(ResModule_Get(), MAKEINTRESOURCEW(kDialog), nullptr, quietDialog, 0);
        ASSERT_NE(page, nullptr);
        (void)SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(session));
        event.dialog = page;
        event.description = description;
        event.devmode = session->working.devmode;
        event.printerSettings = session->working.printerSettings;
        ASSERT_EQ(PageItems_Attach(page, &event, session, info->items, info->count), 1);
        attached = true;
    }
    void TearDown() override {
        plat::ui::clearMessageBoxCalls();
        if (attached) (void)PageItems_Release(&event, info->items, info->count);
        if (page) DestroyWindow(page);
        if (state.pageTable) (void)PageTable_Destroy(state.pageTable);
        state.pageTable = nullptr;
        state.unit = 0;
        SheetOverPrinter::TearDown();
    }
    const CtlItem* item(INT32 id) { return PageTable_FindItem(page, kPage, id); }
    void set(WORD id, UINT64 value) {
        WORD type = 0;
        INT32 size = 0;
        UINT64 old = 0;
        ASSERT_EQ(DrvDmaGetValue(id, event.devmode, event.printerSettings, &type, &size, &old), 0) << id;
        ASSERT_EQ(DrvDmaSetValue(id, event.devmode, event.printerSettings, type, size, &value), 0) << id;
    }
    void type(const char16_t* shorter, const char16_t* longer) {
        ASSERT_TRUE(SetDlgItemTextW(page, kShorter, shorter));
        ASSERT_TRUE(SetDlgItemTextW(page, kLonger, longer));
    }
    int check(INT32 edited, LONG* device) {
        return PairDlg_CheckEdit(&event, WM_COMMAND, item(edited), nullptr, device, nullptr);
    }
    std::u16string text(UINT id) {
        WCHAR s[256] = {};
        LoadStringW(ResModule_Get(), id, s, 256);
        return s;
    }
    // The model with the two lengths, copied where the spooler keeps drivers and opened.
    static DddHandle* openPairModel() {
        namespace fs = std::filesystem;
        fs::copy_file(M714E_PAIR_MODEL, model_fixture::hostDriverDir() / "M714EPAIR.DDD",
                      fs::copy_options::overwrite_existing);
        return Ddd_OpenPath((WString(model_fixture::kDriverDir) + WTEXT("M714EPAIR.DDD")).c_str());
    }
    // The sheet over the pair model, the two lengths in order, for the dialog run whole.
    DddHandle* sheetOverPairModel() {
        DddHandle* model = openPairModel();
        if (!model) return nullptr;
        state.description = model;
        state.permission = 1;
        set(kIdShorter, 500);
        set(kIdLonger, 900);
        return model;
    }
    INT_PTR runDialog() {
        return DialogBoxParamW(ResModule_Get(), MAKEINTRESOURCEW(kDialog), nullptr, DlgProc_Page55, LPARAM(session));
    }
    const PageItemInfo* info = nullptr;
    HWND page = nullptr;
    CtlEvent event{};
    bool attached = false;
};

TEST_F(PairDialog, TheShorterMayNotPassTheLonger) {
    const struct Case {
        const char16_t *shorter, *longer;
        INT32 edited;
        int result;
        UINT warning;  // 0 none
    } cases[] = {
        {u"50", u"40", kShorter, 2, 379},
        {u"50", u"40", kLonger, 2, 377},
        {u"40", u"50", kShorter, 1, 0},
        {u"40", u"40", kLonger, 1, 0},
        {u"4x", u"40", kShorter, 1, 0},  // a value the edit refuses is the edit's to tell
    };
    for (const Case& c : cases) {
        type(c.shorter, c.longer);
        plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
        LONG device = 400;
        EXPECT_EQ(check(c.edited, &device), c.result) << c.edited;
        std::vector<std::u16string> shown;
        for (const auto& call : plat::ui::messageBoxCalls()) shown.push_back(call.text);
        if (c.warning)
            EXPECT_EQ(shown, std::vector<std::u16string>{text(c.warning)});
        else
            EXPECT_TRUE(shown.empty());
    }
}

TEST_F(PairDialog, OneWarningAtATime) {
    type(u"50", u"40");
    int during = 0;
    plat::ui::ScriptedModalSteps steps({[&](HWND box) {
        LONG device = 400;
        during = check(kLonger, &device);
        (void)EndDialog(box, IDOK);
    }});
    plat::ui::clearMessageBoxCalls();
    LONG device = 500;
    EXPECT_EQ(check(kShorter, &device), 2);
    EXPECT_EQ(during, 2) << "refused at once while the warning is open";
    EXPECT_EQ(plat::ui::messageBoxCalls().size(), 1u);
}

TEST_F(PairDialog, InInchesADisplayOfTheStoredValueKeepsIt) {
    set(kIdShorter, 2100);
    set(kIdLonger, 2970);
    ASSERT_EQ(CtlItems_LoadValues(&event, info->items, info->count), 1);
    state.unit = 1;
    const LONG shown = Units_MmTenthsToInchHundredths(2100);
    const std::u16string same = [&] {
        const std::string s = std::to_string(shown);
        return std::u16string(s.begin(), s.end());
    }();
    type(same.c_str(), u"1200");
    LONG device = Units_InchHundredthsToMmTenths(shown);
    ASSERT_NE(device, 2100) << "the rounded conversion is another device value";
    EXPECT_EQ(check(kShorter, &device), 1);
    EXPECT_EQ(device, 2100);
    // Another display keeps its own conversion.
    const std::string next = std::to_string(shown + 1);
    type(std::u16string(next.begin(), next.end()).c_str(), u"1200");
    device = Units_InchHundredthsToMmTenths(shown + 1);
    const LONG converted = device;
    EXPECT_EQ(check(kShorter, &device), 1);
    EXPECT_EQ(device, converted);
}

// While the up-down steps an edit in inches (its kept text busy), the lower limit becomes the
// lower limit as inches show it and any other value stays; otherwise the limits clamp as before.
TEST_F(PairDialog, WhileItsUpDownStepsTheLowerLimitIsTheOneInchesShow) {
    ASSERT_EQ(PageItems_Release(&event, info->items, info->count), 1);
    attached = false;
    DddHandle* model = openPairModel();
    ASSERT_NE(model, nullptr);
    state.description = model;
    event.description = model;
    ASSERT_EQ(PageItems_Attach(page, &event, session, info->items, info->count), 1);
    attached = true;
    set(kIdShorter, 500);
    set(kIdLonger, 900);
    ASSERT_EQ(CtlItems_LoadValues(&event, info->items, info->count), 1);
    ASSERT_EQ(CtlItems_Refresh(&event, info->items, info->count), 1);
    LONG low = 0, high = 0;
    ASSERT_EQ(CtlItem_GetEditLimits(&event, item(kShorter), &low, &high), 1);
    ASSERT_EQ(low, 100);
    const LONG lowInInches = Units_InchHundredthsToMmTenths(Units_MmTenthsToInchHundredths(low));
    ASSERT_NE(lowInInches, low) << "10 mm has no exact inch form";
    state.unit = 1;
    auto* kept = static_cast<KeptEditText*>(Mem_Alloc(sizeof(KeptEditText)));
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(DlgStore_Add(kDlgStoreEdits, page, UINT64(kShorter), UINT64(reinterpret_cast<UINT_PTR>(page)), kept), 0);
    type(WTEXT("39"), WTEXT("354"));
    struct Case {
        const char* what;
        DWORD busy;
        LONG device, written;
    } cases[] = {
        {"stepping onto the lower limit", 1, 100, lowInInches},
        {"stepping elsewhere, below the limit", 1, 90, 90},
        {"stepping elsewhere", 1, 300, 300},
        {"typed below the limit: clamped", 0, 99, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kept->busy = c.busy;
        LONG device = c.device;
        EXPECT_EQ(check(kShorter, &device), 1);
        EXPECT_EQ(device, c.written);
    }
    CtlText_Discard(&event, item(kShorter));
    ASSERT_EQ(PageItems_Release(&event, info->items, info->count), 1);
    attached = false;
    state.description = description;
    event.description = description;
    Ddd_Close(model);
}

// The dialog run by its own procedure over a model with the two lengths: OK refused while the
// shorter passes the longer (the dialog stays, its warning once), then closed once they are in
// order and the paper size has no conflict.
TEST_F(PairDialog, OkClosesOnlyOverAcceptedValues) {
    DddHandle* model = sheetOverPairModel();
    ASSERT_NE(model, nullptr);
    bool stayed = false, enabled = false;
    std::vector<std::u16string> shown;
    plat::ui::ScriptedModalSteps steps({[&](HWND own) {
        enabled = IsWindowEnabled(GetDlgItem(own, kShorter)) != FALSE;
        (void)SetDlgItemTextW(own, kShorter, u"950");
        {
            plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
            (void)plat::ui::testing::click(GetDlgItem(own, 1092));
            stayed = IsWindowVisible(own) != FALSE;
            for (const auto& call : plat::ui::messageBoxCalls()) shown.push_back(call.text);
        }
        (void)SetDlgItemTextW(own, kShorter, u"600");
        (void)plat::ui::testing::click(GetDlgItem(own, 1092));
    }});
    const INT_PTR result = runDialog();
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(stayed) << "refused: the dialog stays";
    EXPECT_EQ(shown, std::vector<std::u16string>{text(379)});
    EXPECT_EQ(result, 1) << "accepted: OK ended the dialog";
    WORD type = 0;
    INT32 size = 0;
    UINT64 value = 0;
    ASSERT_EQ(DrvDmaGetValue(kIdShorter, event.devmode, event.printerSettings, &type, &size, &value), 0);
    EXPECT_EQ(value, 600u);
    state.description = description;
    Ddd_Close(model);
}

// OK over a paper size the description's rules put in conflict (an envelope from the second
// tray): the dialog stays, with nothing asked or told and nothing written, since the paper is
// the one already chosen; with the conflict gone the same OK ends it.
TEST_F(PairDialog, OkStaysOpenWhileThePaperSizeIsInConflict) {
    constexpr WORD kIdPaperSize = 8, kIdSource = 13;
    constexpr UINT64 kEnvelope = 20, kSecondTray = 2, kMultipurposeTray = 4;
    constexpr WORD kNotJudged = 0xFFFF;
    DddHandle* model = sheetOverPairModel();
    ASSERT_NE(model, nullptr);
    set(kIdPaperSize, kEnvelope);
    set(kIdSource, kSecondTray);
    const auto conflictKind = [&] {
        WORD type = 0;
        INT32 size = 0;
        UINT64 paper = 0;
        EXPECT_EQ(DrvDmaGetValue(kIdPaperSize, event.devmode, event.printerSettings, &type, &size, &paper), 0);
        ConflictText record{};
        const WORD r = Constraint_Resolve(0, state.printer, model, event.devmode, event.printerSettings, nullptr,
                                          kIdPaperSize, type, &paper, &record, nullptr, 0);
        const WORD kind = r == 0 ? record.kind : kNotJudged;
        (void)ConflictText_Free(&record);
        return kind;
    };
    const WORD before = conflictKind();
    ASSERT_NE(before, kNotJudged);
    EXPECT_NE(before, 0) << "the rules put the envelope from the second tray in conflict";
    bool stayed = false, nestedOpened = false;
    WORD afterRefusal = 0;
    std::vector<WString> shown;
    UINT64 sourceAfterRefusal = 0;
    plat::ui::ScriptedModalSteps steps({
        [&](HWND own) {
            {
                plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
                (void)plat::ui::testing::click(GetDlgItem(own, 1092));
                stayed = IsWindowVisible(own) != FALSE;
                for (const auto& call : plat::ui::messageBoxCalls()) shown.push_back(call.text);
            }
            afterRefusal = conflictKind();
            WORD type = 0;
            INT32 size = 0;
            (void)DrvDmaGetValue(kIdSource, event.devmode, event.printerSettings, &type, &size, &sourceAfterRefusal);
            set(kIdSource, kMultipurposeTray);
            (void)plat::ui::testing::click(GetDlgItem(own, 1092));
        },
        // Any dialog the refused OK would open takes this step.
        [&](HWND other) {
            nestedOpened = true;
            (void)EndDialog(other, IDCANCEL);
        },
    });
    const INT_PTR result = runDialog();
    EXPECT_TRUE(stayed) << "refused while the paper size is in conflict: the dialog stays";
    EXPECT_TRUE(shown.empty()) << "the conflict is the sheet's to show, not this OK's";
    EXPECT_FALSE(nestedOpened);
    EXPECT_EQ(afterRefusal, before) << "the refused OK resolved nothing";
    EXPECT_EQ(sourceAfterRefusal, kSecondTray) << "and changed no setting";
    EXPECT_EQ(conflictKind(), 0) << "the multipurpose tray takes envelopes";
    EXPECT_EQ(result, 1) << "with the conflict gone OK ended the dialog";
    state.description = description;
    Ddd_Close(model);
}

}  // namespace
