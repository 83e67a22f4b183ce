// The USB hub driver over the simulated USB tree: a host controller answers its root hub's
// name; a hub its node information, each port's connection information, a hub's name on a
// port and string descriptors of the device on a port. Answers are cut to the caller's buffer
// as the driver cuts them, with the whole length in the record's length field.
#include <windows.h>
#include <usbioctl.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "win/plat_device.h"
#include "win/plat_usb.h"

namespace {

constexpr const char16_t* kHubInterface = u"#{f18a0e88-c30c-11d0-8815-00a0c906bed8}";
constexpr int kControllers = 8;

struct Node {
    plat::usb::Device device;
    std::map<int, Node> children;  // a hub's attached devices by port
};

struct Tree {
    std::mutex lock;
    std::map<int, Node> controllers;  // each one's root hub
    bool failConnection = false;
};
Tree& tree() {
    static Tree t;
    return t;
}

std::u16string digits(int n) {
    std::u16string out;
    for (char c : std::to_string(n)) out += char16_t(c);
    return out;
}

std::u16string hubName(const plat::usb::HubPath& path) {
    if (path.ports.empty()) return u"USB#ROOT_HUB#" + digits(path.controller) + kHubInterface;
    std::u16string name = u"USB#HUB#" + digits(path.controller);
    for (int port : path.ports) name += u"&" + digits(port);
    return name + kHubInterface;
}

// The hub at a path, under the tree's lock; null when none.
Node* hubAt(const plat::usb::HubPath& path) {
    auto root = tree().controllers.find(path.controller);
    if (root == tree().controllers.end()) return nullptr;
    Node* node = &root->second;
    for (int port : path.ports) {
        auto child = node->children.find(port);
        if (child == node->children.end() || !child->second.device.hub) return nullptr;
        node = &child->second;
    }
    return node;
}

// The hub path a device name gives; false for a name no hub has.
bool pathOf(std::u16string_view name, plat::usb::HubPath& path) {
    auto number = [](std::u16string_view text, int& value) {
        if (text.empty() || text.size() > 3) return false;
        value = 0;
        for (char16_t c : text) {
            if (c < u'0' || c > u'9') return false;
            value = value * 10 + (c - u'0');
        }
        return true;
    };
    const std::u16string_view suffix(kHubInterface);
    if (name.size() <= suffix.size() || !name.ends_with(suffix)) return false;
    name.remove_suffix(suffix.size());
    const bool root = name.starts_with(u"USB#ROOT_HUB#");
    if (!root && !name.starts_with(u"USB#HUB#")) return false;
    name.remove_prefix(root ? 13 : 8);
    std::vector<int> numbers;
    while (true) {
        const size_t amp = name.find(u'&');
        int value = 0;
        if (!number(name.substr(0, amp), value)) return false;
        numbers.push_back(value);
        if (amp == std::u16string_view::npos) break;
        name.remove_prefix(amp + 1);
    }
    if (root != (numbers.size() == 1)) return false;
    path.controller = numbers[0];
    path.ports.assign(numbers.begin() + 1, numbers.end());
    return true;
}

// Copies a record of `whole` bytes into the caller's buffer as far as it fits.
DWORD answer(const std::vector<BYTE>& whole, void* out, DWORD outSize, DWORD& done) {
    done = DWORD(std::min<size_t>(whole.size(), outSize));
    if (done) std::memcpy(out, whole.data(), done);
    return ERROR_SUCCESS;
}

// A record of a fixed part and a name after it: the whole record's bytes, with the length
// field (at lengthAt) holding the whole size.
std::vector<BYTE> namedRecord(std::vector<BYTE> fixed, size_t lengthAt, const std::u16string& name) {
    const size_t nameAt = fixed.size();
    fixed.resize(nameAt + (name.size() + 1) * sizeof(WCHAR));
    std::memcpy(fixed.data() + nameAt, name.data(), name.size() * sizeof(WCHAR));
    const ULONG whole = ULONG(fixed.size());
    std::memcpy(fixed.data() + lengthAt, &whole, sizeof whole);
    return fixed;
}

class ControllerFile : public plat::DeviceFile {
public:
    explicit ControllerFile(int n) : n_(n) {}
    DWORD read(void*, DWORD, DWORD&) override { return ERROR_INVALID_FUNCTION; }
    DWORD write(const void*, DWORD, DWORD&) override { return ERROR_INVALID_FUNCTION; }
    void cancel() override {}
    DWORD control(DWORD code, const void*, DWORD, void* out, DWORD outSize, DWORD& done,
                  const std::shared_ptr<plat::PendingIo>&) override {
        done = 0;
        if (code != IOCTL_USB_GET_ROOT_HUB_NAME) return ERROR_INVALID_FUNCTION;
        if (!out || outSize < sizeof(USB_ROOT_HUB_NAME)) return ERROR_INSUFFICIENT_BUFFER;
        // The name as it follows "\\.\".
        return answer(namedRecord(std::vector<BYTE>(sizeof(ULONG)), 0, hubName({n_, {}})), out, outSize, done);
    }

private:
    int n_;
};

class HubFile : public plat::DeviceFile {
public:
    explicit HubFile(plat::usb::HubPath path) : path_(std::move(path)) {}
    DWORD read(void*, DWORD, DWORD&) override { return ERROR_INVALID_FUNCTION; }
    DWORD write(const void*, DWORD, DWORD&) override { return ERROR_INVALID_FUNCTION; }
    void cancel() override {}
    DWORD control(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD& done,
                  const std::shared_ptr<plat::PendingIo>&) override {
        done = 0;
        std::lock_guard<std::mutex> guard(tree().lock);
        Node* hub = hubAt(path_);
        if (!hub) return ERROR_DEVICE_NOT_CONNECTED;  // detached since it was opened
        if (code == IOCTL_USB_GET_NODE_INFORMATION) {
            if (!out || outSize < sizeof(USB_NODE_INFORMATION)) return ERROR_INSUFFICIENT_BUFFER;
            USB_NODE_INFORMATION info{};
            info.NodeType = UsbHub;
            info.u.HubInformation.HubDescriptor.bDescriptorLength = 9;
            info.u.HubInformation.HubDescriptor.bDescriptorType = 0x29;
            info.u.HubInformation.HubDescriptor.bNumberOfPorts = UCHAR(hub->device.ports);
            std::memcpy(out, &info, sizeof info);
            done = sizeof info;
            return ERROR_SUCCESS;
        }
        ULONG port = 0;
        if (!in || inSize < sizeof port) return ERROR_INVALID_PARAMETER;
        std::memcpy(&port, in, sizeof port);
        if (port < 1 || port > ULONG(hub->device.ports)) return ERROR_INVALID_PARAMETER;
        auto attached = hub->children.find(int(port));
        const Node* device = attached == hub->children.end() ? nullptr : &attached->second;
        if (code == IOCTL_USB_GET_NODE_CONNECTION_INFORMATION) {
            if (tree().failConnection) return ERROR_GEN_FAILURE;
            if (!out || outSize < sizeof(USB_NODE_CONNECTION_INFORMATION)) return ERROR_INSUFFICIENT_BUFFER;
            USB_NODE_CONNECTION_INFORMATION info{};
            info.ConnectionIndex = port;
            info.ConnectionStatus = device ? DeviceConnected : NoDeviceConnected;
            if (device) {
                USB_DEVICE_DESCRIPTOR& d = info.DeviceDescriptor;
                d.bLength = sizeof d;
                d.bDescriptorType = 1;
                d.bcdUSB = 0x0200;
                d.bDeviceClass = device->device.hub ? 9 : 0;
                d.bMaxPacketSize0 = 64;
                d.idVendor = device->device.vendor;
                d.idProduct = device->device.product;
                d.iManufacturer = device->device.manufacturer.empty() ? 0 : 1;
                d.iProduct = device->device.productText.empty() ? 0 : 2;
                d.iSerialNumber = device->device.serial.empty() ? 0 : 3;
                d.bNumConfigurations = 1;
                info.CurrentConfigurationValue = 1;
                info.DeviceIsHub = device->device.hub;
                info.DeviceAddress = USHORT(port + 1);
            }
            std::memcpy(out, &info, sizeof info);
            done = sizeof info;
            return ERROR_SUCCESS;
        }
        if (code == IOCTL_USB_GET_NODE_CONNECTION_NAME) {
            if (!out || outSize < sizeof(USB_NODE_CONNECTION_NAME)) return ERROR_INSUFFICIENT_BUFFER;
            // Only a hub on the port has a name.
            plat::usb::HubPath child = path_;
            child.ports.push_back(int(port));
            std::vector<BYTE> fixed(2 * sizeof(ULONG));
            std::memcpy(fixed.data(), &port, sizeof port);
            const std::u16string name = device && device->device.hub ? hubName(child) : u"";
            return answer(namedRecord(std::move(fixed), sizeof(ULONG), name), out, outSize, done);
        }
        if (code == IOCTL_USB_GET_DESCRIPTOR_FROM_NODE_CONNECTION) {
            USB_DESCRIPTOR_REQUEST request;
            if (inSize < sizeof request || !out || outSize < sizeof request) return ERROR_INVALID_PARAMETER;
            std::memcpy(&request, in, sizeof request);
            const USHORT value = request.SetupPacket.wValue;
            if (!device || (value >> 8) != USB_STRING_DESCRIPTOR_TYPE) return ERROR_GEN_FAILURE;
            const std::u16string* text = nullptr;
            switch (value & 0xFF) {
            case 1: text = &device->device.manufacturer; break;
            case 2: text = &device->device.productText; break;
            case 3: text = &device->device.serial; break;
            default: break;
            }
            if (!text || text->empty()) return ERROR_GEN_FAILURE;  // the device stalls the request
            std::vector<BYTE> descriptor(2 + text->size() * sizeof(WCHAR));
            descriptor[0] = BYTE(std::min<size_t>(descriptor.size(), 255));
            descriptor[1] = USB_STRING_DESCRIPTOR_TYPE;
            std::memcpy(descriptor.data() + 2, text->data(), text->size() * sizeof(WCHAR));
            descriptor.resize(std::min({descriptor.size(), size_t(descriptor[0]), size_t(request.SetupPacket.wLength)}));
            std::vector<BYTE> whole(sizeof request);
            std::memcpy(whole.data(), &request, sizeof request);
            whole.insert(whole.end(), descriptor.begin(), descriptor.end());
            return answer(whole, out, outSize, done);
        }
        return ERROR_INVALID_FUNCTION;
    }

private:
    plat::usb::HubPath path_;
};

std::shared_ptr<plat::DeviceFile> openController(std::u16string_view name, DWORD, DWORD& error) {
    // "HCD<n>"
    std::lock_guard<std::mutex> guard(tree().lock);
    if (name.size() == 4 && name[3] >= u'0' && name[3] < u'0' + kControllers &&
        tree().controllers.count(name[3] - u'0'))
        return std::make_shared<ControllerFile>(name[3] - u'0');
    error = ERROR_FILE_NOT_FOUND;
    return nullptr;
}

std::shared_ptr<plat::DeviceFile> openHub(std::u16string_view name, DWORD, DWORD& error) {
    plat::usb::HubPath path;
    std::lock_guard<std::mutex> guard(tree().lock);
    if (pathOf(name, path) && hubAt(path)) return std::make_shared<HubFile>(std::move(path));
    error = ERROR_FILE_NOT_FOUND;
    return nullptr;
}

const bool kRegistered = (plat::registerDeviceDriver(u"HCD", openController), plat::registerDeviceDriver(u"USB#", openHub), true);

}  // namespace

namespace plat::usb {

WINBASEAPI bool addController(int n, int ports) {
    (void)kRegistered;
    std::lock_guard<std::mutex> guard(tree().lock);
    if (n < 0 || n >= kControllers || ports < 1 || ports > 255 || tree().controllers.count(n)) return false;
    Node root;
    root.device.hub = true;
    root.device.ports = ports;
    tree().controllers.emplace(n, std::move(root));
    return true;
}

WINBASEAPI bool attach(const HubPath& hub, int port, const Device& device) {
    std::lock_guard<std::mutex> guard(tree().lock);
    Node* node = hubAt(hub);
    if (!node || port < 1 || port > node->device.ports || node->children.count(port)) return false;
    if (device.hub && (device.ports < 1 || device.ports > 255)) return false;
    node->children.emplace(port, Node{device, {}});
    return true;
}

WINBASEAPI void failConnectionInformation(bool fail) {
    std::lock_guard<std::mutex> guard(tree().lock);
    tree().failConnection = fail;
}

WINBASEAPI void reset() {
    std::lock_guard<std::mutex> guard(tree().lock);
    tree().controllers.clear();
    tree().failConnection = false;
}

}  // namespace plat::usb
