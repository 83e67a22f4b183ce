// Modal loops without a display: dialogs and message boxes run the scripted steps while they are
// up, disable their owner meanwhile, nest, fire timers as the clock moves, and end when nothing
// is left to drive them; dialogs also come from the module's resources.
#include <gtest/gtest.h>
#include <windows.h>
#include <winuser.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "dialog_template.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "ui_fixture.h"
#include "win/plat_clock.h"
#include "win/resdir.h"
#include "win/resource.h"

namespace ui = plat::ui::testing;

namespace {

constexpr int kCheck = 10;
constexpr int kEdit = 11;
constexpr int kAsk = 12;

struct Record {
    std::vector<int> boxAnswers;
    std::vector<int> commands;
    HWND owner = nullptr;
    BOOL ownerEnabledInside = TRUE;
};
Record g_record;

INT_PTR CALLBACK modalProc(HWND dlg, UINT msg, WPARAM w, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
        if (HIWORD(w) != BN_CLICKED) return FALSE;
        g_record.commands.push_back(LOWORD(w));
        g_record.ownerEnabledInside = g_record.owner ? IsWindowEnabled(g_record.owner) : TRUE;
        if (LOWORD(w) == kAsk) g_record.boxAnswers.push_back(MessageBoxW(dlg, u"Replace?", u"Ask", MB_YESNO));
        if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) (void)EndDialog(dlg, LOWORD(w));  // alive: it ends
        return TRUE;
    default: return FALSE;
    }
}

uitest::DialogTemplate modalTemplate() {
    uitest::DialogTemplate t(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 160, 80, u"Modal");
    t.item(plat::ui::kButtonOrdinal, u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 50, 60, 50, 14)
        .item(plat::ui::kButtonOrdinal, u"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 104, 60, 50, 14)
        .item(plat::ui::kButtonOrdinal, u"Keep", kCheck, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 7, 7, 60, 10)
        .item(plat::ui::kEditOrdinal, u"", kEdit, WS_TABSTOP | WS_VISIBLE, 7, 20, 60, 12)
        .item(plat::ui::kButtonOrdinal, u"Ask", kAsk, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 7, 60, 40, 14);
    return t;
}

class ModalTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_record = Record{};
        plat::ui::clearModalSteps();
        plat::ui::clearMessageBoxCalls();
        plat::ui::setMessageBoxAnswers({}, 0);
    }
    void TearDown() override {
        plat::ui::clearModalSteps();
        plat::ui::setMessageBoxAnswers({}, 0);
        plat::ui::clearMessageBoxCalls();
        (void)uitest::pump();  // nothing of this case stays queued
        g_record = Record{};
    }
    uitest::DialogTemplate tpl = modalTemplate();
};

}  // namespace

TEST_F(ModalTest, TheLoopRunsTheStepsUntilTheDialogEnds) {
    uitest::TestClass owners(u"ModalOwner", uitest::recordingProc);
    HWND owner = owners.create(WS_OVERLAPPED | WS_VISIBLE);
    ASSERT_NE(owner, nullptr);
    g_record.owner = owner;
    HWND seen = nullptr;
    bool checkedInside = false;
    plat::ui::ScriptedModalSteps steps({
        [&](HWND dlg) {
            seen = dlg;
            EXPECT_TRUE(IsWindowVisible(dlg));
            EXPECT_TRUE(ui::click(ui::findByText(dlg, u"Keep")));
            EXPECT_TRUE(ui::type(GetDlgItem(dlg, kEdit), u"42"));
        },
        [&](HWND dlg) {
            checkedInside = IsDlgButtonChecked(dlg, kCheck) == 1 && ui::textOf(GetDlgItem(dlg, kEdit)) == u"42";
            EXPECT_TRUE(ui::pressKey(dlg, VK_RETURN));
        },
    });
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, tpl.get(), owner, modalProc, 0), IDOK);
    EXPECT_TRUE(checkedInside);
    EXPECT_EQ(g_record.commands, (std::vector<int>{kCheck, IDOK}));
    EXPECT_FALSE(g_record.ownerEnabledInside);  // the owner was disabled while the dialog was up
    EXPECT_TRUE(IsWindowEnabled(owner));        // and is enabled again
    EXPECT_FALSE(IsWindow(seen));               // the dialog is gone
    EXPECT_EQ(plat::ui::pendingModalSteps(), 0u);
    EXPECT_TRUE(DestroyWindow(owner));
}

