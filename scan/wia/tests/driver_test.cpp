// The wiascan module as the still-image service loads it: its exports by ordinal, the class
// factory's refusals, aggregation, the still-image operations on the simulated device's port
// (capabilities, the escape that runs a caller's block, button events through the interrupt
// pipe) and the device lock shared with the TWAIN side.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "plat_sti.h"
#include "scan_button_event.h"
#include "sim_device.h"
#include "sti_command.h"
#include "test_command.h"
#include "test_modules.h"
#include "wia_scan_driver.h"
#include "wiamindr.h"
#include "wtext.h"

namespace {

using wiascan::kWiaScanClsid;

constexpr HRESULT kSharingViolation = HRESULT(0x80070020), kNotLocked = HRESULT(0x8007009E),
                  kNoMoreItems = HRESULT(0x80070103);
constexpr WCHAR kPort[] = WTEXT("\\\\.\\Usbscan0");
constexpr WCHAR kDeviceKey[] = WTEXT("Software\\M714eWiaTest\\0000");

std::u16string guidText(const GUID& g) {
    WCHAR text[39] = {};
    StringFromGUID2(g, text, 39);
    return text;
}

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
    // A driver initialised on the simulated device's port with a DeviceData key.
    void initialise() {
        ASSERT_NO_FATAL_FAILURE(device.start());
        HKEY data = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kDeviceKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegCreateKeyExW(key, WTEXT("DeviceData"), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &data, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(data);
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IStiUSD, reinterpret_cast<void**>(&usd)), S_OK);
        IStiDeviceControl* control = nullptr;
        ASSERT_EQ(plat::sti::createDeviceControl(kPort, &control), S_OK);
        EXPECT_EQ(usd->Initialize(control, STI_VERSION_REAL, key), S_OK);
        control->Release();
    }
    LPFNGETCLASSOBJECT getClassObject = nullptr;
    IClassFactory* factory = nullptr;
    IStiUSD* usd = nullptr;
    HKEY key = nullptr;
    m714e::test::SimDevice device;
};

TEST_F(Driver, ExportsByOrdinal) {
    const struct {
        WORD ordinal;
        const char* name;
    } exports[] = {{1, "DliHook"}, {2, "DllCanUnloadNow"}, {3, "DllGetClassObject"}, {4, "DllMain"}};
    for (const auto& e : exports) {
        ASSERT_NE(GetProcAddress(module, e.name), nullptr) << e.name;
        EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(e.ordinal)), GetProcAddress(module, e.name)) << e.name;
    }
    EXPECT_EQ(GetProcAddress(module, "DllRegisterServer"), nullptr);
}

TEST_F(Driver, TheClassFactoryRefusesWhatItDoesNotServe) {
    void* out = nullptr;
    const CLSID other = {0x23ADD7A4, 0xF359, 0x4150, {0x8D, 0x34, 0x98, 0xCE, 0x55, 0x88, 0x27, 0x01}};
    EXPECT_EQ(getClassObject(kWiaScanClsid, IID_IClassFactory, nullptr), E_INVALIDARG);
    EXPECT_EQ(getClassObject(other, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(getClassObject(kWiaScanClsid, IID_IStream, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    Outer outer;
    const struct {
        IUnknown* outer;
        const IID* iid;
        HRESULT result;
    } cases[] = {{nullptr, &IID_IWiaMiniDrv, E_NOINTERFACE},
                 {nullptr, &IID_IStream, E_NOINTERFACE},
                 {&outer, &IID_IStiUSD, CLASS_E_NOAGGREGATION}};
    for (const auto& c : cases) {
        out = nullptr;
        EXPECT_EQ(factory->CreateInstance(c.outer, *c.iid, &out), c.result);
        EXPECT_EQ(out, nullptr);
    }
}

// Aggregated, the driver's interfaces count on the outer object; its own unknown owns its life.
TEST_F(Driver, AggregatedInterfacesCountOnTheOuterObject) {
    Outer outer;
    IUnknown* inner = nullptr;
    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&inner)), S_OK);
    auto canUnload = reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)()>(GetProcAddress(module, "DllCanUnloadNow"));
    IStiUSD* sti = nullptr;
    ASSERT_EQ(inner->QueryInterface(IID_IStiUSD, reinterpret_cast<void**>(&sti)), S_OK);
    EXPECT_EQ(outer.refs, 2u);
    IWiaMiniDrv* wia = nullptr;
    EXPECT_EQ(sti->QueryInterface(IID_IWiaMiniDrv, reinterpret_cast<void**>(&wia)), E_NOINTERFACE)
        << "a query through the driver's interfaces is the outer object's";
    ASSERT_EQ(inner->QueryInterface(IID_IWiaMiniDrv, reinterpret_cast<void**>(&wia)), S_OK);
    EXPECT_EQ(outer.refs, 3u);
    wia->Release();
    sti->Release();
    EXPECT_EQ(outer.refs, 1u);
    EXPECT_EQ(canUnload(), S_FALSE) << "an object is alive";
    EXPECT_EQ(inner->Release(), 0u);
    factory->Release();
    factory = nullptr;
    EXPECT_EQ(canUnload(), S_OK);
}

