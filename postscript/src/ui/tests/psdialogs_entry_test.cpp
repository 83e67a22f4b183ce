// psdialogs as the PostScript driver reaches it: loaded by file name, its class object asked by
// DllGetClassObject, the plug-in object asked for IPrintOemUI2, then its operations.
#include <windows.h>
#include <objbase.h>

#include <prcomoem.h>

#include <gtest/gtest.h>

#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "test_command.h"
#include "test_files.h"
#include "win/plat.h"
#include "wtext.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace {

typedef HRESULT(STDAPICALLTYPE* GetClassObjectFn)(REFCLSID, REFIID, void**);
typedef HRESULT(STDAPICALLTYPE* CanUnloadFn)();

class Entry : public ::testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryW(WTEXT("psdialogs.dll"));
        ASSERT_NE(module, nullptr) << GetLastError();
        getClass = reinterpret_cast<GetClassObjectFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
        canUnload = reinterpret_cast<CanUnloadFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
        ASSERT_TRUE(getClass && canUnload);
        IClassFactory* factory = nullptr;
        ASSERT_EQ(getClass(CLSID_OEMUI, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI2, reinterpret_cast<void**>(&plugin)), S_OK);
        EXPECT_EQ(factory->Release(), 0u) << "the caller held the factory's only reference";
    }
    void TearDown() override {
        if (plugin) {
            EXPECT_EQ(plugin->Release(), 0u);
        }
        if (module) FreeLibrary(module);
    }
    HMODULE module = nullptr;
    GetClassObjectFn getClass = nullptr;
    CanUnloadFn canUnload = nullptr;
    IPrintOemUI2* plugin = nullptr;
};

