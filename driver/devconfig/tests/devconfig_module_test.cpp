// devconfig loaded as its callers load it: its exports and ordinals, its private heap over open
// and close, handles checked against the live devices, the checks of a selection and its
// messages in the device's language, and a close that outlives the caller's reference.
#include "devconfig.h"
#include "devconfig_fixture.h"

#include <winuser.h>

#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "win/plat_clock.h"
#include "winreg.h"
#include "portresolver_testing.h"
#include "scripted_devoptions.h"
#include "win/plat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace {

using namespace m714e::test;
namespace uit = plat::ui::testing;

const char* const kExports[] = {"TZZADC_OpenDevice",      "TZZADC_CloseDevice",      "TZZADC_SelectDevice",
                                "TZZADC_SetAttribute",    "TZZADC_GetValueBoolean",  "TZZADC_GetValueInteger",
                                "TZZADC_GetValueUInteger", "TZZADC_GetValueString"};

TEST_F(Devconfig, ExportsExactlyTheEightFunctionsAtTheirOrdinals) {
    FILE* nm = popen(("nm -D --defined-only " + binFile("devconfig.so")).c_str(), "r");
    ASSERT_NE(nm, nullptr);
    std::set<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof line, nm)) {
        std::istringstream in(line);
        std::string address, type, name;
        in >> address >> type >> name;
        // The sanitizer build's function-type checks export the type information of the
        // function types they check (_ZTIF..., _ZTSF...): no entry point of the library.
        if (!name.empty() && name.rfind("_ZTIF", 0) != 0 && name.rfind("_ZTSF", 0) != 0) names.insert(name);
    }
    ASSERT_EQ(pclose(nm), 0);
    // Dynamic symbols only because this platform's loader finds them by name.
    EXPECT_EQ(names.erase("DllMain"), 1u);
    EXPECT_EQ(names.erase("m714e_resources"), 1u);
    EXPECT_EQ(names.erase("m714e_module_ordinals"), 1u);
    EXPECT_EQ(names, std::set<std::string>(std::begin(kExports), std::end(kExports)));
    for (WORD ordinal = 1; ordinal <= 8; ++ordinal)
        EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(ordinal)), GetProcAddress(module, kExports[ordinal - 1]))
            << ordinal;
}

TEST_F(Devconfig, OpeningWithoutANameBuildsNothingAndClosesLeaveTheHeapEmpty) {
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(open(nullptr, "devoptions.dll"), nullptr);
    EXPECT_EQ(open("portresolver.dll", nullptr), nullptr);
    EXPECT_EQ(plat::heapBlockCount(heap), 0u);
    for (int i = 0; i < 3; ++i) {
        TZZADC_HANDLE d = open("portresolver.dll", "devoptions.dll");
        ASSERT_NE(d, nullptr);
        EXPECT_GT(plat::heapBlockCount(heap), 0u) << "the device lives in the private heap";
        EXPECT_EQ(close(d), 0);
        EXPECT_TRUE(eventually([&] { return plat::heapBlockCount(heap) == 0; })) << i;
    }
}

// A handle is one of the live devices: a null, a stray or a closed one gives 2.
TEST_F(Devconfig, EveryExportRefusesAHandleThatIsNoLiveDevice) {
    TZZADC_HANDLE closed = open("portresolver.dll", "devoptions.dll");
    ASSERT_NE(closed, nullptr);
    ASSERT_EQ(close(closed), 0);
    int stray = 0;
    for (TZZADC_HANDLE h : {TZZADC_HANDLE(nullptr), reinterpret_cast<TZZADC_HANDLE>(&stray), closed}) {
        const LONG five = 5;
        SHORT b = 9;
        LONG i = 9;
        DWORD u = 9;
        char text[256] = "x";
        EXPECT_EQ(close(h), 2);
        EXPECT_EQ(select(h, nullptr, "IP_192.0.2.10", "M", "1.3"), 2);
        EXPECT_EQ(set(h, "_TZZADC_UiTimeout", &five), 2);
        EXPECT_EQ(getBoolean(h, "DuplexModule", 0, &b), 2);
        EXPECT_EQ(getInteger(h, "NumberOfInputTray", 0, &i), 2);
        EXPECT_EQ(getUInteger(h, "MemorySizeInMByte", 0, &u), 2);
        EXPECT_EQ(getString(h, "_TZZADC_NetworkAddress", 0, text), 2);
    }
}

