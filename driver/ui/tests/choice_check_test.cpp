// A new value for a setting over the M714e printer's rules: the evaluation flags, nothing done for
// the value already set (but for the settings always evaluated again), the user's OK and Cancel
// to a conflict through the scripted message box, the warning of a change that cannot be, and
// the position tables made again after the orientation changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "choice_check.h"
#include "constraint_fixture.h"
#include "drvmem.h"
#include "module_paths.h"
#include "plat_ui.h"
#include "sheet_messages.h"
#include "sheet_state.h"
#include "ui_session.h"
#include "winuser.h"

using namespace constraint_fixture;
using plat::ui::ScriptedMessageBoxes;

namespace {

constexpr WORD kTypeWord = 3;
constexpr WORD kIdOrientation = 7, kIdPositionTable = 267, kIdFirstTable = 320, kIdSecondTable = 341;
constexpr WORD kIdFeedClass = 295, kIdPositionMode = 325, kIdStapleCode = 326, kIdPunchCode = 344;

std::vector<WORD> idsOf(const WORD* list) {
    std::vector<WORD> out;
    for (const WORD* p = list; p && *p; ++p) out.push_back(*p);
    return out;
}

class ChoiceCheck : public ModelSettings {
protected:
    SheetMessagesInPlace sheetMessages;  // the boxes speak as the module's sheets do
    void SetUp() override {
        ModelSettings::SetUp();
        if (HasFatalFailure()) return;
        page = CreateWindowExW(0, WC_DIALOG, u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(page, nullptr);
        session.sheetState = &state;
        (void)SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(&session));
    }
    void TearDown() override {
        if (page) DestroyWindow(page);
        ModelSettings::TearDown();
    }
    INT64 get(WORD id) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 v = 0;
        EXPECT_EQ(DrvDmaGetValue(id, dm.get(), pd.get(), &kind, &size, &v), 0) << id;
        return kind == 2 ? INT64(SHORT(WORD(v))) : INT64(v);
    }
    // The value judged as the pages judge it, then checked; the list of changed IDs.
    // The setting's own value type.
    WORD typeOf(WORD id) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 v = 0;
        EXPECT_EQ(DrvDmaGetValue(id, dm.get(), pd.get(), &kind, &size, &v), 0) << id;
        return kind;
    }
    WORD check(WORD id, WORD value, std::vector<WORD>* changed, bool judged = true, WORD kind = 0) {
        Conflict c;
        const WORD type = typeOf(id);
        if (judged) {
            EXPECT_EQ(Constraint_Resolve(0, printer, description, dm.get(), pd.get(), nullptr, id, type, &value,
                                         c.record, nullptr, 0),
                      0); }
        if (kind) c->kind = kind;
        WORD* list = reinterpret_cast<WORD*>(this);  // overwritten whatever the answer
        const WORD r = Setting_CheckChoice(page, printer, 0, description, dm.get(), pd.get(), id, type, &value,
                                           &list, c.record);
        if (changed) *changed = idsOf(list);
        EXPECT_EQ(r == kChoiceApplied, list != nullptr) << "a list only with an applied value";
        if (r == kChoiceApplied) Mem_Free(list);
        return r;
    }
    SheetState state{};
    UiSession session{};
    HWND page = nullptr;
};

TEST(ChoiceFlags, ByTheTableOrFourWithoutARow) {
    const struct {
        WORD id;
        bool hasValue;
        WORD flags;
    } cases[] = {
        {11, true, 0x0C},  {1814, true, 0x0C}, {280, true, 0x08},   {1856, false, 0x08}, {36865, true, 0x10},
        {296, true, 0x44}, {296, false, 0x24}, {8, true, 0x64},     {262, true, 0x44},   {7, true, 0x84},
        {7, false, 0x01},  {295, true, 0x84},  {1333, true, 0x24},  {999, true, 4},      {999, false, 4},
        {0x185, true, 4},
    };
    for (const auto& c : cases) EXPECT_EQ(ChoiceFlags_For(c.id, c.hasValue), c.flags) << c.id << " " << c.hasValue;
}

