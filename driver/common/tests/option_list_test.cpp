// Option item lists over the M714e printer: shapes and items from the description and the
// handlers, the size labels of user papers in millimetres and inches, text search, and the
// defaults pass that ends on a setting the rules refuse twice.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "constraint_fixture.h"
#include "drvmem.h"
#include "feature_defaults.h"
#include "model_fixture.h"
#include "option_list.h"
#include "setting_names.h"
#include "stamps.h"
#include "icon_testing.h"
#include "plat_ui.h"
#include "winuser.h"
#include "wtext.h"

using namespace constraint_fixture;

namespace {

std::vector<std::u16string> texts(OptionItemList* list) {
    std::vector<std::u16string> out;
    for (INT32 i = 0; i < ItemList_GetCount(list); ++i) {
        const WCHAR* t = ItemList_GetItemText(list, i);
        out.push_back(t ? t : u"");
    }
    return out;
}

std::vector<UINT64> values(OptionItemList* list) {
    std::vector<UINT64> out;
    for (INT32 i = 0; i < ItemList_GetCount(list); ++i) out.push_back(ItemList_GetItemValue(list, i));
    return out;
}

// A list of the given texts, as the accessors see any list.
OptionItemList* listOf(const std::vector<std::u16string>& items) {
    auto* list = static_cast<OptionItemList*>(Mem_Alloc(sizeof(OptionItemList)));
    list->controlKind = 2;
    list->valueType = 3;
    list->count = INT32(items.size());
    list->items = static_cast<OptionItem*>(Mem_Alloc(items.size() * sizeof(OptionItem)));
    for (size_t i = 0; i < items.size(); ++i) {
        list->items[i].text = Mem_DupText(items[i].c_str());
        list->items[i].value = i;
    }
    return list;
}

}  // namespace

class OptionLists : public ModelSettings {
protected:
    OptionItemList* build(WORD id, const LabelUnits& units = {0, 0}) {
        return OptionList_BuildForId(printer, description, id, GetModuleHandleW(nullptr), 0, nullptr, dm.get(),
                                     pd.get(), &units);
    }
};

TEST_F(OptionLists, ASwitchHasItsTwoValues) {
    OptionItemList* list = build(4097);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ItemList_GetKind(list), 1);
    EXPECT_EQ(values(list), (std::vector<UINT64>{0, 1}));
    EXPECT_EQ(texts(list), (std::vector<std::u16string>{u"Not Installed", u"Installed"}));
    EXPECT_EQ(std::u16string(list->name), u"High-Capacity Tray 2");
    EXPECT_EQ(ItemList_Free(list), 1);
}

TEST_F(OptionLists, OptionPicturesBecomeIcons) {
    OptionItemList* list = build(7);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(ItemList_GetCount(list), 2);
    for (INT32 i = 0; i < 2; ++i) {
        const OptionItem* item = ItemList_GetItem(list, i);
        ASSERT_NE(item->icon, nullptr);
        const auto facts = plat::ui::iconFacts(item->icon);
        ASSERT_TRUE(facts);
        EXPECT_EQ(facts->width, 16);
        EXPECT_EQ(facts->height, 16);
        EXPECT_EQ(item->palette, nullptr);  // 24-bit pictures need none
    }
    // Top row first: the picture's diagonal runs from its bottom-left, so the top row's white
    // pixel is the last.
    const auto facts = plat::ui::iconFacts(ItemList_GetItem(list, 0)->icon);
    EXPECT_EQ(facts->xorBits[15 * 3], 0xFF);
    EXPECT_EQ(facts->xorBits[0], 0x80);  // Portrait's blue
    const HICON first = ItemList_GetItem(list, 0)->icon;
    EXPECT_EQ(ItemList_Free(list), 1);
    EXPECT_FALSE(plat::ui::iconFacts(first));  // the list's icons go with it
}

