// Document properties through the printer's configuration module: the device mode a user prints
// with, from the printer's default to the user's own, merged from an application's, and kept for
// the user's other processes.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <compstui.h>
#include <functional>

#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "spool_test_util.h"
#include "test_config_module.h"
#include "test_child.h"
#include "win/plat.h"

using namespace spooltest;

namespace {

// A device mode of the graphics area's layout: dmSize at 68, dmDriverExtra at 70, dmFields at
// 72, dmCopies at 86, with driver bytes after the public part.
std::vector<BYTE> devmode(WORD extra, BYTE fill, SHORT copies) {
    const WORD size = 220;
    std::vector<BYTE> dm(size + extra, fill);
    std::memset(dm.data(), 0, 64);
    std::memcpy(dm.data(), kPrinter, std::char_traits<char16_t>::length(kPrinter) * 2);
    std::memcpy(dm.data() + 68, &size, 2);
    std::memcpy(dm.data() + 70, &extra, 2);
    const DWORD fields = 0x100;
    std::memcpy(dm.data() + 72, &fields, 4);
    std::memcpy(dm.data() + 86, &copies, 2);
    return dm;
}

std::vector<BYTE> current(HANDLE h) {
    LONG size = DocumentPropertiesW(nullptr, h, nullptr, nullptr, nullptr, 0);
    EXPECT_GT(size, 0);
    std::vector<BYTE> out(size_t(size > 0 ? size : 0));
    EXPECT_EQ(DocumentPropertiesW(nullptr, h, nullptr, reinterpret_cast<PDEVMODEW>(out.data()), nullptr,
                                  DM_OUT_BUFFER),
              IDOK);
    return out;
}

void setPrinterDefault(HANDLE h, std::vector<BYTE>& dm) {
    DWORD needed = 0;
    GetPrinterW(h, 2, nullptr, 0, &needed);
    std::vector<BYTE> buf(needed);
    ASSERT_TRUE(GetPrinterW(h, 2, buf.data(), needed, &needed));
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
    info->pDevMode = reinterpret_cast<LPDEVMODEW>(dm.data());
    ASSERT_TRUE(SetPrinterW(h, 2, buf.data(), 0));
}

SHORT copiesOf(const std::vector<BYTE>& dm) {
    SHORT c = 0;
    std::memcpy(&c, dm.data() + 86, 2);
    return c;
}

}  // namespace

TEST_F(InstalledPrinter, FromThePrinterToTheUsersOwn) {
    // Nothing stored: a bare public part naming the printer.
    std::vector<BYTE> bare = current(added);
    ASSERT_EQ(bare.size(), 220u);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(bare.data())), kPrinter);

    std::vector<BYTE> printerDefault = devmode(1328, 0x11, 1);
    setPrinterDefault(added, printerDefault);
    EXPECT_EQ(current(added), printerDefault);

    // Another layout brings only the public fields it names; the same layout comes whole.
    std::vector<BYTE> application = devmode(0, 0, 4);
    std::vector<BYTE> merged(printerDefault.size());
    ASSERT_EQ(DocumentPropertiesW(nullptr, added, nullptr, reinterpret_cast<PDEVMODEW>(merged.data()),
                                  reinterpret_cast<PDEVMODEW>(application.data()), DM_IN_BUFFER | DM_OUT_BUFFER),
              IDOK);
    std::vector<BYTE> expected = printerDefault;
    std::memcpy(expected.data() + 86, application.data() + 86, 2);
    std::memcpy(expected.data() + 72, application.data() + 72, 4);
    EXPECT_EQ(merged, expected);
    EXPECT_EQ(current(added), printerDefault);  // not kept without DM_OUT_DEFAULT

    std::vector<BYTE> mine = devmode(1328, 0x22, 3);
    ASSERT_EQ(DocumentPropertiesW(nullptr, added, nullptr, nullptr, reinterpret_cast<PDEVMODEW>(mine.data()),
                                  DM_IN_BUFFER | DM_OUT_DEFAULT),
              IDOK);
    EXPECT_EQ(current(added), mine);
    // The printer's default (level 8) is the printer's, not changed by a user's choice; level 2
    // answers the user's own, as Windows does.
    for (DWORD level : {8u, 2u}) {
        DWORD needed = 0;
        GetPrinterW(added, level, nullptr, 0, &needed);
        std::vector<BYTE> buf(needed);
        ASSERT_TRUE(GetPrinterW(added, level, buf.data(), needed, &needed));
        const auto* dm = level == 8 ? reinterpret_cast<PRINTER_INFO_8W*>(buf.data())->pDevMode
                                    : reinterpret_cast<PRINTER_INFO_2W*>(buf.data())->pDevMode;
        const std::vector<BYTE>& expected = level == 8 ? printerDefault : mine;
        ASSERT_NE(dm, nullptr) << level;
        EXPECT_EQ(std::memcmp(dm, expected.data(), expected.size()), 0) << level;
    }

    // Refused: no output buffer, no input, an unknown printer.
    EXPECT_EQ(DocumentPropertiesW(nullptr, added, nullptr, nullptr, nullptr, DM_OUT_BUFFER), -1);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(DocumentPropertiesW(nullptr, added, nullptr, nullptr, nullptr, DM_IN_BUFFER), -1);
    EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, const_cast<LPWSTR>(u"Nobody"), nullptr, nullptr, 0), -1);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
    // By name instead of by handle.
    EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, const_cast<LPWSTR>(kPrinter), nullptr, nullptr, 0),
              LONG(mine.size()));
}

