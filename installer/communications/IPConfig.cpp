// The MIB tables are asked one row at a time: a binding per column with the row's index
// appended, answered in place by the extension agent. The agent and the SNMP utility library
// are loaded once per process and kept while any CIPConfig exists.
#include "IPConfig.h"
#include "DottedText.h"

#include <cstdio>
#include <cstring>

#include "SystemModule.h"

namespace {

// Results of a row query besides success.
constexpr int kQueryFailed = 9999;
constexpr int kLeftTheTable = 2;

const UINT kIfEntry[] = {1, 3, 6, 1, 2, 1, 2, 2, 1};
const UINT kIpAddrEntry[] = {1, 3, 6, 1, 2, 1, 4, 20, 1};
const UINT kIpRouteEntry[] = {1, 3, 6, 1, 2, 1, 4, 21, 1};
const UINT kAtEntry[] = {1, 3, 6, 1, 2, 1, 3, 1, 1};
constexpr UINT kEntryLength = 9;
constexpr uint32_t kIfTypeEthernet = 6, kIfTypeTokenRing = 9;

// The entry points as the extension agent and the utility library export them.
typedef BOOL(WINAPI* ExtensionInit)(DWORD, HANDLE*, AsnObjectIdentifier*);
typedef BOOL(WINAPI* ExtensionInitEx)(AsnObjectIdentifier*);
typedef BOOL(WINAPI* ExtensionQuery)(BYTE, SnmpVarBindList*, AsnInteger32*, AsnInteger32*);
typedef BOOL(WINAPI* ExtensionTrap)(AsnObjectIdentifier*, AsnInteger32*, AsnInteger32*, AsnTimeticks*, SnmpVarBindList*);
typedef VOID(WINAPI* VarBindFree)(SnmpVarBind*);
typedef LPVOID(WINAPI* MemAlloc)(UINT);
typedef VOID(WINAPI* MemFree)(LPVOID);

struct MibExtension {
    HMODULE module = nullptr;
    ExtensionInit init = nullptr;
    ExtensionInitEx initEx = nullptr;
    ExtensionQuery query = nullptr;
    ExtensionTrap trap = nullptr;
    VarBindFree varBindFree = nullptr;
    MemAlloc memAlloc = nullptr;
    MemFree memFree = nullptr;
    HMODULE utilities = nullptr;
    int users = 0;
};
// One per process, counted by the CIPConfig objects; made and dropped from one thread at a time.
MibExtension g_mib;

void Take() {
    if (g_mib.users++ > 0) return;
    g_mib.module = LoadSystemModule(WTEXT("inetmib1.dll"));
    BindEntry(g_mib.module, "SnmpExtensionInit", g_mib.init);
    BindEntry(g_mib.module, "SnmpExtensionInitEx", g_mib.initEx);
    BindEntry(g_mib.module, "SnmpExtensionQuery", g_mib.query);
    BindEntry(g_mib.module, "SnmpExtensionTrap", g_mib.trap);
    g_mib.utilities = LoadSystemModule(WTEXT("snmpapi.dll"));
    BindEntry(g_mib.utilities, "SnmpUtilVarBindFree", g_mib.varBindFree);
    BindEntry(g_mib.utilities, "SnmpUtilMemAlloc", g_mib.memAlloc);
    BindEntry(g_mib.utilities, "SnmpUtilMemFree", g_mib.memFree);
}

void Drop() {
    if (--g_mib.users > 0) return;
    if (g_mib.module) FreeLibrary(g_mib.module);
    if (g_mib.utilities) FreeLibrary(g_mib.utilities);
    g_mib = MibExtension();
}

bool Usable() { return g_mib.query && g_mib.varBindFree && g_mib.memAlloc; }

// The values of one row, by column (1-based).
struct Row {
    std::vector<AsnAny> values;
    std::vector<std::vector<BYTE>> bytes;
    std::vector<UINT> nextIndex;  // the index of the first column's answer (get-next)
};

// Asks columns 1..columns of a table's row at `index`.
int QueryRow(BYTE pdu, const UINT* entry, UINT columns, const std::vector<UINT>& index, Row& row) {
    if (!Usable()) return kQueryFailed;
    std::vector<SnmpVarBind> binds(columns);
    for (UINT c = 0; c < columns; ++c) {
        const UINT length = kEntryLength + 1 + UINT(index.size());
        auto* ids = static_cast<UINT*>(g_mib.memAlloc(sizeof(UINT) * length));
        if (!ids) return kQueryFailed;
        std::memcpy(ids, entry, sizeof(UINT) * kEntryLength);
        ids[kEntryLength] = c + 1;
        for (size_t i = 0; i < index.size(); ++i) ids[kEntryLength + 1 + i] = index[i];
        binds[c].name = {length, ids};
        binds[c].value.asnType = ASN_NULL;
    }
    SnmpVarBindList list{binds.data(), columns};
    AsnInteger32 status = 0, errorIndex = 0;
    int result = 0;
    if (!g_mib.query(pdu, &list, &status, &errorIndex) || status != SNMP_ERRORSTATUS_NOERROR) {
        result = kQueryFailed;
    } else if (pdu == SNMP_PDU_GETNEXT) {
        const AsnObjectIdentifier& first = binds[0].name;
        if (first.idLength <= kEntryLength + 1 || std::memcmp(first.ids, entry, sizeof(UINT) * kEntryLength) != 0 ||
            first.ids[kEntryLength] != 1)
            result = kLeftTheTable;
        else
            row.nextIndex.assign(first.ids + kEntryLength + 1, first.ids + first.idLength);
    }
    if (result == 0) {
        row.values.resize(columns);
        row.bytes.resize(columns);
        for (UINT c = 0; c < columns; ++c) {
            row.values[c] = binds[c].value;
            const BYTE type = binds[c].value.asnType;
            if (type == ASN_OCTETSTRING || type == ASN_IPADDRESS) {
                const AsnOctetString& s = binds[c].value.asnValue.string;
                row.bytes[c].assign(s.stream, s.stream + s.length);
            }
        }
    }
    for (SnmpVarBind& b : binds) g_mib.varBindFree(&b);
    return result;
}

uint32_t AddressOf(const Row& row, UINT column) {
    const auto& b = row.bytes[column - 1];
    return b.size() == 4 ? uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3] : 0;
}
LONG NumberOf(const Row& row, UINT column) { return row.values[column - 1].asnValue.number; }

