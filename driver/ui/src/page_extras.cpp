// The tables' own descriptors and the lookup of a page's table.
#include "page_extras.h"

#include "ctl_button.h"
#include "page_items.h"
#include "setting_pictures.h"
#include "tray_list.h"
#include "user_papers.h"

namespace {

// Twenty numbers of five digits with their commas.
constexpr INT32 kNumberListChars = 119;
constexpr EditDescriptor kNumberListEdit{0, kNumberListChars, nullptr, nullptr, 0, nullptr};
// The pair dialog's lengths: numbers of up to six digits, checked as a pair when committed.
constexpr INT32 kPairEditChars = 6;
constexpr EditDescriptor kPairEdit{kEditNumber, kPairEditChars, nullptr, nullptr, kEditCheckOnLeave | kEditCheckOnValidate,
                                   PairDlg_CheckEdit};
// A percentage typed in whole numbers of up to three digits (the layout page's zoom).
constexpr EditDescriptor kPercentEdit{kEditNumber, 3, nullptr, nullptr, 0, nullptr};

// The favourites' own dialogs, opened on a copy of the page's settings.
constexpr INT32 kFavoriteAddDialog = 929, kFavoriteEditDialog = 930;
const SubPage kFavoriteAddPage[] = {{kFavoriteAddDialog, DlgProc_Page35, 35}};
const SubPage kFavoriteEditPage[] = {{kFavoriteEditDialog, DlgProc_Page36, 36}};
const SubDialogDesc kFavoriteAddDesc{kFavoriteAddPage, 1, kFavoriteAddDialog, kNoControl, 0, 0, 0};
const SubDialogDesc kFavoriteEditDesc{kFavoriteEditPage, 1, kFavoriteEditDialog, kNoControl, 0, 0, 0};

const SubPage kUserPaperPage[] = {{kPaperDialogId, PaperDlg_Proc, kPaperPageIndex}};
const SubDialogDesc kUserPaperDesc{kUserPaperPage, 1, kPaperDialogId, kNoControl, 0, 0, 0};

ListDescriptor trayLists() {
    ListDescriptor d{};
    d.mode = kListModeValues;
    d.flags = kListCustomDraw;
    d.draw = TrayList_DrawHandler;
    return d;
}

}  // namespace

const ListDescriptor kTrayListDescriptor = trayLists();
const ListDescriptor kValueListDescriptor{.mode = kListModeValues};
const SpinDesc kPlainSpin{0};
const EditItemExtra kPercentEditExtra{&kPercentEdit};
const EditItemExtra kNumberListExtra{&kNumberListEdit};
const EditItemExtra kPairEditExtra{&kPairEdit};
const ButtonAction kOwnDialogOk{kActionOk, nullptr};
const ButtonAction kOwnDialogCancel{kActionCancel, nullptr};
const ButtonAction kPageDefaultsAction{kActionDefaults, nullptr};
const ButtonAction kFavoriteAddAction{kActionSubDialog, &kFavoriteAddDesc};
const ButtonAction kFavoriteEditAction{kActionSubDialog, &kFavoriteEditDesc};
const ButtonAction kUserPaperSizesAction{kActionSubDialog, &kUserPaperDesc};

const PageItemInfo* PageItems_Find(INT32 pageIndex, INT32 dialogId) {
    for (int i = 0; i < kPageItemTableCount; ++i)
        if (kPageItemTables[i].pageIndex == pageIndex && kPageItemTables[i].dialogId == dialogId)
            return &kPageItemTables[i].info;
    return nullptr;
}
