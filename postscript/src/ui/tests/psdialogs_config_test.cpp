// The printer sheet's Configuration page on a printer of the M714e's description whose port
// names the simulated M714e: High Speed Printing against the account management tool, Get
// Information from Printer through psautoconf against the device's agent (three trays and a RAM
// disk) with the installed-option data rewritten on apply, and the status link that reads the
// device at once and unchecks itself when the agent is stopped. The agent starts once for the
// program; each case has its own printer and page.
#include <windows.h>
#include <winspool.h>
#include <winuser.h>

#include <prsht.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "net/simulated_agents.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "ps_config_page.h"
#include "ps_core.h"
#include "ps_dialogs.h"
#include "ps_model.h"
#include "ps_pdvalue.h"
#include "sim_device.h"
#include "wtext.h"

namespace ui = plat::ui::testing;

namespace {

using m714e::device::AgentState;

const char* const kDevice = "192.0.2.10";
const WCHAR kDriver[] = WTEXT("Corvane M714e PS");
constexpr int kUseTool = 10114, kHighSpeed = 10107, kAddress = 10112, kGetInformation = 10113,
              kStatusLink = 10116;
// Account mode, status link and the account tool: the template with every control.
constexpr DWORD kCapabilities = 0x20000 | 0x1000000 | 0x100000 | 0x4;

m714e::test::SimDevice* g_device = nullptr;

class DeviceEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        g_device = new m714e::test::SimDevice;
        g_device->startWithAgent(plat::hostRoot() / "device" / kDevice, AgentState::standard());
    }
    void TearDown() override { delete g_device; }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment);

int g_changed = 0;
LRESULT CALLBACK sheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == PSM_CHANGED) ++g_changed;
    return DefWindowProcW(window, message, wParam, lParam);
}

// A search's progress dialog runs until its worker reports.
plat::ui::ModalStep untilDone() {
    return [](HWND dialog) {
        for (int i = 0; i < 10000 && IsWindow(dialog) && IsWindowVisible(dialog); ++i) {
            (void)ui::pump(dialog);
            Sleep(1);
        }
    };
}

