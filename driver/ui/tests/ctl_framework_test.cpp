// The control framework's records over the M714e printer: the page table's slots and their
// accessors, the option-list cache shared by a sheet's items with its references, the option
// slots, a page's attach and its rollback, the item states and the per-dialog stores, the UI
// state a profile decides and the edit limits of items.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cfg_profile.h"
#include "constraint_fixture.h"
#include "ctl_items.h"
#include "ctl_steps.h"
#include "ctl_walk.h"
#include "drvdma.h"
#include "drvmem.h"
#include "plat_ui.h"
#include "prsht.h"
#include "option_cache.h"
#include "sheet_messages.h"
#include "sheet_state.h"
#include "ui_session.h"
#include "winuser.h"

using namespace constraint_fixture;

namespace {

constexpr WORD kPaperId = kCidPublicPaper;  // a setting with an option list
constexpr WORD kNoListId = 0x004;           // dmSize: no list is made for it

const CtlChoice kPaperChoice[] = {{kPaperId, kCheckOnActivate | kCheckOnApply}};
const CtlChoice kTwoChoices[] = {{kPaperId, 3}, {kCidPublicSource, 3}};
const CtlChoice kNoListChoice[] = {{kNoListId, 3}};

constexpr WORD kKindEdit = 1, kKindList = 2;

// Two items of one page showing the paper, as a list and as a second control.
const CtlItem kPaperPage[] = {
    {1001, 1, kPaperChoice, kKindList, nullptr, nullptr, kNoControl, kNoControl, nullptr},
    {1002, 1, kPaperChoice, kKindEdit, nullptr, nullptr, kNoControl, kNoControl, nullptr},
};
const CtlItem kOtherPage[] = {
    {2001, 2, kTwoChoices, kKindList, nullptr, nullptr, kNoControl, kNoControl, nullptr},
};

class Framework : public ModelSettings {
protected:
    SheetMessagesInPlace sheetMessages;  // the boxes speak as the module's sheets do
    void SetUp() override {
        ModelSettings::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(SettingsSet_Create(&source), 1);
        std::memcpy(source.devmode, dm.get(), sizeof(DrvDevmode));
        std::memcpy(source.printerSettings, pd.get(), sizeof(PrinterDataBlock));
        state.printer = printer;
        state.description = description;
        const PageDesc pages[] = {
            {100, nullptr, 7, {kPaperPage, 2, 0, nullptr, nullptr, 0}},
            {101, nullptr, 7, {kOtherPage, 1, 0, nullptr, nullptr, 0}},  // a second page of index 7
            {102, nullptr, 57, {kOtherPage, 1, 0, nullptr, nullptr, 0}},
        };
        state.pageTable = PageTable_Create(pages, 3);
        ASSERT_NE(state.pageTable, nullptr);
        session = UiSession_Alloc(nullptr, &state, &source, nullptr);
        ASSERT_NE(session, nullptr);
        dialog = CreateWindowExW(0, WC_DIALOG, u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(dialog, nullptr);
        (void)SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(session));
        event.dialog = dialog;
        event.pageIndex = 7;
        event.description = description;
    }
    void TearDown() override {
        if (dialog) { EXPECT_TRUE(DestroyWindow(dialog)); }
        if (state.pageTable) { EXPECT_EQ(PageTable_Destroy(state.pageTable), 1); }
        EXPECT_EQ(UiSession_Free(&session), 1);
        (void)SettingsSet_Free(&source);
        ModelSettings::TearDown();
    }
    INT32 cacheCount() { return UiList_Count(Dlg_GetOptionListCache(dialog)); }
    INT32 stateCount() { return UiList_Count(session->optionStores->itemStates); }
    INT32 slotCount() { return UiList_Count(session->optionStores->optionSlots); }

    SettingsSet source{};
    SheetState state{};
    UiSession* session = nullptr;
    HWND dialog = nullptr;
    CtlEvent event{};
};

TEST_F(Framework, PageTableKeepsTheFirstPageOfAnIndex) {
    const CtlItem* items = nullptr;
    INT32 count = 0;
    ASSERT_EQ(PageTable_GetPageItems(dialog, 7, &items, &count), 1);
    EXPECT_EQ(items, kPaperPage);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(PageTable_GetItemCount(dialog, 57), 1);
    EXPECT_EQ(PageTable_FindItem(dialog, 7, 1002), &kPaperPage[1]);
    EXPECT_EQ(PageTable_FindItem(dialog, 7, 2001), nullptr);
    EXPECT_EQ(PageTable_FindSibling(&event, dialog, &kPaperPage[0], kKindEdit), &kPaperPage[1]);
    EXPECT_EQ(PageTable_FindSibling(&event, dialog, &kPaperPage[0], 9), nullptr);
    // A slot is the table's own copy, not the page list's record.
    PageItemInfo* info = PageTable_GetPageInfo(dialog, 7);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->count, 2);
}