TEST_F(ModalTest, AnIdleLoopWithoutStepsEndsWithMinusOne) {
    uitest::CapturedDebugOutput out;
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, tpl.get(), nullptr, modalProc, 0), -1);
    EXPECT_EQ(out.countContaining(u"no step is scripted"), 1u);
    // Without a template there is no dialog.
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, nullptr, nullptr, modalProc, 0), -1);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

// A message another thread sends can end the dialog while its loop looks for work: the loop
// sees it ended, answers its result and waits for nothing more.
TEST_F(ModalTest, AMessageSentFromAnotherThreadEndsTheDialogWithItsResult) {
    // On the main thread: the loop would otherwise take itself for idle and end with -1.
    std::thread sender;
    plat::ui::ScriptedModalSteps steps({[&](HWND dlg) {
        sender = std::thread([dlg] { (void)SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); });
        while (!(GetQueueStatus(QS_SENDMESSAGE) & QS_SENDMESSAGE)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }});
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, tpl.get(), nullptr, modalProc, 0), IDOK);
    sender.join();

    // On a thread of its own, under a clock that does not move: the loop would otherwise wait
    // for a message that never comes.
    auto clock = std::make_shared<plat::ManualClock>();
    plat::setClock(clock);
    std::atomic<HWND> shown{nullptr};
    std::atomic<INT_PTR> result{0};
    std::atomic<bool> ended{false};
    static std::atomic<HWND>* s_shown;
    s_shown = &shown;
    const DLGPROC publish = [](HWND dlg, UINT msg, WPARAM w, LPARAM l) -> INT_PTR {
        if (msg == WM_INITDIALOG) s_shown->store(dlg);
        return modalProc(dlg, msg, w, l);
    };
    std::thread worker([&] {
        result = DialogBoxIndirectParamW(nullptr, tpl.get(), nullptr, publish, 0);
        ended = true;
    });
    while (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // its loop is waiting by now
    (void)SendMessageW(shown, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    for (int i = 0; i < 10000 && !ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(ended);
    if (!ended) clock->advance(60000);  // lets the stuck loop go before the case ends
    worker.join();
    EXPECT_EQ(result, IDCANCEL);
    plat::setClock(nullptr);
}

TEST_F(ModalTest, AMessageBoxInsideADialogTakesTheNextStep) {
    plat::ui::ScriptedModalSteps steps({
        [](HWND dlg) { EXPECT_TRUE(ui::click(GetDlgItem(dlg, kAsk))); },  // opens the box
        [](HWND box) {
            WCHAR cls[16];
            EXPECT_GT(GetClassNameW(box, cls, 16), 0);
            EXPECT_EQ(std::u16string(cls), u"#32770");
            EXPECT_EQ(ui::textOf(box), u"Ask");
            EXPECT_NE(ui::findByText(box, u"Replace?"), nullptr);
            EXPECT_TRUE(ui::click(ui::findByText(box, u"No")));
        },
        [](HWND dlg) { EXPECT_TRUE(ui::pressKey(dlg, VK_ESCAPE)); },
    });
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, tpl.get(), nullptr, modalProc, 0), IDCANCEL);
    EXPECT_EQ(g_record.boxAnswers, (std::vector<int>{IDNO}));
    ASSERT_EQ(plat::ui::messageBoxCalls().size(), 1u);
    EXPECT_EQ(plat::ui::messageBoxCalls()[0].text, u"Replace?");
}

