// psextras' OupmFunction as the plug-ins reach it: loaded from its file, bound by name. The
// device-option question reads a simulated M714e's agent through devconfig and devoptions.
#include <windows.h>

#include <winuser.h>

#include "devconfig.h"
#include "device_model.h"
#include "net/simulated_agents.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "ps_model.h"
#include "psdriver/ppd_reader.h"
#include "sim_device.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <thread>

namespace {

using m714e::device::AgentState;

const char* const kThreeTrays = "192.0.2.30";
const char* const kTwoTrays = "192.0.2.31";

struct Agents {
    m714e::test::SimDevice three;
    m714e::test::SimDevice two;
};
Agents* g_agents = nullptr;

class AgentsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        g_agents = new Agents;
        AgentState full = AgentState::standard();
        full.memoryKB = 2048 * 1024;
        g_agents->three.startWithAgent(plat::hostRoot() / "device" / kThreeTrays, full);
        AgentState small = full;
        small.inputTrays.pop_back();
        g_agents->two.startWithAgent(plat::hostRoot() / "device" / kTwoTrays, small);
    }
    void TearDown() override { delete g_agents; }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new AgentsEnvironment);

template <class F> bool eventually(F done) {
    for (int i = 0; i < 5000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

class Psextras : public ::testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryW(WTEXT("psextras.fpl"));
        ASSERT_NE(module, nullptr);
        oupm = reinterpret_cast<OupmFunctionFn>(reinterpret_cast<void*>(GetProcAddress(module, "OupmFunction")));
        ASSERT_NE(oupm, nullptr);
    }
    void TearDown() override {
        if (device) {
            EXPECT_EQ(close(device), 0);
        }
        if (devconfig) FreeLibrary(devconfig);
        if (module) FreeLibrary(module);
    }
    DWORD supported(WORD type, DWORD id) {
        DWORD flag = 7;
        oupm(OUPF_FUNCID_ISSUPPORTED, type, id, reinterpret_cast<ULONG_PTR>(&flag));
        return flag;
    }
    // devconfig opened on the printer of the address, as the Configuration page opens it.
    void openDevice(const char* address) {
        devconfig = LoadLibraryA("devconfig.dll");
        ASSERT_NE(devconfig, nullptr);
        GetModuleFileNameA(devconfig, libraryPath, MAX_PATH);
        auto open = reinterpret_cast<decltype(&TZZADC_OpenDevice)>(GetProcAddress(devconfig, "TZZADC_OpenDevice"));
        auto set = reinterpret_cast<decltype(&TZZADC_SetAttribute)>(GetProcAddress(devconfig, "TZZADC_SetAttribute"));
        auto select = reinterpret_cast<decltype(&TZZADC_SelectDevice)>(GetProcAddress(devconfig, "TZZADC_SelectDevice"));
        close = reinterpret_cast<decltype(&TZZADC_CloseDevice)>(GetProcAddress(devconfig, "TZZADC_CloseDevice"));
        ASSERT_TRUE(open && set && select && close);
        ASSERT_TRUE(plat::net::registerSimulatedAgent(kThreeTrays, g_agents->three.agentPort()));
        ASSERT_TRUE(plat::net::registerSimulatedAgent(kTwoTrays, g_agents->two.agentPort()));
        device = open("portresolver.dll", "devoptions.dll");
        ASSERT_NE(device, nullptr);
        const LONG one = 1;
        ASSERT_EQ(set(device, "_TZZADC_RetrTimeout", &one), 0);
        ASSERT_EQ(set(device, "_TZZADC_CommunityName", m714e::model::kDefaultCommunity), 0);
        plat::ui::ScriptedModalSteps steps({[](HWND dlg) {
            EXPECT_TRUE(eventually([&] {
                (void)plat::ui::testing::pump(dlg);
                return !IsWindowVisible(dlg);
            }));
        }});
        const std::string port = std::string("IP_") + address;
        ASSERT_EQ(select(device, nullptr, port.c_str(), m714e::model::kSupportedModelName, m714e::model::kSupportedModelOid),
                  0);
    }
    std::string query(const char* path, OupmDeviceAnswer* answer, OupmOptionPair* pairs) {
        OupmDeviceQuery q{};
        q.size = sizeof q;
        q.libraryPath = path;
        q.device = device;
        *answer = OupmDeviceAnswer{};
        answer->count = -1;
        answer->pairs = pairs;
        oupm(OUPF_FUNCID_QUERYDEVICEOPTIONS, 9020, reinterpret_cast<ULONG_PTR>(&q), reinterpret_cast<ULONG_PTR>(answer));
        std::string out;
        for (LONG i = 0; i < answer->count; ++i) out += std::string(pairs[i].keyword) + "=" + pairs[i].option + ";";
        return out;
    }

    HMODULE module = nullptr;
    OupmFunctionFn oupm = nullptr;
    HMODULE devconfig = nullptr;
    TZZADC_HANDLE device = nullptr;
    decltype(&TZZADC_CloseDevice) close = nullptr;
    char libraryPath[MAX_PATH] = {};
};

