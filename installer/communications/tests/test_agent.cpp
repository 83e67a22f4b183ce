#include "test_agent.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "../SnmpSettings.h"
#include "agent_state.h"
#include "net/simulated_agents.h"
#include "snmp_agent.h"
#include "snmp_tools.h"

namespace netcomm::test {
namespace {

std::unique_ptr<m714e::test::SnmpAgent>& Agent() {
    static std::unique_ptr<m714e::test::SnmpAgent> agent;
    return agent;
}

void StopAtExit() { StopAgent(); }

}  // namespace

bool StartAgent(const std::vector<ExtraObject>& extra, const std::string& sysObjectID) {
    if (Agent()) return true;
    auto state = m714e::device::AgentState::standard();
    if (!sysObjectID.empty()) state.sysObjectID = sysObjectID;
    std::map<std::string, m714e::device::AgentObject> objects;
    for (const auto& o : state.objects()) objects[o.oid] = o;
    for (const auto& e : extra) {
        const std::string oid = e.oid.empty() || e.oid[0] == '.' ? e.oid : "." + e.oid;
        objects[oid] = {oid, e.type, e.type == "objectid" && !e.value.empty() && e.value[0] != '.' ? "." + e.value : e.value};
    }
    m714e::test::AgentConfig config;
    for (const auto& [oid, o] : objects) config.objects.push_back(o);
    config.readCommunity = snmpsettings::kDefaultReadCommunity;
    config.writeCommunity = snmpsettings::kDefaultWriteCommunity;
    const std::string name = snmpsettings::kDefaultSecurityName;
    config.users = {{name, "SHA", snmpsettings::kDefaultAuthPassphrase, snmpsettings::kDefaultPrivPassphrase},
                    {name + "-md5", "MD5", snmpsettings::kDefaultAuthPassphrase, snmpsettings::kDefaultPrivPassphrase}};
    const char* tmp = std::getenv("TMPDIR");
    std::filesystem::path folder = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") /
                                   ("netcomm-agent-" + std::to_string(::getpid()));
    auto agent = std::make_unique<m714e::test::SnmpAgent>();
    if (!agent->start(folder, config)) return false;
    Agent() = std::move(agent);
    std::atexit(StopAtExit);
    return true;
}

uint16_t AgentPort() { return Agent() ? Agent()->port() : 0; }

bool RegisterAgent(const std::string& address) {
    return Agent() && plat::net::registerSimulatedAgent(address, Agent()->port());
}

void PauseAgent(bool paused) {
    if (Agent()) Agent()->pause(paused);
}

void StopAgent() {
    if (!Agent()) return;
    const auto folder = Agent()->folder();
    Agent()->stop();
    Agent().reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

std::string ToolGet(const std::string& community, const std::string& oid, bool hex) {
    auto got = m714e::test::snmpTool("snmpget", AgentPort(), community, oid, hex, false, "-v1");
    return got.size() == 1 ? got[0].second : std::string();
}

std::vector<std::pair<std::string, std::string>> ToolWalk(const std::string& community, const std::string& oid,
                                                          bool hex) {
    return m714e::test::snmpTool("snmpwalk", AgentPort(), community, oid, hex, false, "-v1");
}

std::string ToolGetV3(const std::string& user, const std::string& auth, const std::string& authPass,
                      const std::string& privPass, const std::string& oid) {
    const std::string command = "env MIBS= timeout 20 snmpget -v3 -l authPriv -u '" + user + "' -a " + auth + " -A '" +
                                authPass + "' -x DES -X '" + privPass + "' -t 2 -r 1 -Oqn -Ot 127.0.0.1:" +
                                std::to_string(AgentPort()) + " " + oid + " 2>/dev/null";
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return {};
    char line[4096] = {};
    std::string out;
    if (std::fgets(line, sizeof line, p)) out = line;
    ::pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    const size_t blank = out.find(' ');
    out = blank == std::string::npos ? std::string() : out.substr(blank + 1);
    if (!out.empty() && out.front() == '"') out.erase(0, 1);
    if (!out.empty() && out.back() == '"') out.pop_back();
    return out;
}

std::string Hex(const std::string& bytes) {
    std::string out;
    char two[4];
    for (unsigned char c : bytes) std::snprintf(two, sizeof two, out.empty() ? "%02X" : " %02X", c), out += two;
    return out;
}

}  // namespace netcomm::test