TEST_F(OptionLists, APictureThatCannotBecomeAnIconEndsTheFill) {
    for (const char* name : {"BADICON.DDD", "BADICRES.DDD"})
        std::filesystem::copy_file(std::filesystem::path(M714E_FIXTURE_DIR) / name,
                                   model_fixture::hostDriverDir() / name,
                                   std::filesystem::copy_options::overwrite_existing);
    HANDLE other = model_fixture::addPrinterFor(u"Bad Icon Printer", u"BADICON.DDD");
    ASSERT_NE(other, nullptr);
    DddHandle* bad = Ddd_Open(other);
    ASSERT_NE(bad, nullptr);
    const LabelUnits units{0, 0};
    // Portrait's picture is fine; Landscape's is 40 pixels wide.
    EXPECT_EQ(OptionList_BuildForId(other, bad, 7, GetModuleHandleW(nullptr), 0, nullptr, dm.get(), pd.get(), &units),
              nullptr);
    EXPECT_EQ(Ddd_Close(bad), 1);
    DeletePrinter(other);
    ClosePrinter(other);
}

// No handler of the table describes its list itself, so the descriptions are made here.
TEST(StaticChoices, ShapesAndItemsOfEachKind) {
    const DWORD levels[2] = {5, 9};
    const FeatureChoices switchKind{1, 0, 0, 0, nullptr}, listKind{2, 5600, 0, 2, levels}, rangeKind{4, 99, 1, 0, nullptr},
        textKind{6, 31, 1, 0, nullptr}, rulerKind{3, 0, 0, 0, nullptr}, badKind{5, 0, 0, 0, nullptr};
    const struct {
        const FeatureChoices* choices;
        WORD count;
        std::vector<UINT64> values;
        std::vector<std::u16string> texts;
    } rows[] = {
        {&switchKind, 2, {1, 0}, {u"", u""}},
        {&listKind, 2, {5, 9}, {u"Low", u"High"}},
        {&rangeKind, 3, {1, 99, 7}, {u"", u"", u""}},
        {&textKind, 3, {1, 31, 0}, {u"", u"", u""}},
        {&rulerKind, 1, {}, {}},
    };
    for (const auto& r : rows) {
        const FeatureStatic source{0xC, 3, -1, 7, r.choices};
        FeatureRequest block{};
        block.resources = GetModuleHandleW(nullptr);
        ASSERT_EQ(FeatureChoices_Answer(&source, kReqShape, &block), 1) << r.choices->controlKind;
        EXPECT_EQ(block.controlKind, r.choices->controlKind);
        EXPECT_EQ(block.itemCount, r.count);
        for (WORD i = 0; i < r.values.size(); ++i) {
            block.itemIndex = i;
            ASSERT_EQ(FeatureChoices_Answer(&source, kReqItem, &block), 1) << r.choices->controlKind << " " << i;
            EXPECT_EQ(block.itemValue, r.values[i]) << r.choices->controlKind << " " << i;
            EXPECT_EQ(block.itemType, 3);
            EXPECT_EQ(std::u16string(block.itemText), r.texts[i]);
            FeatureRequest_FreeItem(&block);
        }
        block.itemIndex = WORD(r.values.size());
        EXPECT_EQ(FeatureChoices_Answer(&source, kReqItem, &block), 0) << r.choices->controlKind;
    }
    const FeatureStatic bad{0xC, 3, -1, 0, &badKind}, none{0xC, 3, -1, 0};
    FeatureRequest block{};
    EXPECT_EQ(FeatureChoices_Answer(&bad, kReqShape, &block), 0);
    EXPECT_EQ(FeatureChoices_Answer(&none, kReqShape, &block), 0);
}

TEST_F(OptionLists, AccessorsOutsideTheList) {
    EXPECT_EQ(build(0x7FFF), nullptr);  // in no feature group
    EXPECT_EQ(ItemList_GetKind(nullptr), 0);
    EXPECT_EQ(ItemList_GetCount(nullptr), -1);
    OptionItemList* list = listOf({u"One", u"Two"});
    EXPECT_EQ(ItemList_GetItem(list, -1), nullptr);
    EXPECT_EQ(ItemList_GetItem(list, 2), nullptr);
    EXPECT_EQ(ItemList_ItemAt(list, 1), &list->items[1]);
    EXPECT_EQ(ItemList_GetItemValue(list, 5), 0u);
    EXPECT_EQ(ItemList_GetItemText(list, 5), nullptr);
    ItemList_SetKind(list, 3);
    EXPECT_EQ(ItemList_GetKind(list), 3);
    list->count = -1;  // a list without items
    EXPECT_EQ(ItemList_GetItem(list, 0), nullptr);
    list->count = 2;
    EXPECT_EQ(ItemList_Free(list), 1);
}

