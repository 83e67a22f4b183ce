// The sheets' page lists: static groups of page descriptors, the variants the settings choose,
// the fax page group anchored before the layout page of printing preferences, and the
// property-sheet page records of the list's dialogs.
#include "page_list.h"

#include <cstring>

#include "ddd_facts.h"
#include "ddd_settings.h"
#include "drvmem.h"
#include "fax_page.h"
#include "page_items.h"
#include "page_one.h"
#include "page_procs.h"
#include "quality_pages.h"
#include "settings_list.h"
#include "sheet_state.h"
#include "stamp_list_page.h"
#include "ui_settings.h"
#include "wtext.h"

namespace {

constexpr INT32 kPageFax = 0, kPageLayout = 1, kPageQuality = 3, kPageSetup = 5, kPageJobLanguageOnly = 52,
                kListEnd = 58;
constexpr int kClassStapled = 2, kClassForced = 3, kEntry5Other = 2;
constexpr DWORD kCapSecureSetup = 0x2000000;
constexpr WORD kSheetDevice = 1, kSheetDocument = 2, kSheetJob = 4;
constexpr int kJobLanguageKindFour = 4;
constexpr INT32 kStrDeviceTitle = 4623;
constexpr WORD kIdFinishingTitle = 36894;

// The dialog procedure of a group's page: a page of the property sheet.
template <INT32 page>
INT_PTR CALLBACK groupPageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageDialog_Dispatch(dialog, message, wParam, lParam, page, kHostPage, nullptr, 0);
}

constexpr PageDescriptor sub(INT32 page) { return PageDescriptor{page, -1, nullptr}; }

const PageDescriptor kFaxSubs[] = {sub(56), sub(34), sub(57)};
const PageDescriptor kLayoutSubs[] = {sub(20), sub(35), sub(36), sub(53), sub(40), sub(21), sub(37), sub(48),
                                      sub(10), sub(41), sub(22), sub(42), sub(44), sub(43), sub(55)};
const PageDescriptor kLayoutStapledSubs[] = {sub(20), sub(35), sub(36), sub(53), sub(40), sub(21),
                                             sub(37), sub(48), sub(10), sub(41), sub(22), sub(42),
                                             sub(44), sub(43), sub(54), sub(55)};
const PageDescriptor kLayoutForcedSubs[] = {sub(35), sub(36), sub(21), sub(37), sub(48), sub(10),
                                            sub(41), sub(22), sub(42), sub(44), sub(43), sub(55)};
const PageDescriptor kPaperSubs[] = {sub(16), sub(14), sub(29), sub(28), sub(39)};
const PageDescriptor kQualitySubs[] = {sub(11), sub(26), sub(27)};
const PageDescriptor kSetupSubs[] = {sub(23), sub(24)};
const PageDescriptor kSetupSecureSubs[] = {sub(47), sub(23), sub(24)};
const PageDescriptor kOutputSubs[] = {sub(4), sub(8)};
const PageDescriptor kFinishingSubs[] = {sub(18), sub(19), sub(25), sub(50), sub(51)};

template <size_t n>
constexpr INT32 countOf(const PageDescriptor (&)[n]) {
    return INT32(n);
}

const PageDialogDesc kFaxDialog{4000, FaxPageDlg_Proc, 0, kNoTitle, 0, kFaxSubs, countOf(kFaxSubs)};
const PageDialogDesc kLayoutDialog{518, Page1Dlg_Proc, 1, kNoTitle, 0, kLayoutSubs, countOf(kLayoutSubs)};
const PageDialogDesc kLayoutStapledDialog{3856, Page1Dlg_Proc, 1, kNoTitle, 0, kLayoutStapledSubs,
                                          countOf(kLayoutStapledSubs)};
const PageDialogDesc kLayoutForcedDialog{580, Page1Dlg_Proc, 1, kNoTitle, 0, kLayoutForcedSubs,
                                         countOf(kLayoutForcedSubs)};
const PageDialogDesc kPaperDialog{566, Page2Dlg_Proc, 2, kNoTitle, 0, kPaperSubs, countOf(kPaperSubs)};
const PageDialogDesc kQualityDialog{2231, QualityPageDlg_Proc, 3, kNoTitle, 0, kQualitySubs, countOf(kQualitySubs)};
const PageDialogDesc kQualityMonoDialog{2561, QualityPageDlg_Proc, 3, kNoTitle, 0, nullptr, 0};
const PageDialogDesc kSetupDialog{501, groupPageProc<5>, 5, kNoTitle, 0, kSetupSubs, countOf(kSetupSubs)};
const PageDialogDesc kSetupSecureDialog{3580, groupPageProc<46>, 46, kNoTitle, 0, kSetupSecureSubs,
                                        countOf(kSetupSecureSubs)};
