// WiaScanDriver: wiascan's one driver object, the still-image driver (IStiUSD) and the WIA
// mini-driver (IWiaMiniDrv) of one device instance on one object, aggregatable, with a
// non-delegating IUnknown that owns the count. The port, the device lock, the device's button
// events and the still-image escape live here; the command set is UsbScanTransport's.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>

#include "rasterlib.h"
#include "stiusd.h"
#include "usb_scan_transport.h"
#include "wiamindr.h"

namespace wiascan {

// {23ADD7A4-F359-4150-8D34-98CE55882700}
constexpr CLSID kWiaScanClsid = {0x23ADD7A4, 0xF359, 0x4150, {0x8D, 0x34, 0x98, 0xCE, 0x55, 0x88, 0x27, 0x00}};

// The still-image escape that runs one command block through the driver.
constexpr STI_RAW_CONTROL_CODE kEscapeCommandBlock = 0x3000;

// The module's instance, for its texts; set when the module is attached.
void SetModuleInstance(HINSTANCE instance);

class ColourMatch;

constexpr int kCapabilityCount = 7;  // six events, then the one command

// The settings under the device key's DeviceData subkey.
struct DeviceSettings {
    WCHAR privateProfile[520] = {};
    LONG maxRequestBytes = 65534;
    LONG monoScanMode = 1;
    bool hardwareGrayscale = false;
    bool monoBitReverse = true;
    bool convertToSrgb = true;
};

class WiaScanDriver : public IStiUSD, public IWiaMiniDrv {
public:
    // outer: the aggregating object, or none.
    explicit WiaScanDriver(IUnknown* outer);
    IUnknown* nonDelegating() { return &inner_; }

    // IUnknown, through the controlling unknown.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return outer_->QueryInterface(riid, ppv); }
    STDMETHODIMP_(ULONG) AddRef() override { return outer_->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return outer_->Release(); }

    // IStiUSD
    STDMETHODIMP Initialize(PSTIDEVICECONTROL control, DWORD version, HKEY parametersKey) override;
    STDMETHODIMP GetCapabilities(PSTI_USD_CAPS caps) override;
    STDMETHODIMP GetStatus(PSTI_DEVICE_STATUS status) override;
    STDMETHODIMP DeviceReset() override;
    STDMETHODIMP Diagnostic(LPDIAG diag) override;
    STDMETHODIMP Escape(STI_RAW_CONTROL_CODE code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                        LPDWORD actual) override;
    STDMETHODIMP GetLastError(LPDWORD error) override;
    STDMETHODIMP LockDevice() override;
    STDMETHODIMP UnLockDevice() override;
    STDMETHODIMP RawReadData(LPVOID buffer, LPDWORD count, LPOVERLAPPED overlapped) override;
    STDMETHODIMP RawWriteData(LPVOID buffer, DWORD count, LPOVERLAPPED overlapped) override;
    STDMETHODIMP RawReadCommand(LPVOID, LPDWORD, LPOVERLAPPED) override { return E_NOTIMPL; }
    STDMETHODIMP RawWriteCommand(LPVOID, DWORD, LPOVERLAPPED) override { return E_NOTIMPL; }
    STDMETHODIMP SetNotificationHandle(HANDLE event) override;
    STDMETHODIMP GetNotificationData(LPSTINOTIFY notify) override;
    STDMETHODIMP GetLastErrorInfo(STI_ERROR_INFO* info) override;

    // IWiaMiniDrv
    STDMETHODIMP drvInitializeWia(BYTE* context, LONG flags, BSTR deviceId, BSTR rootName, IUnknown* stiDevice,
                                  IUnknown* outer, IWiaDrvItem** root, IUnknown** inner, LONG* error) override;
    STDMETHODIMP drvAcquireItemData(BYTE* context, LONG flags, PMINIDRV_TRANSFER_CONTEXT transfer,
                                    LONG* error) override;
    STDMETHODIMP drvInitItemProperties(BYTE* context, LONG flags, LONG* error) override;
    STDMETHODIMP drvValidateItemProperties(BYTE* context, LONG flags, ULONG count, const PROPSPEC* which,
                                           LONG* error) override;
    STDMETHODIMP drvWriteItemProperties(BYTE* context, LONG flags, PMINIDRV_TRANSFER_CONTEXT transfer,
                                        LONG* error) override;
    STDMETHODIMP drvReadItemProperties(BYTE* context, LONG flags, ULONG count, const PROPSPEC* which,
                                       LONG* error) override;
    STDMETHODIMP drvLockWiaDevice(BYTE* context, LONG flags, LONG* error) override;
    STDMETHODIMP drvUnLockWiaDevice(BYTE* context, LONG flags, LONG* error) override;
    STDMETHODIMP drvAnalyzeItem(BYTE* context, LONG flags, LONG* error) override;
    STDMETHODIMP drvGetDeviceErrorStr(LONG flags, LONG deviceError, LPOLESTR* text, LONG* error) override;
    STDMETHODIMP drvDeviceCommand(BYTE* context, LONG flags, const GUID* command, IWiaDrvItem** item,
                                  LONG* error) override;
    STDMETHODIMP drvGetCapabilities(BYTE* context, LONG flags, LONG* count, WIA_DEV_CAP_DRV** caps,
                                    LONG* error) override;
    STDMETHODIMP drvDeleteItem(BYTE* context, LONG flags, LONG* error) override;
    STDMETHODIMP drvFreeDrvItemContext(LONG flags, BYTE* itemContext, LONG* error) override;
    STDMETHODIMP drvGetWiaFormatInfo(BYTE* context, LONG flags, LONG* count, WIA_FORMAT_INFO** info,
                                     LONG* error) override;
    STDMETHODIMP drvNotifyPnpEvent(const GUID* event, BSTR deviceId, ULONG reserved) override;
    STDMETHODIMP drvUnInitializeWia(BYTE* context) override;

