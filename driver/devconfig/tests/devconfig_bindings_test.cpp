// devconfig's core in the test's own process: the result mapping, library paths, devoptions'
// bindings and their stand-in answers (a missing module, a missing check), the shared resolver
// lock and the resolver's answers, and the value readers over a scripted devoptions.
#include "adc_device.h"
#include "adc_library.h"
#include "adc_module.h"
#include "portresolver_testing.h"
#include "scripted_devoptions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

using namespace adc;

// The core reads its module state as the library's entry would have recorded it; here the
// executable stands in for the library, so its folder is the build's bin folder.
class CoreEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(attachModule(GetModuleHandleA(nullptr))); }
    void TearDown() override { detachModule(); }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new CoreEnvironment);

TEST(Results, DevoptionsResultsMapOntoTheInterfaceCodes) {
    const struct { LONG psw, adc; } cases[] = {{0, 0}, {-5, 3}, {-2, 2}, {-1, 1}, {3, 6}, {-8, 1}, {-11, 1}, {7, 1}};
    for (auto c : cases) EXPECT_EQ(resultFromPsw(c.psw), c.adc) << c.psw;
}

TEST(Paths, NamesBecomePaths) {
    char path[kMaxPath + 1];
    ASSERT_TRUE(libraryPath("C:\\Lib\\", "D:\\Else\\devoptions.dll", path));
    EXPECT_STREQ(path, "D:\\Else\\devoptions.dll");
    ASSERT_TRUE(libraryPath("C:\\Lib\\", "devoptions.dll", path));
    EXPECT_STREQ(path, "C:\\Lib\\devoptions.dll");
    const std::string folder = "C:\\" + std::string(240, 'f') + "\\";  // 244 characters
    EXPECT_TRUE(libraryPath(folder.c_str(), std::string(14, 'n').c_str(), path)) << "259 with the terminator";
    EXPECT_FALSE(libraryPath(folder.c_str(), std::string(15, 'n').c_str(), path));
    EXPECT_STREQ(path, "");
    EXPECT_FALSE(libraryPath("C:\\", ("C:\\" + std::string(257, 'x')).c_str(), path)) << "never cut";
    EXPECT_FALSE(libraryPath("C:\\", nullptr, path));
}

// The answers devconfig gives itself for every bound name, by what is missing.
TEST(OptionBinding, MissingModuleAndMissingNamesAnswerTheStandIns) {
    OptionLibrary none("no-such-devoptions.dll");
    PswHandle h = nullptr;
    char text[256] = "x";
    SHORT b = 5;
    LONG i = 5, count = 5;
    DWORD u = 5;
    EXPECT_EQ(none.init(&h), -1);
    EXPECT_EQ(none.lastResult(), -1);
    none.unInit(h);
    none.findClearFilter(h);
    EXPECT_EQ(none.findDeviceSNMP(h, "a", 1, 1, 0, &count), -1);
    EXPECT_EQ(none.findAddFilter(h, "1"), -1);
    EXPECT_EQ(none.getDeviceNext(h, text, text, nullptr, text), 0);
    EXPECT_EQ(none.initDevice(h, "a", 1, 1, 0), -1);
    EXPECT_EQ(none.isSupportedOID(h, "1"), 0) << "no module: not supported";
    EXPECT_EQ(none.refreshOptions(h), -1);
    EXPECT_EQ(none.getBoolean(h, "n", 0, &b), -1);
    EXPECT_EQ(none.getInteger(h, "n", 0, &i), -1);
    EXPECT_EQ(none.getUInteger(h, "n", 0, &u), -1);
    EXPECT_EQ(none.getString(h, "n", 0, text), -1);
    EXPECT_EQ(none.transportAvailable(1), 0);
    EXPECT_EQ(none.commandString(h, "c", "t"), -1);
    EXPECT_FALSE(none.loaded());
    EXPECT_EQ(b, 5);
    EXPECT_EQ(i, 5);

    // Only the check missing: every printer is accepted.
    OptionLibrary noCheck("scripted_devoptions_nocheck.dll");
    EXPECT_EQ(noCheck.isSupportedOID(h, "1"), 1);
    EXPECT_TRUE(noCheck.loaded());
}

struct Scripted : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(options.load());
        auto fn = reinterpret_cast<ScriptedDevoptionsFn>(GetProcAddress(GetModuleHandleA("scripted_devoptions.dll"),
                                                                          kScriptedDevoptionsScript));
        ASSERT_NE(fn, nullptr);
        script = fn();
        *script = ScriptedDevoptions{};
    }
    void TearDown() override {
        if (script) {
            EXPECT_EQ(script->handles, 0) << "handles left unreleased";
        }
        if (script) *script = ScriptedDevoptions{};
    }
    OptionLibrary options{"scripted_devoptions.dll"};
    ScriptedDevoptions* script = nullptr;
};