const PageDialogDesc kDeviceDialog{503, groupPageProc<6>, 6, kStrDeviceTitle, 0, nullptr, 0};
const PageDialogDesc kDeviceUntitledDialog{503, groupPageProc<6>, 6, kNoTitle, 0, nullptr, 0};
const PageDialogDesc kOutputDialog{504, SettingsListDlg_Proc, 13, kNoTitle, 0, kOutputSubs, countOf(kOutputSubs)};
const PageDialogDesc kFinishingDialog{538, StampPage_DlgProc, 17, kNoTitle, kIdFinishingTitle, kFinishingSubs,
                                      countOf(kFinishingSubs)};

const PageDescriptor kFaxGroup{0, 4000, &kFaxDialog};
const PageDescriptor kLayoutGroup{1, 518, &kLayoutDialog};
const PageDescriptor kLayoutStapledGroup{1, 3856, &kLayoutStapledDialog};
const PageDescriptor kLayoutForcedGroup{1, 580, &kLayoutForcedDialog};
const PageDescriptor kPaperGroup{2, 566, &kPaperDialog};
const PageDescriptor kQualityGroup{3, 2231, &kQualityDialog};
const PageDescriptor kQualityMonoGroup{3, 2561, &kQualityMonoDialog};
const PageDescriptor kSetupGroup{5, 501, &kSetupDialog};
const PageDescriptor kSetupSecureGroup{46, 3580, &kSetupSecureDialog};
const PageDescriptor kDeviceGroup{6, 503, &kDeviceDialog};
const PageDescriptor kDeviceUntitledGroup{6, 503, &kDeviceUntitledDialog};
const PageDescriptor kOutputGroup{13, 504, &kOutputDialog};
const PageDescriptor kFinishingGroup{17, 538, &kFinishingDialog};

const PageDescriptor* const kPrinterGroups[] = {&kSetupGroup, &kDeviceGroup};
const PageDescriptor* const kPrinterGroups34[] = {&kSetupGroup, &kDeviceUntitledGroup};
const PageDescriptor* const kPreferenceGroups[] = {&kLayoutGroup, &kQualityGroup, &kFinishingGroup, &kOutputGroup};
const PageDescriptor* const kPreferenceGroups34[] = {&kLayoutGroup, &kQualityGroup, &kPaperGroup, &kOutputGroup};
const PageDescriptor* const kJobGroups[] = {&kFaxGroup};

INT32 subCountOf(const PageDescriptor* group) { return group && group->dialog ? group->dialog->subPageCount : 0; }

bool kind34Of(const SheetState* state) { return state->description && Ddd_IsKind3or4(state->description); }

bool extraGroupWanted(INT32 anchor, BOOL kind34, WORD sheetKind, BOOL flag) {
    return !kind34 && sheetKind == kSheetDocument && flag && kFaxGroup.pageIndex == kPageFax && anchor == kPageLayout;
}

// The list written into `list`, the number of entries written, or -1 for a failed selection.
int fillList(DrvDevmode* devmode, PrinterDataBlock* settings, WORD sheetKind, const SheetState* state,
             const PageDescriptor** list, BOOL flag, int jobLanguageKind) {
    const BOOL kind34 = kind34Of(state) ? TRUE : FALSE;
    const PageDescriptor* groups[kMostPageGroups] = {};
    int count = 0;
    if (!PageList_SelectGroups(sheetKind, jobLanguageKind, kind34, &count, groups)) return -1;
    int written = 0;
    auto append = [&](const PageDescriptor** pages, int n) {
        for (int i = 0; i < n; ++i) list[written++] = pages[i];
        Mem_Free(pages);
    };
    for (int g = 0; g < count; ++g) {
        int n = 0;
        if (const PageDescriptor** extra = PageList_ExtraGroup(devmode, settings, groups[g]->pageIndex, state, kind34,
                                                               &n, sheetKind, flag))
            append(extra, n);
        const PageDescriptor* chosen = PageGroup_PickVariant(kind34, devmode, settings, groups[g], state);
        const PageDescriptor** flat = PageGroup_Flatten(&chosen, 1, &n);
        if (!flat) return -1;
        append(flat, n);
    }
    int n = 0;
    if (const PageDescriptor** extra =
            PageList_ExtraGroup(devmode, settings, kListEnd, state, kind34, &n, sheetKind, flag))
        append(extra, n);
    return written;
}

}  // namespace

