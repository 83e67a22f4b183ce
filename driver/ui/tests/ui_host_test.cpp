// The host kind of a sheet's window over window trees made with the UI layer: the sheet flags,
// the driver's mark, the preferences titles (twice where the printer's name holds one), the
// system printer module's title from the folder the user's language chooses, and the older
// systems' test of the top window's module (in a child process: the version is asked once).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "module_paths.h"
#include "test_child.h"
#include "ui_host.h"
#include "win/plat.h"
#include "winreg.h"
#include "winuser.h"

namespace fs = std::filesystem;

namespace {

// A top window, the titled window below it and the sheet's window inside that.
class WindowTree : public ::testing::Test {
protected:
    void SetUp() override {
        Module_InitPaths(GetModuleHandleW(nullptr), nullptr);
        top = CreateWindowExW(0, WC_DIALOG, u"Top of the tree", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(top, nullptr);
    }
    void TearDown() override {
        if (top) {
            EXPECT_TRUE(DestroyWindow(top));
        }
        for (const fs::path& p : staged) fs::remove(p);
        clearLanguage();
        Module_ReleaseAll();
    }
    // The sheet's window under a window of that title; the host kind of it.
    WORD kindUnder(const std::u16string& title, LPCWSTR printer, WORD flags) {
        HWND frame = CreateWindowExW(0, WC_DIALOG, title.c_str(), WS_CHILD, 0, 0, 90, 90, top, nullptr, nullptr, nullptr);
        HWND sheet = CreateWindowExW(0, WC_DIALOG, u"page", WS_CHILD, 0, 0, 80, 80, frame, nullptr, nullptr, nullptr);
        EXPECT_NE(sheet, nullptr);
        const WORD kind = Ui_GetHostKind(sheet, printer, flags);
        DestroyWindow(frame);
        return kind;
    }
    void stagePrintUi(const char16_t* windowsPath) {
        const fs::path target = plat::hostPath(windowsPath);
        fs::create_directories(target.parent_path());
        fs::copy_file(fs::read_symlink("/proc/self/exe").parent_path() / "printui.so", target,
                      fs::copy_options::overwrite_existing);
        staged.push_back(target);
    }
    void setLanguage(const char16_t* value) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Control Panel\\Desktop", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), 0);
        const DWORD bytes = DWORD((std::char_traits<char16_t>::length(value) + 1) * 2);
        EXPECT_EQ(RegSetValueExW(key, u"MultiUILanguageID", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), bytes), 0);
        RegCloseKey(key);
    }
    static void clearLanguage() {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Control Panel\\Desktop", 0, KEY_WRITE, &key) != 0) return;
        RegDeleteValueW(key, u"MultiUILanguageID");
        RegCloseKey(key);
    }
    HWND top = nullptr;
    std::vector<fs::path> staged;
};

constexpr const char16_t* kSystemModule = u"C:\\Windows\\System32\\printui.so";
constexpr const char16_t* kFallbackModule = u"C:\\Windows\\MUI\\Fallback\\0409\\printui.dll.mui";
constexpr const char16_t* kPrintUiTitle = u"Printer Sheet of the System";

TEST_F(WindowTree, TitlesGiveTheirKinds) {
    struct Case {
        const char16_t* title;
        const char16_t* printer;
        WORD flags;
        WORD kind;
    };
    const Case cases[] = {
        {u"Printing Preferences", u"Office", 0x00, kHostApplication},  // not hosted by the shell
        {u"Printing Preferences", u"Office", 0x21, kHostApplication},
        {u"Office Printing Preferences", u"Office", 0x10, kHostPreferences},
        {u"Druckeinstellungen für Büro", u"Büro", 0x12, kHostPreferences},
        {u"Druckeinstellungen Büro", u"Druckeinstellungen Büro", 0x10, kHostOther},  // only the printer's name
        {u"Druckeinstellungen Büro - Druckeinstellungen", u"Druckeinstellungen Büro", 0x10, kHostPreferences},
        {u"Office - Corvane Device Settings", u"Office", 0x10, kHostDriverMarked},
        {u"\u200F\u200Fانخفاض مسحوق الحبر", u"Office", 0x10, kHostPreferences},
        {u"انخفاض مسحوق الحبر", u"Office", 0x10, kHostOther},  // row 26 needs its marks
        {u"Office Properties", u"Office", 0x10, kHostOther},
    };
    for (const Case& c : cases) EXPECT_EQ(kindUnder(c.title, c.printer, c.flags), c.kind) << std::string(c.title, c.title + 4).size();
    EXPECT_EQ(Ui_GetHostKind(nullptr, u"Office", 0x10), kHostOther);  // no window: an empty title
    EXPECT_EQ(Ui_GetHostKind(nullptr, u"Office", 0), kHostApplication);
}