TEST_F(Framework, IndexesOutsideThePagesGiveNothing) {
    for (INT32 index : {-1, kNoPage, kPageSlotCount, 3}) {
        const CtlItem* items = nullptr;
        INT32 count = 99;
        EXPECT_EQ(PageTable_GetPageInfo(dialog, index), nullptr) << index;
        EXPECT_EQ(PageTable_GetPageItems(dialog, index, &items, &count), 0) << index;
        EXPECT_EQ(count, 99) << index;
        EXPECT_EQ(PageTable_GetItems(dialog, index), nullptr) << index;
        EXPECT_EQ(PageTable_GetItemCount(dialog, index), -1) << index;
        EXPECT_EQ(PageTable_FindItem(dialog, index, 1001), nullptr) << index;
    }
    INT32 count = 0;
    EXPECT_EQ(PageTable_GetPageItems(dialog, 7, nullptr, nullptr), 0);
    EXPECT_EQ(PageTable_GetPageItems(nullptr, 7, nullptr, &count), 0);
}

TEST_F(Framework, ItemsOfOnePageShareOneListAndOneSlot) {
    ASSERT_EQ(PageItems_Attach(dialog, &event, session, kPaperPage, 2), 1);
    EXPECT_EQ(cacheCount(), 1);
    EXPECT_EQ(OptionListCache_References(dialog, kPaperId), 2);
    EXPECT_EQ(slotCount(), 1);
    OptionSlot* slot = OptionSlot_Lookup(dialog, kPaperId);
    ASSERT_NE(slot, nullptr);
    OptionItemList* list = OptionListCache_Find(&event, kPaperId);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(slot->count, ItemList_GetCount(list));
    EXPECT_EQ(stateCount(), 2);
    EXPECT_EQ(CtlItem_GetChoiceList(dialog, &kPaperPage[1], 0), list);

    // The list goes only with the second reference.
    EXPECT_EQ(OptionListCache_Release(dialog, kPaperId), 1);
    EXPECT_EQ(OptionListCache_References(dialog, kPaperId), 1);
    EXPECT_EQ(OptionListCache_Release(dialog, kPaperId), 1);
    EXPECT_EQ(OptionListCache_References(dialog, kPaperId), -1);
    EXPECT_EQ(OptionListCache_Release(dialog, kPaperId), 0);  // no longer cached
}

TEST_F(Framework, ReleasingThePageDropsItsStatesReferencesAndSlots) {
    ASSERT_EQ(PageItems_Attach(dialog, &event, session, kOtherPage, 1), 1);  // another page holds the paper
    ASSERT_EQ(PageItems_Attach(dialog, &event, session, kPaperPage, 2), 1);
    EXPECT_EQ(OptionListCache_References(dialog, kPaperId), 3);
    ASSERT_EQ(PageItems_Release(&event, kPaperPage, 2), 1);
    EXPECT_EQ(OptionListCache_References(dialog, kPaperId), 1);  // the other page's
    EXPECT_EQ(ItemState_Find(dialog, &kPaperPage[0]), nullptr);
    EXPECT_EQ(OptionSlot_Lookup(dialog, kPaperId), nullptr);  // a slot goes at its first release
    EXPECT_NE(ItemState_Find(dialog, &kOtherPage[0]), nullptr);
    ASSERT_EQ(PageItems_Release(&event, kOtherPage, 1), 1);
    EXPECT_EQ(cacheCount(), 0);
    EXPECT_EQ(stateCount(), 0);
    EXPECT_EQ(slotCount(), 0);
}

TEST_F(Framework, ASettingWithoutAListLeavesTheCacheAlone) {
    OptionItemList* list = reinterpret_cast<OptionItemList*>(1);
    EXPECT_EQ(OptionListCache_Acquire(dialog, ResModule_Get(), description, kNoListId, 0, nullptr, &list), kCacheNoList);
    EXPECT_EQ(cacheCount(), 0);
    // Attached, such a choice has a state but no list and no slot.
    const CtlItem page[] = {{3001, 1, kNoListChoice, kKindList, nullptr, nullptr, kNoControl, kNoControl, nullptr}};
    ASSERT_EQ(PageItems_Attach(dialog, &event, session, page, 1), 1);
    EXPECT_EQ(cacheCount(), 0);
    EXPECT_EQ(slotCount(), 0);
    EXPECT_EQ(CtlItem_GetChoiceList(dialog, &page[0], 0), nullptr);
    EXPECT_EQ(PageItems_Release(&event, page, 1), 1);
    EXPECT_EQ(OptionListCache_Acquire(nullptr, ResModule_Get(), description, kPaperId, 0, nullptr, &list), kCacheFailed);
    EXPECT_EQ(OptionListCache_Acquire(dialog, ResModule_Get(), description, kPaperId, 0, nullptr, nullptr), kCacheFailed);
}