const PageItemInfo* PageDescriptor_GetInfo(const PageDescriptor* page) {
    return page ? PageItems_Find(page->pageIndex, page->tableDialog) : nullptr;
}

int PageList_TakeGroups(const PageDescriptor* const* candidates, int candidateCount, int jobLanguageKind, int* count,
                        const PageDescriptor** groups) {
    if (!count || !groups) return 0;
    *count = 0;
    for (int i = 0; i < candidateCount; ++i) {
        if (candidates[i]->pageIndex == kPageJobLanguageOnly && jobLanguageKind != kJobLanguageKindFour) continue;
        if (*count == kMostPageGroups) {
            (void)MessageBoxW(nullptr, WTEXT("Tab's number is too large.\n"), WTEXT("local_SetWndInfoList error!"),
                              MB_OK);
            return 0;
        }
        groups[(*count)++] = candidates[i];
    }
    return 1;
}

int PageList_SelectGroups(WORD sheetKind, int jobLanguageKind, BOOL kind34, int* count,
                          const PageDescriptor** groups) {
    switch (sheetKind) {
        case kSheetDevice:
            return kind34 ? PageList_TakeGroups(kPrinterGroups34, 2, jobLanguageKind, count, groups)
                          : PageList_TakeGroups(kPrinterGroups, 2, jobLanguageKind, count, groups);
        case kSheetDocument:
            return kind34 ? PageList_TakeGroups(kPreferenceGroups34, 4, jobLanguageKind, count, groups)
                          : PageList_TakeGroups(kPreferenceGroups, 4, jobLanguageKind, count, groups);
        case kSheetJob: return PageList_TakeGroups(kJobGroups, 1, jobLanguageKind, count, groups);
        default: return 0;
    }
}

const PageDescriptor* PageGroup_PickVariant(BOOL kind34, DrvDevmode* devmode, PrinterDataBlock* settings,
                                            const PageDescriptor* group, const SheetState* state) {
    if (!group || !group->dialog || !state) return group;
    switch (group->dialog->pageIndex) {
        case kPageLayout: {
            const int settingsClass = Settings_ClassifyValue(kind34, devmode, settings, state);
            if (settingsClass == kClassStapled) return &kLayoutStapledGroup;
            if (settingsClass == kClassForced) return &kLayoutForcedGroup;
            return group;
        }
        case kPageQuality:
            return state->description && Ui_GetEntry5Kind(state->description) == kEntry5Other ? &kQualityMonoGroup
                                                                                                : group;
        case kPageSetup: return SheetState_TestCapability(state, kCapSecureSetup) ? &kSetupSecureGroup : group;
        default: return group;
    }
}

const PageDescriptor** PageGroup_Flatten(const PageDescriptor* const* groups, int count, int* total) {
    if (!total) return nullptr;
    *total = 0;
    int n = 0;
    for (int g = 0; g < count; ++g) n += 1 + subCountOf(groups[g]);
    auto** flat = static_cast<const PageDescriptor**>(Mem_Alloc(sizeof(PageDescriptor*) * SIZE_T(n)));
    if (!flat) return nullptr;
    int k = 0;
    for (int g = 0; g < count; ++g) {
        flat[k++] = groups[g];
        for (INT32 s = 0; s < subCountOf(groups[g]); ++s) flat[k++] = &groups[g]->dialog->subPages[s];
    }
    *total = n;
    return flat;
}

const PageDescriptor** PageList_ExtraGroup(DrvDevmode*, PrinterDataBlock*, INT32 anchor, const SheetState*,
                                           BOOL kind34, int* count, WORD sheetKind, BOOL flag) {
    if (count) *count = 0;
    if (!count || !extraGroupWanted(anchor, kind34, sheetKind, flag)) return nullptr;
    const PageDescriptor* group = &kFaxGroup;
    return PageGroup_Flatten(&group, 1, count);
}

const PageDescriptor** PageList_Build(DrvDevmode* devmode, PrinterDataBlock* settings, WORD sheetKind,
                                      const SheetState* state, int* count, BOOL flag, int jobLanguageKind) {
    if (!state || !count) return nullptr;
    *count = 0;
    const BOOL kind34 = kind34Of(state) ? TRUE : FALSE;
    const PageDescriptor* groups[kMostPageGroups] = {};
    int n = 0;
    if (!PageList_SelectGroups(sheetKind, jobLanguageKind, kind34, &n, groups)) return nullptr;
    int total = 0;
    for (int g = 0; g < n; ++g)
        total += 1 + subCountOf(PageGroup_PickVariant(kind34, devmode, settings, groups[g], state));
    if (extraGroupWanted(kPageLayout, kind34, sheetKind, flag)) total += 1 + subCountOf(&kFaxGroup);
    auto** list = static_cast<const PageDescriptor**>(Mem_Alloc(sizeof(PageDescriptor*) * SIZE_T(total)));
    if (list) *count = total;
    return list;
}

