// The M714e's PostScript queue as a person adds it with m714e-printers, then as an application
// reaches it: its printer data after the plug-in's set-up, the device mode DocumentPropertiesW
// gives, and a changed device mode stored with the printer and read back by a second process.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winspool.h>
#include <commctrl.h>
#include <prsht.h>
#include <winuser.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <string>
#include <vector>

#include "agent_state.h"
#include "htmlhelp.h"
#include "net/simulated_agents.h"
#include "sim_device.h"
#include "plat_shell.h"
#include "plat_ui.h"
#include "control_picture.h"
#include "plat_ui_testing.h"
#include "test_child.h"
#include "test_command.h"
#include "win/plat.h"

namespace {

using m714e::test::Outcome;

const char16_t kQueue[] = u"Corvane M714e PS";

Outcome run(const std::string& args) { return m714e::test::runCommand(std::string(M714E_PRINTERS_EXE) + " " + args); }

HANDLE openQueue(DWORD access) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    HANDLE h = nullptr;
    return OpenPrinterW(const_cast<LPWSTR>(kQueue), &h, &defaults) ? h : nullptr;
}

// The device mode an application gets: the size, then the filled buffer.
std::vector<BYTE> applicationDevmode(HANDLE printer) {
    const LONG size = DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(kQueue), nullptr, nullptr, 0);
    if (size <= 0) return {};
    std::vector<BYTE> devmode(static_cast<size_t>(size));
    if (DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(kQueue), reinterpret_cast<DEVMODEW*>(devmode.data()),
                            nullptr, DM_OUT_BUFFER) != IDOK)
        return {};
    return devmode;
}

// The 16 bytes of a GUID as its standard lower-case text.
std::string guidText(const BYTE* b) {
    unsigned long d1;
    unsigned short d2, d3;
    std::memcpy(&d1, b, 4);
    std::memcpy(&d2, b + 4, 2);
    std::memcpy(&d3, b + 6, 2);
    char text[40];
    std::snprintf(text, sizeof text, "%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", d1 & 0xFFFFFFFFul, d2, d3, b[8],
                  b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

TEST(PostscriptQueue, AddedWithItsModelValues) {
    Outcome added = run("add --postscript");
    ASSERT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(added.out, "added Corvane M714e PS (Corvane M714e PS)\n");
    Outcome data = run("data 'Corvane M714e PS'");
    ASSERT_EQ(data.status, 0) << data.err;
    for (const char* line : {"SPLUserModePrinterDriver\tREG_SZ\t24\t\"psquill.dll\"\n",
                             "OEMSupportCapability\tREG_BINARY\t16\t7C3E2902000000000000000000000000\n",
                             "SupportJobOwnerTool\tREG_DWORD\t4\t0x00000000\n", "OEMSupportJCL\tREG_DWORD\t4\t0x00000003\n",
                             "OEMSupportArchivon\tREG_DWORD\t4\t0x00000000\n",
                             "OEMSupportSecurePrint\tREG_DWORD\t4\t0x00000004\n",
                             "UserEntrySubPath\tREG_SZ\t212\t\"Software\\Corvane\\Corvane PostScript Printer Driver\\PrinterDriverData\\",
                             "FeatureKeyword\tREG_BINARY\t", "FeatureKeywordSize\tREG_DWORD\t4\t"})
        EXPECT_NE(data.out.find(line), std::string::npos) << line << "\n" << data.out;
    // The PCL XL queue stands beside it.
    Outcome pcl = run("add");
    ASSERT_EQ(pcl.status, 0) << pcl.err;
    Outcome list = run("list");
    EXPECT_NE(list.out.find("Corvane M714e PS\tdriver Corvane M714e PS\tport USB001"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("Corvane M714e\tdriver Corvane M714e PCL XL"), std::string::npos) << list.out;
    Outcome again = run("add --postscript");
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("ERROR_PRINTER_ALREADY_EXISTS"), std::string::npos) << again.err;
}

TEST(PostscriptQueue, ApplicationsDevmodeEndsWithThePluginsPart) {
    ASSERT_EQ(run("add --postscript").status, 0);
    HANDLE printer = openQueue(PRINTER_ACCESS_USE);
    ASSERT_NE(printer, nullptr);
    std::vector<BYTE> devmode = applicationDevmode(printer);
    ASSERT_FALSE(devmode.empty()) << GetLastError();
    const auto* dm = reinterpret_cast<const DEVMODEW*>(devmode.data());
    ASSERT_GE(dm->dmDriverExtra, 328);
    ASSERT_EQ(devmode.size(), size_t(dm->dmSize) + dm->dmDriverExtra);
    const BYTE* part = devmode.data() + devmode.size() - 328;
    DWORD size = 0;
    WORD type = 0;
    std::memcpy(&size, part, 4);
    std::memcpy(&type, part + 12, 2);
    EXPECT_EQ(size, 328u);
    EXPECT_EQ(std::memcmp(part + 4, "DFBF0140", 8), 0);
    EXPECT_EQ(type, 9020);
    WCHAR id[64] = {};
    DWORD valueType = 0, needed = 0;
    ASSERT_EQ(GetPrinterDataW(printer, const_cast<LPWSTR>(u"OEMPrinterID"), &valueType, reinterpret_cast<BYTE*>(id),
                              sizeof id, &needed),
              DWORD(ERROR_SUCCESS));
    std::string idText;
    for (const WCHAR* c = id; *c; ++c) idText += char(*c);
    EXPECT_EQ(guidText(part + 16), idText);
    ClosePrinter(printer);
}

// Run by the test below in a second process on the same machine: the stored device mode as the
// first process left it.
TEST(PostscriptChild, ReadsTheStoredDevmode) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by AChangedJobTypeIsReadBackByASecondProcess";
    HANDLE printer = openQueue(PRINTER_ACCESS_USE);
    ASSERT_NE(printer, nullptr);
    DWORD needed = 0;
    (void)GetPrinterW(printer, 8, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    ASSERT_TRUE(needed && GetPrinterW(printer, 8, info.data(), needed, &needed));
    const DEVMODEW* dm = reinterpret_cast<const PRINTER_INFO_8W*>(info.data())->pDevMode;
    ASSERT_NE(dm, nullptr);
    const BYTE* bytes = reinterpret_cast<const BYTE*>(dm);
    std::string hex;
    for (size_t i = 0; i < size_t(dm->dmSize) + dm->dmDriverExtra; ++i) {
        char b[3];
        std::snprintf(b, sizeof b, "%02x", bytes[i]);
        hex += b;
    }
    HANDLE out = CreateFileW(u"C:\\devmode.hex", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(out, hex.data(), DWORD(hex.size()), &written, nullptr));
    CloseHandle(out);
    ClosePrinter(printer);
}

TEST(PostscriptQueue, AChangedJobTypeIsReadBackByASecondProcess) {
    ASSERT_EQ(run("add --postscript").status, 0);
    HANDLE printer = openQueue(PRINTER_ALL_ACCESS);
    ASSERT_NE(printer, nullptr);
    std::vector<BYTE> devmode = applicationDevmode(printer);
    ASSERT_FALSE(devmode.empty());
    // "$JobType" Secure: flag 0x4 of the plug-in's part, offset 32.
    BYTE* part = devmode.data() + devmode.size() - 328;
    DWORD flags = 0;
    std::memcpy(&flags, part + 32, 4);
    flags = (flags & ~DWORD(0x4 | 0x8 | 0x40)) | 0x4;
    std::memcpy(part + 32, &flags, 4);
    // What an application gets back for its changed device mode keeps the change.
    std::vector<BYTE> merged(devmode.size());
    ASSERT_EQ(DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(kQueue), reinterpret_cast<DEVMODEW*>(merged.data()),
                                  reinterpret_cast<DEVMODEW*>(devmode.data()), DM_IN_BUFFER | DM_OUT_BUFFER),
              IDOK);
    EXPECT_EQ(merged, devmode);
    PRINTER_INFO_8W info{reinterpret_cast<DEVMODEW*>(merged.data())};
    ASSERT_TRUE(SetPrinterW(printer, 8, reinterpret_cast<LPBYTE>(&info), 0)) << GetLastError();
    ClosePrinter(printer);
    pid_t child = m714e::test::spawnChild("PostscriptChild.ReadsTheStoredDevmode");
    ASSERT_GT(child, 0);
    ASSERT_EQ(m714e::test::waitChild(child), 0);
    HANDLE in = CreateFileW(u"C:\\devmode.hex", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(in, INVALID_HANDLE_VALUE);
    std::string hex(merged.size() * 2 + 16, '\0');
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(in, hex.data(), DWORD(hex.size()), &got, nullptr));
    CloseHandle(in);
    hex.resize(got);
    std::string expected;
    for (BYTE b : merged) {
        char t[3];
        std::snprintf(t, sizeof t, "%02x", b);
        expected += t;
    }
    EXPECT_EQ(hex, expected);
}

}  // namespace