TEST_F(Devconfig, ValuesBeforeASelectionGiveSevenAndLeaveTheOutput) {
    openScripted();
    expectNoValues();
    LONG i = 9;
    EXPECT_EQ(getInteger(device, nullptr, 0, &i), 2);
    EXPECT_EQ(getInteger(device, "NumberOfInputTray", 0, nullptr), 2);
}

// The checks before any selection, and the error box each failure shows.
TEST_F(Devconfig, SelectionChecksAndTheirMessages) {
    openScripted();
    plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
    EXPECT_EQ(select(device, nullptr, "IP_192.0.2.10", nullptr, "1.3"), 2);
    EXPECT_EQ(select(device, nullptr, "IP_192.0.2.10", "M", nullptr), 2);
    EXPECT_TRUE(plat::ui::messageBoxCalls().empty()) << "a bad argument shows nothing";

    struct Case {
        WORD mode;
        SHORT transports;
        LONG result;
        const char16_t* text;
    } cases[] = {
        {3, 1, 1, u"An internal error has occurred."},
        {0, 1, 1, u"An internal error has occurred."},
        {1, 0, 5, u"No network connection. Unable to get printer information."},
        {2, 2, 5, u"Use the web browser to view the printer status. \nThe current PC environment is unable to "
                  u"display Printer Status. \nCheck the network settings of Windows."},
    };
    for (const Case& c : cases) {
        plat::ui::clearMessageBoxCalls();
        script->transports = c.transports;
        ASSERT_EQ(set(device, "_TZZADC_Mode", &c.mode), 0);
        EXPECT_EQ(select(device, nullptr, "IP_192.0.2.10", "M", "1.3"), c.result) << c.mode;
        const auto calls = plat::ui::messageBoxCalls();
        ASSERT_EQ(calls.size(), 1u) << c.mode;
        EXPECT_EQ(calls[0].text, c.text);
        EXPECT_EQ(calls[0].caption, u"Error");
        EXPECT_EQ(calls[0].type, UINT(MB_ICONERROR | MB_SETFOREGROUND));
    }
}

TEST_F(Devconfig, ADevoptionsThatCannotBeLoadedFailsTheSelection) {
    device = open("portresolver.dll", "no-such-devoptions.dll");
    ASSERT_NE(device, nullptr);
    plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
    EXPECT_EQ(select(device, nullptr, "IP_192.0.2.10", "M", "1.3"), 1);
    ASSERT_EQ(plat::ui::messageBoxCalls().size(), 1u);
    EXPECT_EQ(plat::ui::messageBoxCalls()[0].text, u"An internal error has occurred.");
}

// German for 1031 and for 2055 (by the primary language's block), Spanish for 3082 and 2058 (the
// block kept under Spanish's default sub-language), Japanese for 1041 under Japanese Windows' code
// page (the boxes are ANSI); 1042, which the library carries no block of, takes the platform's
// choice.
TEST_F(Devconfig, MessagesFollowTheDevicesLanguage) {
    openScripted();
    plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
    const WORD mode = 3;
    ASSERT_EQ(set(device, "_TZZADC_Mode", &mode), 0);
    const char* acp = std::getenv("M714E_ACP");
    const std::string keptAcp = acp ? acp : "";
    const struct {
        WORD lang;
        const char* codePage;
        const char16_t* text;
        const char16_t* caption;
    } cases[] = {{1031, "1252", u"Ein interner Fehler ist aufgetreten.", u"Fehler"},
                 {2055, "1252", u"Ein interner Fehler ist aufgetreten.", u"Fehler"},
                 {3082, "1252", u"Se ha producido un error interno.", u"Error"},
                 {2058, "1252", u"Se ha producido un error interno.", u"Error"},
                 {1041, "932", u"\u5185\u90e8\u30a8\u30e9\u30fc\u304c\u767a\u751f\u3057\u307e\u3057\u305f\u3002",
                  u"\u30a8\u30e9\u30fc"},
                 {1033, "1252", u"An internal error has occurred.", u"Error"},
                 {1042, "1252", u"An internal error has occurred.", u"Error"}};
    for (auto c : cases) {
        plat::ui::clearMessageBoxCalls();
        setenv("M714E_ACP", c.codePage, 1);
        ASSERT_EQ(set(device, "_TZZADC_LangId", &c.lang), 0);
        EXPECT_EQ(select(device, nullptr, nullptr, "M", "1.3"), 1);
        const auto calls = plat::ui::messageBoxCalls();
        ASSERT_EQ(calls.size(), 1u) << c.lang;
        EXPECT_EQ(calls[0].text, c.text) << c.lang;
        EXPECT_EQ(calls[0].caption, c.caption) << c.lang;
    }
    if (acp) setenv("M714E_ACP", keptAcp.c_str(), 1);
    else unsetenv("M714E_ACP");
    EXPECT_EQ(set(device, "_tzzadc_langid", &mode), 3);
}