TEST_F(WindowTree, ThePrinterModulesTitleFromTheLanguagesFolder) {
    const std::u16string title = std::u16string(u"Office ") + kPrintUiTitle;
    EXPECT_EQ(kindUnder(title, u"Office", 0x10), kHostOther);  // no module anywhere
    stagePrintUi(kFallbackModule);
    EXPECT_EQ(kindUnder(title, u"Office", 0x10), kHostOther);  // without the language: the system folder
    setLanguage(u"0409");
    EXPECT_EQ(kindUnder(title, u"Office", 0x10), kHostPrintUi);
    WCHAR text[64] = {};
    ASSERT_TRUE(PrintUiTitle_Load(text, 64));
    EXPECT_EQ(std::u16string(text), kPrintUiTitle);
    ASSERT_TRUE(PrintUiTitle_Load(text, 8));
    EXPECT_EQ(std::u16string(text), u"Printer");  // at most the given characters with the terminator
    clearLanguage();
    stagePrintUi(kSystemModule);
    fs::remove(plat::hostPath(kFallbackModule));
    EXPECT_EQ(kindUnder(title, u"Office", 0x10), kHostPrintUi);
    setLanguage(u"0409");  // the language's folder has none now
    EXPECT_EQ(kindUnder(title, u"Office", 0x10), kHostOther);
    EXPECT_FALSE(PrintUiTitle_Load(text, 64));
}

// A German system: its language's module gives the German title, which names its sheets.
TEST_F(WindowTree, AGermanSystemsPrinterModuleTitlesInGerman) {
    constexpr const char16_t* kGermanModule = u"C:\\Windows\\MUI\\Fallback\\0407\\printui.dll.mui";
    stagePrintUi(kGermanModule);
    setLanguage(u"0407");
    const LANGID before = GetThreadUILanguage();
    (void)SetThreadUILanguage(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN));
    WCHAR text[64] = {};
    ASSERT_TRUE(PrintUiTitle_Load(text, 64));
    EXPECT_EQ(std::u16string(text), u"Druckerblatt des Systems");
    EXPECT_EQ(kindUnder(u"Büro Druckerblatt des Systems", u"Büro", 0x10), kHostPrintUi);
    EXPECT_EQ(kindUnder(std::u16string(u"Büro ") + kPrintUiTitle, u"Büro", 0x10), kHostOther);
    (void)SetThreadUILanguage(before);
    clearLanguage();
}

TEST(HostMarkers, TwiceWhereThePrinterHoldsTheMarker) {
    struct Case {
        const char16_t* title;
        const char16_t* marker;
        const char16_t* printer;
        BOOL holds;
    };
    const Case cases[] = {
        {u"a Mark b", u"Mark", u"P", TRUE},   {u"a b", u"Mark", u"P", FALSE},
        {u"Mark P", u"Mark", u"Mark P", FALSE}, {u"Mark P Mark", u"Mark", u"Mark P", TRUE},
        {u"MarkMark", u"Mark", u"Mark", TRUE},  {u"MarMark", u"Mark", u"Mark", FALSE},
        {u"anything", u"", u"P", FALSE},      {u"Mark", u"Mark", nullptr, TRUE},
    };
    for (const Case& c : cases) EXPECT_EQ(Title_HasMarker(c.title, c.marker, c.printer), c.holds);
    EXPECT_FALSE(Title_HasMarker(nullptr, u"Mark", nullptr));
}

// An older system: the module of the top window decides first.
TEST(HostKindChild, OlderSystemsAskTheTopWindowsModule) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by HostKind.OlderSystemsAskTheTopWindowsModule";
    Module_InitPaths(GetModuleHandleW(nullptr), nullptr);
    EXPECT_EQ(Ui_GetHostKind(nullptr, u"Office", 0x10), kHostApplication);
    HWND top = CreateWindowExW(0, WC_DIALOG, u"Top", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    HWND frame = CreateWindowExW(0, WC_DIALOG, u"Printing Preferences", WS_CHILD, 0, 0, 9, 9, top, nullptr, nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    // The title would give 3; this program's window is not the shell's.
    EXPECT_EQ(Ui_GetHostKind(frame, u"Office", 0x10), kHostApplication);
    EXPECT_EQ(Ui_GetHostKind(frame, u"Office", 0), kHostApplication);
    DestroyWindow(top);
    Module_ReleaseAll();
}

TEST(HostKind, OlderSystemsAskTheTopWindowsModule) {
    const pid_t child = m714e::test::spawnChild("HostKindChild.OlderSystemsAskTheTopWindowsModule", {"M714E_WINVER=5.0"});
    ASSERT_GT(child, 0);
    EXPECT_EQ(m714e::test::waitChild(child), 0);
}

}  // namespace
