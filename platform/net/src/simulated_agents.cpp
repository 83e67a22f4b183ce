// The agent list is one owner-only text file under the host root ("address port" a line),
// replaced whole by a rename so that a reader sees the old list or the new one.
#include "net/simulated_agents.h"

#include "win/plat.h"
#include "win/plat_whole_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace plat::net {
namespace {

std::filesystem::path listPath() { return plat::hostRoot() / "net" / "snmp-agents"; }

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

}  // namespace plat::net
