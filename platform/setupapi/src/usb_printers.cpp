// The device installation's records of a USB printer attached to the simulated tree.
#include <windows.h>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "reg_system.h"
#include "usb_identity.h"
#include "win/plat_device.h"
#include "win/plat_usbprint.h"

namespace {

constexpr const char16_t* kEnum = u"SYSTEM\\CurrentControlSet\\Enum\\";
constexpr const char16_t* kImageClass = u"{6bdd1fc6-810f-11d0-bec7-08002be2092f}";
constexpr const char16_t* kDeviceClasses = u"SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\";
constexpr const char16_t* kUsbPorts = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\USB Monitor\\Ports\\";

std::u16string hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*x", digits, value);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

// A key made with its text values; false when a key or value could not be written.
bool writeKey(const std::u16string& path, std::initializer_list<std::pair<const char16_t*, std::u16string>> values = {}) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    bool written = true;
    for (const auto& [name, value] : values)
        written = written && RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                            DWORD((value.size() + 1) * sizeof(char16_t))) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
}

// A REG_MULTI_SZ value of the entries given, as Plug and Play writes hardware IDs.
bool writeIds(const std::u16string& path, std::initializer_list<std::u16string> ids) {
    std::u16string data;
    for (const std::u16string& id : ids) data += id + u'\0';
    data += u'\0';
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const bool written = RegSetValueExW(key, u"HardwareID", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.data()),
                                        DWORD(data.size() * sizeof(char16_t))) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
}

bool keyExists(const std::u16string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// An instance name as the device installation makes it of a serial number: every blank and
// control character, and the separators of device paths, become '_'.
std::u16string instanceOf(const std::u16string& serial) {
    std::u16string out = serial;
    for (char16_t& c : out)
        if (c <= u' ' || c == u',' || c == u'\\') c = u'_';
    return out;
}

// A parent prefix "<depth>&<hash>&0" that stands for the device's place in the tree.
std::u16string prefixOf(int depth, const plat::usb::HubPath& hub, int port, unsigned salt) {
    unsigned h = 2166136261u ^ salt;
    auto mix = [&h](unsigned v) { h = (h ^ v) * 16777619u; };
    mix(unsigned(hub.controller));
    for (int p : hub.ports) mix(unsigned(p));
    mix(unsigned(port));
    return hex(unsigned(depth), 1) + u"&" + hex(h & 0x0FFFFFFF, 7) + u"&0";
}

std::u16string folded(std::u16string text) {
    for (char16_t& c : text)
        if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
    return text;
}

// The attached printers' status channels by their interface paths (folded) and spooler ports.
struct Channels {
    std::mutex lock;
    std::map<std::u16string, std::shared_ptr<m714e::device::StatusChannel>> byInterface, byPort;
};
Channels& channels() {
    static Channels c;
    return c;
}

// One open of a status pipe: Pipe01 takes requests, Pipe00 gives answers.
class PipeFile : public plat::DeviceFile {
public:
    PipeFile(std::shared_ptr<m714e::device::StatusChannel> channel, bool requests)
        : channel_(std::move(channel)), requests_(requests) {}
    DWORD read(void* buffer, DWORD size, DWORD& done) override {
        done = requests_ ? 0 : DWORD(channel_->read(static_cast<uint8_t*>(buffer), size));
        return requests_ ? DWORD(ERROR_INVALID_FUNCTION) : DWORD(ERROR_SUCCESS);
    }
    DWORD write(const void* buffer, DWORD size, DWORD& done) override {
        done = 0;
        if (!requests_) return ERROR_INVALID_FUNCTION;
        if (!channel_->write(static_cast<const uint8_t*>(buffer), size)) return ERROR_GEN_FAILURE;  // stalled
        done = size;
        return ERROR_SUCCESS;
    }
    DWORD control(DWORD, const void*, DWORD, void*, DWORD, DWORD& done, const std::shared_ptr<plat::PendingIo>&) override {
        done = 0;
        return ERROR_INVALID_FUNCTION;
    }
    void cancel() override {}

private:
    std::shared_ptr<m714e::device::StatusChannel> channel_;
    bool requests_;
};

// "<interface path after \\?\>\Pipe00" or "...\Pipe01".
std::shared_ptr<plat::DeviceFile> openPipe(std::u16string_view name, DWORD, DWORD& error) {
    error = ERROR_FILE_NOT_FOUND;
    const size_t slash = name.rfind(u'\\');
    if (slash == std::u16string_view::npos) return nullptr;
    const std::u16string pipe = folded(std::u16string(name.substr(slash + 1)));
    if (pipe != u"PIPE00" && pipe != u"PIPE01") return nullptr;
    std::lock_guard<std::mutex> guard(channels().lock);
    auto it = channels().byInterface.find(folded(std::u16string(name.substr(0, slash))));
    if (it == channels().byInterface.end()) return nullptr;
    return std::make_shared<PipeFile>(it->second, pipe == u"PIPE01");
}

const bool kPipesRegistered = (plat::registerDeviceDriver(u"USB#Vid_", openPipe), true);

// The USB monitor's port n: "USB001"...
std::u16string usbPortName(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "USB%03d", n);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

}  // namespace