TEST_F(Driver, OneObjectAnswersBothDriverInterfaces) {
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IStiUSD, reinterpret_cast<void**>(&usd)), S_OK);
    IWiaMiniDrv* wia = nullptr;
    ASSERT_EQ(usd->QueryInterface(IID_IWiaMiniDrv, reinterpret_cast<void**>(&wia)), S_OK);
    IStiUSD* back = nullptr;
    ASSERT_EQ(wia->QueryInterface(IID_IStiUSD, reinterpret_cast<void**>(&back)), S_OK);
    EXPECT_EQ(back, usd);
    back->Release();
    wia->Release();
    STI_USD_CAPS caps{};
    EXPECT_EQ(usd->GetCapabilities(nullptr), E_INVALIDARG);
    ASSERT_EQ(usd->GetCapabilities(&caps), S_OK);
    EXPECT_EQ(caps.dwVersion, 2u);
    EXPECT_EQ(caps.dwGenericCaps, 0x11u);
    // Without Initialize there is no transport.
    EXPECT_EQ(usd->LockDevice(), E_UNEXPECTED);
    EXPECT_EQ(usd->DeviceReset(), E_UNEXPECTED);
    EXPECT_EQ(usd->RawReadCommand(nullptr, nullptr, nullptr), E_NOTIMPL);
    IStiDeviceControl* control = nullptr;
    EXPECT_EQ(usd->Initialize(control, STI_VERSION_REAL, HKEY_CURRENT_USER), E_INVALIDARG);
}

