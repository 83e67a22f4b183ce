// One message over a page's items: handlers of the test's own record every call, the combined
// result and the validation that stops at the first objection, and the item a control-addressed
// message finds, the shared buttons among them; the pages-per-sheet texts.
#include <gtest/gtest.h>
#include <windows.h>
#include <winuser.h>

#include <string>
#include <vector>

#include "ctl_walk.h"

namespace {

struct Call {
    INT32 controlId;
    UINT message;
};
std::vector<Call> g_calls;

// Each handler's extra descriptor is the result it gives.
int recording(CtlEvent* event, UINT message, WPARAM, LPARAM, CtlItem* item, void* extra) {
    EXPECT_EQ(event->message, message);
    g_calls.push_back({item->controlId, message});
    return int(reinterpret_cast<INT_PTR>(extra));
}

void* answers(int result) { return reinterpret_cast<void*>(INT_PTR(result)); }

constexpr WORD kKindNone = 0, kKindList = 2;

std::vector<INT32> called() {
    std::vector<INT32> ids;
    for (const Call& c : g_calls) ids.push_back(c.controlId);
    return ids;
}

class Walk : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    void TearDown() override { g_calls.clear(); }
    CtlEvent event{};
};

TEST_F(Walk, EveryItemIsCalledAndTheLastDifferingResultCounts) {
    const CtlItem items[] = {
        {101, 1, nullptr, kKindList, recording, answers(0), kNoControl, 0, nullptr},
        {102, 1, nullptr, kKindList, recording, answers(5), kNoControl, 0, nullptr},
        {103, 1, nullptr, kKindNone, nullptr, answers(9), kNoControl, 0, nullptr},  // no handler: skipped
        {104, 1, nullptr, kKindList, recording, answers(7), kNoControl, 0, nullptr},
        {105, 1, nullptr, kKindList, recording, answers(0), kNoControl, 0, nullptr},
    };
    const struct {
        const char* what;
        UINT message;
        int expected;
        int result;
        std::vector<INT32> calls;
    } cases[] = {
        {"a page-wide message", kMsgRefresh, 0, 7, {101, 102, 104, 105}},
        {"every item agrees but one", WM_INITDIALOG, 7, 0, {101, 102, 104, 105}},
        {"validation stops at the first objection", kMsgValidate, 0, 5, {101, 102}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_calls.clear();
        EXPECT_EQ(CtlEvent_CallItemHandlers(&event, c.message, 0, 0, items, 5, c.expected), c.result);
        EXPECT_EQ(called(), c.calls);
        EXPECT_EQ(event.kindHandler, ItemKind_GetHandler(kKindList)) << "the last item's kind's handler";
    }
    EXPECT_EQ(CtlEvent_CallItemHandlers(&event, kMsgRefresh, 0, 0, nullptr, 5, 3), 3);
    EXPECT_EQ(CtlEvent_CallItemHandlers(nullptr, kMsgRefresh, 0, 0, items, 5, 3), 3);
}

TEST_F(Walk, ControlAddressedMessagesFindTheirItem) {
    HWND dialog = CreateWindowExW(0, WC_DIALOG, u"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
    HWND listed = CreateWindowExW(0, u"SCROLLBAR", u"", WS_CHILD, 0, 0, 50, 10, dialog, HMENU(INT_PTR(201)), nullptr, nullptr);
    HWND unlisted = CreateWindowExW(0, u"SCROLLBAR", u"", WS_CHILD, 0, 20, 50, 10, dialog, HMENU(INT_PTR(299)), nullptr, nullptr);
    ASSERT_NE(listed, nullptr);
    ASSERT_NE(unlisted, nullptr);
    const CtlItem items[] = {
        {kNoControl, 1, nullptr, kKindList, recording, answers(0), kNoControl, 0, nullptr},
        {201, 1, nullptr, kKindList, recording, answers(0), kNoControl, 0, nullptr},
        {202, 1, nullptr, kKindList, recording, answers(0), kNoControl, 0, nullptr},
    };
    const struct {
        const char* what;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        int found;
        INT32 item;  // control id of the item found; 0 none
    } cases[] = {
        {"a command by its low word", WM_COMMAND, MAKEWPARAM(202, BN_CLICKED), 0, 1, 202},
        {"a command to the shared OK button", WM_COMMAND, MAKEWPARAM(kSharedOk, BN_CLICKED), 0, 1, kSharedOk},
        {"IDCANCEL is a shared button", WM_COMMAND, IDCANCEL, 0, 1, IDCANCEL},
        {"a command to no item", WM_COMMAND, 777, 0, 0, 0},
        {"an item query by wParam", kMsgItemQuery, 201, 0, 1, 201},
        {"a step to the next choice", kMsgNextChoice, 202, 0, 1, 202},
        {"a scroll from a listed control", WM_HSCROLL, 0, LPARAM(listed), 1, 201},
        {"a scroll from a control no item lists", WM_HSCROLL, 0, LPARAM(unlisted), 1, 0},
        {"a vertical scroll", WM_VSCROLL, 0, LPARAM(listed), 1, 201},
        {"a message no item takes", WM_PAINT, 201, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CtlItem* item = reinterpret_cast<const CtlItem*>(&event);  // overwritten either way
        EXPECT_EQ(Items_FindForMessage(dialog, c.message, c.wParam, c.lParam, items, 3, &item), c.found);
        EXPECT_EQ(item ? item->controlId : 0, c.item);
    }
    // The shared buttons: kind 6, each with its action.
    INT32 count = 0;
    const CtlItem* shared = SharedItems_Get(&count);
    ASSERT_EQ(count, 5);
    const struct {
        INT32 id;
        WORD action;
    } actions[] = {{kSharedOk, kActionOk}, {kSharedCancel, kActionCancel}, {IDCANCEL, kActionCancel},
                   {kSharedDefaults, kActionDefaults}, {kSharedHelp, kActionHelp}};
    for (INT32 i = 0; i < count; ++i) {
        EXPECT_EQ(shared[i].controlId, actions[i].id);
        EXPECT_EQ(shared[i].kind, 6);
        EXPECT_EQ(static_cast<const ButtonAction*>(shared[i].extra)->action, actions[i].action);
    }
    EXPECT_TRUE(g_calls.empty()) << "finding calls nothing";
    EXPECT_TRUE(DestroyWindow(dialog));
}

TEST(LayoutTexts, PagesPerSheetValuesNameTheirStrings) {
    const struct {
        WORD value;
        UINT text;
    } cases[] = {{258, 2425}, {514, 2379}, {771, 2380}, {1028, 2381}, {0x0101, 0}, {0x0201, 0}, {0, 0}, {0xFFFF, 0}};
    for (const auto& c : cases) EXPECT_EQ(LayoutValue_GetTextId(0, &c.value, 0, 0), c.text) << c.value;
    EXPECT_EQ(LayoutValue_GetTextId(0, nullptr, 0, 0), 0u);
}

}  // namespace
