// One text file, a line per item ("interface address mask type mac dhcp", "gateway address",
// "dns address", "arp address mac"; '-' for an empty field), replaced whole by a rename.
#include "net/host_network.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "win/plat.h"
#include "win/plat_whole_file.h"

namespace plat::net {
namespace {

std::filesystem::path settingsPath() { return plat::hostRoot() / "net" / "host-network"; }

// 127.1.0.0/24 is used by nothing else here: the simulated devices' agents listen on 127.0.0.1.
constexpr char kInterfaceLoopbackPrefix[] = "127.1.0.";
constexpr size_t kMaxServedInterfaces = 254;

std::string hex(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return "-";
    std::string out;
    char two[3];
    for (uint8_t b : bytes) std::snprintf(two, sizeof two, "%02x", b), out += two;
    return out;
}

std::vector<uint8_t> unhex(const std::string& text) {
    std::vector<uint8_t> out;
    if (text == "-" || text.size() % 2) return out;
    for (size_t i = 0; i < text.size(); i += 2) out.push_back(uint8_t(std::strtoul(text.substr(i, 2).c_str(), nullptr, 16)));
    return out;
}

std::string field(const std::string& s) { return s.empty() ? "-" : s; }
std::string unfield(const std::string& s) { return s == "-" ? std::string() : s; }
bool plain(const std::string& s) { return s.find_first_of(" \t\r\n") == std::string::npos; }

HostNetwork defaults() {
    HostNetwork n;
    const char* env = std::getenv("M714E_HOST_ADDRESSES");
    std::string text = env ? env : "127.0.0.1";
    uint8_t serial = 1;
    for (size_t i = 0; i < text.size();) {
        size_t end = text.find_first_of(", ", i);
        if (end == std::string::npos) end = text.size();
        const std::string a = text.substr(i, end - i);
        if (!a.empty() && a.rfind("127.", 0) != 0) {
            HostInterface h;
            h.address = a;
            h.mask = "255.255.255.0";
            h.physical = {0x02, 0x00, 0x00, 0x00, 0x00, serial++};
            n.interfaces.push_back(h);
        }
        i = end + 1;
    }
    return n;
}

}  // namespace

HostNetwork hostNetwork() {
    std::ifstream in(settingsPath());
    if (!in) return defaults();
    HostNetwork n;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string kind, a, b, c, d, e;
        f >> kind;
        if (kind == "interface" && f >> a >> b >> c >> d >> e) {
            n.interfaces.push_back({a, b, uint32_t(std::strtoul(c.c_str(), nullptr, 10)), unhex(d), unfield(e)});
        } else if (kind == "gateway" && f >> a) {
            n.gateway = unfield(a);
        } else if (kind == "dns" && f >> a) {
            n.dnsServers.push_back(a);
        } else if (kind == "arp" && f >> a >> b) {
            n.arp.push_back({a, unhex(b)});
        }
    }
    return n;
}

bool setHostNetwork(const HostNetwork& n) {
    std::string text;
    for (const auto& i : n.interfaces) {
        if (i.address.empty() || i.mask.empty() || !plain(i.address) || !plain(i.mask) || !plain(i.dhcpServer))
            return false;
        text += "interface " + i.address + " " + i.mask + " " + std::to_string(i.type) + " " + hex(i.physical) + " " +
                field(i.dhcpServer) + "\n";
    }
    if (!plain(n.gateway)) return false;
    text += "gateway " + field(n.gateway) + "\n";
    for (const auto& d : n.dnsServers) {
        if (d.empty() || !plain(d)) return false;
        text += "dns " + d + "\n";
    }
    for (const auto& e : n.arp) {
        if (e.address.empty() || !plain(e.address)) return false;
        text += "arp " + e.address + " " + hex(e.physical) + "\n";
    }
    std::error_code ec;
    plat::createOwnerDirectories(settingsPath().parent_path(), ec);
    return plat::writeOwnerFileWhole(settingsPath(), text);
}

std::vector<HostInterface> hostInterfacesWithLoopback() {
    std::vector<HostInterface> out{{"127.0.0.1", "255.0.0.0", kIfTypeLoopback, {}, {}}};
    for (const auto& i : hostNetwork().interfaces) out.push_back(i);
    return out;
}

bool parseDottedIPv4(const std::string& text, uint8_t out[4]) {
    unsigned a, b, c, d;
    char tail;
    if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4 || a > 255 || b > 255 || c > 255 || d > 255)
        return false;
    out[0] = uint8_t(a), out[1] = uint8_t(b), out[2] = uint8_t(c), out[3] = uint8_t(d);
    return true;
}

std::string interfaceLoopback(const std::string& address) {
    if (address.empty() || address.rfind("127.", 0) == 0) return {};
    const auto interfaces = hostNetwork().interfaces;
    for (size_t n = 0; n < interfaces.size() && n < kMaxServedInterfaces; ++n)
        if (interfaces[n].address == address) return kInterfaceLoopbackPrefix + std::to_string(n + 1);
    return {};
}

std::string interfaceOfLoopback(const std::string& loopback) {
    const std::string prefix = kInterfaceLoopbackPrefix;
    if (loopback.size() <= prefix.size() || loopback.compare(0, prefix.size(), prefix) != 0) return {};
    const std::string last = loopback.substr(prefix.size());
    if (last.find_first_not_of("0123456789") != std::string::npos || last.size() > 3) return {};
    const size_t n = std::strtoul(last.c_str(), nullptr, 10);
    const auto interfaces = hostNetwork().interfaces;
    if (n == 0 || n > interfaces.size() || n > kMaxServedInterfaces) return {};
    const std::string& address = interfaces[n - 1].address;
    // Only the first interface of an address is served; a loopback address is served as it is.
    return interfaceLoopback(address) == loopback ? address : std::string();
}

namespace {

std::filesystem::path portsPath() { return plat::hostRoot() / "net" / "interface-ports"; }
std::mutex g_portsLock;

struct PortEntry {
    std::string address;
    unsigned port = 0, actual = 0;
};

std::vector<PortEntry> readPorts() {
    std::vector<PortEntry> out;
    std::ifstream in(portsPath());
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        PortEntry e;
        if (f >> e.address >> e.port >> e.actual && e.port < 65536 && e.actual > 0 && e.actual < 65536) out.push_back(e);
    }
    return out;
}

}  // namespace

bool setInterfacePort(const std::string& address, uint16_t port, uint16_t actual) {
    if (!plain(address) || address.empty()) return false;
    std::lock_guard hold(g_portsLock);
    auto list = readPorts();
    std::erase_if(list, [&](const PortEntry& e) { return e.address == address && e.port == port; });
    if (actual) list.push_back({address, port, actual});
    std::string text;
    for (const auto& e : list) text += e.address + " " + std::to_string(e.port) + " " + std::to_string(e.actual) + "\n";
    std::error_code ec;
    plat::createOwnerDirectories(portsPath().parent_path(), ec);
    return plat::writeOwnerFileWhole(portsPath(), text);
}

uint16_t interfacePortServing(const std::string& address, uint16_t port) {
    for (const auto& e : readPorts())
        if (e.address == address && e.port == port) return uint16_t(e.actual);
    return port;
}

uint16_t interfacePortServed(const std::string& address, uint16_t actual) {
    for (const auto& e : readPorts())
        if (e.address == address && e.actual == actual) return uint16_t(e.port);
    return actual;
}

}  // namespace plat::net