namespace {

// A tree item whose text begins with `start`, found by walking the tree.
HTREEITEM findNode(HWND tree, HTREEITEM from, const std::u16string& start, std::u16string* text) {
    for (HTREEITEM node = from; node;
         node = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(node)))) {
        char16_t buffer[256] = {};
        TVITEMW item{};
        item.mask = TVIF_TEXT;
        item.hItem = node;
        item.pszText = reinterpret_cast<LPWSTR>(buffer);
        item.cchTextMax = 256;
        SendMessageW(tree, TVM_GETITEMW, 0, LPARAM(&item));
        if (std::u16string(buffer).rfind(start, 0) == 0) {
            if (text) *text = buffer;
            return node;
        }
        const auto child = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, LPARAM(node)));
        if (HTREEITEM found = child ? findNode(tree, child, start, text) : nullptr) return found;
    }
    return nullptr;
}

// The printing preferences as an application opens them: the plug-in's Advanced tree on the
// common sheet, a choice made in it, and OK giving the device mode with that choice back.
TEST(PostscriptQueue, ThePrintingPreferencesShowTheAdvancedTree) {
    ASSERT_EQ(run("add --postscript").status, 0);
    HANDLE printer = openQueue(PRINTER_ACCESS_USE);
    ASSERT_NE(printer, nullptr);
    const std::vector<BYTE> before = applicationDevmode(printer);
    ASSERT_FALSE(before.empty());
    std::vector<BYTE> after(before.size(), 0);
    std::u16string tab, shownBefore, shownAfter;
    plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
        HWND page = PropSheet_GetCurrentPageHwnd(sheet);
        ASSERT_NE(page, nullptr);
        HWND tree = FindWindowExW(FindWindowExW(page, nullptr, u"CompstuiTreeArea", nullptr), nullptr, WC_TREEVIEWW, nullptr);
        HWND choices = FindWindowExW(page, nullptr, u"COMBOBOX", nullptr);
        ASSERT_TRUE(tree && choices);
        EXPECT_GT(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 10);
        // The plug-in fits the tree to its area as the page opens; the list and its name stay
        // below it, in view.
        RECT area{}, placed{}, list{};
        ASSERT_TRUE(GetClientRect(GetParent(tree), &area) && GetWindowRect(tree, &placed) && GetWindowRect(choices, &list));
        POINT corner{placed.left, placed.top};
        ScreenToClient(GetParent(tree), &corner);
        EXPECT_EQ(corner.x, 5);
        EXPECT_EQ(corner.y, 5);
        EXPECT_EQ(placed.right - placed.left, area.right - 10);
        EXPECT_EQ(placed.bottom - placed.top, area.bottom - 10);
        EXPECT_LT(placed.bottom, list.top);
        EXPECT_TRUE(IsWindowVisible(choices));
        const auto root = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
        HTREEITEM rotation = findNode(tree, root, u"Image Rotation", &shownBefore);
        ASSERT_NE(rotation, nullptr);
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(rotation));
        ASSERT_EQ(SendMessageW(choices, CB_GETCOUNT, 0, 0), 4);
        SendMessageW(choices, CB_SETCURSEL, 1, 0);
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(101, CBN_SELCHANGE), LPARAM(choices));
        (void)findNode(tree, root, u"Image Rotation", &shownAfter);
        EXPECT_TRUE(plat::ui::testing::click(plat::ui::testing::sheetButton(sheet, PSBTN_OK)));
    }});
    const LONG answer = DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(kQueue),
                                            reinterpret_cast<DEVMODEW*>(after.data()), nullptr, DM_IN_PROMPT | DM_OUT_BUFFER);
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(shownBefore, u"Image Rotation 180 Degrees: No Rotation");
    EXPECT_EQ(shownAfter, u"Image Rotation 180 Degrees: Portrait");
    const auto* dm = reinterpret_cast<const DEVMODEW*>(after.data());
    EXPECT_EQ(dm->dmCopies, 1);
    EXPECT_NE(std::memcmp(before.data() + dm->dmSize, after.data() + dm->dmSize, after.size() - dm->dmSize), 0)
        << "the plug-in's part carries the choice";
    ClosePrinter(printer);
}

}  // namespace

