// The paper margin page (2440, page index 28, a child dialog of the paper page): the four margins
// of every paper kept apart in an edited table while the page lives, shown read-only as the
// paper's default margins (or zeros) while custom margins are off, and stored on apply per
// printer (its margin array) or per user (the registry) through the common margin store.
#pragma once

#include <windows.h>

#include "ctl_edit.h"
#include "ctl_event.h"
#include "ctl_label.h"
#include "ctl_list.h"
#include "ctl_radio.h"
#include "ctl_scroll.h"
#include "page_procs.h"
#include "paper_margins.h"

inline constexpr INT32 kMarginDialogId = 2440, kMarginPageIndex = 28;
inline constexpr int kMarginCustomCheck = 1658, kMarginPapers = 1361, kMarginMillimetres = 1674,
                     kMarginInches = 1690, kMarginDefaults = 1090;
// The margins by index: their settings, edits, up-downs and pictures (the record's order).
inline constexpr WORD kMarginIds[4] = {1825, 1827, 1826, 1828};
inline constexpr int kMarginEdits[4] = {1666, 1676, 1681, 1686}, kMarginSpins[4] = {1667, 1677, 1682, 1687},
                     kMarginPictures[4] = {1661, 1662, 1663, 1664};
// The pictures of 1661-1664, portrait then landscape.
inline constexpr int kMarginArrows[2][4] = {{876, 882, 884, 880}, {900, 881, 883, 879}};
inline constexpr int kMarginAllIndexes = 4;

// A paper and its margin record.
struct MarginPaperEntry {
    WORD paper;
    WORD reserved;
    PaperMargin margin;
};
static_assert(sizeof(MarginPaperEntry) == kMarginEntryBytes);

// What the page keeps while it lives (SheetState::margins).
struct MarginState {
    DWORD changed;  // Defaults pressed: the apply starts from an empty store
    LONG lowest[4], highest[4];
    PaperMargin defaults, zeros;
    DWORD defaultCount;
    MarginPaperEntry* defaultTable;  // the description's margins of each paper
    DWORD paperCount;
    MarginPaperEntry* edited;        // the margins the page shows and applies
    WCHAR* descriptionPath;
    DWORD stepping[4];               // an up-down step runs: its edit's focus loss checks nothing
};

// Results of MarginPage_CommitEdit.
inline constexpr int kMarginCommitStored = 1, kMarginCommitFailed = 0, kMarginCommitNoRoom = -1,
                     kMarginCommitOutside = -2;
// Results of MarginPage_ArrowChoice.
inline constexpr int kArrowFound = 0, kArrowNotFound = 1, kArrowNoOrientation = 3, kArrowNoList = 6;

INT_PTR CALLBACK MarginPageDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT MarginPage_OnApply(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);

[[nodiscard]] int MarginPage_CreateState(CtlEvent* event, HWND dialog);
void MarginPage_FreeState(HWND dialog);
// The description's papers with their four margins for the orientation.
[[nodiscard]] int MarginPage_LoadPaperDefaults(DddHandle* description, int orientation, DWORD* count,
                                               MarginPaperEntry** table);
// 1 with the index of the paper of ID 1824 in the edited (or the default) table.
[[nodiscard]] int MarginPage_FindPaper(CtlEvent* event, int edited, const MarginState* state, DWORD* index);
// One margin (index 0-3) or all four (4) of the record into the device mode.
[[nodiscard]] int MarginPage_WriteMargins(CtlEvent* event, int index, const PaperMargin* record);
[[nodiscard]] int MarginPage_CopyRecordMargin(CtlEvent* event, int edited, WORD marginId, const MarginState* state);
// The device mode's margin into the current paper's entry of the edited table.
[[nodiscard]] int MarginPage_ReadBack(CtlEvent* event, WORD marginId, MarginState* state);
[[nodiscard]] int MarginPage_CommitEdit(CtlEvent* event, const CtlItem* item, EditDescriptor* descriptor,
                                        MarginState* state);
// 1 stepped, 0 failure, -1 refused (the up-down put back).
[[nodiscard]] int MarginPage_SpinStep(CtlEvent* event, WPARAM wParam, const CtlItem* item, MarginState* state);
[[nodiscard]] int MarginPage_WarnRange(CtlEvent* event, WORD marginId, LONG divisor, int decimals, LONG lowest,
                                       LONG highest);
[[nodiscard]] int MarginPage_ArrowChoice(CtlEvent* event, int controlId, int* pictureId);
[[nodiscard]] int MarginPage_SetUnitTexts(HWND dialog);

// The page's item handlers.
int MarginPage_StateHandler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int MarginPage_PaperHandler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int MarginPage_UnitHandler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int MarginPage_EditHandler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int MarginPage_SpinHandler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int MarginPage_PictureHandler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int MarginPage_ResetHandler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);

// The margins' edits: a number of four characters in the sheet's unit; their up-downs; the unit pair.
extern const EditItemExtra kMarginEdit;
extern const SpinDesc kMarginSpin;
extern const RadioGroupDesc kMarginUnitPair;
// The papers' list: the papers by their values.
extern const ListDescriptor kMarginPaperList;
