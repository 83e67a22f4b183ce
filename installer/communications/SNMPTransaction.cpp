// The version choice: the recorded version first, then the try order; an SNMPv1 answer that
// does not fit (error 14000) ends the attempts, since such a device speaks SNMPv1. Every SNMPv3
// exchange of the logon holds the named mutex.
#include "SNMPTransaction.h"

#include <cstring>
#include <mutex>
#include <string>

#include "XProcess.h"

namespace {

const WCHAR kVersionKey[] = WTEXT("Software\\Zanto\\utility\\snmp");
const WCHAR kV3Mutex[] = WTEXT("X_SNMPV3_MUTEX");
constexpr DWORD kMutexStepMs = 100;
constexpr int kMutexSteps = 101;
constexpr size_t kLastAddressUnits = 260;

SNMP_VERSION_SUPPORTED g_tryOrder[3] = {SNMP_V1, SNMP_V3_SHA, SNMP_V3_MD5};
std::mutex g_lastLock;
std::string g_lastAddress;

bool SameNoCase(const std::string& a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x + 32);
        if (y >= 'A' && y <= 'Z') y = char(y + 32);
        if (x != y) return false;
    }
    return true;
}

WString ValueName(const char* address) {
    WString name;
    for (size_t i = 0; address[i]; ++i) name += WCHAR(static_cast<unsigned char>(address[i]));
    return name;
}

void CopyName(char* out, const char* name) {
    WipeSecret(out, snmp::kCommunityBytes);
    if (name) std::strncpy(out, name, snmp::kCommunityBytes - 1);
}

uint32_t PeekError() {
    SXError e;
    CErrorMap::GetInstance()->GetErrorObj(e);
    if (e.Code) CErrorMap::GetInstance()->SetErrorCode(e.Code);
    return e.Code;
}

}  // namespace

CSNMPTransaction::CSNMPTransaction()
    : m_v3(nullptr), m_transport(nullptr), m_ownsTransport(true), m_cachedVersion(SNMP_VERSION_NONE), m_read{},
      m_write{}, m_namesSet(false) {}

CSNMPTransaction::CSNMPTransaction(CSNMPMediator* transport) : CSNMPTransaction() {
    m_transport = transport;
    m_ownsTransport = transport == nullptr;
}

CSNMPTransaction::CSNMPTransaction(const char* readCommunity, const char* writeCommunity) : CSNMPTransaction() {
    setCommunityNames(readCommunity, writeCommunity);
}

CSNMPTransaction::~CSNMPTransaction() {
    if (m_ownsTransport) delete m_transport;
    m_requests.RemoveAll();
    delete m_v3;
    WipeSecret(m_read, sizeof m_read);
    WipeSecret(m_write, sizeof m_write);
}

void CSNMPTransaction::SetSNMPV3AuthProtocolDefault(int version) {
    g_tryOrder[0] = SNMP_V1;
    if (version == SNMP_V3_MD5) g_tryOrder[1] = SNMP_V3_MD5, g_tryOrder[2] = SNMP_V3_SHA;
    else if (version == SNMP_V3_SHA) g_tryOrder[1] = SNMP_V3_SHA, g_tryOrder[2] = SNMP_V3_MD5;
}

const SNMP_VERSION_SUPPORTED* CSNMPTransaction::TryOrder() { return g_tryOrder; }

bool CSNMPTransaction::initialize(const char* address, const char* readCommunity, const char* writeCommunity) {
    if (!initialize(readCommunity, writeCommunity)) return false;
    m_cachedVersion = address ? RecordedVersion(address) : SNMP_VERSION_NONE;
    return true;
}

bool CSNMPTransaction::initialize(const char* readCommunity, const char* writeCommunity) {
    if (!readCommunity || !*readCommunity || !writeCommunity || !*writeCommunity) return false;
    setCommunityNames(readCommunity, writeCommunity);
    return true;
}

void CSNMPTransaction::setCommunityNames(const char* readCommunity, const char* writeCommunity) {
    CopyName(m_read, readCommunity);
    CopyName(m_write, writeCommunity);
    m_namesSet = true;
    for (size_t i = 0; i < m_requests.GetSize(); ++i) m_requests.GetItem(i)->setCommunityNames(m_read, m_write);
}