// Six events with their names from the module's texts, then the one command, in task memory the
// driver keeps.
TEST_F(Driver, CapabilitiesListTheEventsThenTheCommand) {
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IStiUSD, reinterpret_cast<void**>(&usd)), S_OK);
    IWiaMiniDrv* wia = nullptr;
    ASSERT_EQ(usd->QueryInterface(IID_IWiaMiniDrv, reinterpret_cast<void**>(&wia)), S_OK);
    BYTE context[8] = {};
    LONG count = -1, error = -1;
    WIA_DEV_CAP_DRV* caps = nullptr;
    const struct {
        LONG flags;
        HRESULT result;
        LONG count;
    } cases[] = {{WIA_DEVICE_COMMANDS | WIA_DEVICE_EVENTS, S_OK, 7}, {WIA_DEVICE_EVENTS, S_OK, 6},
                 {WIA_DEVICE_COMMANDS, S_OK, 1}, {0, E_INVALIDARG, 0}, {4, E_INVALIDARG, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(wia->drvGetCapabilities(context, c.flags, &count, &caps, &error), c.result) << c.flags;
        EXPECT_EQ(count, c.count) << c.flags;
        EXPECT_EQ(error, 0);
    }
    ASSERT_EQ(wia->drvGetCapabilities(context, 3, &count, &caps, &error), S_OK);
    const struct {
        GUID guid;
        ULONG flags;
        const char16_t *name, *description, *icon;
    } expected[] = {
        {WIA_EVENT_DEVICE_CONNECTED, 1, u"Device connected", u"Device connected Event", u"sti.dll,-1001"},
        {WIA_EVENT_DEVICE_DISCONNECTED, 1, u"Device disconnected", u"Device disconnected Event", u"sti.dll,-1001"},
        {wiascan::ScanButtonEventGuid(1), 3, u"JPEG", u"JPEG", u"sti.dll,-1001"},
        {wiascan::ScanButtonEventGuid(2), 3, u"BITMAP", u"BITMAP", u"sti.dll,-1001"},
        {wiascan::ScanButtonEventGuid(3), 3, u"TIFF", u"TIFF", u"sti.dll,-1001"},
        {wiascan::ScanButtonEventGuid(4), 3, u"PDF", u"PDF", u"sti.dll,-1001"},
        {WIA_CMD_SYNCHRONIZE, 0, u"Synchronize", u"Synchronize Command", u"sti.dll,-2000"},
    };
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(*caps[i].guid, expected[i].guid) << i;
        EXPECT_EQ(caps[i].ulFlags, expected[i].flags) << i;
        EXPECT_EQ(std::u16string(caps[i].wszName), expected[i].name) << i;
        EXPECT_EQ(std::u16string(caps[i].wszDescription), expected[i].description) << i;
        EXPECT_EQ(std::u16string(caps[i].wszIcon), expected[i].icon) << i;
    }
    wia->Release();
}

TEST_F(Driver, ButtonPacketsNameTheirEvents) {
    const struct {
        BYTE packet[4];
        DWORD count;
        const char16_t* event;  // none when null
    } cases[] = {
        {{1, 0x77, 0, 21}, 4, u"{38B94A1D-5DA1-420B-3ADB-E9C003DD4049}"},
        {{1, 0, 0, 1}, 4, u"{38B94A1D-5D81-420B-3ADB-E9C003DD4049}"},
        {{1, 0, 0, 9}, 4, u"{38B94A1D-5D89-420B-3ADB-E9C003DD4049}"},
        {{1, 0, 0, 10}, 4, u"{38B94A1D-5D90-420B-3ADB-E9C003DD4049}"},
        {{1, 0, 0, 30}, 4, u"{38B94A1D-5DB0-420B-3ADB-E9C003DD4049}"},
        {{1, 0x77, 0, 31}, 4, nullptr},
        {{0, 0x77, 0, 1}, 4, nullptr},
        {{1, 0, 1, 1}, 4, nullptr},  // 257
        {{1, 0, 0, 0}, 4, nullptr},
        {{1, 0, 0, 5}, 3, nullptr},
    };
    for (const auto& c : cases) {
        GUID g{};
        const bool found = wiascan::EventFromPacket(c.packet, c.count, g);
        EXPECT_EQ(found, c.event != nullptr) << int(c.packet[3]);
        if (c.event) EXPECT_EQ(guidText(g), c.event);
    }
}