namespace {

std::u16string shownText(HWND tree, HTREEITEM node) {
    char16_t buffer[256] = {};
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    item.hItem = node;
    item.pszText = reinterpret_cast<LPWSTR>(buffer);
    item.cchTextMax = 256;
    SendMessageW(tree, TVM_GETITEMW, 0, LPARAM(&item));
    return buffer;
}

// A document of `pages` pages printed with `devmode` on the queue; the spool file's bytes and its
// path on this machine.
std::string printPages(const std::vector<BYTE>& devmode, int pages, std::filesystem::path* spool) {
    HDC dc = CreateDCW(nullptr, reinterpret_cast<LPCWSTR>(kQueue), nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
    EXPECT_NE(dc, nullptr);
    if (!dc) return {};
    DOCINFOW info{sizeof(DOCINFOW), reinterpret_cast<LPCWSTR>(u"Chosen"), nullptr, nullptr, 0};
    const int job = StartDocW(dc, &info);
    EXPECT_GT(job, 0);
    for (int page = 0; page < pages; ++page) {
        EXPECT_GT(StartPage(dc), 0);
        EXPECT_GT(EndPage(dc), 0);
    }
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    char file[64];
    std::snprintf(file, sizeof file, "C:\\Windows\\System32\\spool\\PRINTERS\\%05u.SPL", unsigned(job));
    *spool = plat::hostPath(std::u16string(file, file + std::strlen(file)));
    std::ifstream in(*spool, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
    return n;
}

// A choice of a printer feature made in the Advanced tree travels in the device mode OK gives
// and reaches the job: its code from the description is in the setup once, the job-control reader
// and Ghostscript read the job whole, and the application's three copies give six pages.
TEST(PostscriptQueue, AChoiceInTheTreeReachesThePostScriptJob) {
    ASSERT_EQ(run("add --postscript").status, 0);
    HANDLE printer = openQueue(PRINTER_ACCESS_USE);
    ASSERT_NE(printer, nullptr);
    const std::vector<BYTE> before = applicationDevmode(printer);
    ASSERT_FALSE(before.empty());
    std::vector<BYTE> after(before.size(), 0);
    std::u16string shown;
    plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
        HWND page = PropSheet_GetCurrentPageHwnd(sheet);
        HWND tree = FindWindowExW(FindWindowExW(page, nullptr, u"CompstuiTreeArea", nullptr), nullptr, WC_TREEVIEWW, nullptr);
        HWND choices = FindWindowExW(page, nullptr, u"COMBOBOX", nullptr);
        ASSERT_TRUE(tree && choices);
        const auto root = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
        HTREEITEM destination = findNode(tree, root, u"Output Destination", nullptr);
        ASSERT_NE(destination, nullptr);
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(destination));
        const LRESULT inner = SendMessageW(choices, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(u"Inner Tray"));
        ASSERT_GE(inner, 0);
        SendMessageW(choices, CB_SETCURSEL, WPARAM(inner), 0);
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(101, CBN_SELCHANGE), LPARAM(choices));
        shown = shownText(tree, destination);
        EXPECT_TRUE(plat::ui::testing::click(plat::ui::testing::sheetButton(sheet, PSBTN_OK)));
    }});
    ASSERT_EQ(DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(kQueue), reinterpret_cast<DEVMODEW*>(after.data()),
                                  nullptr, DM_IN_PROMPT | DM_OUT_BUFFER),
              IDOK);
    ClosePrinter(printer);
    EXPECT_EQ(shown, u"Output Destination: Inner Tray");
    auto* dm = reinterpret_cast<DEVMODEW*>(after.data());
    dm->dmCopies = 3;
    dm->dmFields |= DM_COPIES;
    std::filesystem::path spool;
    const std::string job = printPages(after, 2, &spool);
    EXPECT_EQ(occurrences(job, "%%BeginFeature: *CVOutputOptions InnerTray\r\nuserdict /CVOutputOptions (InnerTray) put\r\n"), 1u);
    EXPECT_EQ(occurrences(job, "/#copies 3 def"), 1u);
    const Outcome read = m714e::test::runCommand("/usr/bin/python3 " M714E_JOB_READER " --postscript '" + spool.string() + "'");
    EXPECT_EQ(read.status, 0) << read.out;
    const std::filesystem::path pages = std::filesystem::temp_directory_path() / ("m714e-chosen-" + std::to_string(getpid()));
    std::filesystem::create_directories(pages);
    const Outcome gs = m714e::test::runCommand("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=png16m -r20 -sOutputFile='" +
                                               (pages / "p%d.png").string() + "' '" + spool.string() + "'");
    EXPECT_EQ(gs.status, 0) << gs.out;
    size_t rendered = 0;
    for (const auto& entry : std::filesystem::directory_iterator(pages)) rendered += entry.path().extension() == ".png";
    EXPECT_EQ(rendered, 6u);
    std::filesystem::remove_all(pages);
    // The next job of the queue's defaults carries no choice it was not given.
    std::filesystem::path plain;
    HANDLE again = openQueue(PRINTER_ACCESS_USE);
    const std::string defaults = printPages(applicationDevmode(again), 2, &plain);
    ClosePrinter(again);
    EXPECT_EQ(defaults.find("*CVOutputOptions"), std::string::npos);
    EXPECT_NE(defaults.find("%%BeginFeature: *PageSize"), std::string::npos);
}

// Every item of the tree opened, as a person opens the groups to read them.
void expandAll(HWND tree, HTREEITEM from) {
    for (HTREEITEM node = from; node;
         node = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(node)))) {
        SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, LPARAM(node));
        if (const auto child = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, LPARAM(node))))
            expandAll(tree, child);
    }
}

// The Advanced tree of the printing preferences drawn with its groups open, in English and in
// German (the frame speaks the user's language; the plug-in's texts are English only): both pass
// the picture check with each input control labelled.
TEST(PostscriptQueue, TheAdvancedTreeIsDrawnInEnglishAndGerman) {
    ASSERT_EQ(run("add --postscript").status, 0);
    HANDLE printer = openQueue(PRINTER_ACCESS_USE);
    ASSERT_NE(printer, nullptr);
    const std::vector<BYTE> before = applicationDevmode(printer);
    ASSERT_FALSE(before.empty());
    const std::string root = std::getenv("M714E_HOST_ROOT");
    // The machine's font folder holds its face, as an installed system's does.
    uitest::giveTheEngineItsFont();
    std::string manifests;
    const LANGID was = GetThreadUILanguage();
    for (const LANGID language : {LANGID(0x0409), LANGID(0x0407)}) {
        const std::string name = root + "/advanced_tree_" + std::to_string(language);
        (void)SetThreadUILanguage(language);
        std::vector<BYTE> after(before.size(), 0);
        plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
            HWND page = PropSheet_GetCurrentPageHwnd(sheet);
            HWND tree = FindWindowExW(FindWindowExW(page, nullptr, u"CompstuiTreeArea", nullptr), nullptr, WC_TREEVIEWW, nullptr);
            ASSERT_NE(tree, nullptr);
            expandAll(tree, reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)));
            EXPECT_TRUE(plat::ui::testing::writePictureManifest(sheet, name + ".png", name + ".json"));
            EXPECT_TRUE(plat::ui::testing::click(plat::ui::testing::sheetButton(sheet, PSBTN_CANCEL)));
        }});
        EXPECT_EQ(DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(kQueue), reinterpret_cast<DEVMODEW*>(after.data()),
                                      nullptr, DM_IN_PROMPT | DM_OUT_BUFFER),
                  IDCANCEL);
        std::ifstream in(name + ".json");
        const std::string manifest((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(manifest.find(language == 0x0407 ? "\"Abbrechen\"" : "\"Cancel\""), std::string::npos) << language;
        EXPECT_NE(manifest.find("\"Image Options:\""), std::string::npos) << language;
        manifests += " " + name + ".json";
    }
    (void)SetThreadUILanguage(was);
    ClosePrinter(printer);
    const Outcome checked = m714e::test::runCommand("/usr/bin/python3 " M714E_PNG_CHECK " --labelled" + manifests);
    EXPECT_EQ(checked.out, "ok\n") << checked.err;
}