    const DeviceSettings& settings() const { return settings_; }
    UsbScanTransport* transport() { return transport_.get(); }

protected:
    // The last Release of the non-delegating unknown destroys the object.
    virtual ~WiaScanDriver();

private:
    // The non-delegating unknown: the object's own count and interfaces.
    class Inner : public IUnknown {
    public:
        explicit Inner(WiaScanDriver& d) : driver(d) {}
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
        STDMETHODIMP_(ULONG) AddRef() override;
        STDMETHODIMP_(ULONG) Release() override;
        WiaScanDriver& driver;
    };

    void readSettings(HKEY key);
    // The localised strings file: the module's path with its extension replaced by the user's
    // abbreviated language name, when that file opens; else empty.
    void findLocaleFile();
    // Text id in task memory (510 bytes): the module's string, or the locale file's for it.
    HRESULT loadText(UINT id, LPOLESTR* text) const;
    HRESULT buildCapabilities();
    // The item operations over the tree (wia_items.cpp).
    HRESULT initRootProperties(BYTE* context);
    HRESULT initFlatbedProperties(BYTE* context);
    HRESULT validateRoot(BYTE* context);
    HRESULT validateFlatbed(BYTE* context, WIA_PROPERTY_CONTEXT& changes);
    HRESULT validateScanRect(BYTE* context, WIA_PROPERTY_CONTEXT& changes, bool clip);
    HRESULT updateItemSize(BYTE* context);
    WString flatbedName() const;
    // The acquisition (wia_acquire.cpp): rasterlib's steps bound by ordinal once, and one page
    // of the transfer; inPage tells a failure inside the page from one of its set-up.
    HRESULT bindRasterLibrary();
    HRESULT acquirePage(BYTE* context, PMINIDRV_TRANSFER_CONTEXT transfer, ColourMatch& matching, bool previewScan,
                        bool& inPage);
    // Ends the armed interrupt wait (the event pipe's cancel, its completion awaited).
    void cancelInterruptWait();

    std::atomic<LONG> refs_{1};
    Inner inner_{*this};
    IUnknown* outer_;
    DWORD lastPortError_ = 0;
    DWORD lockTimeout_ = 1000;
    bool locked_ = false;
    HANDLE interrupt_ = nullptr;
    OVERLAPPED interruptWait_{};
    BYTE packet_[8] = {};
    GUID lastEvent_{};
    IStiDevice* stiDevice_ = nullptr;  // not counted: the device that aggregates this driver
    std::atomic<LONG> initCount_{0};
    std::unique_ptr<UsbScanTransport> transport_;
    DeviceSettings settings_;
    HKEY deviceData_ = nullptr;
    HANDLE deviceMutex_ = nullptr;
    HANDLE lockMutex_ = nullptr;
    WCHAR localeFile_[520] = {};
    IWiaDrvItem* rootItem_ = nullptr;
    WString rootName_;
    DeviceInfo deviceInfo_;
    bool deviceInfoRead_ = false;
    bool feederSelected_ = false;
    bool capabilitiesBuilt_ = false;
    GUID capabilityGuids_[kCapabilityCount] = {};
    struct RasterSteps {
        HMODULE library = nullptr;
        PFN_rst_Call call = nullptr;
        PFN_rst_RGB24toGrayscale toGray = nullptr;
        PFN_rst_lut lut = nullptr;
    } rst_;
    WIA_DEV_CAP_DRV capabilities_[kCapabilityCount] = {};
};

}  // namespace wiascan
