// The SNMP extension agent of the PC's own TCP/IP stack: the MIB-II interface, address, route
// and address-translation tables, built afresh for every query from the host's network settings.
#include <snmp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "net/host_network.h"

namespace {

using Oid = std::vector<UINT>;

struct Value {
    BYTE type = ASN_NULL;
    LONG number = 0;
    std::vector<BYTE> bytes;
};

struct Object {
    Oid name;
    Value value;
};

Value integer(LONG v) { return {ASN_INTEGER, v, {}}; }
Value gauge(ULONG v) { return {ASN_GAUGE32, LONG(v), {}}; }
Value octets(std::vector<BYTE> b) { return {ASN_OCTETSTRING, 0, std::move(b)}; }
Value address(const BYTE a[4]) { return {ASN_IPADDRESS, 0, {a[0], a[1], a[2], a[3]}}; }

Oid column(Oid table, UINT col, const std::vector<UINT>& index) {
    table.push_back(col);
    table.insert(table.end(), index.begin(), index.end());
    return table;
}

// Every object the agent holds, in identifier order.
std::vector<Object> objects() {
    const Oid ifEntry{1, 3, 6, 1, 2, 1, 2, 2, 1}, ipAddrEntry{1, 3, 6, 1, 2, 1, 4, 20, 1};
    const Oid ipRouteEntry{1, 3, 6, 1, 2, 1, 4, 21, 1}, atEntry{1, 3, 6, 1, 2, 1, 3, 1, 1};
    std::vector<Object> out;
    const auto interfaces = plat::net::hostInterfacesWithLoopback();
    const auto settings = plat::net::hostNetwork();
    for (size_t i = 0; i < interfaces.size(); ++i) {
        const auto& f = interfaces[i];
        const UINT index = UINT(i + 1);
        const std::string description = f.type == plat::net::kIfTypeLoopback ? "Software Loopback Interface 1"
                                                                              : "Network Adapter " + std::to_string(i);
        out.push_back({column(ifEntry, 1, {index}), integer(LONG(index))});
        out.push_back({column(ifEntry, 2, {index}), octets({description.begin(), description.end()})});
        out.push_back({column(ifEntry, 3, {index}), integer(LONG(f.type))});
        out.push_back({column(ifEntry, 4, {index}), integer(f.type == plat::net::kIfTypeLoopback ? 1500 : 1500)});
        out.push_back({column(ifEntry, 5, {index}), gauge(100000000)});
        out.push_back({column(ifEntry, 6, {index}), octets({f.physical.begin(), f.physical.end()})});
        out.push_back({column(ifEntry, 7, {index}), integer(1)});
        out.push_back({column(ifEntry, 8, {index}), integer(1)});
        BYTE a[4], m[4];
        if (!plat::net::parseDottedIPv4(f.address, a) || !plat::net::parseDottedIPv4(f.mask, m)) continue;
        const std::vector<UINT> byAddress{a[0], a[1], a[2], a[3]};
        out.push_back({column(ipAddrEntry, 1, byAddress), address(a)});
        out.push_back({column(ipAddrEntry, 2, byAddress), integer(LONG(index))});
        out.push_back({column(ipAddrEntry, 3, byAddress), address(m)});
        out.push_back({column(ipAddrEntry, 4, byAddress), integer(1)});
        out.push_back({column(ipAddrEntry, 5, byAddress), integer(65535)});
    }
    BYTE gateway[4];
    if (plat::net::parseDottedIPv4(settings.gateway, gateway) && interfaces.size() > 1) {
        const BYTE zero[4] = {0, 0, 0, 0};
        const std::vector<UINT> route{0, 0, 0, 0};
        out.push_back({column(ipRouteEntry, 1, route), address(zero)});
        out.push_back({column(ipRouteEntry, 2, route), integer(2)});
        for (UINT metric = 3; metric <= 6; ++metric)
            out.push_back({column(ipRouteEntry, metric, route), integer(metric == 3 ? 1 : -1)});
        out.push_back({column(ipRouteEntry, 7, route), address(gateway)});
        out.push_back({column(ipRouteEntry, 8, route), integer(4)});  // indirect
        out.push_back({column(ipRouteEntry, 9, route), integer(3)});  // netmgmt
        out.push_back({column(ipRouteEntry, 10, route), integer(0)});
        out.push_back({column(ipRouteEntry, 11, route), address(zero)});
        out.push_back({column(ipRouteEntry, 12, route), integer(-1)});
    }
    for (const auto& e : settings.arp) {
        BYTE a[4];
        if (!plat::net::parseDottedIPv4(e.address, a) || interfaces.size() < 2) continue;
        const std::vector<UINT> index{2, 1, a[0], a[1], a[2], a[3]};
        out.push_back({column(atEntry, 1, index), integer(2)});
        out.push_back({column(atEntry, 2, index), octets({e.physical.begin(), e.physical.end()})});
        out.push_back({column(atEntry, 3, index), address(a)});
    }
    std::sort(out.begin(), out.end(), [](const Object& x, const Object& y) { return x.name < y.name; });
    return out;
}

Oid nameOf(const AsnObjectIdentifier& id) { return Oid(id.ids, id.ids + id.idLength); }

bool store(SnmpVarBind& vb, const Object& o, bool rename) {
    if (rename) {
        auto* ids = static_cast<UINT*>(std::malloc(sizeof(UINT) * o.name.size()));
        if (!ids) return false;
        std::memcpy(ids, o.name.data(), sizeof(UINT) * o.name.size());
        std::free(vb.name.ids);
        vb.name.ids = ids;
        vb.name.idLength = UINT(o.name.size());
    }
    // The caller's value record is replaced; what it held is the caller's to have freed.
    std::memset(&vb.value, 0, sizeof vb.value);
    vb.value.asnType = o.value.type;
    if (o.value.type == ASN_OCTETSTRING || o.value.type == ASN_IPADDRESS) {
        auto* bytes = static_cast<BYTE*>(std::malloc(o.value.bytes.size() + 1));
        if (!bytes) return false;
        if (!o.value.bytes.empty()) std::memcpy(bytes, o.value.bytes.data(), o.value.bytes.size());
        vb.value.asnValue.string = {bytes, UINT(o.value.bytes.size()), TRUE};
    } else {
        vb.value.asnValue.number = o.value.number;
    }
    return true;
}

// The region the agent registers: mib-2.
UINT g_region[] = {1, 3, 6, 1, 2, 1};

}  // namespace

