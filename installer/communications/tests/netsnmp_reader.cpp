#include "netsnmp_reader.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <cstring>

namespace netcomm::test {
namespace {

std::string Dotted(const oid* name, size_t length) {
    std::string out;
    for (size_t i = 0; i < length; ++i) out += (i ? "." : "") + std::to_string(name[i]);
    return out;
}

// Dotted text to sub-identifiers without net-snmp's MIB tree.
bool ReadDotted(const std::string& text, oid* out, size_t* length) {
    size_t n = 0;
    const char* p = text.c_str();
    while (*p) {
        if (n >= *length) return false;
        char* end = nullptr;
        out[n++] = std::strtoul(p, &end, 10);
        if (end == p) return false;
        p = *end == '.' ? end + 1 : end;
    }
    *length = n;
    return n > 0;
}

}  // namespace

bool NetSnmpParse(const std::vector<uint8_t>& message, ParsedMessage& out) {
    out = ParsedMessage();
    std::vector<u_char> data(message.begin(), message.end());
    size_t length = data.size();
    u_char community[1024];
    size_t communityLength = sizeof community;
    long version = -1;
    u_char* pdu = snmp_comstr_parse(data.data(), &length, community, &communityLength, &version);
    if (!pdu) return false;
    out.version = version;
    out.community.assign(reinterpret_cast<char*>(community), communityLength);
    netsnmp_pdu* parsed = static_cast<netsnmp_pdu*>(calloc(1, sizeof(netsnmp_pdu)));
    parsed->version = version;
    const int result = snmp_pdu_parse(parsed, pdu, &length);
    bool ok = result == 0;
    if (ok) {
        out.command = parsed->command;
        out.requestId = parsed->reqid;
        out.errorStatus = parsed->errstat;
        out.errorIndex = parsed->errindex;
        for (netsnmp_variable_list* v = parsed->variables; v; v = v->next_variable) {
            ParsedVariable p;
            p.oid = Dotted(v->name, v->name_length);
            p.type = v->type;
            if (v->type == ASN_OCTET_STR) p.bytes.assign(reinterpret_cast<char*>(v->val.string), v->val_len);
            else if (v->type == ASN_OBJECT_ID) p.bytes = Dotted(v->val.objid, v->val_len / sizeof(oid));
            else if (v->type != ASN_NULL && v->val.integer) p.integer = *v->val.integer;
            out.variables.push_back(p);
        }
    }
    snmp_free_pdu(parsed);
    return ok;
}

std::vector<uint8_t> NetSnmpBuildResponse(const std::string& community, long requestId, long errorStatus,
                                          const std::vector<ParsedVariable>& variables) {
    netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_RESPONSE);
    pdu->version = SNMP_VERSION_1;
    pdu->reqid = requestId;
    pdu->errstat = errorStatus;
    pdu->errindex = errorStatus ? 1 : 0;
    for (const auto& v : variables) {
        oid name[MAX_OID_LEN];
        size_t nameLength = MAX_OID_LEN;
        if (!ReadDotted(v.oid, name, &nameLength)) continue;
        if (v.type == ASN_OCTET_STR) {
            snmp_pdu_add_variable(pdu, name, nameLength, ASN_OCTET_STR, v.bytes.data(), v.bytes.size());
        } else if (v.type == ASN_OBJECT_ID) {
            oid value[MAX_OID_LEN];
            size_t valueLength = MAX_OID_LEN;
            ReadDotted(v.bytes, value, &valueLength);
            snmp_pdu_add_variable(pdu, name, nameLength, ASN_OBJECT_ID, value, valueLength * sizeof(oid));
        } else if (v.type == ASN_NULL) {
            snmp_pdu_add_variable(pdu, name, nameLength, ASN_NULL, nullptr, 0);
        } else {
            long n = v.integer;
            snmp_pdu_add_variable(pdu, name, nameLength, u_char(v.type), &n, sizeof n);
        }
    }
    // The PDU, then the header in front of it.
    std::vector<u_char> body(65536);
    size_t bodyLength = body.size();
    std::vector<uint8_t> out;
    if (snmp_pdu_build(pdu, body.data(), &bodyLength)) {
        const size_t pduBytes = body.size() - bodyLength;
        std::vector<u_char> header(2048);
        size_t headerLength = header.size();
        long version = SNMP_VERSION_1;
        // Version, community, then the PDU, under one SEQUENCE.
        std::vector<u_char> inner(2048);
        size_t innerLength = inner.size();
        u_char* p = asn_build_int(inner.data(), &innerLength, u_char(ASN_UNIVERSAL | ASN_PRIMITIVE | ASN_INTEGER),
                                  &version, sizeof version);
        p = asn_build_string(p, &innerLength, u_char(ASN_UNIVERSAL | ASN_PRIMITIVE | ASN_OCTET_STR),
                             reinterpret_cast<const u_char*>(community.data()), community.size());
        std::vector<u_char> content(inner.data(), p);
        content.insert(content.end(), body.data(), body.data() + pduBytes);
        headerLength = header.size();
        u_char* after = asn_build_sequence(header.data(), &headerLength, u_char(ASN_SEQUENCE | ASN_CONSTRUCTOR),
                                           content.size());
        out.assign(header.data(), after);
        out.insert(out.end(), content.begin(), content.end());
    }
    snmp_free_pdu(pdu);
    return out;
}

}  // namespace netcomm::test
