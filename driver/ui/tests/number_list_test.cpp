// The numbers list of pages 37 and 48 over the M714e printer's settings 1834-1853: the text of
// the stored places, a typed list parsed, checked, sorted and written, and the messages of a
// refused one, raised once even when the focus leaves the control during the message.
#include "devopts_fixture.h"

#include "number_list.h"
#include "plat_ui.h"

using namespace devopts_fixture;

namespace {

constexpr INT32 kListControl = 1632;
constexpr WORD kFirstPlace = 1834;
// The capability bits of levels 1 and 2 (bits 27 and 38 of the description).
constexpr DWORD kLevelOneBit = 1u << 27, kLevelTwoBit = 1u << 6;

class NumberList : public SheetOverPrinter {
protected:
    void SetUp() override {
        SheetOverPrinter::SetUp();
        if (HasFatalFailure()) return;
        for (int i = 0; i < kNumberListPlaces; ++i) choices[i] = {WORD(kFirstPlace + i), 0};
        item.controlId = kListControl;
        item.choiceCount = kNumberListPlaces;
        item.choices = choices;
        descriptor.maxLength = 100;
        edit = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, dialog,
                               reinterpret_cast<HMENU>(INT_PTR(kListControl)), nullptr, nullptr);
        ASSERT_NE(edit, nullptr);
        event.dialog = dialog;
        event.devmode = session->working.devmode;
        event.printerSettings = session->working.printerSettings;
        ASSERT_EQ(NumberList_SaveText(dialog, &item, &descriptor), 1);
    }
    void TearDown() override {
        NumberList_DiscardText(dialog, &item);
        SheetOverPrinter::TearDown();
    }
    void setLevel(int level) {
        state.capabilities[0] = level >= 1 ? kLevelOneBit : 0;
        state.capabilities[1] = level >= 2 ? kLevelTwoBit : 0;
    }
    void store(const std::vector<WORD>& values) {
        for (int i = 0; i < kNumberListPlaces; ++i) {
            const WORD v = i < int(values.size()) ? values[i] : 0;
            ASSERT_EQ(DrvDmaSetValue(WORD(kFirstPlace + i), event.devmode, event.printerSettings, 3, 2, &v), 0);
        }
    }
    std::vector<WORD> stored() {
        std::vector<WORD> out;
        for (int i = 0; i < kNumberListPlaces; ++i) {
            WORD kind = 0;
            INT32 size = 0;
            UINT64 v = 0;
            EXPECT_EQ(DrvDmaGetValue(WORD(kFirstPlace + i), event.devmode, event.printerSettings, &kind, &size, &v), 0);
            out.push_back(WORD(v));
        }
        return out;
    }
    std::u16string shown() {
        WCHAR text[256] = {};
        GetWindowTextW(edit, text, 256);
        return text;
    }
    // Types the text and commits it with limits 1 to 99; the message boxes it raised.
    int commit(const std::u16string& text, std::vector<std::u16string>* messages = nullptr) {
        SetWindowTextW(edit, text.c_str());
        plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
        const int result = NumberList_CommitWithLimits(&event, &item, &descriptor, true, 1, 99);
        if (messages)
            for (const auto& call : plat::ui::messageBoxCalls()) messages->push_back(call.text);
        return result;
    }
    static std::vector<WORD> places(std::vector<WORD> first) {
        first.resize(kNumberListPlaces, 0);
        return first;
    }
    std::u16string text(UINT id) {
        WCHAR s[256] = {};
        LoadStringW(ResModule_Get(), id, s, 256);
        return s;
    }
    CtlChoice choices[kNumberListPlaces]{};
    CtlItem item{};
    EditDescriptor descriptor{};
    CtlEvent event{};
    HWND edit = nullptr;
};

TEST_F(NumberList, TheStoredPlacesShowUpToTheFirstEmptyPlaceAfterANumber) {
    struct Case {
        std::vector<WORD> places;
        std::u16string text;
    } cases[] = {
        {{0, 3, 4, 0, 7}, u"3,4"}, {{}, u""}, {{5}, u"5"}, {{0, 0, 9, 12}, u"9,12"},
        {std::vector<WORD>(20, 65535), u"65535,65535,65535,65535,65535,65535,65535,65535,65535,65535,65535,65535,65535,"
                                       u"65535,65535,65535,65535,65535,65535,65535"},
    };
    descriptor.maxLength = 200;
    for (const Case& c : cases) {
        store(c.places);
        ASSERT_EQ(NumberList_Show(dialog, &item, &descriptor, kNumberListPlaces), 1);
        EXPECT_EQ(shown(), c.text);
    }
    EXPECT_EQ(NumberList_Show(dialog, &item, &descriptor, 19), 0);
}

