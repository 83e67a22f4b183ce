// The developer diagnostics: category names, the configuration read from the registry, the
// filter, the output line, the trace window found by its class (pieces of 255 characters) and
// the log file opened once by whichever thread writes first, appending, owner-only, never
// through a link.
#include <gtest/gtest.h>

#include <windows.h>
#include <winuser.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "DebugMessages.h"
#include "RegistryKey.h"
#include "setupcore_test_helpers.h"
#include "test_files.h"
#include "win/plat.h"

using namespace setupcore_test;

namespace {

DebugMessageCategories named(std::initializer_list<const WCHAR*> names) {
    DebugMessageCategories mask;
    for (const WCHAR* n : names) mask = mask | DebugMessageCategoryHelper::GetCategoryFromString(CXString(n));
    return mask;
}

// A configuration below "SOFTWARE\Zanto\" made for the case, its key gone with it.
class Configured : public ::testing::Test {
protected:
    std::unique_ptr<DebugMessageConfiguration> configure(const WCHAR* included, const WCHAR* excluded) {
        RegistryKey machine(HKEY_LOCAL_MACHINE, false);
        RegistryKey key = RegistryKey::CreateRegistryKey(machine, CXString(WTEXT("SOFTWARE\\Zanto\\")) + kSub, KEY_ALL_ACCESS);
        key.SetStringValue(WTEXT("IncludedMsgCategories"), included);
        key.SetStringValue(WTEXT("ExcludedMsgCategories"), excluded);
        return std::make_unique<DebugMessageConfiguration>(CXString(kSub));
    }
    void TearDown() override {
        RegistryKey machine(HKEY_LOCAL_MACHINE, false);
        (void)machine.DeleteKeyAndSubkeys(CXString(WTEXT("SOFTWARE\\Zanto\\")) + kSub);
        std::error_code ec;
        std::filesystem::remove_all(plat::hostPath(WTEXT("C:\\logs")), ec);
    }
    static constexpr const WCHAR* kSub = WTEXT("DebugTest");
};

}  // namespace

TEST(DebugCategories, NamesAndMasks) {
    EXPECT_EQ(DebugMessageCategoryHelper::GetCategoryFromString(CXString(WTEXT("errors"))).Bits(), 1ull);
    EXPECT_EQ(DebugMessageCategoryHelper::GetCategoryFromString(CXString(WTEXT("registry"))).Bits(), 1ull << 31);
    EXPECT_EQ(DebugMessageCategoryHelper::GetCategoryFromString(CXString(WTEXT("cbrs"))).Bits(), 1ull << 51);
    EXPECT_EQ(DebugMessageCategoryHelper::GetCategoryFromString(CXString(WTEXT("ERRORS"))).Bits(), 0ull);
    EXPECT_EQ(DebugMessageCategoryHelper::GetCategoryFromString(CXString(WTEXT("all"))).Bits(), ~0ull);
    EXPECT_EQ(narrow(DebugMessageCategoryHelper::GetCategoryString(DebugMessageCategories::FromBits(1ull << 47))),
              "asynch_http");
    EXPECT_EQ(narrow(DebugMessageCategoryHelper::GetCategoryString(DebugMessageCategories::FromBits(3))), "");
    EXPECT_EQ(narrow(DebugMessageCategoryHelper::GetCategoryString(DebugMessageCategories::FromBits(1ull << 19))), "");
}

TEST_F(Configured, AKeyThatCannotBeMadeLeavesTheDefaults) {
    const DebugMessageConfiguration config(CXString(WString(300, WCHAR('k')).c_str()));
    EXPECT_TRUE(config.IsInitialized());
    EXPECT_EQ(config.GetAllowedMessageCategories().Bits(), ~0ull);
    EXPECT_FALSE(config.AreMessagesEnabled());
    EXPECT_TRUE(config.IsTracingEnabled());
    EXPECT_EQ(config.GetMinMethodWidth(), 40);
    EXPECT_FALSE(DebugMessageManager::AreMessagesEnabledByConfiguration(config));
}

TEST_F(Configured, TheFilterLetsErrorsThroughAndCanAskForEveryCategory) {
    auto onlyErrors = configure(WTEXT("errors, registry"), WTEXT("registry"));
    EXPECT_EQ(onlyErrors->GetAllowedMessageCategories().Bits(), 1ull);
    auto some = configure(WTEXT("utils,,registry , nonsense"), WTEXT(""));
    EXPECT_EQ(some->GetAllowedMessageCategories(), named({WTEXT("utils"), WTEXT("registry")}));
    DebugMessageManager manager;
    struct Case {
        DebugMessageConfiguration* config;
        bool allRequired, tracing, beep;
        std::initializer_list<const WCHAR*> categories;
        bool allowed;
    } cases[] = {
        {onlyErrors.get(), false, true, false, {WTEXT("errors")}, true},
        {onlyErrors.get(), true, true, false, {WTEXT("errors"), WTEXT("utils")}, true},
        {onlyErrors.get(), false, true, true, {WTEXT("errors")}, true},
        {onlyErrors.get(), false, true, false, {WTEXT("registry")}, false},
        {some.get(), false, true, false, {WTEXT("utils"), WTEXT("xmlparse")}, true},
        {some.get(), true, true, false, {WTEXT("utils"), WTEXT("xmlparse")}, false},
        {some.get(), true, true, false, {WTEXT("utils"), WTEXT("registry")}, true},
        {some.get(), false, false, false, {WTEXT("utils"), WTEXT("tracemsg")}, false},
        {some.get(), false, true, false, {WTEXT("utils"), WTEXT("tracemsg")}, true},
    };
    int row = 0;
    for (const Case& c : cases) {
        c.config->SetAllCategoriesRequired(c.allRequired);
        c.config->SetTracingEnabled(c.tracing);
        c.config->SetBeepOnError(c.beep);
        EXPECT_EQ(manager.AllowsMessageWithTheseCategories(*c.config, named(c.categories), nullptr), c.allowed) << row++;
    }
    // Set values persist.
    some->SetShowMethod(true);
    some->SaveConfigurationInformation();
    EXPECT_TRUE(configure(WTEXT("utils"), WTEXT(""))->IsShowMethod());
}