// The tree's push buttons as a person runs them: a selected button item is run by the button
// named as the item below the tree. "Set Features to Default" puts a choice made before back to
// its default; "Help" opens the driver's help at the tree's page through the HTML Help control.
TEST(PostscriptQueue, TheTreesPushButtonsRestoreDefaultsAndOpenHelp) {
    ASSERT_EQ(run("add --postscript").status, 0);
    HANDLE printer = openQueue(PRINTER_ACCESS_USE);
    ASSERT_NE(printer, nullptr);
    const std::vector<BYTE> before = applicationDevmode(printer);
    ASSERT_FALSE(before.empty());
    std::vector<BYTE> after(before.size(), 0);
    std::u16string chosen, restored, buttonText;
    bool buttonShown = false, listShown = true;
    plat::shell::clearHelpCalls();
    plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
        HWND page = PropSheet_GetCurrentPageHwnd(sheet);
        HWND tree = FindWindowExW(FindWindowExW(page, nullptr, u"CompstuiTreeArea", nullptr), nullptr, WC_TREEVIEWW, nullptr);
        HWND choices = FindWindowExW(page, nullptr, u"COMBOBOX", nullptr);
        HWND button = FindWindowExW(page, nullptr, u"BUTTON", nullptr);
        ASSERT_TRUE(tree && choices && button);
        const auto root = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
        HTREEITEM rotation = findNode(tree, root, u"Image Rotation", nullptr);
        ASSERT_NE(rotation, nullptr);
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(rotation));
        SendMessageW(choices, CB_SETCURSEL, 1, 0);
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(101, CBN_SELCHANGE), LPARAM(choices));
        chosen = shownText(tree, rotation);
        HTREEITEM defaults = findNode(tree, root, u"Set Features to Default", nullptr);
        ASSERT_NE(defaults, nullptr);
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(defaults));
        buttonShown = IsWindowVisible(button) && IsWindowEnabled(button);
        listShown = IsWindowVisible(choices);
        WCHAR text[64] = {};
        GetWindowTextW(button, text, 64);
        buttonText = text;
        EXPECT_TRUE(plat::ui::testing::click(button));
        restored = shownText(tree, rotation);
        HTREEITEM help = findNode(tree, root, u"Help", nullptr);
        ASSERT_NE(help, nullptr);
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(help));
        EXPECT_TRUE(plat::ui::testing::click(button));
        EXPECT_TRUE(plat::ui::testing::click(plat::ui::testing::sheetButton(sheet, PSBTN_OK)));
    }});
    ASSERT_EQ(DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(kQueue), reinterpret_cast<DEVMODEW*>(after.data()),
                                  nullptr, DM_IN_PROMPT | DM_OUT_BUFFER),
              IDOK);
    ClosePrinter(printer);
    EXPECT_EQ(chosen, u"Image Rotation 180 Degrees: Portrait");
    EXPECT_TRUE(buttonShown);
    EXPECT_FALSE(listShown) << "a button item has no choices";
    EXPECT_EQ(buttonText, u"Set Features to Default");
    EXPECT_EQ(restored, u"Image Rotation 180 Degrees: No Rotation");
    const auto calls = plat::shell::helpCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].command, UINT(HH_HELP_CONTEXT));
    EXPECT_EQ(calls[0].data, 1300u);
    const std::u16string file = calls[0].file;
    EXPECT_EQ(file.substr(file.size() - 13), u"\\psextras.chm");
}

