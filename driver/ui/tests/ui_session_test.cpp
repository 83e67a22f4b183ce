// The sheet's session: its three settings sets and how apply and reset move between them, the
// copies of a set (extra block and fax recipients), the accessors a page's window reaches the
// session with, the fax addressing's block and the option code's two warnings.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "faxlines.h"
#include "fax_info.h"
#include "module_paths.h"
#include "plat_ui.h"
#include "sheet_messages.h"
#include "sheet_state.h"
#include "test_files.h"
#include "ui_session.h"
#include "winuser.h"

namespace {

// A byte of the device mode's N-Dev area and of the printer settings that tells sets apart.
constexpr size_t kMarkDevmode = 2000, kMarkSettings = 100;

void mark(SettingsSet& set, BYTE value) {
    reinterpret_cast<BYTE*>(set.devmode)[kMarkDevmode] = value;
    set.printerSettings->bytes[kMarkSettings] = value;
}

BYTE markOf(const SettingsSet& set) {
    const BYTE d = reinterpret_cast<const BYTE*>(set.devmode)[kMarkDevmode];
    EXPECT_EQ(d, set.printerSettings->bytes[kMarkSettings]) << "device mode and settings moved together";
    return d;
}

// One recipient whose number and name are the given text.
void addRecipient(DirectFaxInfo* info, const char16_t* name) {
    auto* record = static_cast<FaxAddressRecord*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(FaxAddressRecord)));
    ASSERT_NE(record, nullptr);
    std::memcpy(record->number, name, (std::char_traits<char16_t>::length(name) + 1) * sizeof(WCHAR));
    ASSERT_EQ(UiList_Push(info->recipients, 0, kUiListAnySubkey, record), 1);
}

// The recipients' numbers in insertion order.
std::u16string recipients(const DirectFaxInfo* info) {
    std::u16string out;
    for (INT32 k = 0; k < UiList_Count(info->recipients); ++k)
        out += static_cast<const FaxAddressRecord*>(UiList_At(info->recipients, k))->number;
    return out;
}

// A valid set marked with value, for the session to copy from; freed when the case ends.
struct SourceSet {
    explicit SourceSet(BYTE value) {
        EXPECT_EQ(SettingsSet_Create(&set), 1);
        if (set.devmode) mark(set, value);
    }
    ~SourceSet() { (void)SettingsSet_Free(&set); }
    SettingsSet set{};
};

class Session : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(UiSession_Free(&session), 1); }
    SheetState state{};
    UiSession* session = nullptr;
};

TEST_F(Session, ResetGoesBackToTheOpeningSettingsUntilAnApply) {
    SourceSet opening(1);
    session = UiSession_Alloc(nullptr, &state, &opening.set, nullptr);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->sheetState, &state);
    EXPECT_EQ(SettingsSet_IsValid(&session->restorePoint), 0);  // none until the first apply
    EXPECT_NE(session->working.devmode, opening.set.devmode);   // the session's own copies
    mark(session->working, 2);
    ASSERT_EQ(PageData_Restore(session, 0), 1);
    EXPECT_EQ(markOf(session->working), 1);  // reset before any apply: the opening settings

    mark(session->working, 3);
    ASSERT_EQ(PageData_Save(session), 1);  // apply
    mark(session->working, 4);
    ASSERT_EQ(PageData_Restore(session, 0), 1);
    EXPECT_EQ(markOf(session->working), 3);  // reset after the apply: the applied settings
    ASSERT_EQ(PageData_Restore(session, 1), 1);
    EXPECT_EQ(markOf(session->working), 1);  // asked for the initial set
    EXPECT_EQ(markOf(session->initial), 1);
}

TEST_F(Session, ARestoreSourceIsTheFirstRestorePoint) {
    SourceSet opening(1), restore(7);
    session = UiSession_Alloc(nullptr, &state, &opening.set, &restore.set);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(markOf(session->working), 1);
    mark(session->working, 2);
    ASSERT_EQ(PageData_Restore(session, 0), 1);
    EXPECT_EQ(markOf(session->working), 7);
}

TEST_F(Session, AnInvalidRestoreSourceIsNoRestorePoint) {
    SourceSet opening(1);
    SettingsSet foreign{};
    session = UiSession_Alloc(nullptr, &state, &opening.set, &foreign);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(SettingsSet_IsValid(&session->restorePoint), 0);
}

