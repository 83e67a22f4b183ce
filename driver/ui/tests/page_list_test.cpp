// The sheets' page lists over the M714e (job language kind 4) and over descriptions of job
// language kind 2 and of a device without colour: the pages in list order by sheet kind, the
// variants the settings and capabilities choose, the property-sheet page records with their
// titles, and every control of a page's item table in the page's dialog template of the
// resource module.
#include "devopts_fixture.h"

#include <filesystem>
#include <vector>

#include "ctl_walk.h"
#include "ddd_facts.h"
#include "fax_page.h"
#include "number_list.h"
#include "page_items.h"
#include "page_list.h"
#include "page_one.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "quality_pages.h"
#include "res_strings.h"
#include "setting_names.h"
#include "settings_list.h"
#include "sheet_session.h"
#include "stamp_list_page.h"
#include "test_python.h"

using namespace devopts_fixture;

namespace {

constexpr DWORD kCapSecureSetup = 0x2000000;

using Pages = std::vector<INT32>;

Pages concat(std::initializer_list<Pages> parts) {
    Pages all;
    for (const Pages& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

const Pages kLayoutSubs = {20, 35, 36, 53, 40, 21, 37, 48, 10, 41, 22, 42, 44, 43, 55};
// The layout page's sub pages in settings class three, which the M714e's description is of.
const Pages kLayoutSubsClassThree = {35, 36, 21, 37, 48, 10, 41, 22, 42, 44, 43, 55};

class PageLists : public SheetOverPrinter {
protected:
    void TearDown() override {
        (void)SheetState_FreeStrings(&state);
        for (DddHandle* model : models) Ddd_Close(model);
        state.description = description;
        SheetOverPrinter::TearDown();
    }
    // A test description installed beside the model, open for the case.
    DddHandle* openModel(const char* path, const char16_t* file) {
        namespace fs = std::filesystem;
        fs::copy_file(path, model_fixture::hostDriverDir() / fs::path(file), fs::copy_options::overwrite_existing);
        DddHandle* model = Ddd_OpenPath((std::u16string(model_fixture::kDriverDir) + file).c_str());
        EXPECT_NE(model, nullptr) << path;
        if (model) models.push_back(model);
        return model;
    }
    DddHandle* kindTwo() { return openModel(M714E_PAGES_MODEL, u"M714EPAGES.DDD"); }
    DddHandle* mono() { return openModel(M714E_PAGES_MONO_MODEL, u"M714EMONO.DDD"); }

    // The page indexes of the sheet's list, and each page's dialog template (0 without one).
    Pages list(WORD sheetKind, BOOL flag, std::vector<INT32>* dialogs = nullptr) {
        int count = 0;
        const PageDescriptor** pages = PageList_Build(session->working.devmode, session->working.printerSettings,
                                                      sheetKind, &state, &count, flag, 4);
        EXPECT_NE(pages, nullptr);
        if (!pages) return {};
        EXPECT_EQ(PageList_Fill(session->working.devmode, session->working.printerSettings, sheetKind, &state, pages,
                                flag, 4),
                  1);
        Pages indexes;
        for (int i = 0; i < count; ++i) {
            EXPECT_NE(pages[i], nullptr) << "entry " << i << " of " << count;
            if (!pages[i]) continue;
            indexes.push_back(pages[i]->pageIndex);
            if (dialogs) dialogs->push_back(pages[i]->dialog ? pages[i]->dialog->templateId : 0);
        }
        Mem_Free(pages);
        return indexes;
    }
    void setFinisher(UINT64 option) {
        WORD type = 0;
        INT32 size = 0;
        UINT64 old = 0;
        DrvDevmode* dm = session->working.devmode;
        PrinterDataBlock* pd = session->working.printerSettings;
        ASSERT_EQ(DrvDmaGetValue(kFidOptionFinisher, dm, pd, &type, &size, &old), 0);
        ASSERT_EQ(DrvDmaSetValue(kFidOptionFinisher, dm, pd, type, size, &option), 0);
    }
    std::vector<DddHandle*> models;
};

TEST_F(PageLists, PagesInListOrderBySheetAndDescriptionKind) {
    DddHandle* kind2 = kindTwo();
    ASSERT_NE(kind2, nullptr);
    const Pages faxGroup = {0, 56, 34, 57};
    const Pages preferences =
        concat({{1}, kLayoutSubs, {3, 11, 26, 27, 17, 18, 19, 25, 50, 51, 13, 4, 8}});
    const Pages preferences34 = concat({{1}, kLayoutSubsClassThree, {3, 11, 26, 27, 2, 16, 14, 29, 28, 39, 13, 4, 8}});
    const struct Case {
        DddHandle* over;
        WORD sheetKind;
        BOOL flag;
        Pages pages;
    } cases[] = {
        {kind2, 2, TRUE, concat({faxGroup, preferences})},
        {kind2, 2, FALSE, preferences},
        {description, 2, TRUE, preferences34},
        {description, 2, FALSE, preferences34},
        {kind2, 1, TRUE, {5, 23, 24, 6}},
        {description, 1, FALSE, {5, 23, 24, 6}},
        {kind2, 4, TRUE, faxGroup},
        {description, 4, FALSE, faxGroup},
    };
    for (const Case& c : cases) {
        state.description = c.over;
        EXPECT_EQ(list(c.sheetKind, c.flag), c.pages) << "sheet " << c.sheetKind << " flag " << c.flag
                                                      << (c.over == kind2 ? " kind 2" : " kind 4");
    }
    int count = 7;
    EXPECT_EQ(PageList_Build(session->working.devmode, session->working.printerSettings, 3, &state, &count, TRUE, 4),
              nullptr);
    EXPECT_EQ(PageList_Build(session->working.devmode, session->working.printerSettings, 2, nullptr, &count, TRUE, 4),
              nullptr);
}

TEST_F(PageLists, VariantsBySettingsClassEntryFiveKindAndCapability) {
    std::vector<INT32> dialogs;
    // Without the description's class-three capability, the M714e's sheets pass their kind-3/4
    // flag to the settings class.
    const DWORD classThree = DWORD(1) << (kCapSettingsClassThree - 32);
    state.capabilities[1] &= ~classThree;
    setFinisher(3);
    EXPECT_EQ(list(2, FALSE, &dialogs),
              concat({{1, 20, 35, 36, 53, 40, 21, 37, 48, 10, 41, 22, 42, 44, 43, 54, 55},
                      {3, 11, 26, 27, 2, 16, 14, 29, 28, 39, 13, 4, 8}}));
    EXPECT_EQ(dialogs.front(), 3856);
    setFinisher(1);
    dialogs.clear();
    EXPECT_EQ(list(2, FALSE, &dialogs).size(), 1u + kLayoutSubs.size() + 13u);
    EXPECT_EQ(dialogs.front(), 518);

    state.capabilities[1] |= classThree;
    dialogs.clear();
    EXPECT_EQ(list(2, FALSE, &dialogs), concat({{1, 35, 36, 21, 37, 48, 10, 41, 22, 42, 44, 43, 55},
                                                {3, 11, 26, 27, 2, 16, 14, 29, 28, 39, 13, 4, 8}}));
    EXPECT_EQ(dialogs.front(), 580);
    state.capabilities[1] &= ~(DWORD(1) << (kCapSettingsClassThree - 32));

    state.capabilities[0] |= kCapSecureSetup;
    dialogs.clear();
    EXPECT_EQ(list(1, FALSE, &dialogs), (Pages{46, 47, 23, 24, 6}));
    EXPECT_EQ(dialogs, (std::vector<INT32>{3580, 0, 0, 0, 503}));
    state.capabilities[0] &= ~kCapSecureSetup;

    DddHandle* colourless = mono();
    ASSERT_NE(colourless, nullptr);
    state.description = colourless;
    dialogs.clear();
    const Pages pages = list(2, FALSE, &dialogs);
    const Pages expected = concat({{1}, kLayoutSubs, {3, 17, 18, 19, 25, 50, 51, 13, 4, 8}});
    EXPECT_EQ(pages, expected);
    EXPECT_EQ(dialogs[1 + kLayoutSubs.size()], 2561) << "no sub pages";
}

TEST_F(PageLists, ATwentyFirstGroupIsRefusedWithItsMessage) {
    const PageDescriptor page{13, 504, nullptr};
    std::vector<const PageDescriptor*> candidates(21, &page);
    const PageDescriptor* groups[kMostPageGroups] = {};
    int count = 0;
    plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
    EXPECT_EQ(PageList_TakeGroups(candidates.data(), 21, 4, &count, groups), 0);
    EXPECT_EQ(count, 20);
    const auto calls = plat::ui::messageBoxCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, u"Tab's number is too large.\n");
    EXPECT_EQ(calls[0].caption, u"local_SetWndInfoList error!");
    EXPECT_EQ(calls[0].owner, nullptr);
    plat::ui::clearMessageBoxCalls();
    EXPECT_EQ(PageList_TakeGroups(candidates.data(), 20, 4, &count, groups), 1);
    EXPECT_EQ(count, 20);
    // A group of page 52 counts only for job language kind 4.
    const PageDescriptor jobLanguage{52, -1, nullptr};
    const PageDescriptor* two[] = {&page, &jobLanguage};
    EXPECT_EQ(PageList_TakeGroups(two, 2, 2, &count, groups), 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(PageList_TakeGroups(two, 2, 4, &count, groups), 1);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(plat::ui::messageBoxCalls().empty());
}

TEST_F(PageLists, PageRecordsCarryHelpAndTheirTitles) {
    DddHandle* kind2 = kindTwo();
    ASSERT_NE(kind2, nullptr);
    const struct Case {
        DddHandle* over;
        WORD sheetKind;
        std::vector<INT32> templates;
        INT32 titled;  // the template with a title string, 0 none
    } cases[] = {
        {kind2, 1, {501, 503}, 503},
        {description, 1, {501, 503}, 0},
        {kind2, 2, {4000, 518, 2231, 538, 504}, 0},
        {description, 2, {580, 2231, 566, 504}, 0},
    };
    for (const Case& c : cases) {
        state.description = c.over;
        int count = 0;
        const PageDescriptor** pages = PageList_Build(session->working.devmode, session->working.printerSettings,
                                                      c.sheetKind, &state, &count, TRUE, 4);
        ASSERT_NE(pages, nullptr);
        ASSERT_EQ(PageList_Fill(session->working.devmode, session->working.printerSettings, c.sheetKind, &state,
                                pages, TRUE, 4),
                  1);
        int n = 0;
        PROPSHEETPAGEW* records = PropPages_Build(pages, &state, count, &n);
        ASSERT_NE(records, nullptr);
        ASSERT_EQ(n, int(c.templates.size()));
        for (int i = 0; i < n; ++i) {
            const PROPSHEETPAGEW& r = records[i];
            const INT32 id = c.templates[size_t(i)];
            EXPECT_EQ(r.dwSize, 96u);
            EXPECT_EQ(INT32(reinterpret_cast<UINT_PTR>(r.pszTemplate)), id);
            EXPECT_NE(r.pfnDlgProc, nullptr);
            EXPECT_TRUE(r.dwFlags & PSP_HASHELP);
            if (id == c.titled) {
                EXPECT_EQ(r.dwFlags, DWORD(PSP_HASHELP | PSP_USETITLE));
                EXPECT_EQ(reinterpret_cast<UINT_PTR>(r.pszTitle), 4623u);
            } else if (id == 538) {
                EXPECT_EQ(r.dwFlags, DWORD(PSP_HASHELP | PSP_USETITLE));
                ASSERT_NE(state.strings, nullptr);
                EXPECT_EQ(state.strings[0], r.pszTitle) << "kept in the strings array";
                EXPECT_EQ(std::u16string(r.pszTitle), u"Finishing");
                EXPECT_EQ(state.strings[1], nullptr);
            } else {
                EXPECT_EQ(r.dwFlags, DWORD(PSP_HASHELP)) << id;
                EXPECT_EQ(r.pszTitle, nullptr);
            }
        }
        Mem_Free(records);
        Mem_Free(pages);
        EXPECT_EQ(SheetState_FreeStrings(&state), 1);
        EXPECT_EQ(state.strings, nullptr);
    }
    int n = 5;
    const PageDescriptor child{37, -1, nullptr};
    const PageDescriptor* onlyChild[] = {&child};
    EXPECT_EQ(PropPages_Build(onlyChild, &state, 1, &n), nullptr);
    EXPECT_EQ(n, 0);
}

// The sheets' pages run the procedures of their own: the page records hand each template the
// procedure that serves its page, and the list holds the items of the dialogs the pages open
// (the colour balance and margin dialogs among them) for the page table.
TEST_F(PageLists, EachSheetPageRunsItsOwnProcedureAndTheTableHoldsTheDialogsItOpens) {
    DddHandle* kind2 = kindTwo();
    ASSERT_NE(kind2, nullptr);
    const struct {
        INT32 templateId;
        DLGPROC procedure;
    } procedures[] = {{518, Page1Dlg_Proc},        {580, Page1Dlg_Proc},    {2231, QualityPageDlg_Proc},
                      {566, Page2Dlg_Proc},        {504, SettingsListDlg_Proc}, {4000, FaxPageDlg_Proc},
                      {538, StampPage_DlgProc}};
    const struct Case {
        DddHandle* over;
        WORD sheetKind;
        std::vector<INT32> opened;  // page indexes of dialogs the sheet's pages open
    } cases[] = {
        {kind2, 2, {11, 26, 27, 4, 8}},
        {description, 2, {11, 26, 27, 28, 4, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.over == kind2 ? "kind 2" : "kind 3/4");
        state.description = c.over;
        int count = 0;
        const PageDescriptor** pages = PageList_Build(session->working.devmode, session->working.printerSettings,
                                                      c.sheetKind, &state, &count, TRUE, 4);
        ASSERT_NE(pages, nullptr);
        ASSERT_EQ(PageList_Fill(session->working.devmode, session->working.printerSettings, c.sheetKind, &state,
                                pages, TRUE, 4),
                  1);
        int n = 0;
        PROPSHEETPAGEW* records = PropPages_Build(pages, &state, count, &n);
        ASSERT_NE(records, nullptr);
        int matched = 0;
        for (int i = 0; i < n; ++i)
            for (const auto& p : procedures)
                if (INT32(reinterpret_cast<UINT_PTR>(records[i].pszTemplate)) == p.templateId) {
                    EXPECT_EQ(records[i].pfnDlgProc, p.procedure) << p.templateId;
                    ++matched;
                }
        EXPECT_EQ(matched, n);
        for (INT32 index : c.opened) {
            SCOPED_TRACE(index);
            bool found = false;
            for (int i = 0; i < count; ++i)
                found = found || (pages[i]->pageIndex == index && !pages[i]->dialog && PageDescriptor_GetInfo(pages[i]));
            EXPECT_TRUE(found) << "the items of a dialog a page opens";
        }
        Mem_Free(records);
        Mem_Free(pages);
        EXPECT_EQ(SheetState_FreeStrings(&state), 1);
    }
}

// The table's row count, and every control of the table but the placeholders and the shared
// buttons found in the template the page has in the resource module.
TEST_F(PageLists, EveryTableRowHasItsControlInThePageTemplate) {
    const struct Count {
        INT32 page, dialog, items;
    } counts[] = {{0, 4000, 28}, {1, 518, 32}, {1, 580, 38}, {16, -1, 39}, {6, 503, 15}, {37, -1, 18}, {48, -1, 9}};
    for (const Count& c : counts) {
        const PageItemInfo* info = PageItems_Find(c.page, c.dialog);
        ASSERT_NE(info, nullptr) << c.page;
        EXPECT_EQ(info->count, c.items) << c.page;
    }
    EXPECT_EQ(kPageItemTableCount, 50);
    EXPECT_EQ(PageItems_Find(18, -1)->items, PageItems_Find(19, -1)->items) << "one item array";
    EXPECT_EQ(PageItems_Find(50, -1)->items, PageItems_Find(51, -1)->items);

    // The pages a group's page opens as a dialog of its own, with their templates.
    const struct Own {
        INT32 page, dialog;
    } own[] = {{37, 867}, {48, 3670}, {53, 3731}, {54, 3771}, {55, 3790}};
    INT32 sharedCount = 0;
    const CtlItem* shared = SharedItems_Get(&sharedCount);
    auto isShared = [&](INT32 id) {
        for (INT32 i = 0; i < sharedCount; ++i)
            if (shared[i].controlId == id) return true;
        return id == 1090 || id == 1091 || id == 1092;
    };
    auto check = [&](INT32 page, INT32 tableDialog, INT32 templateId) {
        const PageItemInfo* info = PageItems_Find(page, tableDialog);
        ASSERT_NE(info, nullptr);
        HWND window = CreateDialogParamW(ResModule_Get(), MAKEINTRESOURCEW(templateId), dialog,
                                         [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return 0; }, 0);
        ASSERT_NE(window, nullptr) << "template " << templateId;
        for (WORD i = 0; i < info->count; ++i) {
            const INT32 id = info->items[i].controlId;
            if (id == kNoControl || isShared(id)) continue;
            EXPECT_NE(GetDlgItem(window, id), nullptr) << "control " << id << " of page " << page << " in "
                                                       << templateId;
        }
        EXPECT_TRUE(DestroyWindow(window));
    };
    for (int i = 0; i < kPageItemTableCount; ++i)
        if (kPageItemTables[i].dialogId > 0)
            check(kPageItemTables[i].pageIndex, kPageItemTables[i].dialogId, kPageItemTables[i].dialogId);
    for (const Own& o : own) check(o.page, -1, o.dialog);
}

TEST(PageItemTables, ChoicesAreCheckedButThePlaceholdersAndTheUncheckedSetting) {
    for (int t = 0; t < kPageItemTableCount; ++t) {
        const PageItemInfo& info = kPageItemTables[t].info;
        for (WORD i = 0; i < info.count; ++i) {
            const CtlItem& item = info.items[i];
            EXPECT_EQ(item.labelId, kNoControl);
            for (INT32 k = 0; k < item.choiceCount; ++k) {
                const CtlChoice& choice = item.choices[k];
                const WORD expected = item.controlId == kNoControl || choice.id == 36907 ? 0 : 3;
                EXPECT_EQ(choice.checkMask, expected) << "page " << kPageItemTables[t].pageIndex << " control "
                                                      << item.controlId << " choice " << choice.id;
            }
        }
    }
    const CtlItem* numbers = PageItems_Find(37, -1)->items + 6;
    ASSERT_EQ(numbers->controlId, 1632);
    ASSERT_EQ(numbers->choiceCount, 20);
    EXPECT_EQ(numbers->choices[0].id, 1834);
    EXPECT_EQ(numbers->choices[19].id, 1853);
    EXPECT_EQ(numbers->handler, NumberList_ItemHandler);
    const CtlItem* trays = PageItems_Find(6, 503)->items + 4;
    ASSERT_EQ(trays->controlId, 1743);
    ASSERT_EQ(trays->choiceCount, 30);
    EXPECT_EQ(trays->choices[14].id, 6159);
    EXPECT_EQ(trays->choices[15].id, 6220);
}

// Every page of the sheets and the detail dialogs, drawn from the resource module's templates in the
// dialogs' font, pass the picture check (no control over another's text, every text inside its
// control).
TEST_F(PageLists, EveryPageAndDetailDialogPassesThePictureCheck) {
    namespace fs = std::filesystem;
    const fs::path root = std::getenv("M714E_HOST_ROOT"), fonts = root / "drive_c/Windows/Fonts",
                   out = root / "page_list_pictures";
    fs::create_directories(fonts);
    fs::create_directories(out);
    fs::copy_file(plat::ui::installedFontFile(u"DejaVu Sans", 400, false), fonts / "DejaVuSans.ttf",
                  fs::copy_options::overwrite_existing);
    HWND host = CreateWindowExW(0, WC_DIALOG, u"Printing Preferences", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 760,
                                560, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    for (INT32 templateId : {4000, 518, 3856, 580, 566, 2231, 2561, 501, 3580, 503, 504, 538, 3731, 3771, 3790}) {
        SCOPED_TRACE(templateId);
        HWND window = CreateDialogParamW(ResModule_Get(), MAKEINTRESOURCEW(templateId), host,
                                         [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return 0; }, 0);
        ASSERT_NE(window, nullptr);
        (void)ShowWindow(window, SW_SHOW);
        (void)UpdateWindow(window);
        (void)plat::ui::testing::pump(window);
        const std::string name = std::to_string(templateId);
        const std::string image = (out / (name + ".png")).string(), manifest = (out / (name + ".json")).string();
        ASSERT_TRUE(plat::ui::testing::writePictureManifest(window, image, manifest));
        EXPECT_EQ(m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " " + manifest).out, "ok\n");
        EXPECT_TRUE(DestroyWindow(window));
    }
    EXPECT_TRUE(DestroyWindow(host));
}

}  // namespace