TEST_F(Psextras, SupportedNumbersOfTheOneModel) {
    for (DWORD id : {0u, 1u, 102u, 103u, 105u, 400u, 450u, 605u, 1001u, 1002u, 1003u, 1004u, 1005u, 1006u, 1007u})
        EXPECT_EQ(supported(9020, WORD(id)), 1u) << id;
    for (DWORD id : {2u, 3u, 4u, 7u, 101u, 600u, 601u, 9999u}) EXPECT_EQ(supported(9020, WORD(id)), 0u) << id;
    // A type without a model: only the printer type question.
    EXPECT_EQ(supported(0, 1), 1u);
    EXPECT_EQ(supported(0, 1003), 0u);
    EXPECT_EQ(supported(1234, 102), 0u);
}

TEST_F(Psextras, AnswersOfTheOneModel) {
    WORD type = 1;
    oupm(TZPS_PSEXTRAS_GETPRINTERTYPE, 0, reinterpret_cast<ULONG_PTR>("M714e"), reinterpret_cast<ULONG_PTR>(&type));
    EXPECT_EQ(type, 9020);
    for (const char* other : {"m714e", "M714e ", "M714"}) {
        type = 1;
        oupm(TZPS_PSEXTRAS_GETPRINTERTYPE, 0, reinterpret_cast<ULONG_PTR>(other), reinterpret_cast<ULONG_PTR>(&type));
        EXPECT_EQ(type, 0) << other;
    }
    struct Word {
        DWORD id;
        WORD value;
    };
    for (Word w : {Word{102, 3}, Word{103, 0}, Word{105, 4}}) {
        WORD v = 0xEEEE;
        oupm(w.id, 9020, 0, reinterpret_cast<ULONG_PTR>(&v));
        EXPECT_EQ(v, w.value) << w.id;
    }
    DWORD capability = 0, options = 0, flag = 9;
    oupm(OUPF_FUNCID_GETCAPABILITY, 9020, 0, reinterpret_cast<ULONG_PTR>(&capability));
    EXPECT_EQ(capability, 0x02293E7Cu);
    oupm(OPMP_FUNCID_GETDEVICEOPTIONNUM, 9020, 0, reinterpret_cast<ULONG_PTR>(&options));
    EXPECT_EQ(options, 4u);
    oupm(OUPF_FUNCID_GETOPTIONFLAG, 9020, 0, reinterpret_cast<ULONG_PTR>(&flag));
    EXPECT_EQ(flag, 0u);
    char keyword[64] = {};
    oupm(OUPF_FUNCID_GETOPTIONSTRING, 9020, 0, reinterpret_cast<ULONG_PTR>(keyword));
    EXPECT_STREQ(keyword, "CVHardDisk");

    OupmAdcParameters adc{};
    adc.size = 40;
    oupm(OUPF_FUNCID_GETADCPARAMETERS, 9020, 0, reinterpret_cast<ULONG_PTR>(&adc));
    ASSERT_TRUE(adc.libraryName && adc.objectId && adc.thirdText);
    EXPECT_STREQ(adc.libraryName, "devoptions.dll");
    EXPECT_EQ(std::string(adc.objectId), std::string(m714e::model::kSupportedModelOid)) << "the identifier the device answers";
    EXPECT_STREQ(adc.thirdText, "");
    OupmAdcParameters wrong{};
    wrong.size = 32;
    oupm(OUPF_FUNCID_GETADCPARAMETERS, 9020, 0, reinterpret_cast<ULONG_PTR>(&wrong));
    EXPECT_EQ(wrong.libraryName, nullptr) << "only a record of 40 bytes is written";

    const FieldLimitRow* ui = nullptr;
    oupm(OUPF_FUNCID_GETUIFIELDLIMITS, 9020, 0, reinterpret_cast<ULONG_PTR>(&ui));
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui[0].id, 11104);
    EXPECT_EQ(ui[0].flags, 0xC0013u);
    EXPECT_EQ(ui[0].maximum, 8);
    EXPECT_EQ(ui[4].id, 10208);
    EXPECT_EQ(ui[4].minimum, 4);
    EXPECT_EQ(ui[5].id, 0);
    const FieldLimitRow* jcl = nullptr;
    oupm(OUPF_FUNCID_GETJCLFIELDLIMITS, 9020, 0, reinterpret_cast<ULONG_PTR>(&jcl));
    ASSERT_NE(jcl, nullptr);
    EXPECT_EQ(jcl[1].id, 7);
    EXPECT_EQ(jcl[1].flags, 0x20000u);
    EXPECT_EQ(jcl[4].id, 0);
}