SNMP_VERSION_SUPPORTED CSNMPTransaction::RecordedVersion(const char* address) {
    if (!address) return SNMP_VERSION_NONE;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kVersionKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return SNMP_VERSION_NONE;
    DWORD type = 0, value = 0, bytes = sizeof value;
    const WString name = ValueName(address);
    const LONG r = RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &bytes);
    RegCloseKey(key);
    if (r != ERROR_SUCCESS || type != REG_BINARY || bytes != sizeof value || value > SNMP_VERSION_NONE)
        return SNMP_VERSION_NONE;
    return SNMP_VERSION_SUPPORTED(value);
}

void CSNMPTransaction::Record(const char* address, SNMP_VERSION_SUPPORTED version) {
    if (version == m_cachedVersion || !address) return;
    m_cachedVersion = version;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kVersionKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    const DWORD value = version;
    const WString name = ValueName(address);
    RegSetValueExW(key, name.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

void CSNMPTransaction::ClearSnmpVersion(const char* address) {
    if (!address) return;
    m_cachedVersion = SNMP_V1;  // so that recording "none" writes
    Record(address, SNMP_VERSION_NONE);
}

CSNMPUtilBase* CSNMPTransaction::RequestObject(UtilityObjectID id) {
    if (CSNMPUtilBase* existing = m_requests.GetItem(int(id))) return existing;
    CSNMPUtilBase* made = nullptr;
    switch (id) {
    case SIMPLE_GET: made = new CSimpleSNMP; break;
    case MULTI_GET: made = new CSimpleMultiSNMP; break;
    case SET_MULTI: made = new CSetMultiSNMP; break;
    }
    if (!made) return nullptr;
    if (m_namesSet) made->setCommunityNames(m_read, m_write);
    m_requests.InsertItem(int(id), made);
    return made;
}

int CSNMPTransaction::Choose(Kind kind, const char* address, CSimpleOIDList* list, const char* start) {
    if (!address || !list || (list->GetSize() == 0 && kind != kGetNext)) return 0;
    {
        std::lock_guard hold(g_lastLock);
        if (!SameNoCase(g_lastAddress, address)) {
            g_lastAddress.assign(address, strnlen(address, kLastAddressUnits - 1));
            m_cachedVersion = SNMP_VERSION_NONE;
        }
    }
    if (m_cachedVersion == SNMP_VERSION_NONE) m_cachedVersion = RecordedVersion(address);
    const SNMP_VERSION_SUPPORTED known = m_cachedVersion;
    if (known != SNMP_VERSION_NONE) {
        const int r = Run(known, kind, address, list, start);
        if (r == 1) return 1;
        if (r == -2) return 0;
    }
    const SNMP_VERSION_SUPPORTED order[3] = {g_tryOrder[0], g_tryOrder[1], g_tryOrder[2]};
    for (SNMP_VERSION_SUPPORTED v : order) {
        if (v == known) continue;
        const int r = Run(v, kind, address, list, start);
        if (r == 1) return 1;
        if (r == -2) return 0;
    }
    return 0;
}

int CSNMPTransaction::Run(SNMP_VERSION_SUPPORTED version, Kind kind, const char* address, CSimpleOIDList* list,
                          const char* start) {
    if (version == SNMP_V1) return RunV1(kind, address, list, start);
    return RunV3(version, kind, address, list);
}

int CSNMPTransaction::RunV1(Kind kind, const char* address, CSimpleOIDList* list, const char* start) {
    CErrorMap::GetInstance()->SetErrorCode(0);
    if (!m_transport) {
        m_transport = new CSNMPMediator;
        m_ownsTransport = true;
        if (m_transport->Initialize(nullptr, kSnmpPort) != 1) return -1;
    }
    CSimpleGetNextSNMP next;
    CSNMPUtilBase* request = nullptr;
    if (kind == kGetNext) {
        if (m_namesSet) next.setCommunityNames(m_read, m_write);
        WString text;
        for (size_t i = 0; start && start[i] && i < kOidTextUnits - 1; ++i) text += WCHAR(static_cast<unsigned char>(start[i]));
        next.SetStartOID(text.c_str());
        request = &next;
    } else {
        request = RequestObject(kind == kSet ? SET_MULTI : list->GetSize() == 1 ? SIMPLE_GET : MULTI_GET);
    }
    if (!request) return -1;
    request->SetList(list);
    const int sent = m_transport->SendRequest(address, request);
    const int parsed = sent >= 1 ? m_transport->GetResponse(request) : 0;
    request->SetList(nullptr);
    if (sent >= 1 && parsed > 0) {
        Record(address, SNMP_V1);
        return 1;
    }
    if (PeekError() == kSnmpParseFailed) {
        Record(address, SNMP_V1);
        return -2;
    }
    return -1;
}

int CSNMPTransaction::RunV3(SNMP_VERSION_SUPPORTED version, Kind kind, const char* address, CSimpleOIDList* list) {
    if (version != SNMP_V3_SHA && version != SNMP_V3_MD5) return -1;
    XMutex mutex{CXString(kV3Mutex)};
    bool owned = false;
    for (int i = 0; i < kMutexSteps && !owned; ++i) owned = mutex.Wait(kMutexStepMs) != WAIT_TIMEOUT;
    if (!owned) return -1;
    if (m_v3 && m_v3->Version() != version) {
        delete m_v3;
        m_v3 = nullptr;
    }
    if (!m_v3) {
        m_v3 = new CZtoSNMPV3;
        if (!m_v3->initialize(version)) {
            delete m_v3;
            m_v3 = nullptr;
            return -1;
        }
    }
    bool ok = false;
    switch (kind) {
    case kGet: ok = list->GetSize() == 1 ? m_v3->getOneOID(address, list->GetItem(0)) : m_v3->getMultipleOIDs(address, list); break;
    case kGetNext: ok = list->GetSize() == 1 && m_v3->getNextOID(address, nullptr, list->GetItem(0)); break;
    case kSet: ok = m_v3->setMultipleOIDs(address, list); break;
    }
    if (!ok) return -1;
    Record(address, version);
    if (kind != kSet && list->GetSize() == 1 && list->GetItem(0)->Type == snmp::kNull) return -2;
    return 1;
}

int CSNMPTransaction::ExecuteOneOID(const char* address, SimpleOID* item) {
    if (!item) return 0;
    CSimpleOIDList list(0);
    list.AddItem(item);
    return Choose(kGet, address, &list);
}

int CSNMPTransaction::ExecuteMultOID(const char* address, CSimpleOIDList* list) { return Choose(kGet, address, list); }

int CSNMPTransaction::ExecuteMultOID(const char* address, OIDMultiValuePair* pair) {
    if (!pair || !pair->Items || pair->Count <= 0) return 0;
    CSimpleOIDList list(1);
    for (int i = 0; i < pair->Count; ++i) {
        if (!pair->Items[i].OID) return 0;
        list.AddOID(pair->Items[i].OID);
    }
    if (!Choose(kGet, address, &list)) return 0;
    for (int i = 0; i < pair->Count; ++i) {
        OIDValueItem& row = pair->Items[i];
        if (row.Integer) *row.Integer = int32_t(list[i]->IntegerValue);
        else if (row.Value && row.ValueUnits > 0) CopyField(row.Value, row.ValueUnits, list[i]->Value);
    }
    return 1;
}

int CSNMPTransaction::ExecuteGetNextOID(const char* address, const char* start, SimpleOID* item) {
    if (!item) return 0;
    CSimpleOIDList list(0);
    list.AddItem(item);
    return Choose(kGetNext, address, &list, start);
}

int CSNMPTransaction::ExecuteGetMultiNextOID(const char*, const char*, CSimpleOIDList*) {
    if (!m_transport) {
        m_transport = new CSNMPMediator;
        m_ownsTransport = true;
        m_transport->Initialize(nullptr, kSnmpPort);
    }
    return 0;
}

int CSNMPTransaction::ExecuteSetMultiOID(const char* address, CSimpleOIDList* list) { return Choose(kSet, address, list); }

int CSNMPTransaction::ExecuteSetOneOID(const char* address, SimpleOID* item) {
    if (!item) return 0;
    CSimpleOIDList list(0);
    list.AddItem(item);
    return Choose(kSet, address, &list);
}

void CSNMPTransaction::GetLastError(SXError& error) { CErrorMap::GetInstance()->GetErrorObj(error); }
