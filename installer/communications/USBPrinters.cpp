#include "USBPrinters.h"

#include <windows.h>
#include <winioctl.h>
#include <usbioctl.h>

#include <algorithm>
#include <cstring>

#include <winspool.h>

namespace {

// A connection-information buffer: the hub driver's record with room for 30 pipes.
constexpr DWORD kConnectionBytes = sizeof(USB_NODE_CONNECTION_INFORMATION) + 30 * sizeof(USB_PIPE_INFO);
constexpr DWORD kNodeInformationBytes = sizeof(USB_NODE_INFORMATION);
// A connection-name answer: the record and at most 256 characters of name.
constexpr DWORD kConnectionNameBytes = 265;
constexpr ULONG kRootHubNameBytes = sizeof(ULONG) + 257 * sizeof(WCHAR);
// A descriptor request: the record, then at most 131 bytes of descriptor.
constexpr USHORT kDescriptorBytes = 131;
constexpr int kHostControllers = 8;

HANDLE OpenDevice(const USBText& name) {
    const USBText path = USBText(WTEXT("\\\\.\\")) + name;
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}

// UTF-16 text of `bytes` bytes at `at`, ending at the first null.
USBText TextAt(const BYTE* at, size_t bytes) {
    USBText text(bytes / sizeof(WCHAR), WCHAR(0));
    std::memcpy(&text[0], at, text.size() * sizeof(WCHAR));
    text.resize(std::find(text.begin(), text.end(), WCHAR(0)) - text.begin());
    return text;
}

// A controller's root hub name: asked once for its size, again into a buffer of that size.
USBText RootHubName(HANDLE controller) {
    std::vector<BYTE> answer(sizeof(USB_ROOT_HUB_NAME));
    DWORD done = 0;
    if (!DeviceIoControl(controller, IOCTL_USB_GET_ROOT_HUB_NAME, nullptr, 0, answer.data(), DWORD(answer.size()),
                         &done, nullptr))
        return {};
    ULONG whole = 0;
    std::memcpy(&whole, answer.data(), sizeof whole);
    // A name as long as a hub's name on a port may be at most: a larger size asked is not
    // allocated on the driver's word.
    whole = std::min<ULONG>(whole, kRootHubNameBytes);
    if (whole > answer.size()) {
        answer.assign(whole, 0);
        if (!DeviceIoControl(controller, IOCTL_USB_GET_ROOT_HUB_NAME, nullptr, 0, answer.data(), whole, &done,
                             nullptr))
            return {};
    }
    // Read only what the driver wrote.
    done = std::min<DWORD>(done, DWORD(answer.size()));
    return done > sizeof(ULONG) ? TextAt(answer.data() + sizeof(ULONG), done - sizeof(ULONG)) : USBText();
}

// Four lower-case hex digits.
USBText Hex4(USHORT value) {
    static const char digits[] = "0123456789abcdef";
    USBText text(4, WCHAR(0));
    for (int i = 3; i >= 0; --i, value >>= 4) text[size_t(i)] = WCHAR(digits[value & 0xF]);
    return text;
}

// The connection status of a port's answer, read as the number the hub driver put there (any
// value, not only the statuses known here).
ULONG ConnectionStatusOf(const std::vector<BYTE>& connection) {
    ULONG status = 0;
    std::memcpy(&status, connection.data() + offsetof(USB_NODE_CONNECTION_INFORMATION, ConnectionStatus), sizeof status);
    return status;
}

bool DeviceIsHubOf(const std::vector<BYTE>& connection) {
    return connection[offsetof(USB_NODE_CONNECTION_INFORMATION, DeviceIsHub)] != 0;
}

bool SameId(const USBText& id, const WCHAR* wanted, bool exactCase) {
    return exactCase ? wcscmp(id.c_str(), wanted) == 0 : _wcsicmp(id.c_str(), wanted) == 0;
}

}  // namespace

USBNODEINFORMATIONEX::~USBNODEINFORMATIONEX() {
    if (Handle != INVALID_HANDLE_VALUE) CloseHandle(Handle);
}