// The About box as a person opens it from the tree's About item, in English and German (its
// texts are the plug-in's, English only): the queue's short name as its title, the plug-in's,
// platform's, maker's and PostScript driver's versions, the support button and the logo on the
// dialog's face; its Details list names each of the driver's files once with its version, size
// and time. Both dialogs pass the picture check with each control labelled, and PIL finds the
// logo's blue and no magenta left of its ground.
TEST(PostscriptQueue, TheTreesAboutItemShowsTheAboutBoxAndItsDetails) {
    ASSERT_EQ(run("add --postscript").status, 0);
    HANDLE printer = openQueue(PRINTER_ACCESS_USE);
    ASSERT_NE(printer, nullptr);
    const std::vector<BYTE> before = applicationDevmode(printer);
    ASSERT_FALSE(before.empty());
    const std::string root = std::getenv("M714E_HOST_ROOT");
    uitest::giveTheEngineItsFont();
    std::string manifests;
    const LANGID was = GetThreadUILanguage();
    for (const LANGID language : {LANGID(0x0409), LANGID(0x0407)}) {
        const std::string name = root + "/about_" + std::to_string(language);
        (void)SetThreadUILanguage(language);
        std::u16string title, version, support, caption;
        std::vector<std::u16string> files;
        bool adobeHidden = false, supportEnabled = false;
        std::vector<BYTE> after(before.size(), 0);
        plat::ui::ScriptedModalSteps steps({
            [&](HWND sheet) {
                HWND page = PropSheet_GetCurrentPageHwnd(sheet);
                HWND tree = FindWindowExW(FindWindowExW(page, nullptr, u"CompstuiTreeArea", nullptr), nullptr, WC_TREEVIEWW, nullptr);
                HWND button = FindWindowExW(page, nullptr, u"BUTTON", nullptr);
                ASSERT_TRUE(tree && button);
                const auto top = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
                HTREEITEM about = findNode(tree, top, u"About", nullptr);
                ASSERT_NE(about, nullptr);
                SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(about));
                EXPECT_TRUE(plat::ui::testing::click(button));
                EXPECT_TRUE(plat::ui::testing::click(plat::ui::testing::sheetButton(sheet, PSBTN_CANCEL)));
            },
            [&](HWND box) {
                char16_t text[512] = {};
                GetWindowTextW(box, reinterpret_cast<LPWSTR>(text), 512);
                caption = text;
                GetDlgItemTextW(box, 10601, reinterpret_cast<LPWSTR>(text), 512);
                title = text;
                GetDlgItemTextW(box, 10602, reinterpret_cast<LPWSTR>(text), 512);
                version = text;
                GetDlgItemTextW(box, 10604, reinterpret_cast<LPWSTR>(text), 512);
                support = text;
                supportEnabled = IsWindowEnabled(GetDlgItem(box, 10604));
                adobeHidden = !IsWindowVisible(GetDlgItem(box, 10605));
                EXPECT_TRUE(plat::ui::testing::writePictureManifest(box, name + ".png", name + ".json"));
                EXPECT_TRUE(plat::ui::testing::click(GetDlgItem(box, 10606)));
                EXPECT_TRUE(plat::ui::testing::click(GetDlgItem(box, 10000)));
            },
            [&](HWND details) {
                HWND list = GetDlgItem(details, 10701);
                ASSERT_NE(list, nullptr);
                const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
                for (LRESULT i = 0; i < count; ++i) {
                    char16_t line[600] = {};
                    if (SendMessageW(list, LB_GETTEXTLEN, WPARAM(i), 0) < 600)
                        SendMessageW(list, LB_GETTEXT, WPARAM(i), LPARAM(line));
                    files.push_back(line);
                }
                EXPECT_TRUE(plat::ui::testing::writePictureManifest(details, name + "_details.png", name + "_details.json"));
                EXPECT_TRUE(plat::ui::testing::click(GetDlgItem(details, 10000)));
            },
        });
        EXPECT_EQ(DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(kQueue), reinterpret_cast<DEVMODEW*>(after.data()),
                                      nullptr, DM_IN_PROMPT | DM_OUT_BUFFER),
                  IDCANCEL);
        EXPECT_EQ(plat::ui::pendingModalSteps(), 0u) << language;
        EXPECT_EQ(caption, u"About");
        EXPECT_EQ(title, u"Corvane M714e PS");
        EXPECT_EQ(support, u"&Corvane Support");
        EXPECT_TRUE(supportEnabled);
        EXPECT_TRUE(adobeHidden);
        EXPECT_EQ(version.rfind(u"Printer driver plug-in module for Adobe(R) PostScript(R)\nVersion ", 0), 0u) << plat::toUtf8(version);
        EXPECT_NE(version.find(u"(Build "), std::u16string::npos);
        EXPECT_NE(version.find(u")\n(x64)\n\nCorvane\n\nPostScript printer driver version "), std::u16string::npos)
            << plat::toUtf8(version);
        // Each file once: version, path, size and time, split at the tabs.
        ASSERT_GE(files.size(), 3u) << language;
        std::vector<std::u16string> paths;
        for (const auto& line : files) {
            const size_t a = line.find(u'\t'), b = line.find(u'\t', a + 1), c = line.find(u'\t', b + 1);
            ASSERT_NE(c, std::u16string::npos) << plat::toUtf8(line);
            paths.push_back(line.substr(a + 1, b - a - 1));
            EXPECT_GT(std::stol(plat::toUtf8(line.substr(b + 1, c - b - 1))), 0) << plat::toUtf8(line);
            EXPECT_GE(line.size() - c - 1, 20u) << "a time text" << plat::toUtf8(line);
        }
        for (size_t i = 0; i < paths.size(); ++i)
            for (size_t j = i + 1; j < paths.size(); ++j) EXPECT_NE(paths[i], paths[j]);
        bool pluginListed = false;
        for (const auto& p : paths) pluginListed |= p.size() > 13 && p.substr(p.size() - 13) == u"psdialogs.dll";
        EXPECT_TRUE(pluginListed) << plat::toUtf8(files[0]);
        manifests += " " + name + ".json " + name + "_details.json";
        // The logo: its blue sheet inside the picture control, no magenta anywhere.
        const Outcome logo = m714e::test::runCommand(
            "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]).convert('RGB'); "
            "px = list(im.getdata()); print(sum(p == (255, 0, 255) for p in px), sum(p == (0, 64, 160) for p in px))\" '" +
            name + ".png'");
        const int magenta = std::atoi(logo.out.c_str());
        const int blue = std::atoi(logo.out.substr(logo.out.find(' ') + 1).c_str());
        EXPECT_EQ(magenta, 0) << logo.out << logo.err;
        EXPECT_GT(blue, 500) << logo.out << logo.err;
    }
    (void)SetThreadUILanguage(was);
    ClosePrinter(printer);
    const Outcome checked = m714e::test::runCommand("/usr/bin/python3 " M714E_PNG_CHECK " --labelled" + manifests);
    EXPECT_EQ(checked.out, "ok\n") << checked.err;
}

// The printer's own sheet as an application opens it: the M714e's driver shows its printer
// sheet through the common property sheet, and closing it answers success.
TEST(PostscriptQueue, PrinterPropertiesOpenTheDriversPrinterSheet) {
    ASSERT_EQ(run("add").status, 0);
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Corvane M714e"), &printer, &defaults));
    std::u16string firstTab;
    plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
        HWND tabs = PropSheet_GetTabControl(sheet);
        ASSERT_NE(tabs, nullptr);
        char16_t text[64] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = reinterpret_cast<LPWSTR>(text);
        item.cchTextMax = 64;
        SendMessageW(tabs, TCM_GETITEMW, 0, LPARAM(&item));
        firstTab = text;
        EXPECT_TRUE(plat::ui::testing::click(plat::ui::testing::sheetButton(sheet, PSBTN_CANCEL)));
    }});
    EXPECT_TRUE(PrinterProperties(nullptr, printer));
    EXPECT_EQ(plat::ui::pendingModalSteps(), 0u);
    EXPECT_EQ(firstTab, u"Setup");
    ClosePrinter(printer);
}

// A stored secure job cannot stand on a queue without the storage device: an application's device
// mode asking for one opens the printing preferences as a normal job without a word, and OK hands
// back the normal job (the plug-in's job flags cleared). The queue's installed options say the
// storage device is not there, as the core keeps them once a person says so in the printer's
// device settings.
TEST(PostscriptQueue, ASecureJobWithoutTheStorageDeviceOpensAsANormalJob) {
    ASSERT_EQ(run("add --postscript").status, 0);
    HANDLE printer = openQueue(PRINTER_ALL_ACCESS);
    ASSERT_NE(printer, nullptr);
    {
        DWORD type = 0, needed = 0;
        std::vector<BYTE> installed(4096);
        ASSERT_EQ(GetPrinterDataW(printer, const_cast<LPWSTR>(u"FeatureKeyword"), &type, installed.data(), DWORD(installed.size()),
                                  &needed),
                  DWORD(ERROR_SUCCESS));
        std::string text(reinterpret_cast<const char*>(installed.data()), needed);
        const std::string on("CVHardDisk\0True\0", 16);
        const size_t at = text.find(on);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, on.size(), std::string("CVHardDisk\0False\0", 17));
        const DWORD size = DWORD(text.size());
        ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"FeatureKeyword"), REG_BINARY,
                                  reinterpret_cast<BYTE*>(text.data()), size),
                  DWORD(ERROR_SUCCESS));
        ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"FeatureKeywordSize"), REG_DWORD,
                                  reinterpret_cast<BYTE*>(const_cast<DWORD*>(&size)), sizeof size),
                  DWORD(ERROR_SUCCESS));
    }
    std::vector<BYTE> in = applicationDevmode(printer);
    ASSERT_GT(in.size(), size_t(328));
    // "$JobType" Secure: flag 0x4 of the plug-in's part, offset 32.
    BYTE* part = in.data() + in.size() - 328;
    DWORD flags = 0;
    std::memcpy(&flags, part + 32, 4);
    ASSERT_EQ(flags & DWORD(0x4 | 0x8 | 0x40), 0u);
    flags |= 0x4;
    std::memcpy(part + 32, &flags, 4);
    std::vector<BYTE> out(in.size(), 0);
    size_t boxes = 0;
    plat::ui::clearMessageBoxCalls();
    plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
        boxes = plat::ui::messageBoxCalls().size();
        EXPECT_TRUE(plat::ui::testing::click(plat::ui::testing::sheetButton(sheet, PSBTN_OK)));
    }});
    ASSERT_EQ(DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(kQueue), reinterpret_cast<DEVMODEW*>(out.data()),
                                  reinterpret_cast<DEVMODEW*>(in.data()), DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER),
              IDOK);
    ClosePrinter(printer);
    EXPECT_EQ(boxes, 0u) << "no message";
    std::memcpy(&flags, out.data() + out.size() - 328 + 32, 4);
    EXPECT_EQ(flags & DWORD(0x4 | 0x8 | 0x40), 0u) << "a normal job";
}

