// The core's interface through the prefix proxy: on the M714e's own description (prefix CV,
// from the printer's driver) the plug-in's TZ names reach the core's CV features and come back;
// over a recording core, what is asked and what is answered for other prefixes.
#include <windows.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ps_coreproxy.h"
#include "psdriver/core_ui.h"
#include "win/plat.h"
#include "wtext.h"

namespace {

std::vector<std::string> split(const char* list, DWORD bytes) {
    std::vector<std::string> items;
    DWORD at = 0;
    while (at < bytes && list[at]) {
        items.emplace_back(list + at);
        at += DWORD(items.back().size()) + 1;
    }
    return items;
}

std::string multi(const std::vector<std::string>& items) {
    std::string s;
    for (const std::string& i : items) s += i + '\0';
    return s + '\0';
}

plat::ppd::PpdFile shippedPpd() {
    std::ifstream in(M714E_PS_PPD, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    auto ppd = plat::ppd::readPpd(bytes.str());
    return ppd ? *ppd : plat::ppd::PpdFile{};
}

// A spooler printer of the M714e's driver, with its description under the name given.
class ProxyOnPrinter : public ::testing::Test {
protected:
    HANDLE addPrinter(const WCHAR* dataFile) {
        DRIVER_INFO_3W info{};
        info.cVersion = 3;
        info.pName = const_cast<LPWSTR>(WTEXT("Corvane M714e PS"));
        info.pEnvironment = const_cast<LPWSTR>(WTEXT("Windows x64"));
        info.pDriverPath = const_cast<LPWSTR>(WTEXT("C:\\setup\\pscript5.dll"));
        info.pDataFile = const_cast<LPWSTR>(dataFile);
        info.pConfigFile = const_cast<LPWSTR>(WTEXT("C:\\setup\\pscoreui.dll"));
        EXPECT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
        PRINTER_INFO_2W p{};
        p.pPrinterName = const_cast<LPWSTR>(WTEXT("Proxy Printer"));
        p.pPortName = const_cast<LPWSTR>(WTEXT("USB001"));
        p.pDriverName = const_cast<LPWSTR>(WTEXT("Corvane M714e PS"));
        printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
        EXPECT_NE(printer, nullptr) << GetLastError();
        return printer;
    }
    void TearDown() override {
        if (printer) {
            DeletePrinter(printer);
            ClosePrinter(printer);
        }
    }
    HANDLE printer = nullptr;
};

TEST_F(ProxyOnPrinter, ShippedDescriptionAnswersInThePluginsNames) {
    ASSERT_TRUE(addPrinter(WTEXT("C:\\setup\\CVM714E.PPD")));
    IPrintCoreUI2* core = plat::ppd::createCoreUi(shippedPpd());
    CoreUiProxy* proxy = CoreUiProxy::Create(core, printer);
    ASSERT_NE(proxy, nullptr);
    core->Release();
    EXPECT_STREQ(proxy->Prefix(), "CV");
    EXPECT_TRUE(proxy->Translates());

    char list[2048] = {};
    DWORD needed = 0;
    ASSERT_EQ(proxy->EnumFeatures(nullptr, 0, list, sizeof list, &needed), S_OK);
    const auto features = split(list, needed);
    for (const char* f : {"TZStaple", "TZHardDisk", "TZColorMode", "PageSize", "%PagePerSheet"})
        EXPECT_NE(std::find(features.begin(), features.end(), f), features.end()) << f;
    EXPECT_EQ(std::find(features.begin(), features.end(), "CVStaple"), features.end());

    ASSERT_EQ(proxy->EnumOptions(nullptr, 0, "TZStaple", list, sizeof list, &needed), S_OK);
    EXPECT_EQ(split(list, needed), (std::vector<std::string>{"None", "1StapleLeft", "1StapleRight", "2Staples"}));
    ASSERT_EQ(proxy->EnumOptions(nullptr, 0, "PageSize", list, sizeof list, &needed), S_OK);
    const auto sizes = split(list, needed);
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), "TZ8-KAI"), sizes.end()) << "options come back in the plug-in's names too";

    const std::string set = multi({"TZOutputOptions", "InnerTray"});
    DWORD result = 0;
    ASSERT_EQ(proxy->SetOptions(nullptr, 2, set.data(), DWORD(set.size()), &result), S_OK);
    ASSERT_EQ(proxy->WhyConstrained(nullptr, 0, "TZStaple", "2Staples", list, sizeof list, &needed), S_OK);
    EXPECT_EQ(split(list, needed), (std::vector<std::string>{"TZOutputOptions", "InnerTray"}));
    ASSERT_EQ(proxy->EnumConstrainedOptions(nullptr, 0, "TZPunch", list, sizeof list, &needed), S_OK);
    EXPECT_EQ(split(list, needed), (std::vector<std::string>{"2Holes", "3Holes"}));
    const std::string ask = multi({"TZOutputOptions", "%PagePerSheet"});
    ASSERT_EQ(proxy->GetOptions(nullptr, 0, ask.data(), DWORD(ask.size()), list, sizeof list, &needed), S_OK);
    EXPECT_EQ(split(list, needed), (std::vector<std::string>{"TZOutputOptions", "InnerTray", "%PagePerSheet", "1"}));

    WCHAR name[64] = {};
    DWORD type = 0;
    ASSERT_EQ(proxy->GetFeatureAttribute(nullptr, 0, "TZStaple", "DisplayName", &type, reinterpret_cast<PBYTE>(name), sizeof name, &needed), S_OK);
    EXPECT_EQ(std::basic_string<WCHAR>(name), std::basic_string<WCHAR>(WTEXT("Stapling")));
    proxy->Release();
}

