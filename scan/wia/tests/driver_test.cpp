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
#include "wia_fixture.h"
#include "wtext.h"

namespace {

constexpr HRESULT kSharingViolation = HRESULT(0x80070020), kNotLocked = HRESULT(0x8007009E),
                  kNoMoreItems = HRESULT(0x80070103);

std::u16string guidText(const GUID& g) {
    WCHAR text[39] = {};
    StringFromGUID2(g, text, 39);
    return text;
}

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
        if (c.event) { EXPECT_EQ(guidText(g), c.event); }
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
        if (c.fault) { ASSERT_EQ(m714e::test::deviceCtl(std::string("fault ") + c.fault).substr(0, 2), "ok"); }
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



TEST_F(WiaItems, TheTreeIsTheRootWithTheFlatbed) {
    const struct {
        IWiaDrvItem* item;
        LONG flags;
        const char16_t *name, *fullName;
    } items[] = {{root, 0x4C, u"Root", u"0000\\Root"}, {flatbed, 0x43, u"Flatbed", u"0000\\Root\\Flatbed"}};
    for (const auto& i : items) {
        LONG flags = 0;
        BSTR name = nullptr, full = nullptr;
        ASSERT_EQ(i.item->GetItemFlags(&flags), S_OK);
        ASSERT_EQ(i.item->GetItemName(&name), S_OK);
        ASSERT_EQ(i.item->GetFullItemName(&full), S_OK);
        EXPECT_EQ(flags, i.flags);
        EXPECT_EQ(std::u16string(name), i.name);
        EXPECT_EQ(std::u16string(full), i.fullName);
        SysFreeString(name);
        SysFreeString(full);
        BYTE* named = nullptr;
        ASSERT_EQ(i.item->GetDeviceSpecContext(&named), S_OK);
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(std::vector<BYTE>(named, named + 32), std::vector<BYTE>(32, 0)) << "the driver leaves it empty";
        EXPECT_EQ(get(plat::wia::contextOf(i.item), WIA_IPA_ITEM_FLAGS), i.flags);
    }
    IWiaDrvItem* next = nullptr;
    EXPECT_EQ(flatbed->GetNextSiblingItem(&next), S_FALSE);
    // A second initialisation hands out the same tree.
    BYTE service[8] = {};
    IWiaDrvItem* again = nullptr;
    IUnknown* inner = nullptr;
    LONG error = 0;
    BSTR name = SysAllocString(kRootName);
    EXPECT_EQ(wia->drvInitializeWia(service, 0, name, name, nullptr, nullptr, &again, &inner, &error), S_OK);
    EXPECT_EQ(wia->drvInitializeWia(service, 0, name, nullptr, nullptr, nullptr, &again, &inner, &error),
              E_INVALIDARG);
    SysFreeString(name);
    EXPECT_EQ(again, root);
    if (again) again->Release();
    EXPECT_EQ(wia->drvUnInitializeWia(service), S_OK);
}

TEST_F(WiaItems, TheTablesHoldTheirInitialValuesAndValidValues) {
    EXPECT_EQ(plat::wia::properties(rootContext).size(), 22u) << "the device has a feeder";
    EXPECT_EQ(plat::wia::properties(flatContext).size(), 30u);
    const struct {
        bool root;
        PROPID id;
        const char16_t* name;
        LONG value;
        ULONG access;
        LONG min, nominal, max;
    } cases[] = {
        {true, WIA_DPS_HORIZONTAL_BED_SIZE, u"Horizontal Bed Size", 8490, WIA_PROP_READ | WIA_PROP_NONE, 0, 0, 0},
        {true, WIA_DPS_PREVIEW, u"Preview", 0, WIA_PROP_RW | WIA_PROP_LIST, 0, 0, 0},
        {true, WIA_DPS_DOCUMENT_HANDLING_SELECT, u"Document Handling Select", 2, WIA_PROP_RW | WIA_PROP_FLAG, 0, 2, 3},
        {true, WIA_DPS_PAGES, u"Pages", 1, WIA_PROP_RW | WIA_PROP_RANGE, 0, 1, 50},
        {false, WIA_IPS_XEXTENT, u"Horizontal Extent", 636, WIA_PROP_RW | WIA_PROP_RANGE, 1, 636, 636},
        {false, WIA_IPS_YEXTENT, u"Vertical Extent", 876, WIA_PROP_RW | WIA_PROP_RANGE, 1, 876, 876},
        {false, WIA_IPS_XPOS, u"Horizontal Start Position", 0, WIA_PROP_RW | WIA_PROP_RANGE, 0, 0, 635},
        {false, WIA_IPS_CUR_INTENT, u"Current Intent", 0, WIA_PROP_RW | WIA_PROP_FLAG, 0, 0, 0x30007},
        {false, WIA_IPS_BRIGHTNESS, u"Brightness", 0, WIA_PROP_RW | WIA_PROP_RANGE, -5, 0, 5},
        {false, WIA_IPA_BYTES_PER_LINE, u"Bytes Per Line", 1908, WIA_PROP_READ | WIA_PROP_NONE, 0, 0, 0},
        {false, WIA_IPA_ITEM_SIZE, u"Item Size", 1908 * 876 + 40, WIA_PROP_READ | WIA_PROP_NONE, 0, 0, 0},
        {false, WIA_IPA_MIN_BUFFER_SIZE, u"Buffer Size", 65534, WIA_PROP_READ | WIA_PROP_NONE, 0, 0, 0},
        {false, 16400, u"Monocrome Scan Mode", 1, WIA_PROP_RW | WIA_PROP_LIST, 0, 1, 0},
    };
    for (const auto& c : cases) {
        const auto p = view(c.root ? rootContext : flatContext, c.id);
        EXPECT_EQ(p.name, c.name) << c.id;
        EXPECT_EQ(get(c.root ? rootContext : flatContext, c.id), c.value) << c.id;
        EXPECT_EQ(p.access, c.access) << c.id;
        if (c.access & (WIA_PROP_RANGE | WIA_PROP_FLAG | WIA_PROP_LIST)) { EXPECT_EQ(p.nominal, c.nominal) << c.id; }
        if (c.access & WIA_PROP_RANGE) { EXPECT_EQ(p.min, c.min) << c.id; }
        if (c.access & (WIA_PROP_RANGE | WIA_PROP_FLAG)) { EXPECT_EQ(p.max, c.max) << c.id; }
    }
    EXPECT_EQ(view(flatContext, WIA_IPS_XRES).list, (std::vector<LONG>{75, 100, 150, 200, 300, 400, 600}));
    EXPECT_EQ(view(flatContext, WIA_IPA_DATATYPE).list, (std::vector<LONG>{0, 2, 3}));
    EXPECT_EQ(view(flatContext, WIA_IPA_TYMED).list, (std::vector<LONG>{2, 128, 512}));
    GUID format{};
    ASSERT_EQ(wiasReadPropGuid(flatContext, WIA_IPA_FORMAT, &format, nullptr, TRUE), S_OK);
    EXPECT_EQ(format, WiaImgFmt_MEMORYBMP);
    BSTR text = nullptr;
    ASSERT_EQ(wiasReadPropStr(flatContext, WIA_IPA_FILENAME_EXTENSION, &text, nullptr, TRUE), S_OK);
    EXPECT_EQ(std::u16string(text), u"BMP");
    SysFreeString(text);
    ASSERT_EQ(wiasReadPropStr(rootContext, WIA_DIP_VEND_DESC, &text, nullptr, TRUE), S_OK);
    EXPECT_NE(std::u16string(text), u"") << "the inquiry's maker";
    SysFreeString(text);
}

// An intent sets the image type and the resolution; what it cannot mean is refused, the item
// left as it was.
TEST_F(WiaItems, TheIntentSetsTypeDepthAndResolution) {
    const struct {
        LONG intent;
        HRESULT result;
        LONG dataType, depth, resolution;
    } cases[] = {{0x10001, S_OK, 3, 24, 150}, {0x20002, S_OK, 2, 8, 600}, {0x4, S_OK, 0, 1, 75},
                 {0x30000, E_INVALIDARG, 3, 24, 75}, {0x8, E_INVALIDARG, 3, 24, 75}, {0x3, E_INVALIDARG, 3, 24, 75}};
    for (const auto& c : cases) {
        ASSERT_EQ(set(flatContext, {{WIA_IPS_CUR_INTENT, 0}, {WIA_IPA_DATATYPE, 3}, {WIA_IPS_XRES, 75},
                                    {WIA_IPS_YRES, 75}}),
                  S_OK);
        EXPECT_EQ(set(flatContext, {{WIA_IPS_CUR_INTENT, c.intent}}), c.result) << std::hex << c.intent;
        EXPECT_EQ(get(flatContext, WIA_IPA_DATATYPE), c.dataType) << std::hex << c.intent;
        EXPECT_EQ(get(flatContext, WIA_IPA_DEPTH), c.depth) << std::hex << c.intent;
        EXPECT_EQ(get(flatContext, WIA_IPS_XRES), c.resolution) << std::hex << c.intent;
        EXPECT_EQ(get(flatContext, WIA_IPS_YRES), c.resolution) << std::hex << c.intent;
    }
}

TEST_F(WiaItems, TheDataTypeAndTheDepthFollowEachOther) {
    const struct {
        PROPID id;
        LONG value;
        HRESULT result;
        LONG dataType, depth, channels, bitsPerChannel;
    } cases[] = {{WIA_IPA_DATATYPE, 2, S_OK, 2, 8, 1, 8},    {WIA_IPA_DATATYPE, 0, S_OK, 0, 1, 1, 1},
                 {WIA_IPA_DATATYPE, 3, S_OK, 3, 24, 3, 8},   {WIA_IPA_DEPTH, 8, S_OK, 2, 8, 1, 8},
                 {WIA_IPA_DEPTH, 1, S_OK, 0, 1, 1, 1},       {WIA_IPA_DATATYPE, 1, E_INVALIDARG, 0, 1, 1, 1},
                 {WIA_IPA_DEPTH, 12, E_INVALIDARG, 0, 1, 1, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(set(flatContext, {{c.id, c.value}}), c.result) << c.id << " " << c.value;
        EXPECT_EQ(get(flatContext, WIA_IPA_DATATYPE), c.dataType) << c.id << " " << c.value;
        EXPECT_EQ(get(flatContext, WIA_IPA_DEPTH), c.depth) << c.id << " " << c.value;
        EXPECT_EQ(get(flatContext, WIA_IPA_CHANNELS_PER_PIXEL), c.channels) << c.id << " " << c.value;
        EXPECT_EQ(get(flatContext, WIA_IPA_BITS_PER_CHANNEL), c.bitsPerChannel) << c.id << " " << c.value;
    }
    // The line of a 1-bit item is whole 32-bit words.
    EXPECT_EQ(get(flatContext, WIA_IPA_BYTES_PER_LINE), (636 + 31) / 32 * 4);
}

TEST_F(WiaItems, TheExtentRangesFromTheStartToTheBedsEdge) {
    ASSERT_EQ(set(flatContext, {{WIA_IPS_XRES, 300}, {WIA_IPS_YRES, 300}}), S_OK);
    ASSERT_EQ(set(flatContext, {{WIA_IPS_XPOS, 100}}), S_OK);
    auto extent = view(flatContext, WIA_IPS_XEXTENT);
    EXPECT_EQ(extent.min, 1);
    EXPECT_EQ(extent.max, 2447);
    EXPECT_EQ(view(flatContext, WIA_IPS_XPOS).max, 2546);
    EXPECT_EQ(set(flatContext, {{WIA_IPS_XEXTENT, 2447}}), S_OK);
    EXPECT_EQ(get(flatContext, WIA_IPA_PIXELS_PER_LINE), 2447);
    EXPECT_EQ(set(flatContext, {{WIA_IPS_XEXTENT, 2448}}), E_INVALIDARG);
    EXPECT_EQ(get(flatContext, WIA_IPS_XEXTENT), 2447) << "a refused change leaves the value";
    EXPECT_EQ(set(flatContext, {{WIA_IPS_XEXTENT, 0}}), S_OK);
    EXPECT_EQ(get(flatContext, WIA_IPS_XEXTENT), 1);
    EXPECT_EQ(get(flatContext, WIA_IPA_PIXELS_PER_LINE), 1);
}

// Choosing the feeder ends a preview and refuses the next; the flatbed offers it again, and the
// scan rectangle is clipped to the chosen bed.
TEST_F(WiaItems, TheFeederTakesNoPreview) {
    EXPECT_EQ(set(rootContext, {{WIA_DPS_PREVIEW, 1}}), S_OK);
    EXPECT_EQ(set(rootContext, {{WIA_DPS_DOCUMENT_HANDLING_SELECT, FEEDER}}), S_OK);
    EXPECT_EQ(get(rootContext, WIA_DPS_PREVIEW), 0);
    EXPECT_EQ(view(rootContext, WIA_DPS_PREVIEW).list, std::vector<LONG>{0});
    EXPECT_EQ(set(rootContext, {{WIA_DPS_PREVIEW, 1}}), E_INVALIDARG);
    EXPECT_EQ(get(rootContext, WIA_DPS_PREVIEW), 0);
    EXPECT_EQ(view(flatContext, WIA_IPS_YEXTENT).max, 75 * 14000 / 1000) << "the feeder's sheet";
    EXPECT_EQ(set(rootContext, {{WIA_DPS_DOCUMENT_HANDLING_SELECT, 3}}), E_INVALIDARG);
    EXPECT_EQ(set(flatContext, {{WIA_IPS_YEXTENT, 1050}}), S_OK);
    EXPECT_EQ(set(rootContext, {{WIA_DPS_DOCUMENT_HANDLING_SELECT, FLATBED}}), S_OK);
    EXPECT_EQ(get(flatContext, WIA_IPS_YEXTENT), 876) << "clipped to the flatbed";
    EXPECT_EQ(set(rootContext, {{WIA_DPS_PREVIEW, 1}}), S_OK);
    EXPECT_EQ(set(rootContext, {{WIA_DPS_HORIZONTAL_BED_SIZE, 1}}), E_ACCESSDENIED);
}

TEST_F(WiaItems, AFileOfBmpIsOnePageOfTheItemSize) {
    ASSERT_EQ(set(flatContext, {{WIA_IPS_XEXTENT, 100}, {WIA_IPS_YEXTENT, 10}}), S_OK);
    ASSERT_EQ(set(rootContext, {{WIA_DPS_PAGES, 0}}), S_OK);
    EXPECT_EQ(get(flatContext, WIA_IPA_ITEM_SIZE), 300 * 10 + 40) << "a memory bitmap's header";
    ASSERT_EQ(setFormat(WiaImgFmt_BMP, TYMED_FILE), S_OK);
    EXPECT_EQ(get(rootContext, WIA_DPS_PAGES), 1);
    const auto pages = view(rootContext, WIA_DPS_PAGES);
    EXPECT_EQ(pages.min, 1);
    EXPECT_EQ(pages.max, 1);
    EXPECT_EQ(get(flatContext, WIA_IPA_ITEM_SIZE), 3054);
    EXPECT_EQ(get(flatContext, WIA_IPA_MIN_BUFFER_SIZE), 3054);
    EXPECT_EQ(setFormat(WiaImgFmt_MEMORYBMP, TYMED_FILE), E_INVALIDARG) << "a file is no memory bitmap";
    ASSERT_EQ(setFormat(WiaImgFmt_MEMORYBMP, TYMED_CALLBACK), S_OK);
    EXPECT_EQ(view(rootContext, WIA_DPS_PAGES).max, 50);
    EXPECT_EQ(set(rootContext, {{WIA_DPS_PAGES, 0}}), S_OK);
    MINIDRV_TRANSFER_CONTEXT transfer{};
    LONG error = -1;
    EXPECT_EQ(wia->drvWriteItemProperties(flatContext, 0, &transfer, &error), S_OK);
    EXPECT_EQ(error, 0);
}

}  // namespace