class ConfigurationPage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CoreInitialize(GetModuleHandleW(nullptr)));
        namespace fs = std::filesystem;
        const fs::path folder = plat::hostPath(WTEXT("C:\\setup"));
        fs::create_directories(folder);
        fs::copy_file(M714E_PS_PPD, folder / "CVM714E.PPD", fs::copy_options::overwrite_existing);
        DRIVER_INFO_3W info{};
        info.cVersion = 3;
        info.pName = const_cast<LPWSTR>(kDriver);
        info.pEnvironment = const_cast<LPWSTR>(WTEXT("Windows x64"));
        info.pDriverPath = const_cast<LPWSTR>(WTEXT("C:\\setup\\pscript5.dll"));
        info.pDataFile = const_cast<LPWSTR>(WTEXT("C:\\setup\\CVM714E.PPD"));
        info.pConfigFile = const_cast<LPWSTR>(WTEXT("C:\\setup\\pscoreui.dll"));
        ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
        PRINTER_INFO_2W p{};
        p.pPrinterName = const_cast<LPWSTR>(WTEXT("Config Printer"));
        p.pPortName = const_cast<LPWSTR>(WTEXT("IP_192.0.2.10"));
        p.pDriverName = const_cast<LPWSTR>(kDriver);
        printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
        ASSERT_NE(printer, nullptr) << GetLastError();
        values = new PrinterDataValue(printer);
        ASSERT_TRUE(values->SetCapabilityBits(kCapabilities));
        ASSERT_TRUE(plat::net::registerSimulatedAgent(kDevice, g_device->agentPort()));
        // The installed options as the installer left them.
        const char installed[] = "CVDuplexOption\0False\0\nCVPaperTrayConfiguration\0None\0\nCVHardDisk\0False\0\n";
        DWORD size = sizeof installed;
        ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(WTEXT("FeatureKeyword")), REG_BINARY,
                                  reinterpret_cast<BYTE*>(const_cast<char*>(installed)), size), ERROR_SUCCESS);
        ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(WTEXT("FeatureKeywordSize")), REG_DWORD,
                                  reinterpret_cast<BYTE*>(&size), sizeof size), ERROR_SUCCESS);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = sheetProc;
        wc.lpszClassName = WTEXT("ConfigSheet");
        (void)RegisterClassExW(&wc);
        parent = CreateWindowExW(0, WTEXT("ConfigSheet"), WTEXT("Sheet"), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
        g_changed = 0;
        plat::ui::clearMessageBoxCalls();
    }
    void TearDown() override {
        if (page) DestroyWindow(page);
        if (parent) DestroyWindow(parent);
        UnregisterClassW(WTEXT("ConfigSheet"), nullptr);
        (void)RegDeleteTreeW(HKEY_CLASSES_ROOT, WTEXT("CLSID\\{F2A5AEC9-686E-4C95-BD6D-DD58DD40E3A7}"));
        delete values;
        if (printer) {
            DeletePrinter(printer);
            ClosePrinter(printer);
        }
        plat::ui::clearMessageBoxCalls();
        CoreTerminate();
    }
    void registerTool() {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, WTEXT("CLSID\\{F2A5AEC9-686E-4C95-BD6D-DD58DD40E3A7}\\InprocServer32"), 0,
                                  nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const WCHAR module[] = WTEXT("jobacct.dll");
        ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(module), sizeof module), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    void open() {
        param = {};
        param.cbSize = sizeof param;
        param.hPrinter = printer;
        const int id = ConfigurationTemplateFor(values);
        ASSERT_EQ(id, 10115);
        PROPSHEETPAGEW psp{};
        psp.dwSize = sizeof psp;
        psp.lParam = reinterpret_cast<LPARAM>(&param);
        page = CreateDialogParamW(GetModelModule(), MAKEINTRESOURCEW(id), parent, ConfigurationPageProc, LPARAM(&psp));
        ASSERT_NE(page, nullptr);
        // As the sheet does with the page it shows.
        EnableWindow(page, TRUE);
        ShowWindow(page, SW_SHOW);
        g_changed = 0;
    }
    void apply() {
        NMHDR n{page, 0, UINT(PSN_APPLY)};
        SendMessageW(page, WM_NOTIFY, 0, LPARAM(&n));
    }
    HWND item(int id) { return GetDlgItem(page, id); }
    std::string installed() {
        DWORD size = 0, type = 0, got = 0;
        if (GetPrinterDataW(printer, const_cast<LPWSTR>(WTEXT("FeatureKeywordSize")), &type, reinterpret_cast<BYTE*>(&size),
                            sizeof size, &got) != ERROR_SUCCESS)
            return "<none>";
        std::string data(size, '\0');
        if (GetPrinterDataW(printer, const_cast<LPWSTR>(WTEXT("FeatureKeyword")), &type, reinterpret_cast<BYTE*>(data.data()),
                            size, &got) != ERROR_SUCCESS)
            return "<none>";
        return data;
    }

    HANDLE printer = nullptr;
    PrinterDataValue* values = nullptr;
    OEMUIPSPARAM param{};
    HWND parent = nullptr;
    HWND page = nullptr;
};