TEST_F(NumberList, TypedListsByCapabilityLevel) {
    struct Case {
        int level;
        std::u16string typed;
        int result;
        std::vector<WORD> stored;
        UINT message;  // 0: none
    } cases[] = {
        {2, u"5,,2", 1, places({2, 5}), 0},
        {0, u"5,,2", 1, places({5, 2}), 0},
        {1, u"5,,2", 1, places({5, 2}), 0},
        {1, u"5,2,5", 2, places({7}), kStrListRepeated},
        {2, u"5,2,5", 1, places({2, 5, 5}), 0},
        {0, u"5,2,5", 1, places({5, 2, 5}), 0},
        {2, u"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21", 2, places({7}), kStrListTooMany},
        {2, u"1234567890", 2, places({7}), kStrListBadNumber},
        {2, u"100", 2, places({7}), kStrListBadNumber},
        {2, u"0", 2, places({7}), kStrListBadNumber},
        {2, u"", 2, places({7}), kStrListBadNumber},
        {2, u",,", 2, places({7}), kStrListBadNumber},
        {2, u"5,x", -1, places({7}), 0},
        {2, u"5 ,2", -1, places({7}), 0},
        {2, u"\u4E00", 2, places({7}), kStrListBadNumber},
        {2, u"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20", 1,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, 0},
    };
    for (const Case& c : cases) {
        setLevel(c.level);
        store({7});
        std::vector<std::u16string> messages;
        EXPECT_EQ(commit(c.typed, &messages), c.result) << c.level << " " << c.typed.size();
        EXPECT_EQ(stored(), c.stored) << c.level;
        if (c.message) {
            EXPECT_EQ(messages, std::vector<std::u16string>{text(c.message)});
            EXPECT_EQ(shown(), u"7") << "the stored numbers shown again";
            EXPECT_EQ(GetFocus(), edit);
        } else {
            EXPECT_TRUE(messages.empty());
        }
    }
}

TEST_F(NumberList, AFocusChangeDuringTheMessageRaisesNoSecond) {
    setLevel(2);
    store({7});
    SetWindowTextW(edit, u"1234567890");
    int second = 0;
    plat::ui::ScriptedModalSteps steps({[&](HWND box) {
        second = NumberList_CommitWithLimits(&event, &item, &descriptor, true, 1, 99);
        (void)EndDialog(box, IDOK);
    }});
    plat::ui::clearMessageBoxCalls();
    EXPECT_EQ(NumberList_CommitWithLimits(&event, &item, &descriptor, true, 1, 99), 2);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(plat::ui::messageBoxCalls().size(), 1u);
    EXPECT_EQ(stored(), places({7}));
    plat::ui::clearMessageBoxCalls();
}

TEST_F(NumberList, ADisabledControlWritesNothingAndAMissingOneFails) {
    store({7});
    EnableWindow(edit, FALSE);
    EXPECT_EQ(commit(u"1,2"), 3);
    EXPECT_EQ(stored(), places({7}));
    DestroyWindow(edit);
    EXPECT_EQ(commit(u"1,2"), -1);
    // Without limits no number can be checked: refused without a message.
    EXPECT_EQ(NumberList_Parse(u"3", nullptr, 0, false, 0, 0, 2, std::vector<WORD>(20).data()), kListNotANumber);
}

TEST_F(NumberList, TypingKeepsWhatFitsAndPutsBackTheRest) {
    descriptor.maxLength = 5;
    ASSERT_EQ(NumberList_SaveText(dialog, &item, &descriptor), 1);
    SetWindowTextW(edit, u"1,2");
    EXPECT_EQ(NumberList_CheckTyping(&event, &item, &descriptor), 1);
    SetWindowTextW(edit, u"1,\u4E00");
    EXPECT_EQ(NumberList_CheckTyping(&event, &item, &descriptor), 0);
    EXPECT_EQ(shown(), u"1,2");
    NumberList_DiscardText(dialog, &item);
    EXPECT_EQ(NumberList_CheckTyping(&event, &item, &descriptor), 0) << "no text record";
}

TEST(NumberListSort, QuicksortOfWords) {
    std::vector<std::vector<WORD>> cases = {{}, {1}, {2, 1}, {5, 3, 9, 1, 3, 65535, 0}, std::vector<WORD>(20, 4)};
    for (auto c : cases) {
        auto expected = c;
        std::sort(expected.begin(), expected.end());
        NumberList_Sort(c.data(), int(c.size()));
        EXPECT_EQ(c, expected);
    }
}

}  // namespace