CUSB::~CUSB() = default;
CUSB_2000::~CUSB_2000() = default;

int CUSB::FindHostControllers() {
    // Every walk starts from the controllers: what an earlier walk found is not walked twice.
    m_hubNames.clear();
    m_hubs.clear();
    int opened = 0;
    for (int n = 0; n < kHostControllers; ++n) {
        WCHAR name[] = WTEXT("HCD0");
        name[3] = WCHAR(WTEXT('0') + n);
        HANDLE controller = OpenDevice(name);
        if (controller == INVALID_HANDLE_VALUE) continue;
        ++opened;
        USBText hub = RootHubName(controller);
        if (!hub.empty()) m_hubNames.push_back(std::move(hub));
        CloseHandle(controller);
    }
    return opened;
}

void CUSB::OpenHubs() {
    for (const USBText& name : m_hubNames) {
        auto hub = std::make_unique<USBNODEINFORMATIONEX>();
        hub->Handle = OpenDevice(name);
        if (hub->Handle == INVALID_HANDLE_VALUE) continue;
        USB_NODE_INFORMATION node{};
        DWORD done = 0;
        if (!DeviceIoControl(hub->Handle, IOCTL_USB_GET_NODE_INFORMATION, &node, kNodeInformationBytes, &node,
                             kNodeInformationBytes, &done, nullptr))
            continue;
        hub->Ports = node.u.HubInformation.HubDescriptor.bNumberOfPorts;
        m_hubs.push_back(std::move(hub));
    }
    m_hubNames.clear();
}

bool CUSB::WalkPorts() {
    // Hubs found on the way are added to the list and walked in their turn.
    for (size_t h = 0; h < m_hubs.size(); ++h) {
        USBNODEINFORMATIONEX& hub = *m_hubs[h];
        hub.Connections.assign(hub.Ports, std::vector<BYTE>(kConnectionBytes, 0));
        for (ULONG port = 1; port <= hub.Ports; ++port) {
            std::vector<BYTE>& buffer = hub.Connections[port - 1];
            std::memcpy(buffer.data(), &port, sizeof port);
            DWORD done = 0;
            if (!DeviceIoControl(hub.Handle, IOCTL_USB_GET_NODE_CONNECTION_INFORMATION, buffer.data(),
                                 kConnectionBytes, buffer.data(), kConnectionBytes, &done, nullptr))
                return false;
            if (ConnectionStatusOf(buffer) != DeviceConnected || !DeviceIsHubOf(buffer)) continue;
            std::vector<BYTE> name(kConnectionNameBytes, 0);
            std::memcpy(name.data(), &port, sizeof port);
            if (!DeviceIoControl(hub.Handle, IOCTL_USB_GET_NODE_CONNECTION_NAME, name.data(), kConnectionNameBytes,
                                 name.data(), kConnectionNameBytes, &done, nullptr))
                continue;
            // The name as far as the answer and the buffer both reach.
            constexpr size_t nameAt = offsetof(USB_NODE_CONNECTION_NAME, NodeName);
            const size_t reach = std::min<size_t>(done, kConnectionNameBytes);
            m_hubNames.push_back(reach > nameAt ? TextAt(name.data() + nameAt, reach - nameAt) : USBText());
            if (m_hubNames.back().empty()) m_hubNames.pop_back();
            OpenHubs();
        }
    }
    return true;
}