TEST_F(ModalTest, MessageBoxAnswersSetByTestsStillAnswer) {
    const struct {
        UINT type;
        std::vector<int> answers;
        int fallback;
        int result;
    } rows[] = {
        {MB_YESNO, {IDNO}, 0, IDNO},
        {MB_OKCANCEL | MB_ICONWARNING, {IDCANCEL}, 0, IDCANCEL},
        {MB_OK, {IDRETRY}, 0, IDRETRY},  // no such button: the answer still ends the box
        {MB_YESNOCANCEL, {}, 0, 0},      // nothing set: not shown
        {MB_RETRYCANCEL, {}, IDRETRY, IDRETRY},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.type);
        plat::ui::ScriptedMessageBoxes boxes(r.answers, r.fallback);
        EXPECT_EQ(MessageBoxW(nullptr, u"Text", nullptr, r.type), r.result);
        const auto calls = plat::ui::messageBoxCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].caption, u"Error");
        EXPECT_EQ(calls[0].type, r.type);
    }
}

TEST_F(ModalTest, MessageBoxKeysFollowItsButtons) {
    const struct {
        UINT type;
        int key;
        int result;
    } rows[] = {
        {MB_OK, VK_ESCAPE, IDOK},
        {MB_YESNOCANCEL, VK_ESCAPE, IDCANCEL},
        {MB_YESNO, VK_RETURN, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, VK_RETURN, IDNO},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, VK_RETURN, IDIGNORE},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.type);
        plat::ui::ScriptedModalSteps steps({[&](HWND box) { EXPECT_TRUE(ui::pressKey(box, r.key)); }});
        EXPECT_EQ(MessageBoxW(nullptr, u"Text", u"Caption", r.type), r.result);
    }
    // Esc on Yes / No has nothing to press; the box stays until something else ends it.
    plat::ui::ScriptedModalSteps steps({[](HWND box) { EXPECT_TRUE(ui::pressKey(box, VK_ESCAPE)); },
                                        [](HWND box) { EXPECT_TRUE(ui::click(ui::findByText(box, u"Yes"))); }});
    EXPECT_EQ(MessageBoxW(nullptr, u"Text", u"Caption", MB_YESNO), IDYES);
}

TEST_F(ModalTest, QuitEndsTheLoopAndGoesOn) {
    plat::ui::ScriptedModalSteps steps({[](HWND) { PostQuitMessage(3); }});
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, tpl.get(), nullptr, modalProc, 0), 0);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_QUIT));
    EXPECT_EQ(m.wParam, 3u);
}

