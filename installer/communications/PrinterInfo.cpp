// The family tables: which OIDs carry the model and the network values on each device family,
// and which rows of the beacon table a family keeps its destination in.
#include "PrinterInfo.h"
#include "DottedText.h"

#include <cstdio>
#include <cstring>

#include "SnmpSettings.h"

namespace {

const char kSysObjectId[] = "1.3.6.1.2.1.1.2.0";
const char kSysName[] = "1.3.6.1.2.1.1.5.0";
const char kHrDeviceDescr1[] = "1.3.6.1.2.1.25.3.2.1.3.1";
const char kIfPhysAddress1[] = "1.3.6.1.2.1.2.2.1.6.1";
const char kHrDevice6[] = "1.3.6.1.2.1.25.3.2.1.1.6";
// The devices use Novell's enterprise arc for these.
const char kNovellNetwork[] = "1.3.6.1.4.1.23.2.32.3.2.1.10.36.";
constexpr int kNovellMask = 18, kNovellHostName = 1, kNovellGateway = 21, kNovellBeacon = 49;
constexpr int kGroupCMask = 22440000, kGroupCHostName = 24590000, kGroupCGateway = 22420000;
constexpr int kGroupDMask = 18, kGroupDHostName = 29, kGroupDGateway = 19;
constexpr uint32_t kBeaconRowGroupB = 22521000, kBeaconRowOthers = 100;
constexpr int32_t kBeaconRowStatus = 4, kBeaconProtocol = 13, kBeaconTableEntry = 6;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool ContainsAny(const std::string& text, const std::string& prefix, std::initializer_list<const char*> tails) {
    for (const char* t : tails)
        if (Contains(text, prefix + t)) return true;
    return false;
}

std::string Narrow(const WCHAR* w) {
    std::string out;
    for (size_t i = 0; w[i]; ++i) out += w[i] < 0x100 ? char(w[i]) : '?';
    return out;
}

// Four address bytes of an octet-string value as dotted text; the units go back to the bytes
// they were decoded from.
std::string DottedFromValue(const SimpleOID& v) {
    if (v.ValueLength != 4) return {};
    char bytes[8] = {};
    const int n = WideCharToMultiByte(CP_ACP, 0, v.Value, 4, bytes, sizeof bytes, nullptr, nullptr);
    if (n != 4) {
        for (int i = 0; i < 4; ++i) bytes[i] = char(v.Value[i]);
    }
    char text[16];
    DottedIPv4(IPv4FromBytes(uint8_t(bytes[0]), uint8_t(bytes[1]), uint8_t(bytes[2]), uint8_t(bytes[3])), text);
    return text;
}

void CopyNames(char* read, char* write, const char* r, const char* w) {
    WipeSecret(read, snmp::kCommunityBytes);
    WipeSecret(write, snmp::kCommunityBytes);
    if (r) std::strncpy(read, r, snmp::kCommunityBytes - 1);
    if (w) std::strncpy(write, w, snmp::kCommunityBytes - 1);
}

}  // namespace

CQuerySNMPPrinterInfo::CQuerySNMPPrinterInfo() : m_ownRead{}, m_ownWrite{}, m_ownSet(false) {}
CQuerySNMPPrinterInfo::CQuerySNMPPrinterInfo(CSNMPMediator* transport)
    : CSNMPTransaction(transport), m_ownRead{}, m_ownWrite{}, m_ownSet(false) {}
CQuerySNMPPrinterInfo::CQuerySNMPPrinterInfo(const char* readCommunity, const char* writeCommunity)
    : CQuerySNMPPrinterInfo() {
    setCommunityNames(readCommunity, writeCommunity);
}

CQuerySNMPPrinterInfo::~CQuerySNMPPrinterInfo() {
    WipeSecret(m_ownRead, sizeof m_ownRead);
    WipeSecret(m_ownWrite, sizeof m_ownWrite);
}