USBText CUSB::ReadStringDescriptor(HANDLE hub, ULONG port, UCHAR index, bool serial) {
    std::vector<BYTE> buffer(sizeof(USB_DESCRIPTOR_REQUEST) + kDescriptorBytes, 0);
    USB_DESCRIPTOR_REQUEST request{};
    request.ConnectionIndex = port;
    request.SetupPacket.wValue = USHORT((USB_STRING_DESCRIPTOR_TYPE << 8) | index);
    request.SetupPacket.wIndex = 9;
    request.SetupPacket.wLength = kDescriptorBytes;
    std::memcpy(buffer.data(), &request, sizeof request);
    DWORD done = 0;
    if (!DeviceIoControl(hub, IOCTL_USB_GET_DESCRIPTOR_FROM_NODE_CONNECTION, buffer.data(), DWORD(buffer.size()),
                         buffer.data(), DWORD(buffer.size()), &done, nullptr))
        return {};
    // The descriptor's length byte is believed only as far as the answer and the buffer go.
    const size_t at = sizeof request;
    done = std::min<DWORD>(done, DWORD(buffer.size()));
    if (done < at + 2) return {};
    const size_t length = std::min<size_t>(buffer[at], done - at);
    if (length <= 2) return {};
    USBText text = TextAt(buffer.data() + at + 2, length - 2);
    if (serial) std::replace(text.begin(), text.end(), WCHAR(' '), WCHAR('_'));
    return text;
}

template <typename Visit> void CUSB::ForEachDevice(Visit visit) const {
    for (const auto& hub : m_hubs)
        for (ULONG port = 1; port <= hub->Connections.size(); ++port) {
            const std::vector<BYTE>& connection = hub->Connections[port - 1];
            if (ConnectionStatusOf(connection) != DeviceConnected) continue;
            USB_DEVICE_DESCRIPTOR descriptor;
            std::memcpy(&descriptor, connection.data() + offsetof(USB_NODE_CONNECTION_INFORMATION, DeviceDescriptor),
                        sizeof descriptor);
            visit(hub->Handle, port, descriptor);
        }
}

int CUSB::MatchDevices(USBMatch* match, bool exactCase) {
    if (!match || !match->Model) return 0;
    const PrinterToInstall& model = *match->Model;
    int counted = 0;
    ForEachDevice([&](HANDLE hub, ULONG port, const USB_DEVICE_DESCRIPTOR& d) {
        if (!SameId(Hex4(d.idVendor), model.USBVendor, exactCase) ||
            !SameId(Hex4(d.idProduct), model.USBProductID, exactCase))
            return;
        USBText serial = d.iSerialNumber ? ReadStringDescriptor(hub, port, d.iSerialNumber, true) : USBText();
        if (!serial.empty()) match->Instances.push_back(std::move(serial));
        USBText product = d.iProduct ? ReadStringDescriptor(hub, port, d.iProduct, false) : USBText();
        if (product.empty()) return;
        match->Products.push_back(std::move(product));
        ++counted;
    });
    match->Count += counted;
    return counted;
}

int CUSB::FindMatchingDevices(USBMatch* match) { return MatchDevices(match, false); }

namespace {

// The names of a key's subkeys, in the registry's order.
std::vector<USBText> SubkeyNames(HKEY key) {
    std::vector<USBText> names;
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        DWORD units = 256;
        if (RegEnumKeyExW(key, i, name, &units, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, units);
    }
    return names;
}

// A text value of a key, read only within its stated size; empty when it has none.
bool ReadText(HKEY key, const WCHAR* value, USBText& text) {
    WCHAR buffer[256] = {};
    DWORD bytes = sizeof buffer - sizeof(WCHAR);
    DWORD type = 0;
    if (RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    text = TextAt(reinterpret_cast<const BYTE*>(buffer), bytes);
    return true;
}

constexpr const WCHAR* kUsbEnumKey = WTEXT("SYSTEM\\CurrentControlSet\\Enum\\USB");

}  // namespace

bool CUSB::RecordedUSB20RootHub() {
    HKEY usb = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUsbEnumKey, 0, KEY_READ, &usb) != ERROR_SUCCESS) return false;
    const std::vector<USBText> names = SubkeyNames(usb);
    RegCloseKey(usb);
    return std::any_of(names.begin(), names.end(), [](const USBText& name) { return wcsstr(name.c_str(), WTEXT("HUB20")); });
}

