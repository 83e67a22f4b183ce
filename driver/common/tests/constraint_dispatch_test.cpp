// What the property sheets do with a judged change over the M714e printer: the answer and the
// message box of every conflict kind with the user's OK or Cancel scripted, the confirmation
// texts of the built-in rules, the layout check of one change and the notice of changed
// settings.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "conflict_messages.h"
#include "constraint_dispatch.h"
#include "constraint_fixture.h"
#include "ddd_facts.h"
#include "drvmem.h"
#include "plat_ui.h"
#include "sheet_messages.h"
#include "sheet_state.h"
#include "ui_session.h"
#include "winuser.h"

using namespace constraint_fixture;
using plat::ui::ScriptedMessageBoxes;

namespace {

// The boxes shown so far, as (text, type).
std::vector<std::pair<std::u16string, UINT>> boxes() {
    std::vector<std::pair<std::u16string, UINT>> out;
    for (const auto& call : plat::ui::messageBoxCalls()) out.emplace_back(call.text, call.type);
    return out;
}

constexpr UINT kWarning = MB_OK | MB_ICONWARNING;
constexpr UINT kConfirm = MB_OKCANCEL | MB_ICONINFORMATION;

}  // namespace

class Dispatch : public ModelSettings {
protected:
    SheetMessagesInPlace sheetMessages;  // the boxes speak as the module's sheets do
    void SetUp() override {
        ModelSettings::SetUp();
        page = CreateWindowExW(0, WC_DIALOG, u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(page, nullptr);
        (void)SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(&session));
        bare = CreateWindowExW(0, WC_DIALOG, u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(bare, nullptr);
        setText(kCidOverlayText, u"");
        set(kCidLayoutKind, 0);
    }
    void TearDown() override {
        DestroyWindow(page);
        DestroyWindow(bare);
        ModelSettings::TearDown();
    }
    // The model's paper-type conflict: Transparency to the finisher tray fires rules 5 and 6.
    void transparencyConflict(Conflict& c) {
        set(kCidOutputBin, 3);
        set(0x138, 1);
        const WORD transparency = 24;
        ASSERT_EQ(Constraint_Resolve(0, printer, description, dm.get(), pd.get(), nullptr, kCidPaperType, 3,
                                     &transparency, c.record, nullptr, 0),
                  0);
        ASSERT_EQ(c->kind, 2);
    }
    // Opens the description again with capability 48 (second word bit 16) set in the file.
    void withCapability48() {
        Ddd_Close(description);
        description = nullptr;
        const auto path = model_fixture::hostDriverDir() / "M714E.DDD";
        std::string bytes;
        {
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        // Entry 39 of the model is 0x00008803: of the places those bytes stand, the one that
        // turns capability 48 on is the entry's.
        const std::string word("\x03\x88\x00\x00", 4);
        for (size_t at = bytes.find(word); at != std::string::npos && !description; at = bytes.find(word, at + 1)) {
            std::string patched = bytes;
            patched[at + 2] = 0x01;
            std::ofstream(path, std::ios::binary | std::ios::trunc) << patched;
            description = Ddd_Open(printer);
            if (description && Ddd_HasCapability(description, CapBit(48)) != 1) {
                Ddd_Close(description);
                description = nullptr;
            }
        }
        ASSERT_NE(description, nullptr) << "no place of entry 39's value turns capability 48 on";
        ASSERT_EQ(Ddd_HasCapability(description, CapBit(48)), 1);
        ASSERT_EQ(Ddd_HasCapability(description, CapBit(43)), 1);  // the rest of the word kept
        ctx.description = description;
    }
    WORD dispatch(WORD kind, const ConflictText* base = nullptr, HWND window = nullptr) {
        Conflict c;
        if (base) (void)ConflictText_CopyFrom(c.record, base);
        c->kind = kind;
        const WORD transparency = 24;
        const SettingChange change{kCidPaperType, 3, &transparency};
        return Constraint_Dispatch(window ? window : page, &ctx, &change, nullptr, nullptr, c.record);
    }
    SheetState state{};
    UiSession session = [this] {
        UiSession s{};
        s.sheetState = &state;
        return s;
    }();
    HWND page = nullptr;
    HWND bare = nullptr;  // a window without a sheet
};

TEST_F(Dispatch, KindsWithoutAMessage) {
    ScriptedMessageBoxes script({}, IDOK);
    for (WORD kind : {0, 4, 9}) EXPECT_EQ(dispatch(kind), 9) << kind;
    for (WORD kind : {1, 6, 14, 15, 255}) EXPECT_EQ(dispatch(kind), 1) << kind;
    EXPECT_TRUE(boxes().empty());
}

TEST_F(Dispatch, KindTwoWarnsAndRefuses) {
    Conflict c;
    transparencyConflict(c);
    ScriptedMessageBoxes script({IDOK});
    const WORD transparency = 24;
    const SettingChange change{kCidPaperType, 3, &transparency};
    EXPECT_EQ(Constraint_Dispatch(page, &ctx, &change, nullptr, nullptr, c.record), 3);
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].second, kWarning);
    // The conditions that held, with their values, and the caption of every box.
    EXPECT_EQ(shown[0].first.rfind(u"Media Type: Transparency", 0), 0u) << std::string(shown[0].first.begin(),
                                                                                         shown[0].first.end());
    EXPECT_NE(shown[0].first.find(u"Output Bin: "), std::u16string::npos);
    EXPECT_EQ(plat::ui::messageBoxCalls()[0].caption, u"Corvane M714e");
}