TEST_F(Framework, AnItemWithoutACountUndoesTheAttach) {
    ASSERT_EQ(PageItems_Attach(dialog, &event, session, kOtherPage, 1), 1);  // another page's reference
    const INT32 references = OptionListCache_References(dialog, kPaperId);
    const INT32 slots = slotCount(), states = stateCount(), cached = cacheCount();
    const CtlItem page[] = {
        {4001, 1, kPaperChoice, kKindList, nullptr, nullptr, kNoControl, kNoControl, nullptr},
        {4002, -1, kPaperChoice, kKindList, nullptr, nullptr, kNoControl, kNoControl, nullptr},
        {4003, 2, kTwoChoices, kKindList, nullptr, nullptr, kNoControl, kNoControl, nullptr},
    };
    EXPECT_EQ(PageItems_Attach(dialog, &event, session, page, 3), 0);
    EXPECT_EQ(OptionListCache_References(dialog, kPaperId), references);
    EXPECT_EQ(cacheCount(), cached);
    EXPECT_EQ(slotCount(), slots);
    EXPECT_EQ(stateCount(), states);
    EXPECT_EQ(ItemState_Find(dialog, &page[0]), nullptr);
    EXPECT_NE(OptionSlot_Lookup(dialog, kPaperId), nullptr);  // the other page's slot stays
    EXPECT_EQ(PageItems_Release(&event, kOtherPage, 1), 1);
}

TEST_F(Framework, DestroyingTheTableFreesTheListsStillCached) {
    ASSERT_EQ(PageItems_Attach(dialog, &event, session, kOtherPage, 1), 1);
    EXPECT_EQ(cacheCount(), 2);
    // The sheet ends without releasing the page: the table frees the lists (the leak checker of
    // the sanitizer build sees any left), the session the states and slots it still holds.
    EXPECT_EQ(PageTable_Destroy(state.pageTable), 1);
    state.pageTable = nullptr;
    EXPECT_EQ(PageItems_Release(&event, kOtherPage, 1), 1);
    EXPECT_EQ(stateCount(), 0);
    EXPECT_EQ(slotCount(), 0);
    EXPECT_EQ(PageTable_Destroy(nullptr), 0);
}

// A page may list one control twice, the second row with more choices: both rows share the
// control's state, which holds a slot for every choice of either, the first row's kept.
TEST_F(Framework, AControlListedTwiceHasASlotForEachChoiceOfEither) {
    UiList* store = session->optionStores->itemStates;
    const CtlItem bare{5002, 0, nullptr, kKindList, nullptr, nullptr, kNoControl, kNoControl, nullptr};
    const CtlItem one{5002, 1, kPaperChoice, kKindList, nullptr, nullptr, kNoControl, kNoControl, nullptr};
    const CtlItem two{5002, 2, kTwoChoices, kKindList, nullptr, nullptr, kNoControl, kNoControl, nullptr};
    ASSERT_EQ(ItemState_Create(dialog, &bare, store), 0);
    EXPECT_EQ(CtlEvent_GetItemValue(&event, &bare, 0), nullptr);
    ASSERT_EQ(ItemState_Create(dialog, &one, store), 2);
    CtlEvent_GetItemValue(&event, &one, 0)->value = 77;
    ASSERT_EQ(ItemState_Create(dialog, &two, store), 2);
    EXPECT_EQ(ItemState_Create(dialog, &one, store), 2);  // fewer choices: the state stays
    ItemState* shared = ItemState_Find(dialog, &two);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->slotCount, 2);
    ASSERT_NE(CtlEvent_GetItemValue(&event, &two, 1), nullptr);
    EXPECT_EQ(CtlEvent_GetItemValue(&event, &two, 0)->value, 77u);
    EXPECT_EQ(CtlEvent_GetItemValue(&event, &two, 0)->id, kPaperId);
    EXPECT_EQ(CtlEvent_GetItemValue(&event, &two, 1)->id, kCidPublicSource);
    EXPECT_EQ(ItemState_Remove(dialog, 5002, store), 1);
    EXPECT_EQ(ItemState_Find(dialog, &two), nullptr);
}

