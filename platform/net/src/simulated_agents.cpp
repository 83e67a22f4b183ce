// The agent list is one owner-only text file under the host root ("address port" a line),
// replaced whole by a rename so that a reader sees the old list or the new one.
#include "net/simulated_agents.h"
#include "net/host_network.h"

#include "win/plat.h"
#include "win/plat_whole_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace plat::net {
namespace {

std::filesystem::path listPath() { return plat::hostRoot() / "net" / "snmp-agents"; }
std::filesystem::path namesPath() { return plat::hostRoot() / "net" / "host-names"; }

struct NameEntry {
    std::string name, address;
};

std::vector<NameEntry> readNames() {
    std::vector<NameEntry> out;
    std::ifstream in(namesPath());
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        NameEntry e;
        if (fields >> e.name >> e.address) out.push_back(e);
    }
    return out;
}

bool writeNames(const std::vector<NameEntry>& list) {
    std::string text;
    for (const auto& e : list) text += e.name + " " + e.address + "\n";
    return plat::writeOwnerFileWhole(namesPath(), text);
}

bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::vector<SimulatedAgent> readList() {
    std::vector<SimulatedAgent> out;
    std::ifstream in(listPath());
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        SimulatedAgent a;
        unsigned port = 0, service = 0;
        if (fields >> a.address >> port && port > 0 && port < 65536) {
            a.port = uint16_t(port);
            if (fields >> service && service < 65536) a.service = uint16_t(service);
            out.push_back(a);
        }
    }
    return out;
}

bool writeList(const std::vector<SimulatedAgent>& list) {
    std::string text;
    for (const auto& a : list)
        text += a.address + " " + std::to_string(a.port) + (a.service ? " " + std::to_string(a.service) : "") + "\n";
    return plat::writeOwnerFileWhole(listPath(), text);
}

// Holds the list's lock file for one read-change-write.
class ListLock {
public:
    ListLock() {
        std::error_code ec;
        plat::createOwnerDirectories(listPath().parent_path(), ec);
        fd = ::open((listPath().string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) ::flock(fd, LOCK_EX);
    }
    ~ListLock() {
        if (fd >= 0) ::close(fd);
    }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

private:
    int fd = -1;
};

bool isBroadcast(const std::string& address) {
    return address.size() > 4 && address.compare(address.size() - 4, 4, ".255") == 0;
}

// An address as a number, first octet most significant; false for anything but dotted IPv4.
bool numeric(const std::string& text, uint32_t& out) {
    uint8_t b[4];
    if (!parseDottedIPv4(text, b)) return false;
    out = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    return true;
}

// The mask of the subnet whose broadcast address this is (see simulatedAgentsFor).
uint32_t broadcastMask(uint32_t broadcast) {
    for (const HostInterface& i : hostNetwork().interfaces) {
        uint32_t address = 0, mask = 0;
        if (numeric(i.address, address) && numeric(i.mask, mask) && (address | ~mask) == broadcast) return mask;
    }
    uint32_t mask = 0xFFFFFFFFu;
    for (int octet = 0; octet < 3 && ((broadcast >> (8 * octet)) & 0xFF) == 0xFF; ++octet) mask <<= 8;
    return mask;
}

// The devices (their agents' and services' entries) a datagram to this address reaches.
std::vector<SimulatedAgent> reached(std::vector<SimulatedAgent> list, const std::string& address) {
    if (address == "255.255.255.255") return list;
    uint32_t broadcast = 0;
    if (isBroadcast(address) && numeric(address, broadcast)) {
        const uint32_t mask = broadcastMask(broadcast);
        std::erase_if(list, [&](const SimulatedAgent& a) {
            uint32_t device = 0;
            // An unconfigured device (0.0.0.0) hears every broadcast.
            if (numeric(a.address, device) && device == 0) return false;
            return !numeric(a.address, device) || (device & mask) != (broadcast & mask) || device == broadcast;
        });
        return list;
    }
    std::erase_if(list, [&](const SimulatedAgent& a) { return a.address != address; });
    return list;
}

}  // namespace

bool registerSimulatedAgent(const std::string& address, uint16_t port) {
    if (address.empty() || address.find_first_of(" \t\n") != std::string::npos || port == 0) return false;
    ListLock lock;
    auto list = readList();
    std::erase_if(list, [&](const SimulatedAgent& a) { return a.address == address && a.service == 0; });
    list.push_back({address, port});
    return writeList(list);
}

bool registerSimulatedService(const std::string& address, uint16_t service, uint16_t port) {
    if (address.empty() || address.find_first_of(" \t\n") != std::string::npos || port == 0 || service == 0)
        return false;
    ListLock lock;
    auto list = readList();
    std::erase_if(list, [&](const SimulatedAgent& a) { return a.address == address && a.service == service; });
    list.push_back({address, port, service});
    return writeList(list);
}

bool unregisterSimulatedAgent(const std::string& address) {
    ListLock lock;
    auto list = readList();
    std::erase_if(list, [&](const SimulatedAgent& a) { return a.address == address; });
    return writeList(list);
}

std::vector<SimulatedAgent> simulatedAgentsFor(const std::string& address) {
    auto list = readList();
    std::erase_if(list, [](const SimulatedAgent& a) { return a.service != 0; });
    return reached(std::move(list), address);
}

std::string simulatedAgentAt(uint16_t port) {
    for (const auto& a : readList())
        if (a.port == port && a.service == 0) return a.address;
    return {};
}

std::vector<SimulatedAgent> simulatedDestinationsFor(const std::string& address, uint16_t service) {
    const auto list = reached(readList(), address);
    std::vector<SimulatedAgent> out;
    for (const SimulatedAgent& a : list) {
        if (a.service == service && service != 0) {
            out.push_back(a);
        } else if (a.service == 0) {
            const bool served = std::any_of(list.begin(), list.end(), [&](const SimulatedAgent& b) {
                return b.address == a.address && b.service == service && service != 0;
            });
            if (!served) out.push_back(a);
        }
    }
    return out;
}

bool simulatedEntryAt(uint16_t port, SimulatedAgent& entry) {
    for (const auto& a : readList())
        if (a.port == port) return entry = a, true;
    return false;
}

bool registerSimulatedName(const std::string& name, const std::string& address) {
    auto plain = [](const std::string& s) { return !s.empty() && s.find_first_of(" \t\r\n") == std::string::npos; };
    if (!plain(name) || !plain(address)) return false;
    ListLock lock;
    auto list = readNames();
    std::erase_if(list, [&](const NameEntry& e) { return sameName(e.name, name); });
    list.push_back({name, address});
    return writeNames(list);
}

bool unregisterSimulatedName(const std::string& name) {
    ListLock lock;
    auto list = readNames();
    std::erase_if(list, [&](const NameEntry& e) { return sameName(e.name, name); });
    return writeNames(list);
}

std::string simulatedAddressOf(const std::string& name) {
    for (const auto& e : readNames())
        if (sameName(e.name, name)) return e.address;
    return {};
}

std::string simulatedNameOf(const std::string& address) {
    for (const auto& e : readNames())
        if (e.address == address) return e.name;
    return {};
}

}  // namespace plat::net