extern "C" {

WINBASEAPI BOOL WINAPI SnmpExtensionInit(DWORD, HANDLE* phSubagentTrapEvent, AsnObjectIdentifier* pFirstSupportedRegion) {
    if (phSubagentTrapEvent) *phSubagentTrapEvent = nullptr;
    if (pFirstSupportedRegion) *pFirstSupportedRegion = {UINT(sizeof g_region / sizeof g_region[0]), g_region};
    return TRUE;
}

WINBASEAPI BOOL WINAPI SnmpExtensionInitEx(AsnObjectIdentifier*) { return FALSE; }

WINBASEAPI BOOL WINAPI SnmpExtensionQuery(BYTE bPduType, SnmpVarBindList* pVarBindList, AsnInteger32* pErrorStatus,
                                          AsnInteger32* pErrorIndex) {
    if (!pVarBindList || !pErrorStatus || !pErrorIndex) return FALSE;
    *pErrorStatus = SNMP_ERRORSTATUS_NOERROR;
    *pErrorIndex = 0;
    if (bPduType != SNMP_PDU_GET && bPduType != SNMP_PDU_GETNEXT) {
        *pErrorStatus = bPduType == SNMP_PDU_SET ? SNMP_ERRORSTATUS_READONLY : SNMP_ERRORSTATUS_GENERR;
        *pErrorIndex = pVarBindList->len ? 1 : 0;
        return TRUE;
    }
    const auto all = objects();
    for (UINT i = 0; i < pVarBindList->len; ++i) {
        SnmpVarBind& vb = pVarBindList->list[i];
        const Oid asked = nameOf(vb.name);
        const Object* found = nullptr;
        if (bPduType == SNMP_PDU_GET) {
            auto it = std::lower_bound(all.begin(), all.end(), asked, [](const Object& o, const Oid& k) { return o.name < k; });
            if (it != all.end() && it->name == asked) found = &*it;
        } else {
            auto it = std::upper_bound(all.begin(), all.end(), asked, [](const Oid& k, const Object& o) { return k < o.name; });
            if (it != all.end()) found = &*it;
        }
        if (!found) {
            *pErrorStatus = SNMP_ERRORSTATUS_NOSUCHNAME;
            *pErrorIndex = AsnInteger32(i + 1);
            return TRUE;
        }
        if (!store(vb, *found, bPduType == SNMP_PDU_GETNEXT)) {
            *pErrorStatus = SNMP_ERRORSTATUS_GENERR;
            *pErrorIndex = AsnInteger32(i + 1);
            return TRUE;
        }
    }
    return TRUE;
}

WINBASEAPI BOOL WINAPI SnmpExtensionTrap(AsnObjectIdentifier*, AsnInteger32*, AsnInteger32*, AsnTimeticks*,
                                         SnmpVarBindList*) {
    return FALSE;  // this agent sends no traps
}

}  // extern "C"