TEST_F(Entry, ServesOnlyTheUserInterfaceClass) {
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(getClass(CLSID_OEMRENDER, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClass(CLSID_OEMUI, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    IUnknown* outer = reinterpret_cast<IUnknown*>(plugin);
    EXPECT_EQ(factory->CreateInstance(outer, IID_IPrintOemUI2, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IPrintCoreUI2, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(canUnload(), S_OK);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(canUnload(), S_FALSE);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(canUnload(), S_OK);
    factory->Release();
    IPrintOemUI* first = nullptr;
    ASSERT_EQ(plugin->QueryInterface(IID_IPrintOemUI, reinterpret_cast<void**>(&first)), S_OK);
    EXPECT_EQ(first->Release(), 1u);
}

TEST_F(Entry, GetInfoAnswersSignatureVersionAndInterface) {
    struct Case {
        DWORD mode;
        DWORD size;
        bool buffer;
        HRESULT hr;
        DWORD error;
        DWORD needed;
        const char* value;
    };
    const Case cases[] = {
        {OEMGI_GETSIGNATURE, 4, true, S_OK, 0, 4, "DFBF"},
        {OEMGI_GETVERSION, 4, true, S_OK, 0, 4, "0140"},
        {OEMGI_GETINTERFACEVERSION, 8, true, S_OK, 0, 4, "\x00\x00\x01\x00"},
        {OEMGI_GETSIGNATURE, 3, true, E_FAIL, ERROR_INSUFFICIENT_BUFFER, 4, nullptr},
        {OEMGI_GETSIGNATURE, 4, false, E_FAIL, ERROR_INSUFFICIENT_BUFFER, 4, nullptr},
        {4, 4, true, E_FAIL, ERROR_INVALID_PARAMETER, 0, nullptr},
    };
    for (const Case& c : cases) {
        BYTE buffer[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        DWORD needed = 99;
        SetLastError(0);
        EXPECT_EQ(plugin->GetInfo(c.mode, c.buffer ? buffer : nullptr, c.size, &needed), c.hr) << c.mode << "/" << c.size;
        if (c.error) {
            EXPECT_EQ(GetLastError(), c.error) << c.mode << "/" << c.size;
        }
        EXPECT_EQ(needed, c.needed) << c.mode << "/" << c.size;
        if (c.value) {
            EXPECT_EQ(std::memcmp(buffer, c.value, 4), 0) << c.mode;
        } else {
            EXPECT_EQ(buffer[0], 0xEE) << "nothing written";
        }
    }
}

TEST_F(Entry, DevModeSizeAndMergeThroughTheDriverRequest) {
    OEMDMPARAM param{};
    param.cbSize = sizeof param;
    EXPECT_EQ(plugin->DevMode(OEMDM_SIZE, &param), S_OK);
    EXPECT_EQ(param.cbBufSize, 328u);
    EXPECT_EQ(plugin->DevMode(5, &param), E_FAIL);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(plugin->DevMode(OEMDM_SIZE, nullptr), E_FAIL);
    // Merge of one block into another: a block the input cannot name keeps the output's value.
    BYTE in[328] = {}, out[328] = {};
    const DWORD size = 328;
    for (BYTE* b : {in, out}) {
        std::memcpy(b, &size, 4);
        std::memcpy(b + 4, "DFBF0140", 8);
    }
    in[176] = 7;
    out[176] = 2;
    in[214] = 3;
    param.pOEMDMIn = in;
    param.pOEMDMOut = out;
    param.cbBufSize = 328;
    EXPECT_EQ(plugin->DevMode(OEMDM_MERGE, &param), S_OK);
    EXPECT_EQ(out[176], 2);
    EXPECT_EQ(out[214], 3);
    // A foreign block converts into the defaults.
    std::memcpy(in + 4, "XXXX", 4);
    EXPECT_EQ(plugin->DevMode(OEMDM_CONVERT, &param), S_OK);
    EXPECT_EQ(out[214], 0);
    EXPECT_EQ(std::memcmp(out + 4, "DFBF0140", 8), 0);
}

TEST_F(Entry, CapabilitiesStandardUiAndTheSheetsOfALaterBuild) {
    DWORD result = 1234;
    EXPECT_EQ(plugin->DeviceCapabilities(nullptr, nullptr, nullptr, 29 /* DC_MEDIAREADY */, nullptr, nullptr, nullptr, 5,
                                         &result),
              E_NOTIMPL);
    EXPECT_EQ(plugin->DeviceCapabilities(nullptr, nullptr, nullptr, 2 /* DC_PAPERS */, nullptr, nullptr, nullptr, 5, &result),
              S_OK);
    EXPECT_EQ(result, 1234u) << "the core's result stays";
    EXPECT_EQ(plugin->HideStandardUI(OEMCUIP_DOCPROP), S_OK);
    EXPECT_EQ(plugin->HideStandardUI(OEMCUIP_PRNPROP), E_NOTIMPL);
    EXPECT_EQ(plugin->PublishDriverInterface(nullptr), E_FAIL);
    INT answer = 5;
    EXPECT_EQ(plugin->DocumentEvent(nullptr, nullptr, 0, 0, nullptr, 0, nullptr, &answer), E_NOTIMPL);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(plugin->DocumentPropertySheets(nullptr, 0), E_FAIL) << "no sheet to set up";
    EXPECT_EQ(plugin->QueryColorProfile(nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr), E_NOTIMPL);
}

// A core driver that hands the plug-in its IPrintCoreUI2: the plug-in only keeps and releases it.
class HandedCore final : public IUnknown {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IPrintCoreUI2)) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = this;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++refs); }
    STDMETHODIMP_(ULONG) Release() override { return ULONG(--refs); }
    LONG refs = 1;
};

// A driver that never asked for IPrintOemUI2, or gave no interface of its own, gets no items of
// the plug-in and a warning in the resource module's words, drawn and judged by the picture
// check; a driver that did both is not warned.
TEST_F(Entry, ADriverTooOldForThePluginsItemsIsWarned) {
    const std::string expected =
        "The printer driver is not operating correctly due to incompatibility problem in the driver. \n"
        "Contact the service center for details.";
    const struct {
        const char* what;
        const IID* asked;
        bool handsCore;
        bool warned;
    } cases[] = {{"first interface only", &IID_IPrintOemUI, false, true},
                 {"second interface, no core", &IID_IPrintOemUI2, false, true},
                 {"first interface with a core", &IID_IPrintOemUI, true, true},
                 {"second interface with a core", &IID_IPrintOemUI2, true, false}};
    // The machine's screen face, so that the box's texts have their ink.
    const std::filesystem::path fonts = plat::hostPath(u"C:\\Windows\\Fonts"), out = plat::hostPath(u"C:\\warning_pictures");
    std::filesystem::create_directories(fonts);
    std::filesystem::create_directories(out);
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", fonts / "DejaVuSans.ttf",
                               std::filesystem::copy_options::overwrite_existing);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IClassFactory* factory = nullptr;
        ASSERT_EQ(getClass(CLSID_OEMUI, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
        IPrintOemUI* driverSide = nullptr;
        ASSERT_EQ(factory->CreateInstance(nullptr, *c.asked, reinterpret_cast<void**>(&driverSide)), S_OK);
        factory->Release();
        HandedCore core;
        if (c.handsCore) {
            EXPECT_EQ(driverSide->PublishDriverInterface(&core), S_OK);
        }
        const std::string image = (out / (std::string(c.what) + ".png")).string();
        const std::string manifest = image.substr(0, image.size() - 4) + ".json";
        plat::ui::ScriptedModalSteps steps({[&](HWND box) {
            EXPECT_TRUE(plat::ui::testing::writePictureManifest(box, image, manifest));
            const auto checked = m714e::test::runCommand(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " --labelled '" +
                                                         manifest + "'");
            EXPECT_EQ(checked.out, "ok\n") << checked.err;
            EXPECT_TRUE(plat::ui::testing::click(GetDlgItem(box, IDOK)));
        }});
        plat::ui::clearMessageBoxCalls();
        OEMCUIPPARAM param{};
        param.cbSize = sizeof param;
        // A driver that can carry the items but gives no heap for the record gets none.
        EXPECT_EQ(driverSide->CommonUIProp(OEMCUIP_DOCPROP, &param), c.warned ? E_NOTIMPL : E_FAIL);
        const auto shown = plat::ui::messageBoxCalls();
        if (c.warned) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(plat::toUtf8(shown[0].text), expected);
            EXPECT_EQ(plat::toUtf8(shown[0].caption), "Warning");
            EXPECT_EQ(shown[0].type, UINT(MB_ICONWARNING));
            EXPECT_EQ(shown[0].owner, nullptr);
            EXPECT_NE(m714e::test::slurp(manifest).find("incompatibility problem"), std::string::npos);
        } else {
            EXPECT_TRUE(shown.empty());
            EXPECT_EQ(plat::ui::pendingModalSteps(), 1u) << "no box was drawn";
        }
        plat::ui::clearMessageBoxCalls();
        EXPECT_EQ(driverSide->Release(), 0u);
        EXPECT_EQ(core.refs, 1) << "the kept core interface is given back";
    }
}

}  // namespace
