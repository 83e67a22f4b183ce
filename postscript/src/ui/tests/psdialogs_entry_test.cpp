// psdialogs as the PostScript driver reaches it: loaded by file name, its class object asked by
// DllGetClassObject, the plug-in object asked for IPrintOemUI2, then its operations.
#include <windows.h>
#include <objbase.h>

#include <prcomoem.h>

#include <gtest/gtest.h>

#include <winspool.h>
#include <winddiui.h>
#include <cstddef>

#include "plat_ui.h"
#include "psdriver/core_ui.h"
#include "plat_ui_testing.h"
#include "test_command.h"
#include "test_files.h"
#include "win/plat.h"
#include "wtext.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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

namespace {

struct AddedGroup {
    COMPROPSHEETUI* ui = nullptr;
    int calls = 0;
};
AddedGroup g_added;

LONG_PTR CALLBACK recordingSheet(HANDLE, UINT function, LPARAM a, LPARAM) {
    if (function != CPSFUNC_ADD_PCOMPROPSHEETUIW) return 0;
    ++g_added.calls;
    g_added.ui = reinterpret_cast<COMPROPSHEETUI*>(a);
    return 0x77;
}

std::string narrow(const WCHAR* w) {
    std::string s;
    for (; w && *w; ++w) s += char(*w);
    return s;
}

// The events the plug-in asks the engine for, into filters of several sizes: those that fit in
// its order, the needed count always 7; an event it does not handle answers 0; a printer whose
// plug-in features are off answers nothing (E_NOTIMPL, 0).
TEST_F(Entry, DocumentEventsFilterAndFeaturesOff) {
    const std::vector<DWORD> order = {1, 2, 5, 13, 3, 4, 10};
    for (const UINT room : {0u, 5u, 7u, 9u}) {
        SCOPED_TRACE(room);
        std::vector<BYTE> buffer(offsetof(DOCEVENT_FILTER, aDocEventCall) + (room ? room : 1) * sizeof(DWORD), 0xEE);
        auto* filter = reinterpret_cast<DOCEVENT_FILTER*>(buffer.data());
        filter->cbSize = UINT(buffer.size());
        filter->cElementsAllocated = room;
        INT answer = 0;
        ASSERT_EQ(plugin->DocumentEvent(nullptr, nullptr, DOCUMENTEVENT_QUERYFILTER, 0, nullptr, ULONG(buffer.size()), filter,
                                        &answer),
                  S_OK);
        EXPECT_EQ(answer, DOCUMENTEVENT_SUCCESS);
        const UINT written = room < 7 ? room : 7;
        EXPECT_EQ(filter->cElementsReturned, written);
        EXPECT_EQ(filter->cElementsNeeded, 7u);
        EXPECT_EQ(std::vector<DWORD>(filter->aDocEventCall, filter->aDocEventCall + written),
                  std::vector<DWORD>(order.begin(), order.begin() + written));
        if (room > 7) {
            EXPECT_EQ(filter->aDocEventCall[7], 0xEEEEEEEEu) << "nothing past the events";
        }
    }
    INT answer = 5;
    EXPECT_EQ(plugin->DocumentEvent(nullptr, nullptr, DOCUMENTEVENT_ENDPAGE, 0, nullptr, 0, nullptr, &answer), S_OK);
    EXPECT_EQ(answer, DOCUMENTEVENT_UNSUPPORTED);

    DRIVER_INFO_3W driver{};
    driver.cVersion = 3;
    driver.pName = const_cast<LPWSTR>(WTEXT("Corvane M714e PS"));
    driver.pEnvironment = const_cast<LPWSTR>(WTEXT("Windows x64"));
    driver.pDriverPath = const_cast<LPWSTR>(WTEXT("C:\\setup\\pscript5.dll"));
    driver.pDataFile = const_cast<LPWSTR>(WTEXT("C:\\setup\\CVM714E.PPD"));
    driver.pConfigFile = const_cast<LPWSTR>(WTEXT("C:\\setup\\pscoreui.dll"));
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver)));
    PRINTER_INFO_2W p{};
    p.pPrinterName = const_cast<LPWSTR>(WTEXT("Events Printer"));
    p.pPortName = const_cast<LPWSTR>(WTEXT("USB001"));
    p.pDriverName = const_cast<LPWSTR>(WTEXT("Corvane M714e PS"));
    HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
    ASSERT_NE(printer, nullptr);
    const DWORD off = 1;
    ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(WTEXT("OEMDisablePSFeatures")), REG_DWORD,
                              reinterpret_cast<BYTE*>(const_cast<DWORD*>(&off)), sizeof off),
              DWORD(ERROR_SUCCESS));
    DOCEVENT_CREATEDCPRE pre{};
    answer = 5;
    EXPECT_EQ(plugin->DocumentEvent(printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre, 0, nullptr, &answer),
              E_NOTIMPL);
    EXPECT_EQ(answer, 0);
    DeletePrinter(printer);
    ClosePrinter(printer);
}