namespace plat::usb {

WINBASEAPI bool attachPrinter(const HubPath& hub, int port, const Device& device, const std::u16string& printNode,
                              std::u16string* portName) {
    if (device.hub || printNode.empty() || !attach(hub, port, device)) return false;
    // The device installation writes the machine's keys as the system, whoever plugged it in.
    plat::reg::SystemScope system;
    const std::u16string ids = u"Vid_" + hex(device.vendor, 4) + u"&Pid_" + hex(device.product, 4);
    const std::u16string parent = prefixOf(6, hub, port, 0), function = prefixOf(7, hub, port, 1);
    // A device without a serial number is known by its place.
    const std::u16string instance = device.serial.empty() ? parent + u"&" + hex(unsigned(port), 1)
                                                          : instanceOf(device.serial);
    int n = 1;
    while (keyExists(kUsbPorts + usbPortName(n))) ++n;
    const std::u16string usbPort = usbPortName(n);
    const std::u16string device_ = std::u16string(kEnum) + u"USB\\" + ids + u"\\" + instance;
    const std::u16string printer = std::u16string(kEnum) + u"USB\\" + ids + u"&MI_00\\" + parent + u"&0000";
    const std::u16string node = std::u16string(kEnum) + u"USBPRINT\\" + printNode + u"\\" + function + u"&" + usbPort;
    const std::u16string scannerId = u"USB\\" + ids + u"&MI_01\\" + parent + u"&0001";
    const std::u16string scanner = kEnum + scannerId;
    const std::u16string interfaceName = u"USB#" + ids + u"&MI_01#" + parent + u"&0001#" + kImageClass;
    const std::u16string interfaceKey = std::u16string(kDeviceClasses) + kImageClass + u"\\##?#" + interfaceName;
    // Hardware IDs name the device by upper-case hex; the printer function's child by its node.
    const std::u16string usbId = u"USB\\VID_" + folded(hex(device.vendor, 4)) + u"&PID_" + folded(hex(device.product, 4));
    const bool recorded =
        writeKey(device_, {{u"ParentIdPrefix", parent},
                           {u"DeviceDesc", u"USB Composite Device"},
                           {u"LocationInformation", device.productText}}) &&
        writeIds(device_, {usbId}) && writeKey(device_ + u"\\Control") &&
        writeKey(printer, {{u"ParentIdPrefix", function}, {u"DeviceDesc", u"USB Printing Support"}}) &&
        writeIds(printer, {usbId + u"&MI_00"}) && writeKey(printer + u"\\Control") &&
        writeKey(scanner, {{u"DeviceDesc", device.productText}}) && writeIds(scanner, {usbId + u"&MI_01"}) &&
        writeKey(scanner + u"\\Control") && writeKey(node, {{u"DeviceDesc", device.productText}}) &&
        writeIds(node, {u"USBPRINT\\" + printNode, printNode}) &&
        writeKey(node + u"\\Device Parameters", {{u"PortName", usbPort}}) && writeKey(node + u"\\Control") &&
        writeKey(kUsbPorts + usbPort, {{u"Description", u"Virtual printer port for USB"}}) &&
        writeKey(interfaceKey, {{u"DeviceInstance", scannerId}});
    if (!recorded) return false;
    (void)kPipesRegistered;
    auto channel = std::make_shared<m714e::device::StatusChannel>();
    {
        std::lock_guard<std::mutex> guard(channels().lock);
        channels().byInterface[folded(interfaceName)] = channel;
        channels().byPort[folded(usbPort)] = channel;
    }
    if (portName) *portName = usbPort;
    return true;
}

WINBASEAPI std::shared_ptr<m714e::device::StatusChannel> statusChannel(const std::u16string& portName) {
    std::lock_guard<std::mutex> guard(channels().lock);
    auto it = channels().byPort.find(folded(portName));
    return it == channels().byPort.end() ? nullptr : it->second;
}

WINBASEAPI void resetPrinters() {
    {
        std::lock_guard<std::mutex> guard(channels().lock);
        channels().byInterface.clear();
        channels().byPort.clear();
    }
    reset();
}

WINBASEAPI Device m714eDevice() {
    Device d;
    d.vendor = m714e::device::kUsbVendorId;
    d.product = m714e::device::kUsbProductId;
    d.manufacturer = u"Corvane";
    d.productText = m714e::device::kUsbProductString;
    d.serial = m714e::device::kUsbSerialNumber;
    return d;
}

WINBASEAPI bool attachM714e(const char16_t* serial, std::u16string* portName) {
    addController(0, 4);
    Device d = m714eDevice();
    if (serial) d.serial = serial;
    return attachPrinter({0, {}}, 1, d, kM714ePrintNode, portName);
}

}  // namespace plat::usb

namespace plat::parallel {

WINBASEAPI bool connectM714e(int n) {
    Device d;
    d.deviceId = m714e::device::kParallelDeviceId;
    return connect(n, d);
}

}  // namespace plat::parallel
