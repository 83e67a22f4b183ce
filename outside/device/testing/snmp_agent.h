// Test helper: a real net-snmp agent (snmpd) answering a simulated device's objects, writable
// through override -rw lines, with SNMPv1 communities and two SNMPv3 users (SHA and MD5,
// authPriv with DES). It runs on a free UDP port of 127.0.0.1 under `timeout`, from a folder of
// its own, and is started once per test program.
#pragma once

#include "agent_state.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace m714e::test {

struct AgentUser {
    std::string name, auth /* SHA or MD5 */, authPassphrase, privPassphrase;
};

struct AgentConfig {
    std::vector<device::AgentObject> objects;  // types as AgentState::objects() names them
    std::string readCommunity = "public", writeCommunity = "private";
    std::vector<AgentUser> users;
    int lifetimeSeconds = 600;
};

class SnmpAgent {
public:
    SnmpAgent() = default;
    SnmpAgent(const SnmpAgent&) = delete;
    ~SnmpAgent() { stop(); }

    // Writes the configuration into `folder` and starts snmpd; false when it does not answer.
    bool start(const std::filesystem::path& folder, const AgentConfig& config) {
        folder_ = folder;
        std::error_code ec;
        std::filesystem::create_directories(folder / "persist", ec);
        for (int attempt = 0; attempt < 3; ++attempt) {
            port_ = pickPort();
            if (!port_ || !writeConfig(config)) return false;
            pid_ = ::fork();
            if (pid_ < 0) return false;
            if (pid_ == 0) {
                const std::string conf = (folder_ / "snmpd.conf").string(), log = (folder_ / "snmpd.log").string();
                const std::string life = std::to_string(config.lifetimeSeconds);
                const std::string at = "udp:127.0.0.1:" + std::to_string(port_);
                const std::string pidFile = (folder_ / "snmpd.pid").string();
                ::setenv("MIBS", "", 1);
                ::setenv("SNMPCONFPATH", folder_.string().c_str(), 1);
                std::freopen(log.c_str(), "w", stdout);
                std::freopen(log.c_str(), "a", stderr);
                // The host's own modules stay out, so that the overrides own their objects.
                ::execlp("timeout", "timeout", life.c_str(), "snmpd", "-f", "-Lo", "-C", "-c", conf.c_str(), "-p", pidFile.c_str(), "-I",
                         "-system_mib,sysORTable,interfaces,ifTable,ifXTable,hr_system,hr_storage,hr_device,hr_other,"
                         "hr_proc,hr_network,hr_print,hr_disk,hr_partition,hr_filesys,hr_swrun,hr_swinst",
                         at.c_str(), static_cast<char*>(nullptr));
                ::_exit(127);
            }
            if (waitAnswering()) return true;
            stop();
        }
        return false;
    }
    uint16_t port() const { return port_; }
    const std::filesystem::path& folder() const { return folder_; }
    // Stops (SIGSTOP) or continues the agent.
    void pause(bool paused) {
        std::ifstream in(folder_ / "snmpd.pid");
        pid_t agent = 0;
        if (in >> agent && agent > 0) ::kill(agent, paused ? SIGSTOP : SIGCONT);
    }
    void stop() {
        if (pid_ <= 0) return;
        std::ifstream in(folder_ / "snmpd.pid");
        pid_t agent = 0;
        if (in >> agent && agent > 0) ::kill(agent, SIGCONT), ::kill(agent, SIGTERM);
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    // An object of the simulated device as an override line's type and value.
    static std::string overrideLine(const device::AgentObject& o) {
        std::string type = "integer", value = o.value;
        if (o.type == "gauge") type = "unsigned";
        else if (o.type == "objectid") type = "object_id";
        else if (o.type == "octet") {
            type = "octet_str";
            std::string hex;
            for (char c : o.value)
                if (c != ' ') hex += c;
            value = hex.empty() ? "\"\"" : "0x" + hex;
        }
        return "override -rw " + o.oid + " " + type + " " + value + "\n";
    }

private:
    static uint16_t pickPort() {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        uint16_t port = 0;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            port = ntohs(a.sin_port);
        if (fd >= 0) ::close(fd);
        return port;
    }

    bool writeConfig(const AgentConfig& c) {
        community_ = c.readCommunity;
        std::string conf = "[snmp] persistentDir " + (folder_ / "persist").string() + "\n";
        // The PC's interfaces send from loopback addresses of their own (127.1.0.n).
        conf += "rocommunity " + c.readCommunity + " 127.0.0.0/8\n";
        conf += "rwcommunity " + c.writeCommunity + " 127.0.0.0/8\n";
        for (const auto& u : c.users) {
            conf += "createUser " + u.name + " " + u.auth + " \"" + u.authPassphrase + "\" DES \"" + u.privPassphrase +
                    "\"\n";
            conf += "rwuser " + u.name + " priv\n";
        }
        for (const auto& o : c.objects) conf += overrideLine(o);
        std::ofstream out(folder_ / "snmpd.conf", std::ios::trunc);
        out << conf;
        return bool(out);
    }

    // Waits until the agent answers a v1 get of sysObjectID (net-snmp's own tool asks).
    bool waitAnswering() {
        const std::string ask = "env MIBS= snmpget -v1 -t 0.2 -r 0 -c " + community_ + " 127.0.0.1:" + std::to_string(port_) +
                                " .1.3.6.1.2.1.1.2.0 >/dev/null 2>&1";
        for (int i = 0; i < 50; ++i) {
            if (std::system(ask.c_str()) == 0) return true;
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    std::filesystem::path folder_;
    pid_t pid_ = -1;
    uint16_t port_ = 0;
    std::string community_ = "public";
};

}  // namespace m714e::test