bool CUSB::FindMatchingDevicesInRegistry(USBMatch* match) {
    if (!match || !match->Model) return false;
    HKEY usb = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUsbEnumKey, 0, KEY_READ, &usb) != ERROR_SUCCESS) return false;
    bool named = false;
    for (const USBText& device : SubkeyNames(usb)) {
        if (!wcsstr(device.c_str(), match->Model->USBProductID) || !wcsstr(device.c_str(), match->Model->USBVendor))
            continue;
        named = true;
        HKEY deviceKey = nullptr;
        if (RegOpenKeyExW(usb, device.c_str(), 0, KEY_READ, &deviceKey) != ERROR_SUCCESS) continue;
        for (const USBText& instance : SubkeyNames(deviceKey)) {
            USBText location = WTEXT("NO_VALUE");
            HKEY instanceKey = nullptr;
            if (RegOpenKeyExW(deviceKey, instance.c_str(), 0, KEY_READ, &instanceKey) == ERROR_SUCCESS) {
                USBText read;
                if (ReadText(instanceKey, WTEXT("LocationInformation"), read)) location = read;
                RegCloseKey(instanceKey);
            }
            match->Instances.push_back(instance);
            match->Products.push_back(location);
            ++match->Count;
        }
        RegCloseKey(deviceKey);
    }
    RegCloseKey(usb);
    return named;
}

int CUSB_2000::FindMatchingDevices(USBMatch* match) { return MatchDevices(match, true); }

namespace {

bool ContainsNoCase(const USBText& text, const USBText& part) {
    auto upper = [](USBText t) {
        for (WCHAR& c : t) c = WCHAR(towupper(c));
        return t;
    };
    return upper(text).find(upper(part)) != USBText::npos;
}

// A subkey of an open key, or null.
HKEY OpenSub(HKEY parent, const USBText& path) {
    HKEY key = nullptr;
    return RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS ? key : nullptr;
}

USBText DeviceKeyName(const PrinterToInstall& model) {
    return USBText(WTEXT("Vid_")) + model.USBVendor + WTEXT("&Pid_") + model.USBProductID;
}

// Each present USBPRINT node of the model under the prefix, with its spooler port.
void PortsUnder(const PrinterToInstall& model, const USBText& prefix, std::vector<USBText>& ports) {
    HKEY usbprint = OpenSub(HKEY_LOCAL_MACHINE, WTEXT("SYSTEM\\CurrentControlSet\\Enum\\USBPRINT"));
    if (!usbprint) return;
    for (const USBText& node : SubkeyNames(usbprint)) {
        if (!ContainsNoCase(node, model.USBSecondaryName)) continue;
        HKEY nodeKey = OpenSub(usbprint, node);
        if (!nodeKey) continue;
        for (const USBText& instance : SubkeyNames(nodeKey)) {
            if (!ContainsNoCase(instance, prefix)) continue;
            HKEY control = OpenSub(nodeKey, instance + WTEXT("\\Control"));
            if (!control) continue;  // not present now
            RegCloseKey(control);
            HKEY parameters = OpenSub(nodeKey, instance + WTEXT("\\Device Parameters"));
            USBText port;
            if (parameters && ReadText(parameters, WTEXT("PortName"), port) && !port.empty()) ports.push_back(port);
            if (parameters) RegCloseKey(parameters);
        }
        RegCloseKey(nodeKey);
    }
    RegCloseKey(usbprint);
}

// The prefix of the device's printer interface: the first interface instance of the device
// whose name holds the device's prefix and that has a prefix of its own.
void InterfacePrefix(const PrinterToInstall& model, USBText& prefix) {
    HKEY usb = OpenSub(HKEY_LOCAL_MACHINE, kUsbEnumKey);
    if (!usb) return;
    const USBText device = DeviceKeyName(model);
    bool found = false;
    for (const USBText& name : SubkeyNames(usb)) {
        if (found || !ContainsNoCase(name, device)) continue;
        HKEY deviceKey = OpenSub(usb, name);
        if (!deviceKey) continue;
        for (const USBText& instance : SubkeyNames(deviceKey)) {
            if (found || instance.find(prefix) == USBText::npos) continue;
            HKEY instanceKey = OpenSub(deviceKey, instance);
            USBText own;
            if (instanceKey && ReadText(instanceKey, WTEXT("ParentIdPrefix"), own)) {
                prefix = own;
                found = true;
            }
            if (instanceKey) RegCloseKey(instanceKey);
        }
        RegCloseKey(deviceKey);
    }
    RegCloseKey(usb);
}

void AddRecord(CPrinterCollection& found, const USBText& port, const USBText& name, const USBText& model,
               const USBText& manufacturer) {
    Printer record;
    CopyField(record.PortName, port.c_str());
    CopyField(record.Port, port.c_str());
    CopyField(record.Name, name.c_str());
    CopyField(record.Model, model.c_str());
    CopyField(record.Manufacturer, manufacturer.c_str());
    found.AddItem(&record);
}

}  // namespace