TEST_F(Driver, APressCompletesTheArmedWait) {
    ASSERT_NO_FATAL_FAILURE(initialise());
    STINOTIFY notify{};
    notify.dwSize = sizeof notify;
    EXPECT_EQ(usd->GetNotificationData(&notify), kNoMoreItems) << "nothing armed, nothing came";
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_EQ(usd->SetNotificationHandle(event), S_OK);
    EXPECT_EQ(WaitForSingleObject(event, 0), DWORD(WAIT_TIMEOUT));
    for (int button : {5, 17}) {
        ASSERT_EQ(m714e::test::deviceCtl("press " + std::to_string(button)).substr(0, 2), "ok");
        ASSERT_EQ(WaitForSingleObject(event, 10000), WAIT_OBJECT_0) << button;
        STI_DEVICE_STATUS status{};
        status.dwSize = sizeof status;
        status.StatusMask = STI_DEVSTATUS_EVENTS_STATE;
        ASSERT_EQ(usd->GetStatus(&status), S_OK);
        EXPECT_EQ(status.dwEventHandlingState & STI_EVENTHANDLING_PENDING, DWORD(STI_EVENTHANDLING_PENDING));
        ASSERT_EQ(usd->GetNotificationData(&notify), S_OK) << button;
        EXPECT_EQ(notify.guidNotificationCode, wiascan::ScanButtonEventGuid(button));
        // Collected, and armed again.
        EXPECT_EQ(WaitForSingleObject(event, 0), DWORD(WAIT_TIMEOUT));
    }
    EXPECT_EQ(usd->SetNotificationHandle(nullptr), S_OK);
    EXPECT_EQ(usd->GetNotificationData(&notify), kNoMoreItems);
    CloseHandle(event);
}