TEST_F(ProxyOnPrinter, PrefixFromTheDescriptionsFileName) {
    ASSERT_TRUE(addPrinter(WTEXT("C:\\setup\\abm714e.ppd")));
    CoreUiProxy* proxy = CoreUiProxy::Create(nullptr, printer);
    ASSERT_NE(proxy, nullptr);
    EXPECT_STREQ(proxy->Prefix(), "AB");
    proxy->Release();
    CoreUiProxy* none = CoreUiProxy::Create(nullptr, nullptr);
    EXPECT_FALSE(none->Translates()) << "a printer without driver information has no prefix";
    none->Release();
}

// A core that records the keywords it is asked and answers a fixed list.
class RecordingCore final : public IPrintCoreUI2 {
public:
    STDMETHODIMP QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    STDMETHODIMP DrvGetDriverSetting(PVOID, PCSTR, PVOID, DWORD, PDWORD, PDWORD) override { return E_NOTIMPL; }
    STDMETHODIMP DrvUpgradeRegistrySetting(HANDLE, PCSTR, PCSTR) override { return E_NOTIMPL; }
    STDMETHODIMP DrvUpdateUISetting(PVOID, PVOID, DWORD, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetOptions(POEMUIOBJ, DWORD, PCSTR in, DWORD cbIn, PSTR out, DWORD size, PDWORD needed) override {
        asked = in ? std::string(in, cbIn) : "<all>";
        return answer(out, size, needed);
    }
    STDMETHODIMP SetOptions(POEMUIOBJ, DWORD, PCSTR in, DWORD cbIn, PDWORD) override {
        asked = std::string(in, cbIn);
        return S_OK;
    }
    STDMETHODIMP EnumConstrainedOptions(POEMUIOBJ, DWORD, PCSTR f, PSTR out, DWORD size, PDWORD needed) override {
        asked = f;
        return answer(out, size, needed);
    }
    STDMETHODIMP WhyConstrained(POEMUIOBJ, DWORD, PCSTR f, PCSTR o, PSTR out, DWORD size, PDWORD needed) override {
        asked = std::string(f) + '/' + o;
        return answer(out, size, needed);
    }
    STDMETHODIMP GetGlobalAttribute(POEMUIOBJ, DWORD, PCSTR, PDWORD, PBYTE, DWORD, PDWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetFeatureAttribute(POEMUIOBJ, DWORD, PCSTR f, PCSTR, PDWORD, PBYTE data, DWORD size, PDWORD needed) override {
        asked = f;
        return answer(reinterpret_cast<PSTR>(data), size, needed);
    }
    STDMETHODIMP GetOptionAttribute(POEMUIOBJ, DWORD, PCSTR f, PCSTR o, PCSTR, PDWORD, PBYTE, DWORD, PDWORD) override {
        asked = std::string(f) + '/' + o;
        return S_OK;
    }
    STDMETHODIMP EnumFeatures(POEMUIOBJ, DWORD, PSTR out, DWORD size, PDWORD needed) override {
        asked = "<features>";
        return answer(out, size, needed);
    }
    STDMETHODIMP EnumOptions(POEMUIOBJ, DWORD, PCSTR f, PSTR out, DWORD size, PDWORD needed) override {
        asked = f;
        return answer(out, size, needed);
    }
    STDMETHODIMP QuerySimulationSupport(HANDLE, DWORD, PBYTE, DWORD, PDWORD) override { return E_NOTIMPL; }

    HRESULT answer(PSTR out, DWORD size, PDWORD needed) {
        if (needed) *needed = DWORD(reply.size());
        if (!out || size < reply.size()) return E_OUTOFMEMORY;
        std::memcpy(out, reply.data(), reply.size());
        return S_OK;
    }
    ULONG refs = 1;
    std::string asked;
    std::string reply = multi({"ABStaple", "None", "ABxy", "TZ1"});
};

TEST(Proxy, KeywordsRewrittenOutAndBack) {
    struct Case {
        const char* prefix;
        const char* feature;
        const char* asked;
        std::vector<std::string> answered;
    };
    const std::vector<std::string> untouched{"ABStaple", "None", "ABxy", "TZ1"};
    const std::vector<std::string> back{"TZStaple", "None", "TZxy", "TZ1"};
    const Case cases[] = {
        {"ab", "TZStaple", "ABStaple", back},
        {"AB", "$JobType", "$JobType", back},
        {"AB", "%PagePerSheet", "%PagePerSheet", back},
        {"TZ", "TZStaple", "TZStaple", untouched},
        {"", "TZStaple", "TZStaple", untouched},
        {"tz", "TZStaple", "TZStaple", untouched},
    };
    for (const Case& c : cases) {
        RecordingCore core;
        CoreUiProxy* proxy = new CoreUiProxy(&core, c.prefix);
        char list[256] = {};
        DWORD needed = 0;
        ASSERT_EQ(proxy->EnumOptions(nullptr, 0, c.feature, list, sizeof list, &needed), S_OK);
        EXPECT_EQ(core.asked, c.asked) << c.prefix << ' ' << c.feature;
        EXPECT_EQ(split(list, needed), c.answered) << c.prefix << ' ' << c.feature;
        proxy->Release();
        EXPECT_EQ(core.refs, 1u) << "the proxy gives back its reference";
    }

    RecordingCore core;
    CoreUiProxy* proxy = new CoreUiProxy(&core, "AB");
    char list[256] = {};
    DWORD needed = 0;
    const std::string set = multi({"TZStaple", "TZ2", "$JobType", "Normal"});
    ASSERT_EQ(proxy->SetOptions(nullptr, 2, set.data(), DWORD(set.size()), nullptr), S_OK);
    EXPECT_EQ(core.asked, multi({"ABStaple", "AB2", "$JobType", "Normal"})) << "a TZ option goes out rewritten too";
    ASSERT_EQ(proxy->WhyConstrained(nullptr, 0, "TZStaple", "TZ2", list, sizeof list, &needed), S_OK);
    EXPECT_EQ(core.asked, "ABStaple/AB2");
    ASSERT_EQ(proxy->GetFeatureAttribute(nullptr, 0, "TZStaple", "DisplayName", nullptr, reinterpret_cast<PBYTE>(list), sizeof list, &needed), S_OK);
    EXPECT_EQ(core.asked, "ABStaple");
    EXPECT_STREQ(list, "ABStaple") << "an attribute's data is not rewritten";
    ASSERT_EQ(proxy->EnumFeatures(nullptr, 0, list, sizeof list, &needed), S_OK);
    EXPECT_EQ(split(list, needed), back);
    EXPECT_EQ(proxy->EnumOptions(nullptr, 0, "TZStaple", list, 4, &needed), E_OUTOFMEMORY) << "the core's answer stands";

    // What would not fit the rewrite buffers fails whole and never reaches the core.
    core.asked.clear();
    const std::string longKeyword = "TZ" + std::string(1100, 'x');
    EXPECT_EQ(proxy->EnumOptions(nullptr, 0, longKeyword.c_str(), list, sizeof list, &needed), E_FAIL);
    std::vector<std::string> many(120, "TZStapleX");
    const std::string longList = multi(many);
    EXPECT_EQ(proxy->SetOptions(nullptr, 2, longList.data(), DWORD(longList.size()), nullptr), E_FAIL);
    const std::string unclosed("TZStaple\0None", 13);
    EXPECT_EQ(proxy->SetOptions(nullptr, 2, unclosed.data(), DWORD(unclosed.size()), nullptr), E_FAIL);
    EXPECT_TRUE(core.asked.empty());
    proxy->Release();
}

}  // namespace