int PageList_Fill(DrvDevmode* devmode, PrinterDataBlock* settings, WORD sheetKind, const SheetState* state,
                  const PageDescriptor** list, BOOL flag, int jobLanguageKind) {
    if (!state || !list) return 0;
    return fillList(devmode, settings, sheetKind, state, list, flag, jobLanguageKind) >= 0 ? 1 : 0;
}

const PageDialogDesc** PageList_CollectDialogs(const PageDescriptor* const* list, int count, int* n) {
    if (!n) return nullptr;
    *n = 0;
    int found = 0;
    for (int i = 0; list && i < count; ++i)
        if (list[i] && list[i]->dialog) ++found;
    if (!found) return nullptr;
    auto** dialogs = static_cast<const PageDialogDesc**>(Mem_Alloc(sizeof(PageDialogDesc*) * SIZE_T(found)));
    if (!dialogs) return nullptr;
    for (int i = 0; i < count; ++i)
        if (list[i] && list[i]->dialog) dialogs[(*n)++] = list[i]->dialog;
    return dialogs;
}

PROPSHEETPAGEW* PropPages_Build(const PageDescriptor* const* list, SheetState* state, int count, int* n) {
    if (!n) return nullptr;
    *n = 0;
    int found = 0;
    const PageDialogDesc** dialogs = PageList_CollectDialogs(list, count, &found);
    if (!dialogs) return nullptr;
    WCHAR** strings = SheetState_AllocStrings(state, sizeof(WCHAR*) * SIZE_T(found + 1));
    auto* pages = static_cast<PROPSHEETPAGEW*>(Mem_Alloc(sizeof(PROPSHEETPAGEW) * SIZE_T(found)));
    if (!pages) {
        Mem_Free(dialogs);
        return nullptr;
    }
    int titles = 0;
    for (int i = 0; i < found; ++i) {
        const PageDialogDesc* d = dialogs[i];
        PROPSHEETPAGEW& page = pages[i];
        page.dwSize = sizeof(PROPSHEETPAGEW);
        page.dwFlags = PSP_HASHELP;
        page.pszTemplate = MAKEINTRESOURCEW(d->templateId);
        page.pfnDlgProc = d->procedure;
        if (d->titleStringId != kNoTitle) {
            page.dwFlags |= PSP_USETITLE;
            page.pszTitle = MAKEINTRESOURCEW(d->titleStringId);
        } else if (d->titleSetting && strings && state->description) {
            BYTE kind = 0;
            WORD options = 0;
            const WCHAR* name = nullptr;
            DddValue* record = nullptr;
            int err = 0;
            if (Feature_GetDescriptor(state->description, d->titleSetting, &kind, &options, &name, &record, &err) &&
                name) {
                const SIZE_T chars = wcslen(name) + 1;
                if (auto* title = static_cast<WCHAR*>(Mem_Alloc(chars * sizeof(WCHAR)))) {
                    std::memcpy(title, name, chars * sizeof(WCHAR));
                    strings[titles++] = title;
                    page.dwFlags |= PSP_USETITLE;
                    page.pszTitle = title;
                }
            }
            Feature_ReleaseDescriptor(record);
        }
    }
    Mem_Free(dialogs);
    *n = found;
    return pages;
}

PageTable* PageTable_CreateFromList(const PageDescriptor* const* list, int count) {
    auto* pages = static_cast<PageDesc*>(Mem_Alloc(sizeof(PageDesc) * SIZE_T(count > 0 ? count : 1)));
    if (!pages) return nullptr;
    int n = 0;
    for (int i = 0; list && i < count; ++i) {
        const PageItemInfo* info = PageDescriptor_GetInfo(list[i]);
        if (!info) continue;
        const PageDialogDesc* d = list[i]->dialog;
        pages[n++] = PageDesc{d ? d->templateId : 0, d ? d->procedure : nullptr, list[i]->pageIndex, *info};
    }
    PageTable* table = PageTable_Create(pages, n);
    Mem_Free(pages);
    return table;
}