TEST(ChoiceResult, TwoComesBackAsOneAndEveryOtherResultAsItIs) {
    const struct {
        WORD engine, handed;
    } cases[] = {{2, kChoiceFailed}, {kChoiceFailed, kChoiceFailed}, {kChoiceNothing, kChoiceNothing},
                 {kChoiceApplied, kChoiceApplied}, {kChoiceWarned, kChoiceWarned}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(ChoiceResult_Final(c.engine), c.handed) << c.engine;
}

TEST_F(ChoiceCheck, TheValueAlreadySetIsNothingToDoButForTheSettingsEvaluatedAgain) {
    ScriptedMessageBoxes script({});
    const WORD paperType = WORD(get(kCidPaperType));
    std::vector<WORD> changed;
    EXPECT_EQ(check(kCidPaperType, paperType, &changed), kChoiceNothing);
    EXPECT_TRUE(changed.empty());
    for (WORD id : {WORD(263), WORD(266)}) {
        const WORD current = WORD(get(id));
        EXPECT_NE(check(id, current, &changed), kChoiceNothing) << id;
        EXPECT_EQ(get(id), current) << id;
    }
    EXPECT_TRUE(plat::ui::messageBoxCalls().empty());
    // Without the record, the settings or the window: refused.
    WORD* list = nullptr;
    const WORD one = 1;
    EXPECT_EQ(Setting_CheckChoice(page, printer, 0, description, dm.get(), pd.get(), kCidPaperType, kTypeWord, &one, &list,
                                  nullptr),
              kChoiceFailed);
    EXPECT_EQ(Setting_CheckChoice(nullptr, printer, 0, description, dm.get(), pd.get(), kCidPaperType, kTypeWord, &one,
                                  &list, ConflictText_Alloc()),
              kChoiceFailed);
}

TEST_F(ChoiceCheck, AConflictTheUserAcceptsIsAppliedAndOneRefusedIsNot) {
    // The model's finisher tray with transparencies fires the paper-type rules; as a
    // confirmation (kind 3) the user's OK takes it and Cancel leaves the paper type.
    set(kCidOutputBin, 3);
    set(0x138, 1);
    const WORD before = WORD(get(kCidPaperType)), transparency = 24;
    for (int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer);
        ScriptedMessageBoxes script({answer});
        std::vector<WORD> changed;
        const WORD r = check(kCidPaperType, transparency, &changed, true, 3);
        ASSERT_EQ(plat::ui::messageBoxCalls().size(), 1u);
        if (answer == IDOK) {
            EXPECT_EQ(r, kChoiceApplied);
            EXPECT_EQ(get(kCidPaperType), transparency);
            EXPECT_NE(std::find(changed.begin(), changed.end(), kCidPaperType), changed.end());
        } else {
            EXPECT_EQ(r, kChoiceNothing);
            EXPECT_EQ(get(kCidPaperType), before);
        }
    }
}

TEST_F(ChoiceCheck, AChangeThatCannotBeIsToldWithItsWarning) {
    ScriptedMessageBoxes script({IDOK});
    const SettingContext context{description, dm.get(), pd.get()};
    const WORD value = 24;
    const SettingChange change{kCidPaperType, kTypeWord, &value};
    Conflict c;
    EXPECT_EQ(Conflict_Prompt(page, printer, &context, &change, c.record, kDialogFixedWarning, nullptr, nullptr),
              kChoiceWarned);
    const auto shown = plat::ui::messageBoxCalls();
    ASSERT_EQ(shown.size(), 1u);
    WCHAR text[128] = {}, caption[128] = {};
    ASSERT_GT(LoadStringW(ResModule_Get(), 427, text, 128), 0);
    ASSERT_GT(LoadStringW(ResModule_Get(), 265, caption, 128), 0);
    EXPECT_EQ(shown[0].text, std::u16string(text));
    EXPECT_EQ(shown[0].caption, std::u16string(caption));
    EXPECT_EQ(shown[0].type, UINT(MB_OK | MB_ICONWARNING));
    // A kind without a prompt is nothing to do; a window without the sheet's state fails.
    EXPECT_EQ(Conflict_Prompt(page, printer, &context, &change, c.record, 9, nullptr, nullptr), kChoiceNothing);
    HWND bare = CreateWindowExW(0, WC_DIALOG, u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(Conflict_Prompt(bare, printer, &context, &change, c.record, kDialogFixedWarning, nullptr, nullptr),
              kChoiceFailed);
    DestroyWindow(bare);
    EXPECT_EQ(plat::ui::messageBoxCalls().size(), 1u);
}

TEST_F(ChoiceCheck, TheOrientationOrFeedClassChangedRemakesThePositionTables) {
    // From portrait, feed class A (295 = 1), the first position mode (325) and the first staple
    // and punch keys (326, 344), by the position tables' rows.
    const struct {
        const char* what;
        WORD id, value;
        INT64 table, staple, punch;  // 267, 320, 341 after the change
    } cases[] = {
        {"landscape", kIdOrientation, 2, 5, 5, 3},
        {"feed class B", kIdFeedClass, 2, 5, 5, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedMessageBoxes script({});
        set(kIdOrientation, 1);
        set(kIdFeedClass, 1);
        set(kIdPositionMode, 1);
        set(kIdStapleCode, 0x101);
        set(kIdPunchCode, 0x101);
        std::vector<WORD> changed;
        ASSERT_EQ(check(c.id, c.value, &changed), kChoiceApplied);
        EXPECT_EQ(get(c.id), c.value);
        EXPECT_NE(std::find(changed.begin(), changed.end(), c.id), changed.end());
        EXPECT_EQ(get(kIdPositionTable), c.table);
        EXPECT_EQ(get(kIdFirstTable), c.staple);
        EXPECT_EQ(get(kIdSecondTable), c.punch);
    }
}

}  // namespace
