// Test helper: net-snmp's own parser and builder for SNMPv1 messages, the independent reading
// of what netcomm's codec writes (and the peer of its benchmark). Kept apart from the Windows
// headers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace netcomm::test {

struct ParsedVariable {
    std::string oid;  // dotted, without a leading dot
    int type = 0;     // the BER tag
    long integer = 0;
    std::string bytes;  // OCTET STRING content, or an OID value's dotted text
};

struct ParsedMessage {
    long version = -1;
    std::string community;
    int command = 0;
    long requestId = 0, errorStatus = 0, errorIndex = 0;
    std::vector<ParsedVariable> variables;
};

// net-snmp's snmp_comstr_parse and snmp_pdu_parse over the whole message.
bool NetSnmpParse(const std::vector<uint8_t>& message, ParsedMessage& out);
// A v1 GetResponse built by net-snmp (snmp_pdu_build under the community header).
std::vector<uint8_t> NetSnmpBuildResponse(const std::string& community, long requestId, long errorStatus,
                                          const std::vector<ParsedVariable>& variables);

}  // namespace netcomm::test