TEST_F(Framework, ItemStatesAndSelections) {
    UiList* store = session->optionStores->itemStates;
    EXPECT_EQ(ItemState_Create(dialog, &kOtherPage[0], store), 0);
    EXPECT_EQ(ItemState_Create(dialog, &kOtherPage[0], store), 2);
    EXPECT_EQ(ItemState_Create(dialog, &kPaperPage[0], store), 0);
    const CtlItem noCount{5001, -1, kPaperChoice, kKindList, nullptr, nullptr, kNoControl, kNoControl, nullptr};
    EXPECT_EQ(ItemState_Create(dialog, &noCount, store), -1);
    EXPECT_EQ(ItemState_Create(dialog, nullptr, store), -1);

    ItemState* one = ItemState_Find(dialog, &kPaperPage[0]);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->selection, kNoSelection);
    EXPECT_EQ(one->slots[0].value.id, kPaperId);
    EXPECT_EQ(CtlItem_GetSelection(dialog, &kPaperPage[0]), 0);  // one choice: selected whatever the state says

    EXPECT_EQ(CtlItem_GetSelection(dialog, &kOtherPage[0]), kNoSelection);
    EXPECT_EQ(CtlItem_GetSelectedValue(dialog, &kOtherPage[0]), 0);
    EXPECT_EQ(CtlItem_GetSelectedEntry(dialog, &kOtherPage[0]), nullptr);
    EXPECT_EQ(CtlItem_GetSelectedChoice(dialog, &kOtherPage[0]), -1);
    EXPECT_EQ(CtlItem_SetSelection(dialog, &kOtherPage[0], 2), 0);
    ASSERT_EQ(CtlItem_SetSelection(dialog, &kOtherPage[0], 1), 1);
    EXPECT_EQ(CtlItem_GetSelectedValue(dialog, &kOtherPage[0]), kCidPublicSource);
    CtlValue* value = CtlItem_GetSelectedEntry(dialog, &kOtherPage[0]);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value, CtlEvent_GetItemValue(&event, &kOtherPage[0], 1));
    WORD id = 0;
    ASSERT_EQ(CtlValue_GetId(value, &id), 1);
    EXPECT_EQ(id, kCidPublicSource);
    EXPECT_EQ(CtlEvent_GetItemValue(&event, &kOtherPage[0], 2), nullptr);
    EXPECT_EQ(CtlItem_GetSelection(dialog, nullptr), -1);
    EXPECT_EQ(CtlItem_GetSelection(dialog, &noCount), -1);  // no state

    EXPECT_EQ(ItemState_Remove(dialog, 2001, store), 1);
    EXPECT_EQ(ItemState_Remove(dialog, 2001, store), 0);
    EXPECT_EQ(ItemState_Remove(dialog, 1001, store), 1);
}

TEST_F(Framework, ChoicesFoundByFunctionId) {
    struct Case {
        const CtlItem* item;
        WORD id;
        int found;
        INT32 index;
    };
    const CtlItem noCount{5001, -1, kPaperChoice, kKindList, nullptr, nullptr, kNoControl, kNoControl, nullptr};
    const Case cases[] = {
        {&kOtherPage[0], kCidPublicSource, 1, 1}, {&kOtherPage[0], kPaperId, 1, 0},
        {&kOtherPage[0], kNoListId, 0, 0},        {&noCount, kPaperId, 0, -7},
        {nullptr, kPaperId, 0, -7},
    };
    for (const Case& c : cases) {
        INT32 index = -7;
        EXPECT_EQ(CtlItem_FindChoice(c.item, c.id, &index), c.found) << c.id;
        EXPECT_EQ(index, c.index) << c.id;
    }
    EXPECT_EQ(CtlItem_GetChoiceCount(nullptr), -1);
    EXPECT_EQ(CtlItem_GetChoiceEntry(&kOtherPage[0], 2), nullptr);
    EXPECT_EQ(CtlItem_GetChoiceEntry(&kOtherPage[0], -1), nullptr);
}

TEST_F(Framework, DialogStores) {
    static char first = 'f', second = 's';
    EXPECT_EQ(DlgStore_Add(0, dialog, 1187, 0, nullptr), -1);
    EXPECT_EQ(DlgStore_Add(0, dialog, 1187, 0, &first), 0);
    EXPECT_EQ(DlgStore_Add(0, dialog, 1187, 0, &second), 2);
    EXPECT_EQ(DlgStore_Find(0, dialog, 1187, 0), &first);  // the old data stays
    EXPECT_EQ(DlgStore_Find(1, dialog, 1187, 0), nullptr);  // each store apart
    EXPECT_EQ(DlgStore_Add(kDlgStoreCount, dialog, 1187, 0, &first), -1);  // no such store
    EXPECT_EQ(DlgStore_Add(0, nullptr, 1187, 0, &first), -1);
    EXPECT_EQ(DlgStore_Remove(0, dialog, 1187, 0), 1);
    EXPECT_EQ(DlgStore_Remove(0, dialog, 1187, 0), 0);
    EXPECT_EQ(DlgStore_Find(0, dialog, 1187, 0), nullptr);
}

TEST_F(Framework, EditLimitsOfItems) {
    struct Case {
        WORD id;
        LONG low, high;
        int answer;
    };
    // Another ID is bounded by its list; without one the bounds stay untouched.
    const Case fixed[] = {{306, 7, 600, 1}, {359, 5, 24, 1}, {385, 50, 240, 1}, {kPaperId, -1, -1, 0}};
    for (const Case& c : fixed) {
        const CtlChoice choice[] = {{c.id, 3}};
        const CtlItem edit{6001, 1, choice, kKindEdit, nullptr, nullptr, kNoControl, kNoControl, nullptr};
        ASSERT_EQ(ItemState_Create(dialog, &edit, session->optionStores->itemStates), 0);
        LONG low = -1, high = -1;
        EXPECT_EQ(CtlItem_GetEditLimits(&event, &edit, &low, &high), c.answer) << c.id;
        EXPECT_EQ(low, c.low) << c.id;
        EXPECT_EQ(high, c.high) << c.id;
        EXPECT_EQ(ItemState_Remove(dialog, 6001, session->optionStores->itemStates), 1);
    }
    // A list item: one to the number of the list's entries.
    ASSERT_EQ(PageItems_Attach(dialog, &event, session, kPaperPage, 1), 1);
    LONG low = 0, high = 0;
    ASSERT_EQ(CtlItem_GetEditLimits(&event, &kPaperPage[0], &low, &high), 1);
    OptionItemList* list = CtlItem_GetSelectedList(dialog, &kPaperPage[0]);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(ItemList_GetKind(list), 2);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, ItemList_GetCount(list));
    EXPECT_EQ(PageItems_Release(&event, kPaperPage, 1), 1);
    EXPECT_EQ(CtlItem_GetEditLimits(&event, &kOtherPage[0], &low, &high), 0);  // no state, no selection
}