// Each of the sixteen languages carries every dialog and every message in a block of its own
// (stored under the language's default sub-language), its texts its own.
TEST_F(Devconfig, EveryLanguageCarriesEveryDialogAndMessage) {
    const WORD languages[] = {1029, 1030, 1031, 1033, 1036, 1037, 1038, 1040,
                              1041, 1043, 1045, 1046, 1049, 1053, 1055, 0x040A};
    const UINT dialogs[] = {3002, 3003, 3004, 3101, 3102, 3103};
    std::set<std::u16string> errors;
    for (WORD lang : languages) {
        for (UINT d : dialogs)
            EXPECT_NE(FindResourceExA(module, MAKEINTRESOURCEA(5), MAKEINTRESOURCEA(d), lang), nullptr)
                << lang << " " << d;
        // The messages 4001-4006 and 4101-4106 are string blocks 251 and 257.
        for (UINT block : {251u, 257u}) {
            HRSRC r = FindResourceExA(module, MAKEINTRESOURCEA(6), MAKEINTRESOURCEA(block), lang);
            ASSERT_NE(r, nullptr) << lang << " " << block;
            const auto* p = static_cast<const WORD*>(LockResource(LoadResource(module, r)));
            const WORD* end = p + SizeofResource(module, r) / 2;
            const UINT first = (block - 1) * 16;
            for (UINT id = first; id < first + 16 && p < end; ++id, p += 1 + *p) {
                const bool wanted = (id >= 4001 && id <= 4006) || (id >= 4101 && id <= 4106);
                EXPECT_EQ(*p != 0, wanted) << lang << " " << id;
                if (id == 4003) errors.insert(std::u16string(reinterpret_cast<const char16_t*>(p + 1), *p));
            }
        }
    }
    EXPECT_EQ(errors.size(), std::size(languages)) << "each language's own text";
}

// The close returns at once; the caller frees its reference, and the library stays until the
// closing thread (held here inside the resolver's wait) has destroyed the device.
TEST_F(Devconfig, ClosingOutlivesTheCallersReference) {
    TZZADC_HANDLE d = open("portresolver.dll", "devoptions.dll");
    ASSERT_NE(d, nullptr);
    HMODULE resolver = LoadLibraryA("portresolver.dll");
    auto hold = reinterpret_cast<PortResolverHoldThreadsFn>(GetProcAddress(resolver, kPortResolverHoldThreads));
    ASSERT_NE(hold, nullptr);
    // The resolver's own thread starts with its first call.
    char address[48];
    reinterpret_cast<int (*)(const char*, char*)>(GetProcAddress(resolver, "GetAddressFromPort"))("IP_192.0.2.10",
                                                                                                  address);
    hold(1);
    EXPECT_EQ(close(d), 0);
    EXPECT_GT(plat::heapBlockCount(heap), 0u) << "returned before the device is destroyed";
    FreeLibrary(module);
    module = nullptr;
    EXPECT_NE(GetModuleHandleA("devconfig.dll"), nullptr) << "the closing thread keeps it";
    hold(0);
    EXPECT_TRUE(eventually([] { return GetModuleHandleA("devconfig.dll") == nullptr; }))
        << "unloaded once the thread has ended";
    FreeLibrary(resolver);
}

// --- the silent selection, each read under its progress dialog ---