TEST_F(Dispatch, KindTwoIsSilentWithCapability48) {
    withCapability48();
    Conflict c;
    transparencyConflict(c);
    ScriptedMessageBoxes script({IDOK});
    const WORD transparency = 24;
    const SettingChange change{kCidPaperType, 3, &transparency};
    EXPECT_EQ(Constraint_Dispatch(page, &ctx, &change, nullptr, nullptr, c.record), 3);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(Dispatch, ConfirmationsByOkAndCancel) {
    const struct {
        WORD kind;
        int answer;
        WORD result;
    } rows[] = {
        {3, IDOK, 9}, {3, IDCANCEL, 3}, {3, 0, 3},  // 0: the box cannot be shown
        {8, IDOK, 9}, {8, IDCANCEL, 10}, {8, 0, 10},
    };
    Conflict c;
    transparencyConflict(c);
    for (const auto& row : rows) {
        ScriptedMessageBoxes script({row.answer});
        EXPECT_EQ(dispatch(row.kind, c.record), row.result) << row.kind << " " << row.answer;
        const auto shown = boxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].second, kConfirm);
        // Confirmations name what the fired rules will change.
        EXPECT_NE(shown[0].first.find(u"; changes "), std::u16string::npos);
    }
}

TEST_F(Dispatch, WarningsAndRefusals) {
    Conflict c;
    transparencyConflict(c);
    {
        ScriptedMessageBoxes script({IDOK});
        EXPECT_EQ(dispatch(7, c.record), 10);
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].first.rfind(u"Media Type is limited by ", 0), 0u);
    }
    for (WORD kind : {10, 11, 12, 13}) {
        ScriptedMessageBoxes script({IDOK});
        EXPECT_EQ(dispatch(kind, c.record), 3) << kind;
        ASSERT_EQ(boxes().size(), 1u);
        // The paper type always shows its size range.
        EXPECT_EQ(boxes()[0].first, kind <= 11 ? u"Media Type: Transparency [210-215 x 279-297] is not available"
                                               : u"Media Type: Transparency [210-215 x 279-297] cannot be combined");
        EXPECT_EQ(boxes()[0].second, kWarning);
    }
    {
        // A requirement whose rules name no tray or staple condition has no message: refused.
        ScriptedMessageBoxes script({IDOK});
        EXPECT_EQ(dispatch(5, c.record), 3);
        EXPECT_TRUE(boxes().empty());
    }
}

TEST_F(Dispatch, AWindowWithoutASheetShowsNothing) {
    Conflict c;
    transparencyConflict(c);
    ScriptedMessageBoxes script({IDOK, IDOK, IDOK});
    EXPECT_EQ(dispatch(3, c.record, bare), 3);   // no text counts as Cancel
    EXPECT_EQ(dispatch(8, c.record, bare), 10);
    EXPECT_EQ(dispatch(2, c.record, bare), 3);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(Msg_Conflict(bare, &ctx, nullptr, nullptr, c.record), 1);
}

TEST_F(Dispatch, CollectedTextsOfTheOverlayRules) {
    setText(kCidOverlayText, u"Top Secret");
    const SHORT paper = 308;
    const SettingChange change{kCidPublicPaper, 2, &paper};
    ConfirmTexts texts{};
    ASSERT_EQ(Constraint_Collect(printer, &ctx, &change, &texts), 0);
    EXPECT_EQ(std::u16string(texts.oldText), u"Stamp: Top Secret");
    EXPECT_EQ(std::u16string(texts.newText), u"Stamp: (none)");
    ASSERT_EQ(texts.count, 3);
    const WORD ids[] = {kCidOverlayText, kCidOverlayText2, kCidOverlayText3};
    for (WORD i = 0; i < 3; ++i) {
        EXPECT_EQ(texts.entries[i].id, ids[i]);
        EXPECT_EQ(texts.entries[i].type, 6);
        EXPECT_EQ(texts.entries[i].length, 8);
        EXPECT_EQ(**static_cast<WCHAR**>(texts.entries[i].value), 0);
    }
    // Accepting writes the empty texts and lists them.
    WORD room[kRoomApplied];
    WORD* list = room;
    WORD count = 0;
    EXPECT_EQ(Constraint_ApplyList(&ctx, &list, &count, texts.count, texts.entries), 4);
    EXPECT_EQ(count, 3);
    ConfirmTexts_Free(&texts);
    EXPECT_EQ(texts.oldText, nullptr);

    // The texts go into the confirmation box after the conflict and change lines.
    Conflict c;
    c->kind = 3;
    ScriptedMessageBoxes script({IDCANCEL});
    const WORD a4 = 9;
    const SettingChange shown{kCidPublicPaper, 3, &a4};
    EXPECT_EQ(Constraint_Dispatch(page, &ctx, &shown, u"Stamp: Top Secret", u"Stamp: (none)", c.record), 3);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].first, u"Paper Size: A4 conflicts with Stamp: Top Secret; changes Stamp: (none)");
}