TEST_F(Framework, TheProfileDecidesTheUiStateBeforeTheSlot) {
    ASSERT_EQ(OptionSlot_Create(dialog, kPaperId, 3), 0);
    EXPECT_EQ(OptionSlot_Create(dialog, kPaperId, 3), 2);
    ASSERT_EQ(OptionSlot_SetSelection(dialog, kPaperId, 9), 1);
    CfgItem item{kPaperId, 0, 0};
    CfgProfile profile{1, 0, &item, nullptr};
    CfgProfile* kept = description->cfgProfile;
    description->cfgProfile = &profile;
    struct Case {
        WORD flags;
        WORD state;
    };
    const Case cases[] = {{kCfgHide, kUiStateHidden}, {kCfgDimout, kUiStateDisabled}, {kCfgShow, kUiStateNormal},
                          {kCfgHide | kCfgShow, kUiStateHidden}, {kCfgEnforced, 9}, {0, 9}};
    for (const Case& c : cases) {
        item.flags = c.flags;
        WORD state = 77;
        EXPECT_EQ(ProfileItem_GetUiState(dialog, kPaperId, &state, nullptr), 1) << c.flags;
        EXPECT_EQ(state, c.state) << c.flags;
    }
    description->cfgProfile = kept;
    WORD state = 0;
    EXPECT_EQ(ProfileItem_GetUiState(dialog, kCidPublicSource, &state, nullptr), 0);  // neither decides
    // The per-entry records.
    ASSERT_EQ(OptionSlot_SetItemValue(dialog, kPaperId, 2, 14), 1);
    WORD word = 0;
    ASSERT_EQ(OptionSlot_GetItemValue(dialog, kPaperId, 2, &state, &word), 1);
    EXPECT_EQ(state, 14);
    EXPECT_EQ(OptionSlot_GetItem(dialog, kPaperId, 3), nullptr);
    EXPECT_EQ(OptionSlot_Release(kPaperId, session->optionStores->optionSlots), 1);
    EXPECT_EQ(OptionSlot_Release(kPaperId, session->optionStores->optionSlots), 1);  // none: 1
    EXPECT_EQ(slotCount(), 0);
}

TEST(OptionSlots, AllocFillsOnlyAnEmptySlot) {
    OptionSlot slot{};
    ASSERT_EQ(OptionSlot_Alloc(&slot, 4), 1);
    EXPECT_EQ(slot.count, 4);
    EXPECT_NE(OptionSlot_GetItemRecord(&slot, 3), nullptr);
    EXPECT_EQ(OptionSlot_GetItemRecord(&slot, 4), nullptr);
    EXPECT_EQ(OptionSlot_Alloc(&slot, 2), 0);  // it has records
    OptionSlot_Free(&slot);
    EXPECT_EQ(slot.count, 0);
    EXPECT_EQ(slot.records, nullptr);
    EXPECT_EQ(OptionSlot_Alloc(nullptr, 2), 0);
}

// --- the page steps ---

// Shown by its own style, whatever its parents.
bool shown(HWND w) { return (GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE) != 0; }

// A setting's number in the session's working settings.
INT64 working(UiSession* session, WORD id) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 v = 0;
    EXPECT_EQ(DrvDmaGetValue(id, session->working.devmode, session->working.printerSettings, &kind, &size, &v), 0);
    return kind == 2 ? INT64(SHORT(WORD(v))) : INT64(v);
}

class Steps : public Framework {
protected:
    void SetUp() override {
        Framework::SetUp();
        if (HasFatalFailure()) return;
        event.devmode = session->working.devmode;
        event.printerSettings = session->working.printerSettings;
        event.permission = 1;
    }
};