class Silent : public ScriptedDevconfig {
protected:
    LONG selectOn(const char* port) { return select(device, nullptr, port, "Corvane M714e", "1.3.6.1.4.1.32473.1.714"); }
    LONG trays() {
        LONG v = -1;
        return getInteger(device, "NumberOfInputTray", 0, &v) == 0 ? v : -1;
    }
    std::string address() {
        char text[256] = {};
        return getString(device, "_TZZADC_NetworkAddress", 0, text) == 0 ? text : "(none)";
    }
    Progress progress;
};

TEST_F(Silent, APortTheResolverKnowsIsReadUnderTheReadDialogOnly) {
    script->integer = 3;
    plat::ui::ScriptedModalSteps steps({progress.untilDone()});
    plat::ui::ScriptedMessageBoxes boxes({}, 0);
    EXPECT_EQ(selectOn("IP_192.0.2.10"), 0);
    EXPECT_EQ(progress.captions, std::vector<std::u16string>{u"Get Printer Information"});
    EXPECT_TRUE(plat::ui::messageBoxCalls().empty());
    EXPECT_EQ(address(), "192.0.2.10");
    EXPECT_STREQ(script->lastAddress, "192.0.2.10");
    EXPECT_EQ(script->lastProtocol, 1);
    EXPECT_EQ(trays(), 3);
    EXPECT_STREQ(script->lastCommand, "") << "no community set, none sent";
}

// An empty community still sets the flag: the read then sends the default community, the
// machine setting when it holds one that fits, else the model's.
TEST_F(Silent, AnEmptyCommunitySendsTheDefaultOne) {
    ASSERT_EQ(set(device, "_TZZADC_CommunityName", ""), 0);
    const std::string tooLong(33, 'k');
    const struct {
        const char* setting;  // null: none
        const char* sent;
    } cases[] = {{nullptr, "public"}, {"private-9", "private-9"}, {tooLong.c_str(), "public"}};
    for (auto c : cases) {
        if (c.setting) {
            HKEY key = nullptr;
            ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane\\M714e\\devconfig", 0, nullptr, 0,
                                      KEY_WRITE, nullptr, &key, nullptr),
                      ERROR_SUCCESS);
            ASSERT_EQ(RegSetValueExA(key, "DefaultCommunity", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.setting),
                                     DWORD(std::strlen(c.setting) + 1)),
                      ERROR_SUCCESS);
            RegCloseKey(key);
        }
        plat::ui::ScriptedModalSteps steps({progress.untilDone()});
        EXPECT_EQ(selectOn("IP_192.0.2.10"), 0);
        EXPECT_STREQ(script->lastCommand, "CmdSetCommunityGetOption");
        EXPECT_STREQ(script->lastCommandText, c.sent);
    }
    char text[256] = "x";
    EXPECT_EQ(getString(device, "_TZZADC_CommunityName", 0, text), 0);
    EXPECT_STREQ(text, "") << "the community in effect stays the caller's";
}

// Mode 2: the try address is read with TCP/IP when the resolver has no address, but only when
// it has exactly three dots.
TEST_F(Silent, TheTryAddressOfModeTwo) {
    const WORD mode = 2;
    ASSERT_EQ(set(device, "_TZZADC_Mode", &mode), 0);
    struct Case {
        const char* tryAddress;
        size_t dialogs;
        int wizards;
        const char* address;
    } cases[] = {{"192.0.2", 0, 1, "(none)"}, {"192.0.2.10", 1, 0, "192.0.2.10"}};
    for (const Case& c : cases) {
        progress.captions.clear();
        progress.wizards = 0;
        ASSERT_EQ(set(device, "_TZZADC_EWSTryAddress", c.tryAddress), 0);
        plat::ui::ScriptedModalSteps steps({progress.untilDone()});
        (void)selectOn("USB001");
        EXPECT_EQ(progress.captions.size(), c.dialogs) << c.tryAddress;
        EXPECT_EQ(progress.wizards, c.wizards) << c.tryAddress;
        EXPECT_EQ(address(), c.address) << c.tryAddress;
        if (c.dialogs) {
            EXPECT_EQ(script->lastProtocol, 1);
        }
    }
}

TEST_F(Silent, APrinterOfAnotherModelIsNotSelected) {
    script->supported = 0;
    plat::ui::ScriptedModalSteps steps({progress.untilDone()});
    (void)selectOn("IP_192.0.2.10");
    EXPECT_EQ(progress.captions.size(), 1u);
    EXPECT_EQ(address(), "(none)");
    EXPECT_EQ(script->handles, 0) << "the refused printer's handle is released";
}