// The marks a person reads in the tree: an application's device mode whose output tray and
// staple conflict in the description opens with the tray's row carrying the warning sign, and the
// colour correction, switched off once the system handles colour, carries the grey no-entry sign;
// PIL finds the yellow sign and
// the grey one left of those rows' texts in the drawn tree, and neither beside a plain row.
TEST(PostscriptQueue, TheTreeMarksAConstrainedChoiceAndAnItemSwitchedOff) {
    ASSERT_EQ(run("add --postscript").status, 0);
    HANDLE printer = openQueue(PRINTER_ACCESS_USE);
    ASSERT_NE(printer, nullptr);
    std::vector<BYTE> in = applicationDevmode(printer);
    ASSERT_GT(in.size(), sizeof(DEVMODEW) + 4096);
    static const char kPairs[] = "CVOutputOptions\0InnerTray\0CVStaple\0" "2Staples\0";
    std::memcpy(in.data() + sizeof(DEVMODEW) + 8, kPairs, sizeof kPairs);
    std::vector<BYTE> out(in.size(), 0);
    uitest::giveTheEngineItsFont();
    const std::string root = std::getenv("M714E_HOST_ROOT");
    struct Row {
        std::u16string text;
        int image;
    };
    std::vector<Row> rows;
    std::string bands;
    plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
        HWND tree = FindWindowExW(FindWindowExW(PropSheet_GetCurrentPageHwnd(sheet), nullptr, u"CompstuiTreeArea", nullptr), nullptr, WC_TREEVIEWW, nullptr);
        ASSERT_NE(tree, nullptr);
        const auto top = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
        expandAll(tree, top);
        // Colour handled by the system switches the driver's own colour correction off.
        HTREEITEM icm = findNode(tree, top, u"ICM Method", nullptr);
        HWND choices = FindWindowExW(PropSheet_GetCurrentPageHwnd(sheet), nullptr, u"COMBOBOX", nullptr);
        ASSERT_TRUE(icm && choices);
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(icm));
        ASSERT_GT(SendMessageW(choices, CB_GETCOUNT, 0, 0), 1);
        SendMessageW(choices, CB_SETCURSEL, 1, 0);
        SendMessageW(PropSheet_GetCurrentPageHwnd(sheet), WM_COMMAND, MAKEWPARAM(101, CBN_SELCHANGE), LPARAM(choices));
        std::vector<HTREEITEM> nodes;
        for (auto node = top; node;
             node = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, LPARAM(node))))
            nodes.push_back(node);
        for (HTREEITEM node : nodes) {
            TVITEMW item{};
            item.mask = TVIF_IMAGE;
            item.hItem = node;
            SendMessageW(tree, TVM_GETITEMW, 0, LPARAM(&item));
            rows.push_back({shownText(tree, node), item.iImage});
        }
        // The tray's row, the first row switched off and the first plain row, each drawn in view.
        const int plain = rows.empty() ? -1 : rows.front().image;
        int picked[3] = {-1, -1, -1};
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].text == u"Output Destination: Inner Tray") picked[0] = int(i);
            if (rows[i].text == u"RGB Color Correction: Standard") picked[1] = int(i);
            if (picked[2] < 0 && rows[i].image == plain && rows[i].text.find(u": ") != std::u16string::npos) picked[2] = int(i);
        }
        for (int k = 0; k < 3; ++k) {
            if (picked[k] < 0) continue;
            HTREEITEM node = nodes[size_t(picked[k])];
            SendMessageW(tree, TVM_ENSUREVISIBLE, 0, LPARAM(node));
            RECT r{};
            std::memcpy(&r, &node, sizeof node);
            SendMessageW(tree, TVM_GETITEMRECT, TRUE, LPARAM(&r));
            const std::string png = root + "/marks_" + std::to_string(k) + ".png";
            EXPECT_TRUE(plat::ui::renderWindowPng(tree, png));
            bands += " " + png + ":" + std::to_string(r.top) + ":" + std::to_string(r.bottom) + ":" + std::to_string(r.left);
        }
        EXPECT_TRUE(plat::ui::testing::click(plat::ui::testing::sheetButton(sheet, PSBTN_CANCEL)));
    }});
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(kQueue), reinterpret_cast<DEVMODEW*>(out.data()),
                                  reinterpret_cast<DEVMODEW*>(in.data()), DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER),
              IDCANCEL);
    ClosePrinter(printer);
    std::string listing;
    for (const Row& r : rows) listing += std::string(r.text.begin(), r.text.end()) + " [" + std::to_string(r.image) + "]\n";
    const Outcome counted = m714e::test::runCommand(
        "/usr/bin/python3 -c \"import sys; from PIL import Image\n"
        "for band in sys.argv[1:]:\n"
        "    path, top, bottom, left = band.rsplit(':', 3)\n"
        "    im = Image.open(path).convert('RGB')\n"
        "    px = [im.getpixel((x, y)) for y in range(int(top), int(bottom)) for x in range(0, int(left))]\n"
        "    yellow = sum(1 for r, g, b in px if r > 200 and g > 150 and b < 80)\n"
        "    grey = sum(1 for r, g, b in px if r == g == b and 0x70 <= r <= 0x90)\n"
        "    print(yellow, grey)\n\"" + bands);
    ASSERT_EQ(counted.status, 0) << counted.err;
    std::vector<int> n;
    for (const char* p = counted.out.c_str(); *p;) {
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        if (end == p) break;
        n.push_back(int(v));
        p = end;
    }
    ASSERT_EQ(n.size(), 6u) << "a constrained row, a row switched off and a plain row\n" << listing;
    EXPECT_GT(n[0], 20) << "the warning sign beside the tray";
    EXPECT_EQ(n[1], 0);
    EXPECT_GT(n[3], 40) << "the grey sign beside the item switched off";
    EXPECT_EQ(n[2], 0);
    EXPECT_EQ(n[4] + n[5], 0) << "no sign beside a plain row";
}