TEST_F(OptionLists, FindTextComparesOverTheTextsLength) {
    OptionItemList* list = listOf({u"A4", u"Letter Plus", u"Letter", u"Legal"});
    EXPECT_EQ(ItemList_FindText(list, u"Letter"), &list->items[1]);
    EXPECT_EQ(ItemList_FindText(list, u"Leg"), &list->items[3]);
    EXPECT_EQ(ItemList_FindText(list, u"Letter Plus Wide"), nullptr);
    EXPECT_EQ(ItemList_FindText(list, u"B5"), nullptr);
    EXPECT_EQ(ItemList_FindText(nullptr, u"A4"), nullptr);
    EXPECT_EQ(ItemList_Free(list), 1);
}

// The stamp list: "no stamp" (an empty name), then each stamp the user's list holds, its name the
// value it sets.
TEST_F(OptionLists, TheStampListOffersNoStampThenTheStoredStamps) {
    StampRecord record{};
    Stamp_InitDefault(&record.font);
    (void)lstrcpynW(record.name, WTEXT("Mine"), 33);
    ASSERT_EQ(Stamp_Write(printer, &record, description), kStampOk);
    OptionItemList* list = build(kFidStampName);
    ASSERT_NE(list, nullptr);
    const auto shown = texts(list);
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(WString(shown.front()), WTEXT("(no stamp)"));
    EXPECT_EQ(WString(reinterpret_cast<const WCHAR*>(static_cast<UINT_PTR>(ItemList_GetItemValue(list, 0)))), WTEXT(""));
    EXPECT_EQ(std::count(shown.begin(), shown.end(), WString(WTEXT("Mine"))), 1);
    const auto mine = std::find(shown.begin(), shown.end(), WString(WTEXT("Mine"))) - shown.begin();
    EXPECT_EQ(WString(reinterpret_cast<const WCHAR*>(static_cast<UINT_PTR>(ItemList_GetItemValue(list, INT32(mine))))),
              WTEXT("Mine"));
    EXPECT_EQ(ItemList_Free(list), 1);
    EXPECT_EQ(Stamp_Delete(printer, WTEXT("Mine"), description), kStampOk);
}

TEST_F(OptionLists, PaperLabelsInMillimetresAndInches) {
    const HMODULE res = GetModuleHandleW(nullptr);
    const struct {
        LONG width, height;
        LabelUnits units;
        const char16_t* label;
    } rows[] = {
        {2100, 2970, {0, 0}, u"A4: 210 x 297 mm"},
        {2159, 2794, {1, 1}, u"A4: 8.5 x 11.0 in"},
        {2159, 2794, {1, 0}, u"A4: 8.50 x 11.00 in"},
        {2100, 2970, {1, 0}, u"A4: 8.27 x 11.69 in"},
        {1000, 1480, {1, 1}, u"A4: 3.9 x 5.8 in"},  // 3.94 and 5.83: the tenths cut, not rounded
    };
    for (const auto& row : rows) {
        const PaperLabelInput paper{row.width, row.height, u"A4"};
        WCHAR* label = PaperLabel_Format(res, &paper, &row.units);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(std::u16string(label), row.label);
        Mem_Free(label);
    }
    const PaperLabelInput paper{2100, 2970, u"A4"};
    const LabelUnits mm{0, 0};
    EXPECT_EQ(PaperLabel_Format(nullptr, &paper, &mm), nullptr);  // no strings, no label
}