// Only the calls that report a status are kept as the last result.
TEST_F(Scripted, TheMarkedCallsKeepTheirResult) {
    script->result = -5;
    PswHandle h = nullptr;
    EXPECT_EQ(options.commandString(h, "c", "t"), -5);
    EXPECT_EQ(options.lastResult(), 0) << "PSWCommandString is not kept";
    LONG v = 0;
    EXPECT_EQ(options.getInteger(h, "n", 0, &v), -5);
    EXPECT_EQ(options.lastResult(), -5);
    script->result = 0;
    EXPECT_EQ(options.getDeviceNext(h, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(options.lastResult(), -5) << "PSWGetDeviceNext is not kept";
    script->supported = 0;
    EXPECT_EQ(options.isSupportedOID(h, "1"), 0);
}

// The readers of a device with a selection, over the scripted devoptions.
TEST_F(Scripted, ReadersMapResultsAndAskForTheHostNameByProtocol) {
    AdcDevice device("portresolver.dll", "scripted_devoptions.dll");
    LONG v = 77;
    EXPECT_EQ(device.getInteger("NumberOfInputTray", 0, &v), kAdcNoSelection);
    EXPECT_EQ(v, 77) << "the output stays untouched";
    PswHandle h = nullptr;
    ASSERT_EQ(device.options().init(&h), 0);
    device.storeSelection(h, kProtocolTcpIp, "192.0.2.10");

    const struct { LONG psw, adc; } cases[] = {{0, 0}, {-5, 3}, {-2, 2}, {-1, 1}, {3, 6}, {-11, 1}};
    for (auto c : cases) {
        script->result = c.psw;
        script->integer = 3;
        v = 77;
        EXPECT_EQ(device.getInteger("NumberOfInputTray", 0, &v), c.adc) << c.psw;
        SHORT b = 0;
        EXPECT_EQ(device.getBoolean("DuplexModule", 0, &b), c.adc) << c.psw;
        DWORD u = 0;
        EXPECT_EQ(device.getUInteger("MemorySizeInMByte", 0, &u), c.adc) << c.psw;
        char text[256] = {};
        EXPECT_EQ(device.getString("InputTrayName", 1, text), c.adc) << c.psw;
    }
    script->result = 0;
    EXPECT_EQ(device.getInteger("NumberOfInputTray", 0, &v), kAdcOk);
    EXPECT_EQ(v, 3);
    char text[256] = {};
    EXPECT_EQ(device.getString("_TZZADC_HostName", 0, text), kAdcOk);
    EXPECT_STREQ(script->lastName, "SysName");
    EXPECT_EQ(device.getString("_TZZADC_NetworkAddress", 0, text), kAdcOk);
    EXPECT_STREQ(text, "192.0.2.10");

    PswHandle ipx = nullptr;
    ASSERT_EQ(device.options().init(&ipx), 0);
    device.storeSelection(ipx, kProtocolIpx, "0000000A:00AA00BBCCDD");
    EXPECT_EQ(device.getString("_TZZADC_HostName", 0, text), kAdcOk);
    EXPECT_STREQ(script->lastName, "NetWareSAPUnitName");
    EXPECT_EQ(script->handles, 1) << "the earlier selection was released";
}

TEST(Attributes, NamesValuesAndRefusals) {
    AdcDevice device("portresolver.dll", "scripted_devoptions.dll");
    const LONG five = 5, zero = 0;
    EXPECT_EQ(device.setAttribute("_TZZADC_UiTimeout", &five), kAdcOk);
    EXPECT_EQ(device.uiTimeoutMs, 5000);
    EXPECT_EQ(device.setAttribute("_TZZADC_UiTimeout", &zero), kAdcOk);
    EXPECT_EQ(device.uiTimeoutMs, 0);
    EXPECT_EQ(device.setAttribute("_TZZADC_FindTimeout", &five), kAdcOk);
    EXPECT_EQ(device.findTimeoutMs, 5000);
    EXPECT_EQ(device.setAttribute("_TZZADC_RetrTimeout", &five), kAdcOk);
    EXPECT_EQ(device.readTimeoutMs, 5000);
    EXPECT_EQ(device.setAttribute("_TZZADC_FindRetries", &five), kAdcOk);
    EXPECT_EQ(device.setAttribute("_TZZADC_RetrRetries", &zero), kAdcOk);
    EXPECT_EQ(device.findRetries, 5);
    EXPECT_EQ(device.readRetries, 0);
    const WORD mode = 2, lang = 1031;
    EXPECT_EQ(device.setAttribute("_TZZADC_Mode", &mode), kAdcOk);
    EXPECT_EQ(device.mode, 2);
    EXPECT_EQ(device.setAttribute("_TZZADC_LangId", &lang), kAdcOk);
    EXPECT_EQ(device.resources().language(), 1031);
    EXPECT_EQ(device.setAttribute("_tzzadc_langid", &lang), kAdcUnknown);
    EXPECT_EQ(device.setAttribute("_TZZADC_LangId", nullptr), kAdcBadArgument);
    EXPECT_EQ(device.setAttribute(nullptr, &lang), kAdcBadArgument);

    EXPECT_EQ(device.setAttribute("_TZZADC_EWSTryAddress", std::string(40, '1').c_str()), kAdcOk);
    EXPECT_EQ(std::string(device.tryAddress), std::string(31, '1')) << "the try address is cut to 31";

    EXPECT_EQ(device.communitySet, 0);
    EXPECT_EQ(device.setAttribute("_TZZADC_CommunityName", std::string(33, 'c').c_str()), kAdcBadArgument);
    EXPECT_EQ(device.communitySet, 0) << "a refused community changes nothing";
    EXPECT_EQ(device.setAttribute("_TZZADC_CommunityName", std::string(32, 'c').c_str()), kAdcOk);
    EXPECT_EQ(device.setAttribute("_TZZADC_CommunityName", ""), kAdcOk);
    EXPECT_EQ(device.communitySet, 1);
    EXPECT_STREQ(device.community, "");
}

// --- the resolver ---

template <class F> F resolverTesting(const char* name) {
    return reinterpret_cast<F>(GetProcAddress(GetModuleHandleA("portresolver.dll"), name));
}

TEST(Resolver, TwoDevicesShareOneLockAndTheResolverSeesNoOverlap) {
    const LONG before = resolverLockUsers();
    auto* first = new PortResolverLibrary("portresolver.dll");
    auto* second = new PortResolverLibrary("portresolver.dll");
    EXPECT_EQ(resolverLockUsers(), before + 2);
    ASSERT_TRUE(first->loaded());
    resolverTesting<PortResolverResetFn>(kPortResolverReset)();

    std::atomic<int> wrong{0};
    auto ask = [&](PortResolverLibrary* r) {
        for (int i = 0; i < 50; ++i) {
            char address[48];
            LONG protocol = 0;
            if (!r->addressFromPort("IP_192.0.2.10", address, &protocol) || protocol != 1 ||
                std::strcmp(address, "192.0.2.10") != 0)
                ++wrong;
        }
    };
    std::thread a(ask, first), b(ask, second);
    a.join();
    b.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(resolverTesting<PortResolverOverlappedFn>(kPortResolverOverlapped)(), 0);
    EXPECT_GE(resolverTesting<PortResolverCallsFn>(kPortResolverCalls)(), 100);

    delete first;
    EXPECT_EQ(resolverLockUsers(), before + 1) << "the lock stays for the second";
    char address[48];
    LONG protocol = 0;
    EXPECT_TRUE(second->addressFromPort("IPX_0000000A:00AA00BBCCDD", address, &protocol));
    EXPECT_EQ(protocol, 2);
    EXPECT_FALSE(second->ipAddressFromPort("IPX_0000000A:00AA00BBCCDD", address));
    EXPECT_FALSE(second->addressFromPort("USB001", address, &protocol));
    EXPECT_TRUE(second->ipAddressFromPort("IP_192.0.2.11", address));
    EXPECT_STREQ(address, "192.0.2.11");
    delete second;
    EXPECT_EQ(resolverLockUsers(), before);
}

// Nobody need wait for the resolver's threads before the process ends.
TEST(Resolver, AProcessMayEndWhileTheResolverWatches) {
    EXPECT_EXIT(
        {
            using AddressFn = int (*)(const char*, char*);
            HMODULE module = LoadLibraryA("portresolver.dll");
            auto ask = module ? reinterpret_cast<AddressFn>(GetProcAddress(module, "GetAddressFromPort")) : nullptr;
            char address[48];
            if (!ask || ask("IP_192.0.2.10", address) != 0) std::_Exit(3);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Resolver, ALibraryThatCannotBeLoadedGivesNoAddress) {
    PortResolverLibrary missing("no-such-resolver.dll");
    char address[48] = "unchanged";
    LONG protocol = 9;
    EXPECT_FALSE(missing.addressFromPort("IP_192.0.2.10", address, &protocol));
    EXPECT_FALSE(missing.ipAddressFromPort("IP_192.0.2.10", address));
    EXPECT_STREQ(address, "unchanged");
    EXPECT_EQ(protocol, 9);
}

}  // namespace