void CQuerySNMPPrinterInfo::setCommunityNames(const char* readCommunity, const char* writeCommunity) {
    CopyNames(m_ownRead, m_ownWrite, readCommunity, writeCommunity);
    m_ownSet = true;
}

int CQuerySNMPPrinterInfo::initialize() {
    if (!m_ownSet) return 0;
    CSNMPTransaction::setCommunityNames(m_ownRead, m_ownWrite);
    return 1;
}

PrinterGroup CQuerySNMPPrinterInfo::GroupOf(const std::string& id) {
    const std::string m = snmpsettings::MakerPrefix(), t = snmpsettings::OlderLinePrefix();
    if (Contains(id, t + ".2.1.4.") ||
        ContainsAny(id, m, {".8.62.1.19.4.1.", ".8.62.1.19.5.1.", ".8.62.1.19.2.1."}))
        return kGroupA;
    if (ContainsAny(id, m, {".8.62.1.19.4.3.", ".8.62.1.19.6.1.", ".8.62.1.19.5.3."})) return kGroupB;
    if (Contains(id, m + ".8.62.1.19.")) return kGroupC;
    return kGroupD;
}

std::string CQuerySNMPPrinterInfo::CutModel(const std::string& model) {
    return model.substr(0, model.find_first_of(",;"));
}

bool CQuerySNMPPrinterInfo::GetIdentification(const char* address, CommunicationsLibrary::Printer* printer) {
    if (!address || !printer) return false;
    SimpleOID id;
    CopyFieldA(id.OID, kSysObjectId);
    if (!ExecuteOneOID(address, &id)) return false;
    CopyField(printer->SysObjectID, id.Value);
    const std::string sysObjectID = Narrow(printer->SysObjectID);
    const PrinterGroup group = GroupOf(sysObjectID);
    const std::string m = snmpsettings::MakerPrefix(), t = snmpsettings::OlderLinePrefix();

    CSimpleOIDList identity(1);
    SimpleOID* name = identity.AddOID(kSysName);
    SimpleOID* model = identity.AddOID(group == kGroupA ? (t + ".2.1.3.1.2.0").c_str() : kHrDeviceDescr1);
    SimpleOID* mac = identity.AddOID(kIfPhysAddress1);
    bool result = false;
    if (ExecuteMultOID(address, &identity)) {
        const std::string cut = CutModel(Narrow(model->Value));
        char formatted[32];
        std::snprintf(formatted, sizeof formatted, "%02x:%02x:%02x:%02x:%02x:%02x", unsigned(mac->Value[0] & 0xFF),
                      unsigned(mac->Value[1] & 0xFF), unsigned(mac->Value[2] & 0xFF), unsigned(mac->Value[3] & 0xFF),
                      unsigned(mac->Value[4] & 0xFF), unsigned(mac->Value[5] & 0xFF));
        CopyField(printer->Name, name->Value);
        CopyFieldA(printer->Model, cut.c_str());
        CopyFieldA(printer->MACAddress, formatted);
        result = !cut.empty();
    }

    const bool novell = group == kGroupA || group == kGroupB;
    auto networkOid = [&](int novellArc, int cArc, int dArc) {
        if (novell) return std::string(kNovellNetwork) + std::to_string(novellArc);
        return m + ".8.64.4.2.1.7.2." + std::to_string(group == kGroupC ? cArc : dArc);
    };
    CSimpleOIDList network(1);
    SimpleOID* mask = network.AddOID(networkOid(kNovellMask, kGroupCMask, kGroupDMask).c_str());
    SimpleOID* host = network.AddOID(networkOid(kNovellHostName, kGroupCHostName, kGroupDHostName).c_str());
    SimpleOID* gateway = network.AddOID(networkOid(kNovellGateway, kGroupCGateway, kGroupDGateway).c_str());
    if (ExecuteMultOID(address, &network)) {
        if (novell) {
            CopyFieldA(printer->SubnetMask, DottedFromValue(*mask).c_str());
            CopyFieldA(printer->DefaultGateway, DottedFromValue(*gateway).c_str());
        } else {
            CopyField(printer->SubnetMask, mask->Value);
            CopyField(printer->DefaultGateway, gateway->Value);
        }
        CopyField(printer->DNSName, host->Value);
    }
    return result;
}

