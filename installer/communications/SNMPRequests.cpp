// A request object and the answer it accepts: the identifier it sent, the variables it asked.
#include "SNMPRequests.h"

#include <cstring>
#include <mutex>
#include <random>
#include <set>

#include "ErrorMap.h"

namespace {

// The identifiers of the live request objects.
std::mutex g_idLock;
std::set<int32_t> g_liveIds;

int32_t NewRequestId() {
    static std::mt19937 generator{std::random_device{}()};
    std::lock_guard hold(g_idLock);
    for (;;) {
        const int32_t id = int32_t(generator() & 0x7FFFFFFF);
        if (id != 0 && g_liveIds.insert(id).second) return id;
    }
}

void DropRequestId(int32_t id) {
    std::lock_guard hold(g_idLock);
    g_liveIds.erase(id);
}

const char kHardwareAddressOid[] = "1.3.6.1.2.1.2.2.1.6.1";
constexpr size_t kMaxValueBytes = kValueTextUnits - 1;

bool IsIntegerTag(uint8_t tag) {
    return tag == snmp::kInteger || tag == snmp::kCounter32 || tag == snmp::kGauge32 || tag == snmp::kTimeTicks;
}

// An answer's text value into a record: bytes one to one for the hardware address or for bytes
// with a zero inside, else from the ANSI code page. False when it does not fit the record.
bool StoreText(SimpleOID& item, const std::vector<uint8_t>& bytes, bool oneToOne) {
    if (bytes.size() > kMaxValueBytes) return false;
    bool zeroInside = false;
    for (size_t i = 0; i + 1 < bytes.size(); ++i) zeroInside = zeroInside || bytes[i] == 0;
    if (oneToOne || zeroInside) {
        for (size_t i = 0; i < bytes.size(); ++i) item.Value[i] = WCHAR(bytes[i]);
        item.Value[bytes.size()] = 0;
    } else if (!bytes.empty()) {
        const int n = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(bytes.data()), int(bytes.size()),
                                          item.Value, int(kMaxValueBytes));
        if (n <= 0) return false;
        item.Value[n] = 0;
    } else {
        item.Value[0] = 0;
    }
    item.ValueLength = uint32_t(bytes.size());
    return true;
}

}  // namespace

bool NarrowOid(const WCHAR* oid, char (&out)[snmp::kOidTextBytes]) {
    if (!oid) return false;
    size_t i = 0;
    for (; oid[i]; ++i) {
        if (i + 1 >= sizeof out || oid[i] >= 0x80) return false;
        out[i] = char(oid[i]);
    }
    out[i] = 0;
    return i > 0;
}

CUtilBase::~CUtilBase() = default;

CSNMPUtilBase::CSNMPUtilBase()
    : m_list(nullptr), m_ownsList(false), m_codec(nullptr), m_read{}, m_write{}, m_namesSet(false),
      m_requestId(NewRequestId()) {}

CSNMPUtilBase::CSNMPUtilBase(const char* readCommunity, const char* writeCommunity) : CSNMPUtilBase() {
    setCommunityNames(readCommunity, writeCommunity);
}

CSNMPUtilBase::~CSNMPUtilBase() {
    if (m_ownsList) delete m_list;
    delete m_codec;
    WipeSecret(m_read, sizeof m_read);
    WipeSecret(m_write, sizeof m_write);
    DropRequestId(m_requestId);
}

void CSNMPUtilBase::SetList(CSimpleOIDList* list, bool owns) {
    if (m_ownsList && m_list != list) delete m_list;
    m_list = list;
    m_ownsList = owns;
}

void CSNMPUtilBase::setCommunityNames(const char* readCommunity, const char* writeCommunity) {
    WipeSecret(m_read, sizeof m_read);
    WipeSecret(m_write, sizeof m_write);
    if (readCommunity) std::strncpy(m_read, readCommunity, sizeof m_read - 1);
    if (writeCommunity) std::strncpy(m_write, writeCommunity, sizeof m_write - 1);
    m_namesSet = true;
    if (m_codec) m_codec->setCommunityNames(m_read, m_write);
}

