// A found device whose identifier or address does not fit its field is left out, never cut: a
// cut identifier could match the wrong model, a cut address names another device.
#include "psw_find.h"

#include "device_model.h"
#include "devoptions.h"
#include "psw_oids.h"

#include <cstring>

namespace psw {
namespace {

constexpr WORD kPortTcpIp = 161, kPortIpx = 36879;

const SupportedModel kSupportedModels[] = {
    {m714e::model::kSupportedModelOid, m714e::model::kSupportedModelName},
    {nullptr, nullptr},
};

bool startsWith(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

}  // namespace

CPSWFindDevice::CPSWFindDevice() : models(kSupportedModels) {
    std::memset(filters, 0, sizeof filters);
    community[0] = 0;
}

void CPSWFindDevice::setCommunity(const char* text) { copyText(community, sizeof community, text); }

LONG CPSWFindDevice::addFilter(const char* prefix) {
    if (std::strlen(prefix) >= sizeof filters[0]) return PSW_BAD_ARGUMENT;
    for (auto& slot : filters) {
        if (slot[0]) continue;
        copyText(slot, sizeof slot, prefix);
        return PSW_OK;
    }
    return PSW_OUT_OF_RANGE;
}

void CPSWFindDevice::clearFilters() { std::memset(filters, 0, sizeof filters); }

const FoundDevice* CPSWFindDevice::next() {
    if (cursor < 0 || size_t(cursor) >= found.size()) return nullptr;
    return &found[size_t(cursor++)];
}

void CPSWFindDevice::consider(const std::string& address, const std::string& sysObjectID) {
    FoundDevice d{};
    if (sysObjectID.size() >= sizeof d.sysObjectID || address.size() >= sizeof d.address) return;
    for (const SupportedModel* m = models; m->oid; ++m) {
        const size_t n = std::strlen(m->oid);
        if (!(sysObjectID == m->oid || (startsWith(sysObjectID, m->oid) && sysObjectID[n] == '.'))) continue;
        if (filters[0][0]) {
            bool listed = false;
            for (const auto& f : filters)
                if (f[0] && startsWith(sysObjectID, f)) listed = true;
            if (!listed) return;
        }
        copyText(d.sysObjectID, sizeof d.sysObjectID, sysObjectID.c_str());
        copyText(d.modelName, sizeof d.modelName, m->name);
        copyText(d.address, sizeof d.address, address.c_str());
        found.insert(found.begin(), d);
        return;
    }
}

NSondResult::ECode CPSWFindDevice::search(const char* address, LONG protocol, DWORD timeout, DWORD retries,
                                          LONG& count) {
    probe.reset();
    found.clear();
    cursor = 0;
    NSondResult::ECode code = NSondResult::eOk;
    probe.reset(sond_create_find_device_snmp(&code));
    if (code != NSondResult::eOk || !probe)
        return failed("sond_create_find_device_snmp()", code ? code : NSondResult::eNoMemory);
    if (community[0] && (code = probe->set_community(community)) != NSondResult::eOk)
        return failed("m_pFindDeviceSnmp->init()", code);
    code = probe->init(address, ISondNetworkAddress::EProtocol(protocol),
                       protocol == PSW_PROTOCOL_TCPIP ? kPortTcpIp : kPortIpx, timeout, retries, 0);
    if (code != NSondResult::eOk) return failed("m_pFindDeviceSnmp->init()", code);
    if ((code = probe->add_oid_string(oid::kSysObjectId, true)) != NSondResult::eOk)
        return failed("m_pFindDeviceSnmp->add_oid_string()", code);
    SondOwner<ISondResultTable> answers;
    if ((code = probe->send_broad_cast(answers.out())) != NSondResult::eOk || !answers)
        return failed("m_pFindDeviceSnmp->send_broad_cast()", code ? code : NSondResult::eFailed);
    SondPosition pos = 0;
    if ((code = answers->start_walk(&pos)) != NSondResult::eOk)
        return failed("m_pFindDeviceSnmp->send_broad_cast()", code);
    for (ISondRow* row; (row = answers->get_row(pos)); answers->advance(&pos)) {
        SondOwner<ISondNetworkAddress> from;
        if (row->get_address(from.out()) != NSondResult::eOk || !from || !from->text()) continue;
        TableRow cells;
        SondOwner<ISondCell> cell;
        if (row->next_cell(cell.out()) != NSondResult::eOk || !cell) continue;
        cells.cells.push_back(std::move(cell));
        std::string sysObjectID;
        if (cells.bytes(0, sysObjectID) != NSondResult::eOk || sysObjectID.find('\0') != std::string::npos) continue;
        consider(from->text(), sysObjectID);
    }
    answers->end_walk(pos);
    count = LONG(found.size());
    return NSondResult::eOk;
}

}  // namespace psw