// The document sheet as the core sets it up: CommonUIProp's two calls, then the sheet's INIT,
// the tree's callback for the changes a person makes, and DESTROY; on a spooler printer of the
// M714e's own description, the core's interface over it.
TEST_F(Entry, TheDocumentSheetAddsTheAdvancedTree) {
    DRIVER_INFO_3W driver{};
    driver.cVersion = 3;
    driver.pName = const_cast<LPWSTR>(WTEXT("Corvane M714e PS"));
    driver.pEnvironment = const_cast<LPWSTR>(WTEXT("Windows x64"));
    driver.pDriverPath = const_cast<LPWSTR>(WTEXT("C:\\setup\\pscript5.dll"));
    driver.pDataFile = const_cast<LPWSTR>(WTEXT("C:\\setup\\CVM714E.PPD"));
    driver.pConfigFile = const_cast<LPWSTR>(WTEXT("C:\\setup\\pscoreui.dll"));
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver)));
    PRINTER_INFO_2W p{};
    p.pPrinterName = const_cast<LPWSTR>(WTEXT("Sheet Printer"));
    p.pPortName = const_cast<LPWSTR>(WTEXT("USB001"));
    p.pDriverName = const_cast<LPWSTR>(WTEXT("Corvane M714e PS"));
    HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
    ASSERT_NE(printer, nullptr);
    const std::string text = m714e::test::slurp(M714E_PS_PPD);
    IPrintCoreUI2* core = plat::ppd::createCoreUi(*plat::ppd::readPpd(text));
    ASSERT_EQ(plugin->PublishDriverInterface(core), S_OK);

    OEMCUIPPARAM common{};
    common.cbSize = sizeof common;
    common.hOEMHeap = GetProcessHeap();
    ASSERT_EQ(plugin->CommonUIProp(OEMCUIP_DOCPROP, &common), S_OK);
    EXPECT_NE(common.OEMCUIPCallback, nullptr);
    EXPECT_EQ(common.cOEMOptItems, 0u);
    OPTITEM none[1] = {};
    common.pOEMOptItems = none;
    EXPECT_EQ(plugin->CommonUIProp(OEMCUIP_DOCPROP, &common), S_OK);

    std::vector<BYTE> devmode(sizeof(DEVMODEW) + 328, 0);
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = 328;
    dm->dmCopies = 1;
    dm->dmColor = 2;
    dm->dmFields = DM_COPIES | DM_COLOR;
    OEMDMPARAM defaults{};
    defaults.cbSize = sizeof defaults;
    defaults.hPrinter = printer;
    defaults.pPublicDMOut = dm;
    defaults.pOEMDMOut = devmode.data() + sizeof(DEVMODEW);
    defaults.cbBufSize = 328;
    (void)plugin->DevMode(OEMDM_DEFAULT, &defaults);

    OEMUIPSPARAM sheet{};
    sheet.cbSize = sizeof sheet;
    sheet.hPrinter = printer;
    sheet.hOEMHeap = GetProcessHeap();
    sheet.pPublicDM = dm;
    sheet.pOEMDM = devmode.data() + sizeof(DEVMODEW);
    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof info;
    info.Reason = PROPSHEETUI_REASON_INIT;
    info.hComPropSheet = reinterpret_cast<HANDLE>(0x1234);
    info.pfnComPropSheet = recordingSheet;
    info.lParamInit = LPARAM(&sheet);
    g_added = {};
    ASSERT_EQ(plugin->DocumentPropertySheets(&info, 0), S_OK);
    EXPECT_EQ(info.Result, 1u);
    ASSERT_EQ(g_added.calls, 1);
    COMPROPSHEETUI* ui = g_added.ui;
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->Flags, CPSUIF_ABOUT_CALLBACK | CPSUIF_UPDATE_PERMISSION);
    EXPECT_EQ(narrow(ui->pOptItemName), "Corvane M714e PS Detailed Document Settings");
    ASSERT_EQ(ui->cDlgPage, 1);
    EXPECT_EQ(narrow(ui->pDlgPage->pTabName), "Advanced");
    EXPECT_EQ(ui->pDlgPage->DlgTemplateID, DP_STD_TREEVIEWPAGE);
    EXPECT_EQ(ui->IconID, 64082u);
    ASSERT_GT(ui->cOptItem, 20);

    // A person picks two staples and three copies in the tree.
    // An item by its keyword: the plug-in's record behind UserData holds its size, then the keyword.
    auto item = [&](const char* keyword) -> OPTITEM* {
        for (WORD i = 0; i < ui->cOptItem; ++i) {
            const auto* data = reinterpret_cast<const char* const*>(ui->pOptItem[i].UserData + sizeof(DWORD) * 2);
            if (ui->pOptItem[i].UserData && std::strcmp(*data, keyword) == 0) return &ui->pOptItem[i];
        }
        return nullptr;
    };
    auto change = [&](OPTITEM* it, LONG sel) {
        const LONG old = it->Sel;
        it->Sel = sel;
        CPSUICBPARAM cb{};
        cb.cbSize = sizeof cb;
        cb.Reason = CPSUICB_REASON_SEL_CHANGED;
        cb.pOptItem = ui->pOptItem;
        cb.cOptItem = ui->cOptItem;
        cb.pCurItem = it;
        cb.OldSel = old;
        cb.UserData = ui->UserData;
        return ui->pfnCallBack(&cb);
    };
    OPTITEM* staple = item("TZStaple");
    ASSERT_NE(staple, nullptr);
    EXPECT_EQ(narrow(staple->pName), "Stapling");
    EXPECT_EQ(change(staple, 3), CPSUICB_ACTION_OPTIF_CHANGED);
    char options[256] = {};
    DWORD needed = 0;
    const char request[] = "CVStaple\0";
    ASSERT_EQ(core->GetOptions(nullptr, 0, request, sizeof request, options, sizeof options, &needed), S_OK);
    EXPECT_STREQ(options + std::strlen(options) + 1, "2Staples") << "the choice reached the core in the description's names";
    OPTITEM* copies = item("#Copies");
    ASSERT_NE(copies, nullptr);
    EXPECT_EQ(change(copies, 3), CPSUICB_ACTION_OPTIF_CHANGED);
    EXPECT_EQ(dm->dmCopies, 3);

    info.Reason = PROPSHEETUI_REASON_DESTROY;
    EXPECT_EQ(plugin->DocumentPropertySheets(&info, 1), S_OK);
    EXPECT_EQ(sheet.pOEMUserData, nullptr);
    core->Release();
    DeletePrinter(printer);
    ClosePrinter(printer);
}

}  // namespace