CSNMPWrapper* CSNMPUtilBase::CreateWrapper() {
    return m_namesSet ? new CSNMPWrapper(m_read, m_write) : new CSNMPWrapper;
}

CSNMPWrapper& CSNMPUtilBase::Codec() {
    if (!m_codec) m_codec = CreateWrapper();
    return *m_codec;
}

const char* CSNMPUtilBase::ReadCommunity() const { return m_namesSet ? m_read : "public"; }
const char* CSNMPUtilBase::WriteCommunity() const { return m_namesSet ? m_write : "private"; }

int CSNMPUtilBase::Accept(RecvFromInfo* answer, snmp::Response& response) {
    if (!answer || answer->GetDataLength() <= 0) return 0;
    if (!snmp::DecodeResponse(reinterpret_cast<const uint8_t*>(answer->Data()), size_t(answer->GetDataLength()),
                              response)) {
        SetNetCommError(kSnmpParseFailed);
        return -1;
    }
    return response.requestId == m_requestId ? 1 : 0;
}

int CSimpleSNMP::BuildRequest(uint8_t* buffer, size_t size) {
    char oid[snmp::kOidTextBytes];
    if (!m_list || m_list->GetSize() != 1 || !NarrowOid(m_list->GetItem(0)->OID, oid)) return 0;
    const int n = Codec().BuildGetRequest(buffer, size, ReadCommunity(), oid, RequestId());
    return n > 0 ? n : 0;
}

int CSimpleMultiSNMP::BuildRequest(uint8_t* buffer, size_t size) {
    if (!m_list || m_list->GetSize() == 0) return 0;
    std::vector<std::vector<char>> texts(size_t(m_list->GetSize()), std::vector<char>(snmp::kOidTextBytes));
    std::vector<const char*> oids;
    for (int i = 0; i < m_list->GetSize(); ++i) {
        char oid[snmp::kOidTextBytes];
        if (!NarrowOid(m_list->GetItem(i)->OID, oid)) return 0;
        std::memcpy(texts[size_t(i)].data(), oid, sizeof oid);
        oids.push_back(texts[size_t(i)].data());
    }
    oids.push_back(nullptr);
    const int n = Codec().BuildGetRequestMulti(buffer, size, ReadCommunity(), oids.data(), RequestId());
    return n > 0 ? n : 0;
}

int CSimpleSNMP::ParseResponse(RecvFromInfo* answer) {
    snmp::Response response;
    const int accepted = Accept(answer, response);
    if (accepted <= 0 || !m_list) return accepted;
    int result = -1;
    for (int i = 0; i < m_list->GetSize(); ++i) {
        SimpleOID& item = *m_list->GetItem(i);
        char oid[snmp::kOidTextBytes];
        if (size_t(i) >= response.variables.size() || !NarrowOid(item.OID, oid) ||
            response.variables[size_t(i)].name != oid) {
            SetNetCommError(kSnmpParseFailed);
            result = -1;
            continue;
        }
        const snmp::Variable& v = response.variables[size_t(i)];
        item.Type = v.tag;
        if (IsIntegerTag(v.tag)) {
            item.IntegerValue = uint32_t(v.integer);
            item.ValueLength = uint32_t(v.integer);
            result = v.tag;
        } else if (v.tag == snmp::kOctetString || v.tag == snmp::kObjectId) {
            if (StoreText(item, v.bytes, std::strcmp(oid, kHardwareAddressOid) == 0)) {
                result = v.tag;
            } else {
                SetNetCommError(kSnmpParseFailed);
                result = -1;
            }
        } else {
            result = -1;
        }
    }
    return result;
}

CSimpleGetNextSNMP::CSimpleGetNextSNMP() : m_startOID{} {}
CSimpleGetNextSNMP::CSimpleGetNextSNMP(const char* readCommunity, const char* writeCommunity)
    : CSimpleSNMP(readCommunity, writeCommunity), m_startOID{} {}

void CSimpleGetNextSNMP::SetStartOID(const WCHAR* oid) { CopyField(m_startOID, oid); }