bool CQuerySNMPPrinterInfo::HasHardDrive(const char* address, CommunicationsLibrary::Printer* printer) {
    if (!address || !printer) return false;
    SimpleOID disk;
    CopyFieldA(disk.OID, kHrDevice6);
    if (!ExecuteOneOID(address, &disk)) return false;
    printer->HasHardDrive = 1;
    return true;
}

CSetSNMPPrinterInfo::CSetSNMPPrinterInfo() = default;
CSetSNMPPrinterInfo::CSetSNMPPrinterInfo(CSNMPMediator* transport) : CSNMPTransaction(transport) {}
CSetSNMPPrinterInfo::~CSetSNMPPrinterInfo() = default;

void CSetSNMPPrinterInfo::setCommunityNames(const char* readCommunity, const char* writeCommunity) {
    // Handed to the transaction, so that a device with its own write community can be set.
    CSNMPTransaction::setCommunityNames(readCommunity, writeCommunity);
}

int CSetSNMPPrinterInfo::UpdateBroadcastTable(const char* address, const char* sysObjectID, uint32_t broadcast) {
    if (!address || !sysObjectID) return 0;
    const std::string id = sysObjectID, m = snmpsettings::MakerPrefix();
    CSimpleOIDList list(1);
    if (ContainsAny(id, m, {".8.62.1.19.4.3.", ".8.62.1.19.6.1.", ".8.62.1.19.5.3.", ".8.62.1.19.2.1."})) {
        SimpleOID* beacon = list.AddOID((std::string(kNovellNetwork) + std::to_string(kNovellBeacon)).c_str());
        beacon->Type = snmp::kOctetString;
        beacon->ValueLength = 4;
        std::memcpy(&beacon->IntegerValue, &broadcast, 4);  // the address bytes as they lie
        return ExecuteSetMultiOID(address, &list);
    }
    const bool groupB = ContainsAny(id, m, {".8.62.1.19.6.6.", ".8.62.1.19.6.7.", ".8.62.1.19.6.17.", ".8.62.1.19.6.18.",
                                            ".8.62.1.19.4.8.", ".8.62.1.19.2.3.", ".8.62.1.19.6.9."});
    const uint32_t row = groupB ? kBeaconRowGroupB : kBeaconRowOthers;
    const std::string r = ".2." + std::to_string(row);
    BYTE bytes[4];
    std::memcpy(bytes, &broadcast, 4);
    char dotted[16];
    DottedIPv4(IPv4FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]), dotted);
    auto add = [&](const std::string& oid, uint8_t type, int32_t number, const std::string& text) {
        SimpleOID* v = list.AddOID(oid.c_str());
        v->Type = type;
        v->IntegerValue = uint32_t(number);
        v->ValueLength = type == snmp::kInteger ? 4 : uint32_t(text.size());
        CopyFieldA(v->Value, text.c_str());
    };
    add(m + ".8.51.10.2.1.2" + r, snmp::kInteger, kBeaconRowStatus, "");
    add(m + ".8.51.10.2.1.3" + r, snmp::kObjectId, 0, m + ".8.63.14.1301.61.2");
    add(m + ".8.51.10.2.1.4" + r, snmp::kInteger, kBeaconProtocol, "");
    add(m + ".8.51.10.2.1.7" + r, snmp::kOctetString, 0, dotted);
    add(m + ".8.51.9.2.1.3.2.1", snmp::kInteger, int32_t(row), "");
    add(m + ".8.51.9.2.1.4.2.1", snmp::kInteger, kBeaconTableEntry, "");
    return ExecuteSetMultiOID(address, &list);
}