TEST_F(ModalTest, AModelessDialogEndedIsHiddenNotDestroyed) {
    HWND dlg = CreateDialogIndirectParamW(nullptr, tpl.get(), nullptr, modalProc, 0);
    ASSERT_NE(dlg, nullptr);
    EXPECT_FALSE(IsWindowVisible(dlg));  // the template has no WS_VISIBLE
    EXPECT_EQ(ShowWindow(dlg, SW_SHOW), FALSE);
    EXPECT_TRUE(EndDialog(dlg, 5));
    EXPECT_TRUE(IsWindow(dlg));
    EXPECT_FALSE(IsWindowVisible(dlg));
    // A control is no dialog to end, and keeps what it is.
    HWND ok = GetDlgItem(dlg, IDOK);
    EXPECT_FALSE(EndDialog(ok, 5));
    EXPECT_EQ(SendMessageW(ok, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    ASSERT_TRUE(CheckDlgButton(dlg, kCheck, BST_CHECKED));
    EXPECT_FALSE(EndDialog(GetDlgItem(dlg, kCheck), 5));
    EXPECT_EQ(IsDlgButtonChecked(dlg, kCheck), 1u);
    EXPECT_TRUE(DestroyWindow(dlg));
    EXPECT_FALSE(EndDialog(dlg, 5));
}

namespace {

LRESULT CALLBACK refusingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return m == WM_NCCREATE ? FALSE : DefWindowProcW(h, m, w, l);
}

}  // namespace

TEST_F(ModalTest, AControlThatCannotBeMadeFailsTheDialogUnlessToldOtherwise) {
    uitest::TestClass refusing(u"Refusing", refusingProc);
    for (DWORD extra : {DWORD(0), DWORD(DS_NOFAILCREATE)}) {
        SCOPED_TRACE(extra);
        uitest::DialogTemplate t(WS_POPUP | extra, 100, 50, u"Fails");
        t.item(plat::ui::kButtonOrdinal, u"OK", IDOK, WS_VISIBLE, 0, 0, 40, 14)
            .item(u"Refusing", u"", 7, WS_VISIBLE, 0, 20, 40, 14, {1, 2, 3});
        HWND dlg = CreateDialogIndirectParamW(uitest::testModule(), t.get(), nullptr, modalProc, 0);
        if (!extra) {
            EXPECT_EQ(dlg, nullptr);
            continue;
        }
        ASSERT_NE(dlg, nullptr);
        EXPECT_NE(GetDlgItem(dlg, IDOK), nullptr);
        EXPECT_EQ(GetDlgItem(dlg, 7), nullptr);
        EXPECT_TRUE(DestroyWindow(dlg));
    }
}

namespace {

std::vector<BYTE> g_created;

LRESULT CALLBACK creationDataProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_CREATE) {
        const auto* data = static_cast<const BYTE*>(reinterpret_cast<const CREATESTRUCTW*>(l)->lpCreateParams);
        // The size word and the two bytes every template of the case carries.
        if (data) g_created.assign(data, data + 4);
    }
    return DefWindowProcW(h, m, w, l);
}

}  // namespace

TEST_F(ModalTest, ClassicTemplatesAndCreationDataReadAsWindowsLaysThemOut) {
    // A classic template: style, extended style, count, place, no menu, no class, a title, then
    // one 4-aligned item of a named class with two bytes of creation data (the size word counts
    // itself in a classic template).
    uitest::TestClass cls(u"Data", creationDataProc);
    std::vector<WORD> w;
    auto dword = [&](DWORD v) {
        w.push_back(WORD(v));
        w.push_back(WORD(v >> 16));
    };
    auto text = [&](const std::u16string& s) {
        for (char16_t c : s) w.push_back(c);
        w.push_back(0);
    };
    dword(WS_POPUP);
    dword(0);
    w.push_back(1);  // one item
    for (WORD v : {WORD(0), WORD(0), WORD(80), WORD(40)}) w.push_back(v);
    w.push_back(0);
    w.push_back(0);
    text(u"Old");
    if (w.size() % 2) w.push_back(0);  // to a 4-byte boundary
    dword(WS_CHILD | WS_VISIBLE);
    dword(0);
    for (WORD v : {WORD(4), WORD(8), WORD(40), WORD(16)}) w.push_back(v);
    w.push_back(9);  // id
    text(u"Data");
    text(u"x");
    w.push_back(4);       // creation data: the size word and two bytes
    w.push_back(0xBBAA);  // the two bytes
    HWND dlg = CreateDialogIndirectParamW(uitest::testModule(), reinterpret_cast<LPCDLGTEMPLATEW>(w.data()),
                                          nullptr, nullptr, 0);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(ui::textOf(dlg), u"Old");
    HWND item = GetDlgItem(dlg, 9);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(ui::textOf(item), u"x");
    EXPECT_EQ(g_created, (std::vector<BYTE>{4, 0, 0xAA, 0xBB}));
    EXPECT_TRUE(DestroyWindow(dlg));

    // The same item in an extended template counts only the data.
    uitest::DialogTemplate t(WS_POPUP, 80, 40, u"New");
    t.item(u"Data", u"x", 9, WS_VISIBLE, 4, 8, 40, 16, {0xAA, 0xBB});
    dlg = CreateDialogIndirectParamW(uitest::testModule(), t.get(), nullptr, nullptr, 0);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(g_created, (std::vector<BYTE>{2, 0, 0xAA, 0xBB}));
    EXPECT_TRUE(DestroyWindow(dlg));
    g_created.clear();
}

