// psdialogs as the PostScript driver reaches it: loaded by file name, its class object asked by
// DllGetClassObject, the plug-in object asked for IPrintOemUI2, then its operations.
#include <windows.h>
#include <objbase.h>

#include <prcomoem.h>

#include <gtest/gtest.h>

#include "wtext.h"

#include <cstring>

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
    EXPECT_EQ(plugin->DocumentPropertySheets(nullptr, 0), E_NOTIMPL);
    EXPECT_EQ(plugin->QueryColorProfile(nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr), E_NOTIMPL);
}

}  // namespace