int CSimpleGetNextSNMP::BuildRequest(uint8_t* buffer, size_t size) {
    char oid[snmp::kOidTextBytes];
    if (m_list && m_list->GetSize() == 1 && m_list->GetItem(0)->OID[0]) {
        if (!NarrowOid(m_list->GetItem(0)->OID, oid)) return 0;
        if (!m_startOID[0]) CopyField(m_startOID, m_list->GetItem(0)->OID);
    } else if (!NarrowOid(m_startOID, oid)) {
        return 0;
    }
    const int n = Codec().BuildGetNextRequest(buffer, size, ReadCommunity(), oid, RequestId());
    return n > 0 ? n : 0;
}

int CSimpleGetNextSNMP::ParseResponse(RecvFromInfo* answer) {
    snmp::Response response;
    const int accepted = Accept(answer, response);
    if (accepted <= 0 || !m_list) return accepted;
    int result = -1;
    for (int i = 0; i < m_list->GetSize(); ++i) {
        SimpleOID& item = *m_list->GetItem(i);
        item.Value[0] = 0;
        item.IntegerValue = item.ValueLength = item.Type = 0;
        if (size_t(i) >= response.variables.size()) break;
        const snmp::Variable& v = response.variables[size_t(i)];
        if (v.name.size() + 1 > kOidTextUnits) {
            SetNetCommError(kSnmpParseFailed);
            return -1;
        }
        CopyFieldA(item.OID, v.name.c_str());
        item.Type = v.tag;
        if (IsIntegerTag(v.tag)) {
            item.IntegerValue = uint32_t(v.integer);
            item.ValueLength = uint32_t(v.integer);
        } else if (v.tag == snmp::kOctetString || v.tag == snmp::kObjectId) {
            if (!StoreText(item, v.bytes, true)) {
                SetNetCommError(kSnmpParseFailed);
                return -1;
            }
        }
        result = v.tag;
    }
    return result;
}

int CSetMultiSNMP::BuildRequest(uint8_t* buffer, size_t size) {
    if (!m_list || m_list->GetSize() == 0) return 0;
    const int count = m_list->GetSize();
    CSNMPAttributesArray array(count);
    std::vector<std::vector<char>> texts;
    texts.resize(size_t(count));
    std::vector<uint32_t> raw(static_cast<size_t>(count), 0u);
    for (int i = 0; i < count; ++i) {
        const SimpleOID& item = *m_list->GetItem(i);
        char oid[snmp::kOidTextBytes];
        if (!NarrowOid(item.OID, oid)) return 0;
        const uint8_t type = uint8_t(item.Type);
        int length = int(item.ValueLength);
        const void* value = nullptr;
        if (type == snmp::kInteger) {
            const int32_t whole = int32_t(item.IntegerValue);
            value = reinterpret_cast<const void*>(intptr_t(length == 2 || length == 4 ? whole : (whole & 0xFF)));
        } else if (type == snmp::kOctetString || type == snmp::kObjectId) {
            if (item.Value[0]) {
                auto& text = texts[size_t(i)];
                for (size_t k = 0; item.Value[k] && k < kValueTextUnits; ++k) {
                    if (item.Value[k] >= 0x100) return 0;
                    text.push_back(char(item.Value[k]));
                }
                text.push_back(0);
                value = text.data();
                length = int(text.size() - 1);
            } else {
                // No text: the integer's bytes as they lie in memory (an address in network order).
                if (length > 4) length = 4;
                if (length < 0) length = 0;
                raw[size_t(i)] = item.IntegerValue;
                value = &raw[size_t(i)];
            }
        }
        if (!array.Set(i, type, value, length, oid)) return 0;
    }
    const int n = Codec().BuildSetRequestMulti(buffer, size, WriteCommunity(), &array, RequestId());
    return n > 0 ? n : 0;
}

int CSetMultiSNMP::ParseResponse(RecvFromInfo* answer) {
    snmp::Response response;
    if (Accept(answer, response) <= 0 || !m_list) return 0;
    for (int i = 0; i < m_list->GetSize(); ++i) {
        char oid[snmp::kOidTextBytes];
        if (size_t(i) >= response.variables.size() || !NarrowOid(m_list->GetItem(i)->OID, oid) ||
            response.variables[size_t(i)].name.find(oid) == std::string::npos)
            return 0;
    }
    return 1;
}
