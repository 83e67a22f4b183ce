// Test helper: the snmpd of a test program (started once, stopped at exit) answering the
// simulated M714e's objects and those the identification reads, and its registration under the
// documentation address 192.0.2.10 in each case's host root. Kept apart from the Winsock
// headers, whose records share names with Linux's.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace netcomm::test {

inline constexpr char kDeviceAddress[] = "192.0.2.10";

struct ExtraObject {
    std::string oid, type, value;  // type: integer, gauge, objectid, octet (value as hex pairs)
};

// Starts the program's agent on first use with the device's objects and `extra` (which win
// over the device's own of the same identifier); false when snmpd does not answer. The v3
// users are the settings' defaults: the security name with SHA and "<name>-md5" with MD5.
bool StartAgent(const std::vector<ExtraObject>& extra = {}, const std::string& sysObjectID = "");
uint16_t AgentPort();
// Registers the agent under kDeviceAddress (and `address` too when given) in this case's host root.
bool RegisterAgent(const std::string& address = kDeviceAddress);
// Stops or continues the agent.
void PauseAgent(bool paused);
void StopAgent();

// net-snmp's own tools against the agent: "identifier value" pairs, numeric identifiers with
// their leading dot, octets as hex pairs with `hex`.
std::string ToolGet(const std::string& community, const std::string& oid, bool hex = false);
std::vector<std::pair<std::string, std::string>> ToolWalk(const std::string& community, const std::string& oid,
                                                          bool hex = false);
// snmpget -v3 -l authPriv with the given user and protocol; the value or "".
std::string ToolGetV3(const std::string& user, const std::string& auth, const std::string& authPass,
                      const std::string& privPass, const std::string& oid);

// "HH HH ..." of bytes.
std::string Hex(const std::string& bytes);

}  // namespace netcomm::test