TEST_F(Psextras, TrayKeywordsAndPictures) {
    char list[64];
    std::memset(list, 'x', sizeof list);
    DWORD size = 10;
    oupm(OUPF_FUNCID_GETTRAYCONFIGKEYWORDS, 0, reinterpret_cast<ULONG_PTR>(&size), reinterpret_cast<ULONG_PTR>(list));
    EXPECT_EQ(list[0], 'x') << "a list that does not fit is not copied";
    size = sizeof list;
    oupm(OUPF_FUNCID_GETTRAYCONFIGKEYWORDS, 0, reinterpret_cast<ULONG_PTR>(&size), reinterpret_cast<ULONG_PTR>(list));
    EXPECT_EQ(std::string(list, 26), std::string("TZPaperTrayConfiguration\0\0", 26));
    struct Picture {
        std::string pairs;
        DWORD bitmap;
    };
    for (const Picture& p : {Picture{std::string("TZPaperTrayConfiguration\0None\0\0", 31), 11002},
                             Picture{std::string("Duplex\0None\0TZPaperTrayConfiguration\0" "1TrayModule\0\0", 50), 11003},
                             Picture{std::string("TZPaperTrayConfiguration\0TwoTrays\0\0", 35), 0},
                             Picture{std::string("Duplex\0None\0\0", 13), 0}}) {
        DWORD bitmap = 7;
        oupm(OUPF_FUNCID_GETTRAYCONFIGBITMAP, 0, reinterpret_cast<ULONG_PTR>(p.pairs.data()),
             reinterpret_cast<ULONG_PTR>(&bitmap));
        EXPECT_EQ(bitmap, p.bitmap) << p.pairs;
    }
}