TEST(SessionMaking, NeedsASheetStateAndAValidSource) {
    SheetState state{};
    SourceSet opening(1);
    SettingsSet empty{};
    EXPECT_EQ(UiSession_Alloc(nullptr, nullptr, &opening.set, nullptr), nullptr);
    EXPECT_EQ(UiSession_Alloc(nullptr, &state, nullptr, nullptr), nullptr);
    EXPECT_EQ(UiSession_Alloc(nullptr, &state, &empty, nullptr), nullptr);
    EXPECT_EQ(UiSession_Free(nullptr), 0);
    UiSession* none = nullptr;
    EXPECT_EQ(UiSession_Free(&none), 1);
    EXPECT_EQ(PageData_Save(nullptr), 0);
    EXPECT_EQ(PageData_Restore(nullptr, 0), 0);
}

TEST_F(Session, HoldsItsStoresAndFreesThemWithTheirNodes) {
    SourceSet opening(1);
    HWND parent = reinterpret_cast<HWND>(0x1234);
    session = UiSession_Alloc(parent, &state, &opening.set, nullptr);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->parent, parent);
    for (UiList* store : session->dlgStores) EXPECT_EQ(UiList_Count(store), 0);
    ASSERT_NE(session->optionStores, nullptr);
    EXPECT_EQ(UiList_Count(session->optionStores->itemStates), 0);
    EXPECT_EQ(UiList_Count(session->optionStores->optionSlots), 0);
    // Stores still holding entries go with the session, their nodes freed (the leak checker of
    // the sanitizer build sees any left) and the entries' data untouched.
    static char entry[2] = {'e', 'f'};
    ASSERT_EQ(UiList_Push(session->dlgStores[1], 5, 0, &entry[0]), 1);
    ASSERT_EQ(UiList_Push(session->optionStores->optionSlots, 6, 0, &entry[1]), 1);
    EXPECT_EQ(UiSession_Free(&session), 1);
    EXPECT_EQ(session, nullptr);
    EXPECT_EQ(entry[0], 'e');
    EXPECT_EQ(entry[1], 'f');
}

TEST(SettingsSets, ValidOnlyWithDeviceModeAndSettings) {
    SettingsSet made{};
    ASSERT_EQ(SettingsSet_Create(&made), 1);
    EXPECT_NE(made.fax, nullptr);
    EXPECT_EQ(UiList_Count(made.fax->recipients), 0);
    EXPECT_EQ(made.extra, nullptr);
    EXPECT_EQ(SettingsSet_IsValid(&made), 1);
    SettingsSet halves[2] = {{made.devmode, nullptr, nullptr, 0, nullptr}, {nullptr, made.printerSettings, nullptr, 0, nullptr}};
    for (const SettingsSet& half : halves) EXPECT_EQ(SettingsSet_IsValid(&half), 0);
    EXPECT_EQ(SettingsSet_Free(&made), 1);
    EXPECT_EQ(SettingsSet_IsValid(&made), 0);  // freed
    const SettingsSet foreign{};
    EXPECT_EQ(SettingsSet_IsValid(&foreign), 0);
    EXPECT_EQ(SettingsSet_IsValid(nullptr), 0);
    EXPECT_EQ(SettingsSet_Free(nullptr), 1);
    SettingsSet zero{};
    EXPECT_EQ(SettingsSet_Free(&zero), 1);  // nothing to free
}

TEST(SettingsSets, CopyTakesTheExtraBlockAsTheSourceHasIt) {
    SourceSet with(1), without(2);
    const BYTE extra[] = {9, 8, 7, 6, 5};
    with.set.extra = GlobalAlloc(GMEM_FIXED, sizeof extra);
    ASSERT_NE(with.set.extra, nullptr);
    std::memcpy(with.set.extra, extra, sizeof extra);
    with.set.extraSize = sizeof extra;

    SettingsSet target{};
    ASSERT_EQ(SettingsSet_Create(&target), 1);
    ASSERT_EQ(SettingsSet_Copy(&target, &with.set), 1);
    EXPECT_EQ(markOf(target), 1);
    ASSERT_NE(target.extra, nullptr);
    EXPECT_NE(target.extra, with.set.extra);  // its own copy
    EXPECT_EQ(target.extraSize, sizeof extra);
    EXPECT_EQ(std::memcmp(target.extra, extra, sizeof extra), 0);

    // Copying a set without an extra block leaves none behind, and the copy stays valid.
    ASSERT_EQ(SettingsSet_Copy(&target, &without.set), 1);
    EXPECT_EQ(markOf(target), 2);
    EXPECT_EQ(target.extra, nullptr);
    EXPECT_EQ(target.extraSize, 0u);
    EXPECT_EQ(SettingsSet_IsValid(&target), 1);

    SettingsSet invalid{};
    EXPECT_EQ(SettingsSet_Copy(&invalid, &with.set), 0);
    EXPECT_EQ(SettingsSet_Copy(&target, &invalid), 0);
    EXPECT_EQ(SettingsSet_Free(&target), 1);
}