void CUSB::BuildPrinterRecords(USBMatch* match) {
    if (!match || !match->Model) return;
    const PrinterToInstall& model = *match->Model;
    for (size_t i = 0; i < match->Instances.size(); ++i) {
        const USBText path = USBText(WTEXT("Enum\\USB\\VID_")) + model.USBVendor + WTEXT("&PID_") + model.USBProductID +
                             WTEXT("\\") + match->Instances[i];
        HKEY key = OpenSub(HKEY_LOCAL_MACHINE, path);
        if (!key) continue;
        USBText port;
        if (ReadText(key, WTEXT("PortName"), port) && !port.empty()) {
            const USBText product = i < match->Products.size() ? match->Products[i] : USBText();
            AddRecord(m_found, port, product, product, product);
        }
        RegCloseKey(key);
    }
}

void CUSB_2000::BuildPrinterRecords(USBMatch* match) {
    if (!match || !match->Model) return;
    const PrinterToInstall& model = *match->Model;
    for (size_t i = 0; i < match->Instances.size(); ++i) {
        HKEY key = OpenSub(HKEY_LOCAL_MACHINE,
                           USBText(kUsbEnumKey) + WTEXT("\\") + DeviceKeyName(model) + WTEXT("\\") + match->Instances[i]);
        if (!key) continue;
        USBText prefix, location, description;
        const bool prefixRead = ReadText(key, WTEXT("ParentIDPrefix"), prefix);
        if (prefixRead && ReadText(key, WTEXT("DeviceDesc"), description)) InterfacePrefix(model, prefix);
        const bool locationRead = ReadText(key, WTEXT("LocationInformation"), location);
        RegCloseKey(key);
        if (!prefixRead || !locationRead || prefix.empty()) continue;
        std::vector<USBText> ports;
        PortsUnder(model, prefix, ports);
        const USBText product = i < match->Products.size() && !match->Products[i].empty() ? match->Products[i] : location;
        for (const USBText& port : ports) AddRecord(m_found, port, product, product, product);
    }
}

void CUSB::CompleteRecords() {
    DWORD needed = 0, count = 0;
    (void)EnumPortsW(nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> answer(needed);
    if (!needed || !EnumPortsW(nullptr, 2, answer.data(), needed, &needed, &count)) count = 0;
    const auto* ports = reinterpret_cast<const PORT_INFO_2W*>(answer.data());
    for (size_t r = 0; r < m_found.GetSize(); ++r) {
        Printer* record = m_found.GetItem(r);
        CopyField(record->ConnectionType, WTEXT("USB"));
        for (DWORD p = 0; p < count; ++p)
            if (ports[p].pPortName && wcscmp(ports[p].pPortName, record->PortName) == 0)
                CopyField(record->MonitorName, ports[p].pMonitorName);
    }
}

CPrinterCollection* CUSB::GetPrinters() {
    if (m_found.GetSize() == 0) return nullptr;
    auto* out = new CPrinterCollection;
    for (size_t r = 0; r < m_found.GetSize(); ++r) out->AddItem(m_found.GetItem(r));
    m_found.RemoveAll();
    return out;
}