// The model's names against the M714e's own description. The description carries the device's
// features under its file name's prefix (CV...): the device options (1003) and the storage
// option (400) name them as the description does, since the driver's stored installed options
// are read back by those names; the tray keywords (1006) are the plug-ins' own (TZ...), which the
// plug-ins' keyword-translating interface turns into the description's prefix and back. So each
// names an installable feature of the description, and each option of the tray feature has its
// picture.
TEST_F(Psextras, TheModelsNamesAreThoseOfTheM714esDescription) {
    const auto ppd = plat::ppd::readPpd(m714e::test::slurp(M714E_PS_PPD));
    ASSERT_TRUE(ppd && ppd->problems.empty());
    std::string prefix = std::filesystem::path(M714E_PS_PPD).filename().string().substr(0, 2);
    for (char& c : prefix) c = char(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_EQ(prefix, "CV");
    auto installable = [&](const std::string& keyword) -> const plat::ppd::Feature* {
        const plat::ppd::Feature* f = ppd->feature(keyword);
        return f && f->group == "InstallableOptions" ? f : nullptr;
    };

    char list[2048] = {};
    DWORD size = sizeof list;
    oupm(OUPF_FUNCID_GETTRAYCONFIGKEYWORDS, 0, reinterpret_cast<ULONG_PTR>(&size), reinterpret_cast<ULONG_PTR>(list));
    ASSERT_NE(list[0], 0);
    for (const char* k = list; *k; k += std::strlen(k) + 1) {
        const std::string own = k;
        SCOPED_TRACE(own);
        ASSERT_EQ(own.substr(0, 2), "TZ") << "the plug-ins' own prefix";
        const plat::ppd::Feature* tray = installable(prefix + own.substr(2));
        ASSERT_NE(tray, nullptr);
        std::vector<DWORD> pictures;
        for (const auto& option : tray->options) {
            const std::string pairs = own + '\0' + option.keyword + '\0' + '\0';
            DWORD bitmap = 0;
            oupm(OUPF_FUNCID_GETTRAYCONFIGBITMAP, 0, reinterpret_cast<ULONG_PTR>(pairs.data()),
                 reinterpret_cast<ULONG_PTR>(&bitmap));
            EXPECT_NE(bitmap, 0u) << option.keyword;
            pictures.push_back(bitmap);
        }
        EXPECT_EQ(pictures, (std::vector<DWORD>{11002, 11003}));
    }

    char storage[64] = {};
    oupm(OUPF_FUNCID_GETOPTIONSTRING, 9020, 0, reinterpret_cast<ULONG_PTR>(storage));
    const plat::ppd::Feature* disk = installable(storage);
    ASSERT_NE(disk, nullptr) << storage;
    EXPECT_TRUE(plat::ppd::findOption(*disk, "True") && plat::ppd::findOption(*disk, "False"));

    ASSERT_NO_FATAL_FAILURE(openDevice(kThreeTrays));
    OupmDeviceAnswer answer{};
    OupmOptionPair pairs[4] = {};
    ASSERT_NE(query(libraryPath, &answer, pairs), "");
    for (LONG i = 0; i < answer.count; ++i) {
        const plat::ppd::Feature* f = installable(pairs[i].keyword);
        ASSERT_NE(f, nullptr) << pairs[i].keyword;
        EXPECT_NE(plat::ppd::findOption(*f, pairs[i].option), nullptr) << pairs[i].keyword << "=" << pairs[i].option;
    }
}

TEST_F(Psextras, DeviceOptionsOfThreeTraysAndTwoThroughDevconfig) {
    ASSERT_NO_FATAL_FAILURE(openDevice(kThreeTrays));
    OupmDeviceAnswer answer{};
    OupmOptionPair pairs[4] = {};
    EXPECT_EQ(query(libraryPath, &answer, pairs),
              "CVDuplexOption=True;CVPaperTrayConfiguration=1TrayModule;CVHardDisk=True;InstalledMemory=256Meg;");
    EXPECT_STREQ(answer.networkAddress, kThreeTrays);
    EXPECT_STREQ(answer.communityName, m714e::model::kDefaultCommunity);
    // Another library path than the first: no pairs, no community.
    EXPECT_EQ(query("C:\\Elsewhere\\psautoconf.dll", &answer, pairs), "");
    EXPECT_EQ(answer.count, 0);
    EXPECT_STREQ(answer.communityName, "");
}

TEST_F(Psextras, TwoTraysGiveNoTrayModule) {
    ASSERT_NO_FATAL_FAILURE(openDevice(kTwoTrays));
    OupmDeviceAnswer answer{};
    OupmOptionPair pairs[4] = {};
    const std::string got = query(libraryPath, &answer, pairs);
    EXPECT_NE(got.find("CVPaperTrayConfiguration=None;"), std::string::npos) << got;
}

}  // namespace