TEST_F(Driver, TheDeviceLockIsHeldOnceAndSharedWithTheTwainSide) {
    ASSERT_NO_FATAL_FAILURE(initialise());
    EXPECT_EQ(usd->UnLockDevice(), kNotLocked);
    ASSERT_EQ(usd->LockDevice(), S_OK);
    EXPECT_EQ(usd->LockDevice(), kSharingViolation);
    // The TWAIN side's scan lock, taken on another thread through the device command library.
    m714e::test::installDevtunnel();
    HMODULE tunnel = LoadLibraryW((plat::windowsPath(m714e::test::devtunnelFolder()) + u"\\devtunnel64.dll").c_str());
    ASSERT_NE(tunnel, nullptr);
    using StiCommandFn = DWORD(WINAPI*)(DWORD, void*);
    auto command = reinterpret_cast<StiCommandFn>(GetProcAddress(tunnel, "StiCommand"));
    ASSERT_NE(command, nullptr);
    char name[] = "Corvane M714e Scanner";
    DWORD twainLock = 0;
    std::thread([&] {
        ASSERT_EQ(command(StiOpOpen, name), 0u);
        twainLock = command(StiOpScanLock, nullptr);
        command(StiOpClose, nullptr);
    }).join();
    EXPECT_EQ(twainLock, kStiSharingViolation) << "the WIA lock keeps a TWAIN scan off";
    ASSERT_EQ(usd->UnLockDevice(), S_OK);
    EXPECT_EQ(usd->UnLockDevice(), kNotLocked);
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr), done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread twain([&] {
        EXPECT_EQ(command(StiOpOpen, name), 0u);
        EXPECT_EQ(command(StiOpScanLock, nullptr), 0u);
        SetEvent(held);
        WaitForSingleObject(done, INFINITE);
        command(StiOpScanUnlock, nullptr);
        command(StiOpClose, nullptr);
    });
    ASSERT_EQ(WaitForSingleObject(held, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(usd->LockDevice(), kSharingViolation) << "a TWAIN scan keeps the WIA lock off";
    SetEvent(done);
    twain.join();
    EXPECT_EQ(usd->LockDevice(), S_OK);
    EXPECT_EQ(usd->UnLockDevice(), S_OK);
    CloseHandle(held);
    CloseHandle(done);
    FreeLibrary(tunnel);
    m714e::test::removeDevtunnel();
}

// The online state from the status command's reply: done is operational, any other phase that
// passes (a sense of key 0 included) off-line, a failed one by its sense, anything else 0. A
// mask without the online bit asks nothing and only clears the event-pending bit.
TEST_F(Driver, StatusFollowsTheDevicesReply) {
    ASSERT_NO_FATAL_FAILURE(initialise());
    const struct {
        const char* fault;  // none when null
        DWORD online;
    } cases[] = {{nullptr, STI_ONLINESTATE_OPERATIONAL}, {"sense-none", STI_ONLINESTATE_OFFLINE},
                 {"sense", STI_ONLINESTATE_OFFLINE}, {"short-sense", 0}, {"reserved", 0}};
    for (const auto& c : cases) {
        if (c.fault) ASSERT_EQ(m714e::test::deviceCtl(std::string("fault ") + c.fault).substr(0, 2), "ok");
        STI_DEVICE_STATUS status{};
        status.dwSize = sizeof status;
        status.StatusMask = STI_DEVSTATUS_ONLINE_STATE;
        status.dwOnlineState = 0xFFFF;
        ASSERT_EQ(usd->GetStatus(&status), S_OK);
        EXPECT_EQ(status.dwOnlineState, c.online) << (c.fault ? c.fault : "none");
    }
    STI_DEVICE_STATUS quiet{};
    quiet.dwSize = sizeof quiet;
    quiet.dwOnlineState = 0x1234;
    quiet.dwEventHandlingState = STI_EVENTHANDLING_PENDING | 1;
    ASSERT_EQ(usd->GetStatus(&quiet), S_OK);
    EXPECT_EQ(quiet.dwOnlineState, 0x1234u);
    EXPECT_EQ(quiet.dwEventHandlingState, 1u);
    EXPECT_EQ(usd->GetStatus(nullptr), E_INVALIDARG);
}

TEST_F(Driver, TheEscapeRunsTheCallersBlockInsideItsBuffers) {
    ASSERT_NO_FATAL_FAILURE(initialise());
    DWORD actual = 0;
    BYTE in[64 + 4] = {}, out[64 + 64] = {};
    EXPECT_EQ(usd->Escape(0x3001, in, sizeof in, out, sizeof out, &actual), E_NOTIMPL);
    // The configuration, its addresses pointing anywhere: the data lands after the reply block.
    StiCommandBlock b{};
    b.Command = kStiCmdConfiguration;
    stiPutLE32(b.Direction, StiDirIn);
    stiPutAddress(b.DataIn, reinterpret_cast<void*>(uintptr_t(0x1000)));
    stiPutLE32(b.DataInCapacity, 0x7FFFFFFF);
    std::memcpy(in, &b, sizeof b);
    ASSERT_EQ(usd->Escape(wiascan::kEscapeCommandBlock, in, 64, out, sizeof out, &actual), S_OK);
    EXPECT_EQ(actual, DWORD(sizeof out));
    StiCommandBlock reply;
    std::memcpy(&reply, out, sizeof reply);
    EXPECT_EQ(reply.Command, kStiCmdConfiguration);
    EXPECT_EQ(stiGetBE32(reply.DataLength), 64u);
    EXPECT_EQ(stiGetAddress(reply.DataIn), out + 64);
    EXPECT_EQ(out[64 + kStiConfigurationFeederByte] & kStiConfigurationFeederBit, kStiConfigurationFeederBit);
    // The start command's data comes from behind the caller's block.
    b = StiCommandBlock{};
    b.Command = kStiCmdStartAbort;
    stiPutLE32(b.Direction, StiDirOut);
    stiPutBE32(b.DataLength, 4);
    std::memcpy(in, &b, sizeof b);
    EXPECT_EQ(usd->Escape(wiascan::kEscapeCommandBlock, in, sizeof in, out, 64, &actual), S_OK);
    // Buffers too short for the block and its data, or missing.
    const struct {
        DWORD inSize, outSize;
        bool nullIn, nullOut, nullActual;
    } refused[] = {{63, 64, false, false, false}, {64, 63, false, false, false}, {67, 64, false, false, false},
                   {68, 64, true, false, false},  {68, 64, false, true, false},  {68, 64, false, false, true}};
    for (const auto& r : refused)
        EXPECT_EQ(usd->Escape(wiascan::kEscapeCommandBlock, r.nullIn ? nullptr : in, r.inSize, r.nullOut ? nullptr : out,
                              r.outSize, r.nullActual ? nullptr : &actual),
                  E_UNEXPECTED)
            << r.inSize << " " << r.outSize;
}

}  // namespace