TEST(SettingsSets, CopyKeepsTheRecipientsInOrder) {
    SourceSet source(1);
    addRecipient(source.set.fax, u"A");
    addRecipient(source.set.fax, u"B");
    addRecipient(source.set.fax, u"C");
    std::memcpy(source.set.fax->firstText, u"first", sizeof u"first");
    std::memcpy(source.set.fax->secondText, u"second", sizeof u"second");
    SettingsSet target{};
    ASSERT_EQ(SettingsSet_Create(&target), 1);
    addRecipient(target.fax, u"Z");  // replaced, not kept
    ASSERT_EQ(SettingsSet_Copy(&target, &source.set), 1);
    EXPECT_EQ(recipients(target.fax), u"ABC");
    EXPECT_EQ(std::u16string(target.fax->firstText), u"first");
    EXPECT_EQ(std::u16string(target.fax->secondText), u"second");
    // The records are the target's own.
    EXPECT_NE(UiList_At(target.fax->recipients, 0), UiList_At(source.set.fax->recipients, 0));
    EXPECT_EQ(SettingsSet_Free(&target), 1);
}

TEST(FaxAddressing, CreateCopyAndClear) {
    DirectFaxInfo* info = DirectFaxInfo_Create();
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->recipients, nullptr);
    EXPECT_EQ(UiList_Count(info->recipients), 0);
    EXPECT_EQ(info->firstText[0], 0);
    addRecipient(info, u"A");
    addRecipient(info, u"B");
    addRecipient(info, u"C");

    DirectFaxInfo bare{};  // a target without a list gets one
    ASSERT_EQ(DirectFaxInfo_Copy(&bare, info), 1);
    EXPECT_EQ(recipients(&bare), u"ABC");
    for (INT32 k = UiList_Count(bare.recipients) - 1; k >= 0; --k) GlobalFree(UiList_At(bare.recipients, k));
    EXPECT_EQ(UiList_Destroy(&bare.recipients), 1);

    DirectFaxInfo listless{};
    EXPECT_EQ(DirectFaxInfo_Copy(info, &listless), 0);  // a source without a list
    EXPECT_EQ(DirectFaxInfo_Copy(nullptr, info), 0);
    EXPECT_EQ(DirectFaxInfo_Clear(info), 1);  // the records, the list and the record itself
    EXPECT_EQ(DirectFaxInfo_Clear(nullptr), 1);
}