void Dotted(uint32_t a, char out[16]) { DottedIPv4(a, out); }

// A registry text value cut to the caller's buffer; the value is read as at most 256 bytes.
void ReadValue(HKEY key, const WCHAR* name, WCHAR* out, size_t units) {
    if (!out || units == 0) return;
    out[0] = 0;
    WCHAR value[128 + 1] = {};
    DWORD type = 0, bytes = 256;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes) != ERROR_SUCCESS) return;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return;
    value[bytes / sizeof(WCHAR) < 128 ? bytes / sizeof(WCHAR) : 128] = 0;
    CopyField(out, units, value);
}

}  // namespace

CIPInterface::CIPInterface(uint32_t address, uint32_t mask, uint32_t index, uint32_t type, const BYTE* physical,
                           UINT physicalLength)
    : m_address(address), m_mask(mask), m_broadcast(address | ~mask), m_reserved(0), m_index(index), m_type(type),
      m_physical(nullptr), m_physicalLength(0), m_ownsPhysical(false) {
    if (physical && physicalLength) {
        m_physical = new BYTE[physicalLength];
        std::memcpy(m_physical, physical, physicalLength);
        m_physicalLength = physicalLength;
        m_ownsPhysical = true;
    }
}

CIPInterface::~CIPInterface() {
    if (m_ownsPhysical) delete[] m_physical;
}

int CIPInterface::NetmaskBits() const {
    if (m_mask == 0) return 0;
    int zeros = 0;
    while (!((m_mask >> zeros) & 1)) ++zeros;
    return 32 - zeros;
}

CIPFormat::CIPFormat() : m_text{}, m_address(0) {}
CIPFormat::CIPFormat(uint32_t address) : m_text{}, m_address(address) { Dotted(address, m_text); }
CIPFormat::CIPFormat(const char* dotted) : m_text{}, m_address(0) {
    if (dotted) {
        std::strncpy(m_text, dotted, sizeof m_text - 1);
        m_address = unsigned(*this);
    }
}

CIPFormat::operator char*() {
    Dotted(m_address, m_text);
    return m_text;
}