TEST_F(Steps, LoadingReadsTheSettingsButNotTheInterfacesOwnValues) {
    constexpr WORD kInterfaceOnly = kFirstInterfaceId + 1;
    const CtlChoice mixed[] = {{kPaperId, 3}, {kInterfaceOnly, 3}};
    const CtlItem item{3001, 2, mixed, kKindList, nullptr, nullptr, kNoControl, kNoControl, nullptr};
    ASSERT_EQ(ItemState_Create(dialog, &item, session->optionStores->itemStates), 0);
    CtlValue* own = CtlEvent_GetItemValue(&event, &item, 1);
    ASSERT_NE(own, nullptr);
    own->value = 77;
    own->type = 3;
    ASSERT_EQ(CtlItems_LoadValues(&event, &item, 1), 1);
    EXPECT_EQ(INT64(CtlEvent_GetItemValue(&event, &item, 0)->value), working(session, kPaperId));
    EXPECT_EQ(own->value, 77u);
    EXPECT_EQ(own->type, 3);
    // An item without a choice count, or an event without settings, fails the step.
    const CtlItem uncounted{3002, -1, nullptr, kKindList, nullptr, nullptr, kNoControl, kNoControl, nullptr};
    EXPECT_EQ(CtlItems_LoadValues(&event, &uncounted, 1), 0);
    CtlEvent bare = event;
    bare.devmode = nullptr;
    bare.printerSettings = nullptr;
    EXPECT_EQ(CtlItems_LoadValues(&bare, &item, 1), 0);
    EXPECT_EQ(ItemState_Remove(dialog, 3001, session->optionStores->itemStates), 1);
}

TEST_F(Steps, ASelectionStaysOnlyWithTheStatesThatShowIt) {
    ASSERT_EQ(PageItems_Attach(dialog, &event, session, kOtherPage, 1), 1);
    const struct {
        WORD state;
        INT32 selection;  // after the refresh, from the second choice
    } cases[] = {{kUiStateNormal, 1}, {kUiStateReadOnly, 1}, {kUiStateShownDisabled, 1},
                 {kUiStateDisabled, 0}, {kUiStateHidden, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        ASSERT_EQ(CtlItem_SetSelection(dialog, &kOtherPage[0], 1), 1);
        ASSERT_EQ(OptionSlot_SetSelection(dialog, kCidPublicSource, c.state), 1);
        ASSERT_EQ(OptionSlot_SetSelection(dialog, kPaperId, kUiStateNormal), 1);
        ASSERT_EQ(CtlItems_LoadValues(&event, kOtherPage, 1), 1);
        ASSERT_EQ(CtlItems_Refresh(&event, kOtherPage, 1), 1);
        EXPECT_EQ(CtlItem_GetSelection(dialog, &kOtherPage[0]), c.selection);
    }
    // The list index follows the value.
    ItemState* state = ItemState_Find(dialog, &kOtherPage[0]);
    ASSERT_NE(state, nullptr);
    OptionItemList* list = CtlItem_GetChoiceList(dialog, &kOtherPage[0], 0);
    ASSERT_NE(list, nullptr);
    const UINT64 paper = UINT64(working(session, kPaperId));
    EXPECT_EQ(state->slots[0].listIndex, ItemList_FindValue(list, &paper, state->slots[0].value.type));
    EXPECT_EQ(PageItems_Release(&event, kOtherPage, 1), 1);
}

// What the page's item saw of the re-apply when message 2524 reached it.
struct ReapplySeen {
    bool sheetChanged = false;
    int calls = 0;
    INT64 loaded = -1;
    bool labelVisible = true;
    const WORD* list = nullptr;
};
ReapplySeen g_seen;
HWND g_label = nullptr;

LRESULT CALLBACK sheetProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == PSM_CHANGED) g_seen.sheetChanged = true;
    return DefWindowProcW(h, msg, wParam, lParam);
}

int reapplyHandler(CtlEvent* event, UINT message, WPARAM, LPARAM lParam, CtlItem* item, void*) {
    if (message != kMsgRefresh) return 0;
    ++g_seen.calls;
    g_seen.loaded = INT64(CtlEvent_GetItemValue(event, item, 0)->value);
    g_seen.labelVisible = IsWindowVisible(g_label) != 0;
    g_seen.list = reinterpret_cast<const WORD*>(lParam);
    return 0;
}

