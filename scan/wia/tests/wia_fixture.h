// Test helper: wiascan's module as the still-image service loads it, a driver object made
// through its factory and initialised on a port with a DeviceData key, and the item tree the
// WIA service is handed with both items' properties initialised.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "plat_sti.h"
#include "plat_wia.h"
#include "sim_device.h"
#include "test_modules.h"
#include "wia_scan_driver.h"
#include "wiamindr.h"
#include "wtext.h"

namespace {

using wiascan::kWiaScanClsid;

constexpr WCHAR kPort[] = WTEXT("\\\\.\\Usbscan0");
constexpr WCHAR kDeviceKey[] = WTEXT("Software\\M714eWiaTest\\0000");

// An aggregating object that only counts its references.
struct Outer : IUnknown {
    STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    ULONG refs = 1;
};

// The module by name, its class factory, and a driver object made through it.
class Driver : public m714e::test::BoundModule {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(load(WTEXT("wiascan.dll")));
        ASSERT_NO_FATAL_FAILURE(bind(getClassObject, "DllGetClassObject"));
        ASSERT_EQ(getClassObject(kWiaScanClsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    }
    void TearDown() override {
        if (usd) usd->Release();
        if (factory) factory->Release();
        if (key) RegCloseKey(key);
        RegDeleteTreeW(HKEY_CURRENT_USER, WTEXT("Software\\M714eWiaTest"));
        device.stop();
        BoundModule::TearDown();
    }
    // A driver initialised on a port (the simulated device's, started here, unless another is
    // named) with a DeviceData key.
    void initialise(const WCHAR* port = kPort) {
        if (port == kPort) {
            ASSERT_NO_FATAL_FAILURE(device.start());
        }
        HKEY data = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kDeviceKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegCreateKeyExW(key, WTEXT("DeviceData"), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &data, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(data);
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IStiUSD, reinterpret_cast<void**>(&usd)), S_OK);
        IStiDeviceControl* control = nullptr;
        ASSERT_EQ(plat::sti::createDeviceControl(port, &control), S_OK);
        EXPECT_EQ(usd->Initialize(control, STI_VERSION_REAL, key), S_OK);
        control->Release();
    }
    LPFNGETCLASSOBJECT getClassObject = nullptr;
    IClassFactory* factory = nullptr;
    IStiUSD* usd = nullptr;
    HKEY key = nullptr;
    m714e::test::SimDevice device;
};

// The item tree the service is handed, its two items' properties as initialised, and an
// application's changes of them as the service passes them to the driver's validation.
class WiaItems : public Driver {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Driver::SetUp());
        ASSERT_NO_FATAL_FAILURE(initialise(port));
        ASSERT_EQ(usd->QueryInterface(IID_IWiaMiniDrv, reinterpret_cast<void**>(&wia)), S_OK);
        BYTE service[8] = {};
        IUnknown* inner = nullptr;
        LONG error = -1;
        BSTR name = SysAllocString(kRootName);
        const HRESULT hr = wia->drvInitializeWia(service, 0, name, name, nullptr, nullptr, &root, &inner, &error);
        SysFreeString(name);
        ASSERT_EQ(hr, S_OK);
        EXPECT_EQ(error, 0);
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->GetFirstChildItem(&flatbed), S_OK);
        rootContext = plat::wia::contextOf(root);
        flatContext = plat::wia::contextOf(flatbed);
        ASSERT_EQ(wia->drvInitItemProperties(rootContext, 0, &error), S_OK);
        ASSERT_EQ(wia->drvInitItemProperties(flatContext, 0, &error), S_OK);
    }
    void TearDown() override {
        if (flatbed) flatbed->Release();
        if (root) root->Release();
        if (wia) wia->Release();
        Driver::TearDown();
    }
    HRESULT set(BYTE* context, std::initializer_list<std::pair<PROPID, LONG>> values) {
        return plat::wia::writeLongs(context, wia, values);
    }
    HRESULT setFormat(const GUID& format, LONG tymed) { return plat::wia::writeFormat(flatContext, wia, format, tymed); }
    static LONG get(BYTE* context, PROPID id) {
        LONG value = -12345;
        EXPECT_EQ(wiasReadPropLong(context, id, &value, nullptr, TRUE), S_OK) << id;
        return value;
    }
    static plat::wia::PropertyView view(BYTE* context, PROPID id) {
        for (const auto& p : plat::wia::properties(context))
            if (p.id == id) return p;
        ADD_FAILURE() << "no property " << id;
        return {};
    }
    static constexpr WCHAR kRootName[] = WTEXT("0000\\Root");
    const WCHAR* port = kPort;  // another before SetUp for another device
    IWiaMiniDrv* wia = nullptr;
    IWiaDrvItem* root = nullptr;
    IWiaDrvItem* flatbed = nullptr;
    BYTE* rootContext = nullptr;
    BYTE* flatContext = nullptr;
};

}  // namespace