CIPFormat::operator unsigned int() const {
    unsigned a, b, c, d;
    char tail;
    if (!m_text[0] || std::sscanf(m_text, "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4 || a > 255 || b > 255 ||
        c > 255 || d > 255)
        return m_text[0] ? 0 : m_address;
    return a << 24 | b << 16 | c << 8 | d;
}

uint32_t CIPFormat::FormatSNMPResponse(const BYTE* bytes, size_t offset) {
    if (!bytes) return 0;
    const BYTE* p = bytes + offset;
    m_address = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    return m_address;
}

CIPConfig::CIPConfig() : m_ready(false) { Take(); }

CIPConfig::~CIPConfig() {
    Clear();
    Drop();
}

void CIPConfig::Clear() {
    for (CIPInterface* i : m_interfaces) delete i;
    m_interfaces.clear();
}

HRESULT CIPConfig::Init() {
    Clear();
    HANDLE trapEvent = nullptr;
    AsnObjectIdentifier region{};
    if (!g_mib.init || !Usable() || !g_mib.init(GetTickCount(), &trapEvent, &region)) return E_NOTIMPL;
    m_ready = true;
    GetInterfaces();
    return 0;
}

void CIPConfig::GetInterfaces() {
    std::vector<UINT> index{0, 0, 0, 0};
    for (;;) {
        Row row;
        if (QueryRow(SNMP_PDU_GETNEXT, kIpAddrEntry, 5, index, row) != 0) return;
        IPAddressRow r;
        r.address = AddressOf(row, 1);
        r.ifIndex = uint32_t(NumberOf(row, 2));
        r.mask = AddressOf(row, 3);
        r.broadcast = uint32_t(NumberOf(row, 4));
        r.reassembly = uint32_t(NumberOf(row, 5));
        AddInterface(r);
        if (row.nextIndex == index) return;  // an agent that does not move on
        index = row.nextIndex;
    }
}

int CIPConfig::AddInterface(const IPAddressRow& r) {
    Row row;
    if (QueryRow(SNMP_PDU_GET, kIfEntry, 8, {r.ifIndex}, row) != 0) return 0;
    const uint32_t type = uint32_t(NumberOf(row, 3));
    if (type != kIfTypeEthernet && type != kIfTypeTokenRing) return 0;
    const auto& physical = row.bytes[5];
    m_interfaces.push_back(
        new CIPInterface(r.address, r.mask, r.ifIndex, type, physical.data(), UINT(physical.size())));
    return 1;
}

uint32_t CIPConfig::GatewayAddress(const IPAddressRow&) { return Win9xGatewayAddress(0); }

uint32_t CIPConfig::Win9xGatewayAddress(uint32_t) {
    Row row;
    if (QueryRow(SNMP_PDU_GET, kIpRouteEntry, 12, {0, 0, 0, 0}, row) != 0) return 0;
    return AddressOf(row, 7);
}

bool CIPConfig::AnyAtEntry(uint32_t address) {
    std::vector<UINT> index;
    for (int guard = 0; guard < 65536; ++guard) {
        Row row;
        if (QueryRow(SNMP_PDU_GETNEXT, kAtEntry, 3, index, row) != 0) return false;
        if (AddressOf(row, 3) == address) return true;
        if (row.nextIndex == index) return false;
        index = row.nextIndex;
    }
    return false;
}

int CIPConfig::GetNameServers(WCHAR* domain, size_t domainUnits, WCHAR* servers, size_t serverUnits, WCHAR* searchList,
                              size_t searchUnits) {
    return WinNTGetDNSInfo(domain, domainUnits, servers, serverUnits, searchList, searchUnits);
}

int CIPConfig::WinNTGetDNSInfo(WCHAR* domain, size_t domainUnits, WCHAR* servers, size_t serverUnits,
                               WCHAR* searchList, size_t searchUnits) {
    for (auto [out, units] : {std::pair{domain, domainUnits}, {servers, serverUnits}, {searchList, searchUnits}})
        if (out && units) out[0] = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, WTEXT("System\\CurrentControlSet\\Services\\Tcpip\\Parameters"), 0,
                      KEY_READ, &key) != ERROR_SUCCESS)
        return 1;
    ReadValue(key, WTEXT("Domain"), domain, domainUnits);
    ReadValue(key, WTEXT("NameServer"), servers, serverUnits);
    ReadValue(key, WTEXT("SearchList"), searchList, searchUnits);
    RegCloseKey(key);
    return 1;
}

int CIPConfig::Win9xGetDNSInfo(WCHAR* domain, size_t domainUnits, WCHAR* servers, size_t serverUnits,
                               WCHAR* searchList, size_t searchUnits) {
    for (auto [out, units] : {std::pair{domain, domainUnits}, {servers, serverUnits}, {searchList, searchUnits}})
        if (out && units) out[0] = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, WTEXT("System\\CurrentControlSet\\Services\\VXD\\MSTCP"), 0, KEY_READ,
                      &key) != ERROR_SUCCESS)
        return 1;
    DWORD enabled = 0, type = 0, bytes = sizeof enabled;
    WCHAR text[16] = {};
    DWORD textBytes = sizeof text - sizeof(WCHAR);
    bool on = false;
    if (RegQueryValueExW(key, WTEXT("EnableDNS"), nullptr, &type, reinterpret_cast<BYTE*>(&enabled), &bytes) ==
        ERROR_SUCCESS)
        on = type == REG_DWORD ? enabled != 0 : false;
    if (!on && RegQueryValueExW(key, WTEXT("EnableDNS"), nullptr, &type, reinterpret_cast<BYTE*>(text), &textBytes) ==
                   ERROR_SUCCESS &&
        type == REG_SZ)
        on = text[0] >= '1' && text[0] <= '9';
    if (on) {
        ReadValue(key, WTEXT("Domain"), domain, domainUnits);
        ReadValue(key, WTEXT("NameServer"), servers, serverUnits);
        ReadValue(key, WTEXT("SearchList"), searchList, searchUnits);
    }
    RegCloseKey(key);
    return 1;
}

size_t CHostInterface::GetInterfaces(CHostAttributesList& list) {
    CIPConfig config;
    if (config.Init() != 0) return 0;
    size_t count = 0;
    for (size_t i = 0; i < config.GetIfSize(); ++i) {
        const CIPInterface* f = config.GetIfEntry(i);
        HostAttributes h;
        char text[16];
        Dotted(f->m_address, text);
        CopyFieldA(h.IPAddress, text);
        Dotted(f->m_mask, text);
        CopyFieldA(h.SubnetMask, text);
        list.AddItem(&h);
        ++count;
    }
    return count;
}