TEST_F(Steps, TheReapplyTellsTheSheetThenLoadsChecksAndRefreshesBeforeTheItemsAndLabels) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = sheetProc;
    wc.lpszClassName = u"StepsSheet";
    ASSERT_TRUE(RegisterClassExW(&wc));
    HWND sheet = CreateWindowExW(0, u"StepsSheet", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                                 nullptr);
    ASSERT_NE(sheet, nullptr);
    HWND page = CreateWindowExW(0, WC_DIALOG, u"", WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, sheet, nullptr, nullptr, nullptr);
    ASSERT_NE(page, nullptr);
    (void)SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(session));
    g_label = CreateWindowExW(0, u"STATIC", u"", WS_CHILD, 0, 0, 50, 10, page, HMENU(INT_PTR(4101)), nullptr, nullptr);
    ASSERT_NE(g_label, nullptr);
    const CtlItem items[] = {{4001, 2, kTwoChoices, kKindList, reapplyHandler, nullptr, 4101, kNoControl, nullptr}};
    const PageDesc pages[] = {{100, nullptr, 7, {items, 1, 0, nullptr, nullptr, 0}}};
    ASSERT_EQ(PageTable_Destroy(state.pageTable), 1);
    state.pageTable = PageTable_Create(pages, 1);
    ASSERT_NE(state.pageTable, nullptr);
    CtlEvent e = event;
    e.dialog = page;
    e.hostKind = 1;
    ASSERT_EQ(PageItems_Attach(page, &e, session, items, 1), 1);
    // The working paper changes behind the page; the re-apply loads it before the items hear.
    const INT64 before = working(session, kPaperId);
    const SHORT other = before == 9 ? 1 : 9;
    ASSERT_EQ(DrvDmaSetValue(kPaperId, session->working.devmode, session->working.printerSettings, 2, 2, &other), 0);
    g_seen = ReapplySeen{};
    const WORD changed[] = {kPaperId, 0};
    EXPECT_EQ(CtlEvent_ApplyPage(&e, changed), 1);
    EXPECT_EQ(e.message, kMsgRefresh);
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_TRUE(g_seen.sheetChanged) << "PSM_CHANGED reached the sheet first";
    EXPECT_EQ(g_seen.loaded, other);
    EXPECT_EQ(g_seen.list, changed);
    EXPECT_FALSE(g_seen.labelVisible) << "the labels come after the items";
    EXPECT_TRUE(IsWindowVisible(g_label)) << "a label of several choices is always shown again";
    EXPECT_EQ(PageItems_Release(&e, items, 1), 1);
    EXPECT_TRUE(DestroyWindow(sheet));
    EXPECT_TRUE(UnregisterClassW(u"StepsSheet", nullptr));
    g_label = nullptr;
}

TEST_F(Steps, AfterAChangeAOneChoiceLabelFollowsOnlyItsOwnSetting) {
    HWND label = CreateWindowExW(0, u"STATIC", u"", WS_CHILD, 0, 0, 50, 10, dialog, HMENU(INT_PTR(4201)), nullptr, nullptr);
    ASSERT_NE(label, nullptr);
    const CtlItem item{4002, 1, kPaperChoice, kKindList, nullptr, nullptr, 4201, kNoControl, nullptr};
    ASSERT_EQ(PageItems_Attach(dialog, &event, session, &item, 1), 1);
    ASSERT_EQ(CtlItem_SetSelection(dialog, &item, 0), 1);
    const WORD other[] = {kCidPublicSource, 0}, own[] = {kCidPublicSource, kPaperId, 0};
    event.idList = const_cast<WORD*>(other);
    ASSERT_EQ(CtlItems_UpdateLabels(&event, &item, 1, 1), 1);
    EXPECT_FALSE(shown(label));
    event.idList = const_cast<WORD*>(own);
    ASSERT_EQ(CtlItems_UpdateLabels(&event, &item, 1, 1), 1);
    EXPECT_TRUE(shown(label));
    event.idList = nullptr;
    EXPECT_EQ(PageItems_Release(&event, &item, 1), 1);
}