TEST_F(ConfigurationPage, HighSpeedPrintingAndTheAccountTool) {
    registerTool();
    struct Case {
        bool toolOn;       // the tool in use when the page opens
        int click;         // the box the user clicks
        UINT text;         // the box's string
        bool highSpeedOn;  // the High Speed box afterwards
    };
    const Case cases[] = {
        {true, kHighSpeed, 23153, false},  // the tool in use blocks High Speed Printing
        {false, kUseTool, 23304, false},   // the tool switched on turns it off
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(values->SetFunctionEnabled(0x2, 1, k.toolOn, 1));
        ASSERT_TRUE(values->SetPSFeaturesDisabled(0, !k.toolOn));
        ASSERT_TRUE(values->SetDword(WTEXT("OEMJobAccountStatus"), 1, 1)) << "job control on: the tool can be chosen";
        plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
        open();
        EXPECT_EQ(ui::checkOf(item(kUseTool)), UINT(k.toolOn ? BST_CHECKED : BST_UNCHECKED));
        ASSERT_TRUE(ui::click(item(k.click)));
        const auto shown = plat::ui::messageBoxCalls();
        ASSERT_EQ(shown.size(), 1u);
        WCHAR expected[512] = {};
        ASSERT_GT(LoadStringW(GetModelModule(), k.text, expected, 512), 0);
        EXPECT_EQ(shown[0].text, std::u16string(reinterpret_cast<const char16_t*>(expected)));
        EXPECT_EQ(ui::checkOf(item(kHighSpeed)) == BST_CHECKED, k.highSpeedOn);
        apply();
        EXPECT_FALSE(values->IsPSFeaturesDisabled(0)) << "High Speed Printing is stored off";
        DestroyWindow(page);
        page = nullptr;
    }
}

TEST_F(ConfigurationPage, GetInformationRewritesTheInstalledOptions) {
    open();
    EXPECT_EQ(ui::textOf(item(kAddress)), u"");
    plat::ui::ScriptedModalSteps steps({untilDone(), untilDone()});
    ASSERT_TRUE(ui::click(item(kGetInformation)));
    EXPECT_EQ(ui::textOf(item(kAddress)), u"192.0.2.10");
    EXPECT_EQ(ui::checkOf(item(kStatusLink)), UINT(BST_CHECKED)) << "the device answered: the status link goes on";
    EXPECT_EQ(g_changed, 1);
    apply();
    static const char kExpected[] = "CVDuplexOption\0True\0\nCVPaperTrayConfiguration\0" "1TrayModule\0\nCVHardDisk\0True\0\n";
    const std::string expected(kExpected, sizeof kExpected);
    EXPECT_EQ(installed(), expected) << "only the stored keywords the device reported";
    WCHAR address[64] = {};
    DWORD size = sizeof address;
    ASSERT_TRUE(values->GetNetAddress(address, &size));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(address)), u"192.0.2.10");
}

TEST_F(ConfigurationPage, StatusLinkReadsTheDeviceAndUnchecksWhenItIsSilent) {
    struct Case {
        bool stopped;
        UINT check;
        const char16_t* address;
    };
    const Case cases[] = {{false, BST_CHECKED, u"192.0.2.10"}, {true, BST_UNCHECKED, u""}};
    for (const Case& k : cases) {
        ASSERT_TRUE(values->SetFunctionEnabled(0x4, 1, FALSE, 1));
        open();
        // With the agent silent the library offers its search, which the user cancels.
        const plat::ui::ModalStep step = [&k](HWND dialog) {
            for (int i = 0; i < 10000 && IsWindow(dialog) && IsWindowVisible(dialog); ++i) {
                if (k.stopped)
                    if (HWND cancel = ui::sheetButton(dialog, PSBTN_CANCEL); cancel && ui::click(cancel)) break;
                (void)ui::pump(dialog);
                Sleep(1);
            }
        };
        plat::ui::ScriptedModalSteps steps({step, step, step, step});
        plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
        if (k.stopped) g_device->pauseAgent(true);
        ASSERT_TRUE(ui::click(item(kStatusLink)));
        if (k.stopped) g_device->pauseAgent(false);
        EXPECT_EQ(ui::checkOf(item(kStatusLink)), k.check);
        EXPECT_EQ(ui::textOf(item(kAddress)), k.address);
        DestroyWindow(page);
        page = nullptr;
    }
}

}  // namespace