// Run by the test below: the same user in another process, or another user.
TEST(DevmodeChild, ReadsTheUsersDeviceMode) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by TheUsersDeviceModeReachesTheirOtherProcesses";
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &h, nullptr));
    std::vector<BYTE> seen = current(h);
    const char* who = std::getenv("M714E_USER");
    const SHORT expected = who && std::string(who) == "other" ? 1 : 3;
    EXPECT_EQ(seen.size(), 1548u);
    EXPECT_EQ(copiesOf(seen), expected);
    std::vector<BYTE> whole = devmode(1328, expected == 3 ? 0x22 : 0x11, expected);
    EXPECT_EQ(seen, whole);
    ClosePrinter(h);
}

TEST_F(InstalledPrinter, TheUsersDeviceModeReachesTheirOtherProcesses) {
    std::vector<BYTE> printerDefault = devmode(1328, 0x11, 1);
    setPrinterDefault(added, printerDefault);
    std::vector<BYTE> mine = devmode(1328, 0x22, 3);
    ASSERT_EQ(DocumentPropertiesW(nullptr, added, nullptr, nullptr, reinterpret_cast<PDEVMODEW>(mine.data()),
                                  DM_IN_BUFFER | DM_OUT_DEFAULT),
              IDOK);
    for (const std::string& user : {plat::toUtf8(plat::hostUserName()), std::string("other")}) {
        SCOPED_TRACE(user);
        pid_t child = m714e::test::spawnChild("DevmodeChild.ReadsTheUsersDeviceMode", {std::string("M714E_USER=") + user});
        ASSERT_GT(child, 0);
        EXPECT_EQ(m714e::test::waitChild(child), 0);
    }
}

// What the spooler hands the printer's configuration module: a header without an output for the
// size, then the caller's input and output with the size as room; a prompt shows the module's
// document sheet through the common property sheet, whose OK or Cancel the caller gets.
TEST_F(InstalledPrinter, DocumentPropertiesGoThroughTheModulesSheets) {
    HMODULE module = LoadLibraryW(inDir(u"drvui.dll").c_str());
    ASSERT_NE(module, nullptr) << GetLastError();
    auto recordOf = reinterpret_cast<TestConfigRecordFn>(reinterpret_cast<void*>(GetProcAddress(module, "TestConfig_Record")));
    ASSERT_NE(recordOf, nullptr);
    // The printer was added without a device mode: the spooler asked the module for its
    // default, which gave none, and keeps none.
    DWORD needed = 0;
    GetPrinterW(added, 8, nullptr, 0, &needed);
    std::vector<BYTE> global(needed);
    ASSERT_TRUE(GetPrinterW(added, 8, global.data(), needed, &needed));
    EXPECT_EQ(reinterpret_cast<PRINTER_INFO_8W*>(global.data())->pDevMode, nullptr);

    std::vector<BYTE> application = devmode(0, 0, 4);
    struct Case {
        const char* what;
        DWORD mode;
        int button;  // pressed on the sheet; 0: no sheet
        LONG answer;
        bool written;
    } const cases[] = {
        {"size", 0, 0, 220, false},
        {"out", DM_OUT_BUFFER, 0, IDOK, true},
        {"in and out", DM_IN_BUFFER | DM_OUT_BUFFER, 0, IDOK, true},
        {"prompt, OK", DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER, PSBTN_OK, IDOK, true},
        {"prompt, Cancel", DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER, PSBTN_CANCEL, IDCANCEL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestConfigRecord* record = recordOf(TRUE);
        std::u16string caption;
        std::vector<std::function<void(HWND)>> steps;
        if (c.button)
            steps.push_back([&](HWND sheet) {
                WCHAR text[128] = {};
                GetWindowTextW(sheet, text, 128);
                caption = text;
                EXPECT_TRUE(plat::ui::testing::click(plat::ui::testing::sheetButton(sheet, c.button)));
            });
        plat::ui::ScriptedModalSteps scripted(steps);
        std::vector<BYTE> out(220, 0xA5);
        const LONG answer = DocumentPropertiesW(nullptr, added, nullptr, c.mode ? reinterpret_cast<PDEVMODEW>(out.data()) : nullptr,
                                                (c.mode & DM_IN_BUFFER) ? reinterpret_cast<PDEVMODEW>(application.data()) : nullptr,
                                                c.mode);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(plat::ui::pendingModalSteps(), 0u);
        EXPECT_EQ(copiesOf(out) == 4, c.written && (c.mode & DM_IN_BUFFER)) << copiesOf(out);
        EXPECT_EQ(out[0] != 0xA5, c.written);
        if (c.button) {
            EXPECT_EQ(record->reasons, (std::vector<WORD>{PROPSHEETUI_REASON_INIT, PROPSHEETUI_REASON_GET_INFO_HEADER,
                                                          PROPSHEETUI_REASON_SET_RESULT, PROPSHEETUI_REASON_DESTROY}));
            EXPECT_NE(caption.find(kPrinter), std::u16string::npos);
        } else {
            EXPECT_TRUE(record->reasons.empty());
        }
        // The header of the last call: the caller's buffers, the size as room and the mode.
        EXPECT_EQ(record->header.hPrinter, added);
        EXPECT_EQ(record->header.fMode, c.mode ? c.mode | DM_OUT_BUFFER : 0);
        EXPECT_EQ(record->header.pdmIn, (c.mode & DM_IN_BUFFER) ? reinterpret_cast<PDEVMODEW>(application.data()) : nullptr);
        EXPECT_EQ(record->header.pdmOut, c.mode ? reinterpret_cast<PDEVMODEW>(out.data()) : nullptr);
        EXPECT_EQ(record->header.cbOut, c.mode ? 220u : 0u);
    }
    FreeLibrary(module);
}