TEST(ControlState, AReadOnlySheetShowsControlsDisabledButThoseItKeepsUsable) {
    HWND dialog = CreateWindowExW(0, WC_DIALOG, u"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
    HWND control = CreateWindowExW(0, u"BUTTON", u"x", WS_CHILD, 0, 0, 50, 10, dialog, HMENU(INT_PTR(501)), nullptr, nullptr);
    ASSERT_NE(control, nullptr);
    const BYTE usable = kItemEnabledReadOnly;
    const CtlItem plain{501, 1, nullptr, 1, nullptr, nullptr, kNoControl, 0, nullptr};
    const CtlItem kept{501, 1, nullptr, 1, nullptr, nullptr, kNoControl, 0, &usable};
    const struct {
        const char* what;
        DWORD permission;
        const CtlItem* item;
        WORD state;
        bool visible, enabled;
    } cases[] = {
        {"may change, normal", 1, &plain, kUiStateNormal, true, true},
        {"may change, disabled", 1, &plain, kUiStateDisabled, true, false},
        {"may change, shown disabled", 1, &plain, kUiStateShownDisabled, true, false},
        {"may change, hidden", 1, &plain, kUiStateHidden, false, false},
        {"read-only", 0, &plain, kUiStateNormal, true, false},
        {"read-only, hidden", 0, &plain, kUiStateHidden, false, false},
        {"read-only, kept usable", 0, &kept, kUiStateNormal, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        (void)ShowWindow(control, SW_SHOW);
        (void)EnableWindow(control, TRUE);
        CtlControl_ApplyUiState(control, c.item, c.permission, c.state);
        EXPECT_EQ(shown(control), c.visible);
        EXPECT_EQ(IsWindowEnabled(control) != 0, c.enabled);
    }
    EXPECT_TRUE(DestroyWindow(dialog));
}

TEST_F(Steps, TryingAValue) {
    ASSERT_EQ(PageItems_Attach(dialog, &event, session, kPaperPage, 1), 1);
    ASSERT_EQ(CtlItems_LoadValues(&event, kPaperPage, 1), 1);
    CtlValue* value = CtlEvent_GetItemValue(&event, &kPaperPage[0], 0);
    ASSERT_NE(value, nullptr);
    OptionItemList* list = CtlItem_GetChoiceList(dialog, &kPaperPage[0], 0);
    ASSERT_NE(list, nullptr);
    ASSERT_GE(ItemList_GetCount(list), 2);
    const UINT64 current = value->value;
    UINT64 other = ItemList_GetItem(list, 0)->value == current ? ItemList_GetItem(list, 1)->value : ItemList_GetItem(list, 0)->value;
    WORD* changed = nullptr;
    // The value it has: nothing to do, nothing written.
    EXPECT_EQ(CtlItem_TryValue(&event, &kPaperPage[0], value, value->type, &current, &changed), 3);
    EXPECT_EQ(changed, nullptr);
    // From inside another try.
    state.busy = 1;
    EXPECT_EQ(CtlItem_TryValue(&event, &kPaperPage[0], value, value->type, &other, &changed), 2);
    state.busy = 0;
    // A setting the profile fixes.
    CfgItem fixed{kPaperId, 0, 0};
    fixed.flags = kCfgEnforced;
    CfgProfile profile{1, 0, &fixed, nullptr};
    CfgProfile* kept = description->cfgProfile;
    description->cfgProfile = &profile;
    EXPECT_EQ(CtlItem_TryValue(&event, &kPaperPage[0], value, value->type, &other, &changed), 2);
    description->cfgProfile = kept;
    EXPECT_EQ(UINT64(working(session, kPaperId)), current);
    // Accepted: written, with the changed IDs the caller owns; the guard is free again.
    plat::ui::ScriptedMessageBoxes boxes({IDOK, IDOK, IDOK});
    EXPECT_EQ(CtlItem_TryValue(&event, &kPaperPage[0], value, value->type, &other, &changed), 1);
    EXPECT_EQ(UINT64(working(session, kPaperId)), other);
    ASSERT_NE(changed, nullptr);
    bool named = false;
    for (const WORD* p = changed; *p; ++p) named = named || *p == kPaperId;
    EXPECT_TRUE(named);
    Mem_Free(changed);
    EXPECT_EQ(state.busy, 0u);
    EXPECT_EQ(PageItems_Release(&event, kPaperPage, 1), 1);
}

TEST_F(Steps, SteppingToTheNextChoiceSkipsRefusedEntriesAndWraps) {
    constexpr WORD kRefused = 1, kFine = 9;
    ASSERT_EQ(PageItems_Attach(dialog, &event, session, kPaperPage, 1), 1);
    OptionItemList* list = CtlItem_GetChoiceList(dialog, &kPaperPage[0], 0);
    ASSERT_NE(list, nullptr);
    const INT32 n = ItemList_GetCount(list);
    ASSERT_GE(n, 3);
    const struct {
        const char* what;
        INT32 from;     // the entry the paper is on
        INT32 allowed;  // the one other entry the rules allow; -1 none
        INT32 lands;    // where the step lands
    } cases[] = {
        {"over a refused entry", 0, 2, 2},
        {"after the last entry, the first", n - 1, 0, 0},
        {"every other entry refused", 1, -1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        plat::ui::ScriptedMessageBoxes boxes({IDOK, IDOK, IDOK, IDOK});
        const SHORT from = SHORT(ItemList_GetItem(list, c.from)->value);
        ASSERT_EQ(DrvDmaSetValue(kPaperId, session->working.devmode, session->working.printerSettings, 2, 2, &from), 0);
        ASSERT_EQ(CtlItems_LoadValues(&event, kPaperPage, 1), 1);
        ASSERT_EQ(CtlItem_SetSelection(dialog, &kPaperPage[0], 0), 1);
        ASSERT_EQ(CtlItems_Refresh(&event, kPaperPage, 1), 1);
        ASSERT_EQ(CtlItem_GetSelectedChoice(dialog, &kPaperPage[0]), c.from);
        for (INT32 k = 0; k < n; ++k)
            ASSERT_EQ(OptionSlot_SetItemValue(dialog, kPaperId, k, k == c.allowed || k == c.from ? kFine : kRefused), 1);
        event.changeCode = 0;
        EXPECT_EQ(CtlItem_CycleChoice(&event, kMsgNextChoice, kPaperPage[0].controlId, 0, &kPaperPage[0]), 1);
        EXPECT_EQ(working(session, kPaperId), INT64(SHORT(ItemList_GetItem(list, c.lands)->value)));
        EXPECT_EQ(event.changeCode, c.allowed < 0 ? 0u : 1u);
        EXPECT_EQ(event.idList != nullptr, c.allowed >= 0);
        (void)CtlEvent_SetChange(&event, 0, nullptr, nullptr);
    }
    EXPECT_EQ(PageItems_Release(&event, kPaperPage, 1), 1);
}

}  // namespace