// The core's part of a device mode, as an application may hand it back: a known choice is kept, an
// option or a feature the description lacks is dropped with nothing else lost, and a list left
// unclosed at the part's end is read no further; the job carries only the known choices, the
// staple position among them.
TEST(PostscriptQueue, TheCoresPartKeepsOnlyChoicesTheDescriptionHas) {
    ASSERT_EQ(run("add --postscript").status, 0);
    HANDLE printer = openQueue(PRINTER_ACCESS_USE);
    ASSERT_NE(printer, nullptr);
    std::vector<BYTE> in = applicationDevmode(printer);
    ASSERT_GT(in.size(), sizeof(DEVMODEW) + 4096);
    BYTE* part = in.data() + sizeof(DEVMODEW);
    DWORD header[2];
    std::memcpy(header, part, sizeof header);
    ASSERT_EQ(header[0], 4096u) << "the core's part lies in front of the plug-ins'";
    static const char kPairs[] = "CVOutputOptions\0Bogus\0Nonsense\0X\0CVRGBCorrection\0Photo\0CVStaple\0" "2Staples\0CVPunch\0";
    std::memset(part + 8, 'A', 4096 - 8);
    std::memcpy(part + 8, kPairs, sizeof kPairs - 1);
    std::vector<BYTE> out(in.size(), 0);
    ASSERT_EQ(DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(kQueue), reinterpret_cast<DEVMODEW*>(out.data()),
                                  reinterpret_cast<DEVMODEW*>(in.data()), DM_IN_BUFFER | DM_OUT_BUFFER),
              IDOK);
    ClosePrinter(printer);
    const std::string kept(reinterpret_cast<const char*>(out.data() + sizeof(DEVMODEW)), 4096);
    EXPECT_NE(kept.find(std::string("CVRGBCorrection\0Photo\0", 22)), std::string::npos);
    EXPECT_NE(kept.find(std::string("CVOutputOptions\0Auto\0", 21)), std::string::npos);
    EXPECT_EQ(kept.find("Nonsense"), std::string::npos);
    EXPECT_EQ(kept.find("Bogus"), std::string::npos);
    std::filesystem::path spool;
    const std::string job = printPages(out, 2, &spool);
    EXPECT_EQ(occurrences(job, "%%BeginFeature: *CVRGBCorrection Photo\r\nuserdict /CVRGBCorrection (Photo) put\r\n"), 1u);
    EXPECT_EQ(occurrences(job, "%%BeginFeature: *CVStaple 2Staples\r\nuserdict /CVStaple (2Staples) put\r\n"), 1u);
    EXPECT_EQ(job.find("*CVOutputOptions"), std::string::npos);
    EXPECT_EQ(job.find("*CVPunch"), std::string::npos);
}

// Pages a sheet from the core's part: the application's pages fill each sheet's grid, a last
// sheet they do not fill goes out too; Ghostscript renders one picture a sheet, and a full sheet
// of four has ink in its bottom-right quarter where a sheet of one page has none.
TEST(PostscriptQueue, PagesPerSheetPutSeveralPagesOnOneSheet) {
    ASSERT_EQ(run("add --postscript").status, 0);
    HANDLE printer = openQueue(PRINTER_ACCESS_USE);
    ASSERT_NE(printer, nullptr);
    const std::vector<BYTE> defaults = applicationDevmode(printer);
    ASSERT_GT(defaults.size(), sizeof(DEVMODEW) + 4096);
    struct Case {
        const char* perSheet;
        int pages, sheets;
        const char* lastQuarters;  // ink in the last sheet's top-left and bottom-right quarters
    } const cases[] = {{"1", 2, 2, "True True"}, {"2", 3, 2, "True False"}, {"4", 5, 2, "True False"},
                       {"4", 4, 1, "True True"}, {"16", 2, 1, "True False"}, {"Booklet", 2, 2, "True True"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.perSheet) + " " + std::to_string(c.pages));
        std::vector<BYTE> in = defaults;
        const std::string pair = std::string("%PagePerSheet") + '\0' + c.perSheet + '\0' + '\0';
        std::memcpy(in.data() + sizeof(DEVMODEW) + 8, pair.data(), pair.size());
        std::vector<BYTE> out(in.size(), 0);
        ASSERT_EQ(DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(kQueue), reinterpret_cast<DEVMODEW*>(out.data()),
                                      reinterpret_cast<DEVMODEW*>(in.data()), DM_IN_BUFFER | DM_OUT_BUFFER),
                  IDOK);
        std::filesystem::path spool;
        const std::string job = printPages(out, c.pages, &spool);
        EXPECT_EQ(occurrences(job, "%%Pages: " + std::to_string(c.sheets) + "\r\n"), 1u);
        EXPECT_EQ(occurrences(job, "showpage\r\n"), size_t(c.sheets));
        const std::filesystem::path pictures =
            std::filesystem::path(std::getenv("M714E_HOST_ROOT")) / ("sheets-" + std::string(c.perSheet) + "-" + std::to_string(c.pages));
        std::filesystem::create_directories(pictures);
        const Outcome gs = m714e::test::runCommand("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=png16m -r36 -sOutputFile='" +
                                                   (pictures / "s%d.png").string() + "' '" + spool.string() + "'");
        ASSERT_EQ(gs.status, 0) << gs.out;
        int rendered = 0;
        for (const auto& entry : std::filesystem::directory_iterator(pictures)) rendered += entry.path().extension() == ".png";
        EXPECT_EQ(rendered, c.sheets);
        const std::string last = (pictures / ("s" + std::to_string(c.sheets) + ".png")).string();
        const Outcome ink = m714e::test::runCommand(
            "/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + last +
            "').convert('L'); w, h = im.size; q = lambda b: im.crop(b).point(lambda v: 255 if v < 128 else 0).getbbox() "
            "is not None; print(q((0, 0, w // 2, h // 2)), q((w // 2 + 4, h // 2 + 4, w - 8, h - 8)))\"");
        EXPECT_EQ(ink.out, std::string(c.lastQuarters) + "\n") << ink.err;
        std::filesystem::remove_all(pictures);
    }
    ClosePrinter(printer);
}

}  // namespace

// The printing preferences as a person opens them from the command line, driven by m714e-ui: a
// choice made in the Advanced tree and kept with --keep is what the next opening shows. (The
// window layer is reached only through the driver's modules, which are loaded and freed more
// than once before the sheet opens; the driven program must stay driven through that.)
TEST(PostscriptQueue, ThePreferencesCommandIsDrivenAndKeepsTheChoice) {
    ASSERT_EQ(run("add --postscript").status, 0);
    const std::string root = std::getenv("M714E_HOST_ROOT");
    auto drive = [&](const std::string& arguments, const std::string& steps) {
        const std::string file = root + "/steps.txt";
        std::ofstream(file, std::ios::trunc) << steps;
        return m714e::test::runCommand(std::string(M714E_UI_EXE) + " run m714e-printers preferences 'Corvane M714e PS'" +
                                       arguments + " --script '" + file + "' --timeout 20");
    };
    const std::string node = "\"Document Options/Details/Image Rotation 180 Degrees: ";
    const Outcome chosen = drive(" --keep", "dialog\ntree 100 " + node + "No Rotation\"\nchoose 101 1\nclick 1\nwait-exit\n");
    EXPECT_EQ(chosen.status, 0) << chosen.out << chosen.err;
    EXPECT_NE(chosen.out.find("dmCopies\t1\n"), std::string::npos) << chosen.out;
    const Outcome again = drive("", "dialog\ntree 100 " + node + "Portrait\"\nclose\nwait-exit\n");
    EXPECT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_NE(again.out.find("Cancel"), std::string::npos) << again.out;
}