// The dialog ends at the UI time-out by the platform clock, not a millisecond before; the
// worker that succeeds afterwards releases its own handle and the device stays unselected.
TEST_F(Silent, TheTimeOutEndsTheDialogAndALateSuccessSelectsNothing) {
    auto clock = std::make_shared<plat::ManualClock>();
    ManualTime manual(clock);
    const LONG five = 5;
    ASSERT_EQ(set(device, "_TZZADC_UiTimeout", &five), 0);
    script->holdInitDevice = 1;
    bool aliveAt4999 = false;
    plat::ui::ScriptedModalSteps steps({[&](HWND dlg) {
        ASSERT_TRUE(eventually([&] { return script->insideInitDevice != 0; }));
        clock->advance(4999);
        (void)uit::pump(dlg);
        aliveAt4999 = IsWindowVisible(dlg);
        clock->advance(1);
        (void)uit::pump(dlg);
    }});
    (void)selectOn("IP_192.0.2.10");
    EXPECT_TRUE(aliveAt4999);
    EXPECT_EQ(address(), "(none)");
    script->holdInitDevice = 0;
    EXPECT_TRUE(eventually([&] { return script->insideInitDevice == 0 && script->handles == 0; }))
        << "the late worker released its handle";
    EXPECT_EQ(address(), "(none)") << "however late it succeeded";
    EXPECT_EQ(trays(), -1);
}

// A UI time-out of 0 sets no limit: the dialog waits for its worker however long it takes.
TEST_F(Silent, NoTimeOutWaitsForTheWorker) {
    auto clock = std::make_shared<plat::ManualClock>();
    ManualTime manual(clock);
    const LONG zero = 0;
    ASSERT_EQ(set(device, "_TZZADC_UiTimeout", &zero), 0);
    script->holdInitDevice = 1;
    bool aliveAnHourLater = false;
    plat::ui::ScriptedModalSteps steps({[&](HWND dlg) {
        ASSERT_TRUE(eventually([&] { return script->insideInitDevice != 0; }));
        clock->advance(3600 * 1000);
        (void)uit::pump(dlg);
        aliveAnHourLater = IsWindowVisible(dlg);
        script->holdInitDevice = 0;
        EXPECT_TRUE(eventually([&] {
            (void)uit::pump(dlg);
            return !IsWindowVisible(dlg);
        }));
    }});
    EXPECT_EQ(selectOn("IP_192.0.2.10"), 0);
    EXPECT_TRUE(aliveAnHourLater);
    EXPECT_EQ(address(), "192.0.2.10");
}

// Without a resolver no address is known: no read is tried, the wizard comes at once.
TEST_F(Silent, WithoutAResolverNothingIsReadSilently) {
    ASSERT_EQ(close(device), 0);
    device = open("no-such-resolver.dll", "scripted_devoptions.dll");
    ASSERT_NE(device, nullptr);
    plat::ui::ScriptedModalSteps steps({progress.untilDone()});
    EXPECT_EQ(selectOn("IP_192.0.2.10"), 0);
    EXPECT_TRUE(progress.captions.empty());
    EXPECT_EQ(progress.wizards, 1);
    EXPECT_EQ(address(), "(none)");
}

// Cancel during a read ends the dialog at once; the earlier selection is gone.
TEST_F(Silent, CancelDuringAReadLeavesNoSelection) {
    {
        plat::ui::ScriptedModalSteps steps({progress.untilDone()});
        ASSERT_EQ(selectOn("IP_192.0.2.10"), 0);
    }
    ASSERT_EQ(address(), "192.0.2.10");
    script->holdInitDevice = 1;
    plat::ui::ScriptedModalSteps steps({[&](HWND dlg) {
        ASSERT_TRUE(eventually([&] { return script->insideInitDevice != 0; }));
        ASSERT_TRUE(uit::click(uit::findById(dlg, IDCANCEL)));
    }});
    (void)selectOn("IP_192.0.2.11");
    EXPECT_EQ(address(), "(none)");
    script->holdInitDevice = 0;
    EXPECT_TRUE(eventually([&] { return script->handles == 0; }));
}

}  // namespace