class FaxBlockFile : public ::testing::Test {
protected:
    void SetUp() override {
        HANDLE f = CreateFileW(kPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);  // the block goes into an existing file only
        CloseHandle(f);
        info = DirectFaxInfo_Create();
        ASSERT_NE(info, nullptr);
    }
    void TearDown() override {
        EXPECT_EQ(DirectFaxInfo_Clear(info), 1);
        EXPECT_TRUE(DeleteFileW(kPath));
    }
    std::vector<BYTE> written() {
        std::vector<BYTE> bytes(70000);
        HANDLE f = CreateFileW(kPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(f, INVALID_HANDLE_VALUE);
        DWORD got = 0;
        EXPECT_TRUE(ReadFile(f, bytes.data(), DWORD(bytes.size()), &got, nullptr));
        CloseHandle(f);
        bytes.resize(got);
        return bytes;
    }
    static constexpr const WCHAR* kPath = u"C:\\faxblock.tmp";
    DirectFaxInfo* info = nullptr;
};

TEST_F(FaxBlockFile, AnEmptyListIsTheHeaderAlone) {
    std::memcpy(info->firstText, u"first", sizeof u"first");
    ASSERT_EQ(DirectFaxInfo_ToBlock(nullptr, 0, kPath, info), 1);
    const std::vector<BYTE> block = written();
    ASSERT_EQ(block.size(), 1442u);
    EXPECT_EQ(std::memcmp(block.data(), u"DFAX001", 16), 0);
    EXPECT_EQ(block[16] | block[17] << 8, 0);
    EXPECT_EQ(std::memcmp(block.data() + 18, u"first", sizeof u"first"), 0);
}

TEST_F(FaxBlockFile, RecipientsOldestFirst) {
    addRecipient(info, u"A");
    addRecipient(info, u"B");
    addRecipient(info, u"C");
    ASSERT_EQ(DirectFaxInfo_ToBlock(nullptr, 0, kPath, info), 1);
    const std::vector<BYTE> block = written();
    ASSERT_EQ(block.size(), 1442u + 3 * 742);
    EXPECT_EQ(block[16] | block[17] << 8, 3);
    std::u16string order;
    for (size_t k = 0; k < 3; ++k) {
        FaxAddressRecord record;
        std::memcpy(&record, block.data() + 1442 + 742 * k, sizeof record);
        order += record.number;
    }
    EXPECT_EQ(order, u"ABC");
}

TEST_F(FaxBlockFile, NothingWithoutAList) {
    DirectFaxInfo listless{};
    EXPECT_EQ(DirectFaxInfo_ToBlock(nullptr, 0, kPath, &listless), 0);
    EXPECT_EQ(DirectFaxInfo_ToBlock(nullptr, 0, kPath, nullptr), 0);
    EXPECT_TRUE(written().empty());
}

// A page's window with the session in its DWLP_USER word.
class PageWindow : public ::testing::Test {
protected:
    void SetUp() override {
        session = UiSession_Alloc(nullptr, &state, &opening.set, nullptr);
        ASSERT_NE(session, nullptr);
        page = CreateWindowExW(0, WC_DIALOG, u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        bare = CreateWindowExW(0, WC_DIALOG, u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(bare, nullptr);
        (void)SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(session));
    }
    void TearDown() override {
        EXPECT_TRUE(DestroyWindow(page));
        EXPECT_TRUE(DestroyWindow(bare));
        EXPECT_EQ(UiSession_Free(&session), 1);
    }
    SourceSet opening{1};
    SheetState state{};
    UiSession* session = nullptr;
    HWND page = nullptr, bare = nullptr;
};

TEST_F(PageWindow, DevmodePairsOfTheWorkingAndInitialSets) {
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    ASSERT_EQ(Dlg_GetDevmodePair(page, &devmode, &settings), 1);
    EXPECT_EQ(devmode, session->working.devmode);
    EXPECT_EQ(settings, session->working.printerSettings);
    ASSERT_EQ(Dlg_GetInitialDevmodePair(page, &devmode, &settings), 1);
    EXPECT_EQ(devmode, session->initial.devmode);
    EXPECT_EQ(settings, session->initial.printerSettings);
    EXPECT_EQ(Dlg_GetSheetState(page), &state);

    // The working pair without a settings argument still hands out the device mode.
    devmode = nullptr;
    EXPECT_EQ(Dlg_GetDevmodePair(page, &devmode, nullptr), 0);
    EXPECT_EQ(devmode, session->working.devmode);
    EXPECT_EQ(Dlg_GetDevmodePair(page, nullptr, &settings), 0);
    EXPECT_EQ(Dlg_GetInitialDevmodePair(page, &devmode, nullptr), 0);
    EXPECT_EQ(Dlg_GetInitialDevmodePair(page, nullptr, &settings), 0);
    devmode = nullptr;
    EXPECT_EQ(Dlg_GetDevmodePair(bare, &devmode, &settings), 0);
    EXPECT_EQ(Dlg_GetInitialDevmodePair(bare, &devmode, &settings), 0);
    EXPECT_EQ(devmode, nullptr);
}

// The driver's resource module, as the option code hands it to the warnings.
class Warnings : public ::testing::Test {
protected:
    SheetMessagesInPlace sheetMessages;  // the boxes speak as the module's sheets do
    void SetUp() override {
        Module_InitPaths(GetModuleHandleW(nullptr), nullptr);
        resources = ResModule_Get();
        ASSERT_NE(resources, nullptr);
    }
    void TearDown() override { Module_ReleaseAll(); }
    std::u16string text(UINT id) {
        WCHAR buffer[256] = {};
        EXPECT_GT(LoadStringW(resources, id, buffer, 256), 0) << id;
        return buffer;
    }
    HMODULE resources = nullptr;
};

TEST_F(Warnings, ValueAndRangeShowTheirTexts) {
    struct Case {
        int (*warn)(HWND, HINSTANCE);
        UINT textId;
    };
    const Case cases[] = {{Msg_WarnValue, 379}, {Msg_WarnRange, 377}};
    for (const Case& c : cases) {
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        HWND owner = reinterpret_cast<HWND>(0x42);
        EXPECT_EQ(c.warn(owner, resources), IDOK);
        const auto calls = plat::ui::messageBoxCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].owner, owner);
        EXPECT_EQ(calls[0].text, text(c.textId));
        EXPECT_EQ(calls[0].caption, text(265));
        EXPECT_EQ(calls[0].type, UINT(MB_ICONWARNING));
    }
    EXPECT_NE(text(377), text(379));
}

}  // namespace