namespace {

// The PostScript queue's own printer sheet as an application opens it: the plug-in's
// Configuration page (the owner-name form of the M714e's capabilities) with its job control,
// High Speed Printing and the device address, drawn and passing the picture check with each
// input control labelled; the device picture's magenta ground does not show.
TEST(PostscriptQueue, PrinterPropertiesShowTheConfigurationPage) {
    ASSERT_EQ(run("add --postscript").status, 0);
    HANDLE printer = openQueue(PRINTER_ACCESS_USE);
    ASSERT_NE(printer, nullptr);
    const std::string name = std::string(std::getenv("M714E_HOST_ROOT")) + "/configuration_page";
    uitest::giveTheEngineItsFont();
    std::u16string tab, jobControl, getInformation;
    plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
        HWND tabs = PropSheet_GetTabControl(sheet);
        ASSERT_NE(tabs, nullptr);
        char16_t text[64] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = reinterpret_cast<LPWSTR>(text);
        item.cchTextMax = 64;
        SendMessageW(tabs, TCM_GETITEMW, 0, LPARAM(&item));
        tab = text;
        HWND page = PropSheet_GetCurrentPageHwnd(sheet);
        jobControl = plat::ui::testing::textOf(GetDlgItem(page, 10118));
        getInformation = plat::ui::testing::textOf(GetDlgItem(page, 10113));
        EXPECT_TRUE(plat::ui::testing::writePictureManifest(sheet, name + ".png", name + ".json"));
        EXPECT_TRUE(plat::ui::testing::click(plat::ui::testing::sheetButton(sheet, PSBTN_CANCEL)));
    }});
    EXPECT_TRUE(PrinterProperties(nullptr, printer));
    EXPECT_EQ(plat::ui::pendingModalSteps(), 0u);
    ClosePrinter(printer);
    EXPECT_EQ(tab, u"Configuration");
    EXPECT_EQ(jobControl, u"J&ob Control");
    EXPECT_EQ(getInformation, u"&Get Information from Printer");
    const Outcome checked = m714e::test::runCommand("/usr/bin/python3 " M714E_PNG_CHECK " --labelled " + name + ".json");
    EXPECT_EQ(checked.out, "ok\n") << checked.err;
    const Outcome magenta = m714e::test::runCommand(
        "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]).convert('RGB'); "
        "print(sum(p == (255, 0, 255) for p in im.getdata()))\" '" + name + ".png'");
    EXPECT_EQ(std::atoi(magenta.out.c_str()), 0) << magenta.out << magenta.err;
}

}  // namespace

namespace {

// Get Information from Printer on the queue's Configuration page against the simulated M714e's
// agent (three trays and a RAM disk) on the queue's network port: the page shows the device's
// address, and OK rewrites the installed options the queue keeps, which m714e-printers data shows.
TEST(PostscriptQueue, GetInformationFromPrinterRewritesTheInstalledOptions) {
    m714e::test::SimDevice device;
    ASSERT_NO_FATAL_FAILURE(device.startWithAgent(plat::hostRoot() / "device" / "192.0.2.10",
                                                  m714e::device::AgentState::standard()));
    ASSERT_TRUE(plat::net::registerSimulatedAgent("192.0.2.10", device.agentPort()));
    ASSERT_EQ(run("add --postscript").status, 0);
    HANDLE printer = openQueue(PRINTER_ALL_ACCESS);
    ASSERT_NE(printer, nullptr);
    // The queue prints to the device's network port.
    DWORD needed = 0;
    (void)GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    ASSERT_TRUE(GetPrinterW(printer, 2, info.data(), needed, &needed));
    auto* p2 = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
    p2->pPortName = const_cast<LPWSTR>(u"IP_192.0.2.10");
    ASSERT_TRUE(SetPrinterW(printer, 2, info.data(), 0)) << GetLastError();
    const Outcome before = run("data 'Corvane M714e PS'");
    EXPECT_NE(before.out.find(plat::toUtf8(u"FeatureKeyword\tREG_BINARY")), std::string::npos) << before.out;
    std::u16string address;
    plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
                                            HWND page = PropSheet_GetCurrentPageHwnd(sheet);
                                            ASSERT_TRUE(plat::ui::testing::click(GetDlgItem(page, 10113)));
                                            address = plat::ui::testing::textOf(GetDlgItem(page, 10112));
                                            EXPECT_TRUE(plat::ui::testing::click(plat::ui::testing::sheetButton(sheet, PSBTN_OK)));
                                        },
                                        [](HWND progress) {
                                            // The device's read runs until its worker reports.
                                            for (int i = 0; i < 10000 && IsWindow(progress) && IsWindowVisible(progress); ++i) {
                                                (void)plat::ui::testing::pump(progress);
                                                usleep(1000);
                                            }
                                        }});
    EXPECT_TRUE(PrinterProperties(nullptr, printer));
    EXPECT_EQ(address, u"192.0.2.10");
    // The installed options the queue keeps: the stored keywords with the device's options.
    DWORD size = 0, type = 0;
    ASSERT_EQ(GetPrinterDataW(printer, const_cast<LPWSTR>(u"FeatureKeywordSize"), &type, reinterpret_cast<BYTE*>(&size),
                              sizeof size, &needed), ERROR_SUCCESS);
    std::string stored(size, '\0');
    ASSERT_EQ(GetPrinterDataW(printer, const_cast<LPWSTR>(u"FeatureKeyword"), &type, reinterpret_cast<BYTE*>(stored.data()), size,
                              &needed), ERROR_SUCCESS);
    ClosePrinter(printer);
    EXPECT_NE(stored.find(std::string("CVPaperTrayConfiguration\0" "1TrayModule\0\n", 38)), std::string::npos);
    EXPECT_NE(stored.find(std::string("CVHardDisk\0True\0\n", 17)), std::string::npos);
    const Outcome data = run("data 'Corvane M714e PS'");
    ASSERT_EQ(data.status, 0) << data.err;
    EXPECT_NE(data.out.find("FeatureKeywordSize\tREG_DWORD\t4\t0x" + [&] {
        char b[16];
        std::snprintf(b, sizeof b, "%08X", unsigned(size));
        return std::string(b);
    }()), std::string::npos) << data.out;
    EXPECT_NE(data.out.find(plat::toUtf8(u"OEMNetAddress")), std::string::npos) << data.out;
}

}  // namespace