TEST(DebugTraceWindow, LongTextsGoInPiecesOfTwoHundredFiftyFive) {
    XDebugPadManager absent;
    EXPECT_FALSE(absent.AppendDebugMsg(CXString(WTEXT("nobody listens"))));
    static std::vector<size_t> pieces;
    static UINT traceMessage = 0;
    pieces.clear();
    traceMessage = RegisterWindowMessageW(WTEXT("*WM_TRACE_MSG_2_RECEIVER_FREES_ATOM"));
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpszClassName = WTEXT("MfxTraceWindow");
    type.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m != traceMessage) return DefWindowProcW(h, m, w, l);
        WCHAR text[300] = {};
        pieces.push_back(GlobalGetAtomNameW(ATOM(w), text, 300));
        GlobalDeleteAtom(ATOM(w));
        return 100;
    };
    ASSERT_NE(RegisterClassExW(&type), 0);
    HWND window = CreateWindowExW(0, WTEXT("MfxTraceWindow"), WTEXT("trace"), WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                  nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    XDebugPadManager link;
    EXPECT_TRUE(link.AppendDebugMsg(CXString(WString(600, WCHAR('x')).c_str())));
    EXPECT_TRUE(link.AppendDebugMsg(CXString(WTEXT("short"))));
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_EQ(pieces, (std::vector<size_t>{255, 255, 90, 5}));
    DestroyWindow(window);
    UnregisterClassW(WTEXT("MfxTraceWindow"), nullptr);
}

TEST_F(Configured, TheLineAndTheLogFile) {
    auto config = configure(WTEXT("all"), WTEXT(""));
    config->SetMessagesEnabled(true);
    config->SetUseLogFile(true);
    CreateDirectoryW(WTEXT("C:\\logs"), nullptr);
    config->SetLogFileName(CXString(WTEXT("C:\\logs\\debug.log")));
    config->SetShowFileName(true);
    config->SetMinFilenameWidth(10);
    config->SetShowMethod(true);
    config->SetMinMethodWidth(6);
    config->SetShowLineNumber(true);
    config->SetShowCategories(true);
    EXPECT_TRUE(DebugMessageManager::AreMessagesEnabledByConfiguration(*config));
    {
        DebugMessageManager manager;
        const DebugMessageCategories errors = named({WTEXT("errors"), WTEXT("registry")});
        // Two threads write the first lines at once: one file holds both.
        std::thread a([&] {
            manager.AddMessage(*config, errors, DebugMessageCategories(),
                               ZantoDebugMessage(CXString(WTEXT("first")), CXString(WTEXT("C:\\src\\Key.cpp")), 0,
                                                 CXString(WTEXT("Open"))));
        });
        std::thread b([&] {
            manager.AddMessage(*config, errors, DebugMessageCategories(),
                               ZantoDebugMessage(CXString(WTEXT("second")), CXString(WTEXT("C:\\src\\Key.cpp")), 0,
                                                 CXString(WTEXT("Open"))));
        });
        a.join();
        b.join();
    }
    const std::filesystem::path log = plat::hostPath(WTEXT("C:\\logs\\debug.log"));
    const std::string written = m714e::test::slurp(log);
    const std::string prefix = "[ Errors registry ]    Key.cpp   Open()     > ";
    EXPECT_TRUE(written == prefix + "first\r\n" + prefix + "second\r\n" || written == prefix + "second\r\n" + prefix + "first\r\n")
        << written;
    struct stat st;
    ASSERT_EQ(::stat(log.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
    // A link at the log's name is not followed.
    std::filesystem::remove(log);
    m714e::test::put(plat::hostPath(WTEXT("C:\\logs\\other.txt")), "kept");
    std::filesystem::create_symlink(plat::hostPath(WTEXT("C:\\logs\\other.txt")), log);
    {
        DebugMessageManager manager;
        manager.AddMessage(*config, named({WTEXT("utils")}), DebugMessageCategories(),
                           ZantoDebugMessage(CXString(WTEXT("nowhere")), CXString(), 0, CXString()));
    }
    EXPECT_EQ(m714e::test::slurp(plat::hostPath(WTEXT("C:\\logs\\other.txt"))), "kept");
}

// The program's name from the command line, in eight columns: this test program's.
TEST_F(Configured, TheProcessNameComesFromTheCommandLine) {
    auto config = configure(WTEXT("all"), WTEXT(""));
    config->SetMessagesEnabled(true);
    config->SetUseLogFile(true);
    CreateDirectoryW(WTEXT("C:\\logs"), nullptr);
    config->SetLogFileName(CXString(WTEXT("C:\\logs\\name.log")));
    config->SetShowProcessName(true);
    {
        DebugMessageManager manager;
        manager.AddMessage(*config, named({WTEXT("utils")}), DebugMessageCategories(),
                           ZantoDebugMessage(CXString(WTEXT("hello")), CXString(), 0, CXString()));
    }
    const std::string written = m714e::test::slurp(plat::hostPath(WTEXT("C:\\logs\\name.log")));
    EXPECT_EQ(written.rfind("(setupcor) ", 0), 0u) << written;
}
