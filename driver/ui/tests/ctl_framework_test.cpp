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
#include "option_cache.h"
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
        if (dialog) EXPECT_TRUE(DestroyWindow(dialog));
        if (state.pageTable) EXPECT_EQ(PageTable_Destroy(state.pageTable), 1);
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
    EXPECT_EQ(DlgStore_Add(3, dialog, 1187, 0, &first), -1);
    EXPECT_EQ(DlgStore_Add(0, nullptr, 1187, 0, &first), -1);
    EXPECT_EQ(DlgStore_Remove(0, dialog, 1187, 0), 1);
    EXPECT_EQ(DlgStore_Remove(0, dialog, 1187, 0), 0);
    EXPECT_EQ(DlgStore_Find(0, dialog, 1187, 0), nullptr);
}

TEST_F(Framework, EditLimitsOfItems) {
    struct Case {
        WORD id;
        LONG low, high;
    };
    const Case fixed[] = {{306, 7, 600}, {359, 5, 24}, {385, 50, 240}, {kPaperId, -1, -1}};
    for (const Case& c : fixed) {
        const CtlChoice choice[] = {{c.id, 3}};
        const CtlItem edit{6001, 1, choice, kKindEdit, nullptr, nullptr, kNoControl, kNoControl, nullptr};
        ASSERT_EQ(ItemState_Create(dialog, &edit, session->optionStores->itemStates), 0);
        LONG low = -1, high = -1;
        EXPECT_EQ(CtlItem_GetEditLimits(&event, &edit, &low, &high), 1) << c.id;  // another ID: untouched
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

}  // namespace