TEST_F(Dispatch, CollectWithoutAConfirmation) {
    const struct {
        WORD id;
        WORD type;
        DWORD value;
        WORD result;
    } rows[] = {
        {kCidPublicPaper, 2, 9, 0},  // not of the overlay range
        {kCidPoster, 3, 0x0202, 0},  // no overlay text
        {kCidLayoutKind, 8, 1, 0},
        {kCidJournal, 1, 1, 0},       // 0x741 empty
        {kCidPaperType, 3, 24, 1},    // no built-in confirmation
    };
    setText(kCidOverlayText3, u"");
    for (const auto& row : rows) {
        const SettingChange change{row.id, row.type, &row.value};
        ConfirmTexts texts{};
        EXPECT_EQ(Constraint_Collect(printer, &ctx, &change, &texts), row.result) << std::hex << row.id;
        EXPECT_EQ(texts.oldText, nullptr);
        EXPECT_EQ(texts.entries, nullptr);
    }
}

TEST_F(Dispatch, TheLayoutCheckOfOneChange) {
    set(kCidPoster, 0x0202);
    set(kCidLayoutKind, 1);
    set(kCidTrayBit, 1);
    set(kCidLayout, 0);
    const struct {
        int answer;
        WORD result;
    } rows[] = {{IDOK, 9}, {0, 3}};  // 0: the box cannot be shown
    for (const auto& row : rows) {
        ScriptedMessageBoxes script({row.answer});
        const WORD poster = 0x0202;
        const SettingChange change{kCidPoster, 3, &poster};
        EXPECT_EQ(Constraint_ResolveOne(page, &ctx, &change), row.result);
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].second, kWarning);  // message kinds 16 and 17 warn
        EXPECT_EQ(boxes()[0].first.rfind(u"Layout ", 0), 0u);
        // The changed setting is not among the lines.
        EXPECT_EQ(boxes()[0].first.find(u"Paper Size: A4"), boxes()[0].first.find(u"Paper Size"));
    }
    set(kCidLayoutKind, 0);  // the layout check does not apply
    ScriptedMessageBoxes script({IDOK});
    const SettingChange none{0, 0, nullptr};
    EXPECT_EQ(Constraint_ResolveOne(page, &ctx, &none), 9);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(Dispatch, TheNoticeOfChangedSettings) {
    const WORD ids[] = {kCidPublicPaper, kCidOutputBin};
    {
        ScriptedMessageBoxes script({IDOK});
        EXPECT_EQ(Constraint_Prepare(page, description, dm.get(), pd.get(), ids, 2), 0);
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].first.rfind(u"These settings were changed: Paper Size: A4\nOutput Bin: ", 0), 0u);
    }
    {
        ScriptedMessageBoxes script({IDCANCEL});
        EXPECT_EQ(Constraint_Prepare(page, description, dm.get(), pd.get(), ids, 2), 8);
    }
    {
        ScriptedMessageBoxes script({IDOK});
        const WORD skipped[] = {0x15A};
        EXPECT_EQ(Constraint_Prepare(page, description, dm.get(), pd.get(), skipped, 1), 0);
        EXPECT_TRUE(boxes().empty());
        EXPECT_EQ(Constraint_Prepare(page, description, dm.get(), pd.get(), ids, 0), 1);
        EXPECT_EQ(Constraint_Prepare(page, nullptr, dm.get(), pd.get(), ids, 2), 1);
        EXPECT_EQ(Constraint_Prepare(bare, description, dm.get(), pd.get(), ids, 2), 1);
    }
}

TEST_F(Dispatch, NotifyAlwaysAnswersFour) {
    Conflict c;
    transparencyConflict(c);
    ScriptedMessageBoxes script({IDOK});
    // No fired rule is of type 9: nothing to show.
    EXPECT_EQ(Constraint_Notify(page, &ctx, c.record), 4);
    EXPECT_TRUE(boxes().empty());
}