// The test program's own resource directory, written by the case that needs it (as rcc would
// write it) and emptied again when it ends.
extern "C" {
__attribute__((visibility("default"), aligned(16), used)) unsigned char m714e_resources[4096] = {};
}

namespace {

class ModuleDialog {
public:
    // The template as RT_DIALOG resource `id`, of `size` bytes (its own size unless cut short).
    ModuleDialog(const uitest::DialogTemplate& t, WORD id, size_t size) {
        plat::res::Header header{{'M', 'R', 'E', 'S'}, plat::res::kVersion, 1, 0};
        const uint32_t dataOffset = 48;  // header and entry, to the data boundary
        header.blobSize = uint32_t(dataOffset + t.size());
        plat::res::Entry entry{0, 0, 5, id, 0x0409, 0, dataOffset, uint32_t(size)};
        std::memcpy(m714e_resources, &header, sizeof(header));
        std::memcpy(m714e_resources + sizeof(header), &entry, sizeof(entry));
        std::memcpy(m714e_resources + dataOffset, t.get(), t.size());
    }
    ~ModuleDialog() { std::memset(m714e_resources, 0, sizeof(m714e_resources)); }
    ModuleDialog(const ModuleDialog&) = delete;
    ModuleDialog& operator=(const ModuleDialog&) = delete;
};

}  // namespace

TEST_F(ModalTest, DialogsComeFromTheModulesResources) {
    HINSTANCE self = GetModuleHandleW(nullptr);
    {
        ModuleDialog resource(tpl, 100, tpl.size());
        plat::ui::ScriptedModalSteps steps({[](HWND dlg) {
            EXPECT_EQ(ui::textOf(dlg), u"Modal");
            EXPECT_TRUE(ui::pressKey(dlg, VK_RETURN));
        }});
        EXPECT_EQ(DialogBoxParamW(self, MAKEINTRESOURCEW(100), nullptr, modalProc, 0), IDOK);
        HWND dlg = CreateDialogParamW(self, MAKEINTRESOURCEW(100), nullptr, modalProc, 0);
        ASSERT_NE(dlg, nullptr);
        EXPECT_NE(GetDlgItem(dlg, kAsk), nullptr);
        EXPECT_TRUE(DestroyWindow(dlg));
        EXPECT_EQ(DialogBoxParamW(self, MAKEINTRESOURCEW(101), nullptr, modalProc, 0), -1);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
    }
    // A resource cut short inside its last item is refused, not read past its end.
    ModuleDialog cut(tpl, 100, tpl.size() - 6);
    EXPECT_EQ(CreateDialogParamW(self, MAKEINTRESOURCEW(100), nullptr, modalProc, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_DATA_NOT_FOUND));
}

namespace {

constexpr UINT_PTR kCloseTimer = 7;

INT_PTR CALLBACK timedProc(HWND dlg, UINT msg, WPARAM w, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG: return SetTimer(dlg, kCloseTimer, 500, nullptr) == kCloseTimer;
    case WM_TIMER:
        if (w != kCloseTimer) return FALSE;
        (void)KillTimer(dlg, kCloseTimer);  // the timer is ours and alive
        (void)EndDialog(dlg, 42);           // alive: it ends
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

TEST_F(ModalTest, TimersFireInsideTheLoopAsTheClockMoves) {
    auto clock = std::make_shared<plat::ManualClock>();
    plat::setClock(clock);
    plat::ui::ScriptedModalSteps steps({[&](HWND) { clock->advance(499); }, [&](HWND) { clock->advance(1); }});
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, tpl.get(), nullptr, timedProc, 0), 42);
    EXPECT_EQ(plat::ui::pendingModalSteps(), 0u);  // 499 ms were not enough; the second step was needed
    plat::setClock(nullptr);
}
