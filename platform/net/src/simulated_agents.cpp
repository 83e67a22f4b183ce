// The agent list is one owner-only text file under the host root ("address port" a line),
// replaced whole by a rename so that a reader sees the old list or the new one.
#include "net/simulated_agents.h"

#include "win/plat.h"
#include "win/plat_whole_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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
        unsigned port = 0;
        if (fields >> a.address >> port && port > 0 && port < 65536) {
            a.port = uint16_t(port);
            out.push_back(a);
        }
    }
    return out;
}

bool writeList(const std::vector<SimulatedAgent>& list) {
    std::string text;
    for (const auto& a : list) text += a.address + " " + std::to_string(a.port) + "\n";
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

}  // namespace

bool registerSimulatedAgent(const std::string& address, uint16_t port) {
    if (address.empty() || address.find_first_of(" \t\n") != std::string::npos || port == 0) return false;
    ListLock lock;
    auto list = readList();
    std::erase_if(list, [&](const SimulatedAgent& a) { return a.address == address; });
    list.push_back({address, port});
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
    if (isBroadcast(address)) return list;
    std::erase_if(list, [&](const SimulatedAgent& a) { return a.address != address; });
    return list;
}

std::string simulatedAgentAt(uint16_t port) {
    for (const auto& a : readList())
        if (a.port == port) return a.address;
    return {};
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