TEST_F(OptionLists, TheUserDefinedPaperShowsTheCurrentCustomSize) {
    set(0x747, 1500);
    set(0x748, 2000);
    OptionItemList* list = build(8);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ItemList_GetCount(list), 9);
    EXPECT_EQ(values(list), (std::vector<UINT64>{9, 1, 5, 11, 13, 7, 20, 27, 256}));
    EXPECT_EQ(std::u16string(ItemList_GetItemText(list, 8)), u"Custom Paper Size: 150 x 200 mm");
    EXPECT_EQ(std::u16string(ItemList_GetItemText(list, 0)), u"A4");
    EXPECT_EQ(ItemList_Free(list), 1);
    list = build(8, {1, 1});
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(std::u16string(ItemList_GetItemText(list, 8)), u"Custom Paper Size: 5.9 x 7.8 in");
    EXPECT_EQ(ItemList_Free(list), 1);
}

TEST_F(OptionLists, UserPaperSlotsGetTheirOwnLabels) {
    setUserSize(3, 1000, 1480);
    setText(0x1729 + 3, u"Postcard");
    setUserSize(5, 2159, 2794);
    setText(0x1729 + 5, u"Letter");
    OptionItemList* list = build(262);
    ASSERT_NE(list, nullptr);
    const auto t = texts(list);
    ASSERT_EQ(t.size(), 24u);
    EXPECT_EQ(t[0], u"Same as Paper Size");
    EXPECT_EQ(t[7], u"Postcard: 100 x 148 mm");   // code 265, slot 4
    EXPECT_EQ(t[9], u"Letter: 215 x 279 mm");     // code 287, slot 6
    EXPECT_EQ(ItemList_Free(list), 1);
    WORD w = 0, h = 0, n = 0;
    EXPECT_EQ(UserPaper_SlotIds(287, 3, &w, &h, &n), 1);
    EXPECT_EQ(w, 0x1706);
    EXPECT_EQ(h, 0x171A);
    EXPECT_EQ(n, 0x172E);
    EXPECT_EQ(UserPaper_SlotIds(267, 3, &w, &h, &n), 0);
    EXPECT_EQ(UserPaper_SlotIds(286, 3, &w, &h, &n), 0);
}

TEST_F(OptionLists, ASettingRefusedTwiceEndsTheDefaultsPass) {
    plat::ui::ScriptedMessageBoxes boxes({IDOK});
    const HMODULE res = GetModuleHandleW(nullptr);
    OptionState* states = OptionStateArray_Alloc();
    ASSERT_NE(states, nullptr);
    WORD change = 0, last = 0;
    // The model's defaults agree with its rules.
    EXPECT_EQ(Defaults_ResolveConflicts(res, printer, description, dm.get(), pd.get(), &change, nullptr, states, &last), 1);
    // Punching to a finisher tray without the finisher: the pass hands the output bin back;
    // left as it is, it is entered on the second pass and ends the third with the box.
    set(kCidOutputBin, 3);
    set(0x138, 1);
    EXPECT_EQ(Defaults_ResolveConflicts(res, printer, description, dm.get(), pd.get(), &change, nullptr, states, &last), 2);
    EXPECT_EQ(change, kCidOutputBin);
    EXPECT_EQ(states[0].id, 0);
    EXPECT_EQ(Defaults_ResolveConflicts(res, printer, description, dm.get(), pd.get(), &change, nullptr, states, &last), 2);
    EXPECT_EQ(states[0].id, kCidOutputBin);
    EXPECT_EQ(states[1].id, 0);
    EXPECT_TRUE(plat::ui::messageBoxCalls().empty());
    EXPECT_EQ(Defaults_ResolveConflicts(res, printer, description, dm.get(), pd.get(), &change, nullptr, states, &last), -1);
    const auto calls = plat::ui::messageBoxCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].caption, u"Default Set Err");
    EXPECT_EQ(calls[0].text, u"DDMID = 0x10a could not be set to its default");
    EXPECT_EQ(calls[0].type, UINT(MB_ICONERROR));
    // Put right, the pass is done again.
    set(kCidOutputBin, 1);
    EXPECT_EQ(Defaults_ResolveConflicts(res, printer, description, dm.get(), pd.get(), &change, nullptr, states, &last), 1);
    OptionStateArray_Free(states);
}
