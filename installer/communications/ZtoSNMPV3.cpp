// One request: a session over our own transport, engine discovery when the engine is not yet
// known, then the request itself, each sent and waited for by this file's loop on the platform
// clock with net-snmp's default time-out and retries. net-snmp keeps the security state.

// net-snmp's headers, and with them the socket headers, come before the records' windows.h.
#include "ZtoSNMPV3Convert.h"
#include "ZtoSNMPV3.h"

#include <windows.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/library/large_fd_set.h>

#include <cstdlib>
#include <random>
#include <cstring>
#include <string>
#include <vector>

#include "SNMPWrapper.h"
#include "SnmpSettings.h"
#include "V3Datagrams.h"

struct ZtoV3Session {
    netsnmp_session session;
};

namespace {

constexpr size_t kMaxOidText = 511;
constexpr size_t kMaxSubIds = 128;
constexpr size_t kMaxValueBytes = kValueTextUnits - 1;
constexpr long kDefaultTimeoutUs = 1000000;
constexpr int kDefaultRetries = 5;
constexpr int kMaxDatagram = 65535;
// The descriptor number net-snmp is shown for the road: it only ever sees it in sets of ours.
constexpr int kRoadDescriptor = 1000;
const char kHardwareAddressOid[] = "1.3.6.1.2.1.2.2.1.6.1";

// The transport handed to net-snmp: its block is one allocation (net-snmp frees it), and the
// datagram road it speaks through is the request's own.
struct OwnTransport {
    netsnmp_transport transport;
    V3Datagrams* road;
};

int TransportSend(netsnmp_transport* t, const void* data, int length, void**, int*) {
    auto* own = reinterpret_cast<OwnTransport*>(t);
    return length < 0 ? -1 : own->road->Send(data, size_t(length));
}

int TransportReceive(netsnmp_transport* t, void* buffer, int size, void** opaque, int* opaqueLength) {
    auto* own = reinterpret_cast<OwnTransport*>(t);
    if (opaque) *opaque = nullptr;
    if (opaqueLength) *opaqueLength = 0;
    return size < 0 ? -1 : own->road->Receive(buffer, size_t(size));
}

int TransportClose(netsnmp_transport* t) {
    t->sock = -1;
    return 0;
}

char* TransportFormat(netsnmp_transport* t, const void*, int) {
    auto* own = reinterpret_cast<OwnTransport*>(t);
    return strdup(("UDP: [" + own->road->Device() + "]:161").c_str());
}

netsnmp_transport* MakeTransport(V3Datagrams& road) {
    auto* own = static_cast<OwnTransport*>(calloc(1, sizeof(OwnTransport)));
    if (!own) return nullptr;
    own->road = &road;
    netsnmp_transport& t = own->transport;
    t.domain = netsnmpUDPDomain;
    t.domain_length = netsnmpUDPDomain_len;
    t.sock = kRoadDescriptor;
    t.msgMaxSize = 1472;
    t.f_send = TransportSend;
    t.f_recv = TransportReceive;
    t.f_close = TransportClose;
    t.f_fmtaddr = TransportFormat;
    return &t;
}

// What the callback hands back for one sent PDU.
struct Outcome {
    bool done = false;
    netsnmp_pdu* response = nullptr;
};

int Received(int operation, netsnmp_session*, int, netsnmp_pdu* pdu, void* magic) {
    auto* outcome = static_cast<Outcome*>(magic);
    if (operation == NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE && pdu && !outcome->done) {
        outcome->response = snmp_clone_pdu(pdu);
        outcome->done = true;
    }
    return 1;
}

// Sends the PDU (ours to free) and waits for its answer: net-snmp's default time-out per try
// and its default retries, on the platform clock. The answer (the caller frees it), or null
// with `timedOut` when none came.
netsnmp_pdu* Exchange(void* sessp, V3Datagrams& road, netsnmp_pdu* pdu, long timeoutUs, int retries, bool& timedOut) {
    timedOut = false;
    Outcome outcome;
    for (int attempt = 0; attempt <= retries && !outcome.done; ++attempt) {
        netsnmp_pdu* copy = snmp_clone_pdu(pdu);
        if (!copy || !snmp_sess_async_send(sessp, copy, Received, &outcome)) {
            if (copy) snmp_free_pdu(copy);
            break;
        }
        const DWORD start = GetTickCount();
        const DWORD limit = DWORD(timeoutUs / 1000);
        while (!outcome.done) {
            const DWORD elapsed = GetTickCount() - start;
            if (elapsed >= limit) break;
            const int ready = road.WaitReadable(limit - elapsed);
            if (ready < 0) break;
            if (ready == 0) continue;
            netsnmp_large_fd_set set;
            netsnmp_large_fd_set_init(&set, kRoadDescriptor + 1);
            netsnmp_large_fd_setfd(kRoadDescriptor, &set);
            snmp_sess_read2(sessp, &set);
            netsnmp_large_fd_set_cleanup(&set);
        }
        if (!outcome.done && attempt == retries) timedOut = true;
    }
    snmp_free_pdu(pdu);
    return outcome.response;
}

// Sends the discovery request and reads the engine from the report, with the same tries as a
// request; false (with `timedOut` when nothing came) otherwise.
bool Discover(V3Datagrams& road, long timeoutUs, int retries, snmp::V3Engine& engine, bool& timedOut) {
    static std::mt19937 ids{std::random_device{}()};
    const int32_t messageId = int32_t(ids() & 0x7FFFFFFF), requestId = int32_t(ids() & 0x7FFFFFFF);
    const std::vector<uint8_t> discovery = snmp::BuildV3Discovery(messageId, requestId);
    std::vector<uint8_t> buffer(kMaxDatagram);
    timedOut = false;
    for (int attempt = 0; attempt <= retries; ++attempt) {
        if (road.Send(discovery.data(), discovery.size()) < 0) return false;
        const DWORD start = GetTickCount();
        const DWORD limit = DWORD(timeoutUs / 1000);
        for (;;) {
            const DWORD elapsed = GetTickCount() - start;
            if (elapsed >= limit) break;
            const int ready = road.WaitReadable(limit - elapsed);
            if (ready < 0) return false;
            if (ready == 0) continue;
            const int n = road.Receive(buffer.data(), buffer.size());
            if (n < 0) return false;
            if (n > 0 && snmp::ReadV3Engine(buffer.data(), size_t(n), engine) && engine.messageId == messageId) return true;
        }
    }
    timedOut = true;
    return false;
}

bool ParseOid(const char* text, oid* out, size_t& length) {
    if (!text) return false;
    const size_t n = std::strlen(text);
    if (n == 0 || n > kMaxOidText) return false;
    length = 0;
    const char* p = text[0] == '.' ? text + 1 : text;
    while (*p) {
        if (length >= kMaxSubIds || *p < '0' || *p > '9') return false;
        unsigned long long v = 0;
        while (*p >= '0' && *p <= '9') {
            v = v * 10 + unsigned(*p++ - '0');
            if (v > 0xFFFFFFFFull) return false;
        }
        out[length++] = oid(v);
        if (*p == '.') {
            if (!*++p) return false;
        } else if (*p) {
            return false;
        }
    }
    return length >= 2;
}

std::string Dotted(const oid* name, size_t length) {
    std::string out;
    for (size_t i = 0; i < length; ++i) out += (i ? "." : "") + std::to_string(name[i]);
    return out;
}

void Narrow(const WCHAR* text, std::string& out, size_t max) {
    out.clear();
    for (size_t i = 0; text[i] && i < max; ++i) out += text[i] < 0x100 ? char(text[i]) : '?';
}

}  // namespace

bool StoreV3Variable(const netsnmp_variable_list* v, SimpleOID& item) {
    if (!v || !v->name) return false;
    const std::string name = Dotted(v->name, v->name_length);
    if (name.size() + 1 > kOidTextUnits) return false;
    CopyFieldA(item.OID, name.c_str());
    item.Value[0] = 0;
    item.IntegerValue = item.ValueLength = 0;
    switch (v->type) {
    case ASN_OCTET_STR:
    case ASN_BIT_STR: {
        if (v->val_len > kMaxValueBytes || (!v->val.string && v->val_len)) return false;
        item.Type = snmp::kOctetString;
        if (name == kHardwareAddressOid) {
            for (size_t i = 0; i < v->val_len; ++i) item.Value[i] = WCHAR(v->val.string[i]);
            item.Value[v->val_len] = 0;
        } else if (v->val_len) {
            const int n = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(v->val.string), int(v->val_len),
                                              item.Value, int(kMaxValueBytes));
            if (n <= 0) return false;
            item.Value[n] = 0;
        }
        item.ValueLength = uint32_t(v->val_len);
        return true;
    }
    case ASN_NULL:
    case SNMP_NOSUCHOBJECT:
    case SNMP_NOSUCHINSTANCE:
    case SNMP_ENDOFMIBVIEW: item.Type = snmp::kNull; return true;
    case ASN_OBJECT_ID: {
        if (!v->val.objid && v->val_len) return false;
        const std::string text = Dotted(v->val.objid, v->val_len / sizeof(oid));
        if (text.size() > kMaxValueBytes) return false;
        item.Type = snmp::kObjectId;
        CopyFieldA(item.Value, text.c_str());
        item.ValueLength = uint32_t(text.size());
        return true;
    }
    default:
        item.Type = snmp::kInteger;
        if (v->val.string && v->val_len >= sizeof(uint32_t)) std::memcpy(&item.IntegerValue, v->val.string, sizeof(uint32_t));
        item.ValueLength = item.IntegerValue;
        return true;
    }
}

namespace {

void FreeArgument(char*& argument) {
    if (!argument) return;
    WipeSecret(argument, std::strlen(argument));
    std::free(argument);
    argument = nullptr;
}

bool g_libraryReady = false;

// net-snmp's own messages (the "%s: %s" line of a failed get among them) go where a Windows
// library's diagnostics go, the debugger's output, and never onto the standard error of the
// program that loads the library.
int ForwardLibraryLog(int, int, void*, void* message) {
    const auto* m = static_cast<const snmp_log_message*>(message);
    if (m && m->msg) OutputDebugStringA(m->msg);
    return SNMPERR_SUCCESS;
}

// The library reads no configuration of the machine and keeps no state on disk: everything it
// does follows from the arguments built here. Object identifiers travel as numbers, so no MIB
// folder is read either (an empty search path; net-snmp would otherwise parse the machine's MIB
// files, and report each module it misses, on the first session it prepares).
void PrepareLibrary() {
    if (g_libraryReady) return;
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_PERSIST_STATE, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_MIB_ERRORS, 0);
    netsnmp_ds_set_int(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_MIB_WARNINGS, 0);
    netsnmp_set_mib_directory("");
    snmp_register_callback(SNMP_CALLBACK_LIBRARY, SNMP_CALLBACK_LOGGING, ForwardLibraryLog, nullptr);
    netsnmp_register_loghandler(NETSNMP_LOGHANDLER_CALLBACK, LOG_DEBUG);
    g_libraryReady = true;
}

}  // namespace

CZtoSNMPV3::CZtoSNMPV3() : m_version(SNMP_VERSION_NONE), m_session(nullptr), m_status(netSnmpSuccess), m_arguments{} {}

CZtoSNMPV3::~CZtoSNMPV3() { UnInitialize(); }

void CZtoSNMPV3::UnInitialize() {
    for (char*& a : m_arguments) FreeArgument(a);
    if (m_session) {
        netsnmp_session& s = m_session->session;
        WipeSecret(s.securityAuthKey, sizeof s.securityAuthKey);
        WipeSecret(s.securityPrivKey, sizeof s.securityPrivKey);
        delete m_session;
        m_session = nullptr;
    }
}

bool CZtoSNMPV3::initialize(SNMP_VERSION_SUPPORTED version) {
    UnInitialize();
    PrepareLibrary();
    m_version = version;
    std::string name = snmpsettings::SecurityName(), auth = snmpsettings::AuthPassphrase(),
                privacy = snmpsettings::PrivPassphrase();
    const std::string values[kArgumentCount] = {"doesn't matter", "-v", "3", "-u", name, "-l", "authPriv",
                                                "-a", version == SNMP_V3_MD5 ? "MD5" : "SHA", "-A", auth, "-x", "DES",
                                                "-X", privacy};
    for (int i = 0; i < kArgumentCount; ++i) m_arguments[i] = strdup(values[i].c_str());
    WipeSecret(name.data(), name.size());
    WipeSecret(auth.data(), auth.size());
    WipeSecret(privacy.data(), privacy.size());
    // The parser may reorder the vector it is given: it gets a copy of the pointers, and a
    // placeholder for the agent that each request replaces with its device.
    char placeholder[] = "0.0.0.0";
    char* argv[kArgumentCount + 1];
    std::memcpy(argv, m_arguments, sizeof m_arguments);
    argv[kArgumentCount] = placeholder;
    m_session = new ZtoV3Session{};
    optind = 1;
    const int parsed = snmp_parse_args(kArgumentCount + 1, argv, &m_session->session, "C:", nullptr);
    m_session->session.peername = nullptr;
    if (parsed < 0 || parsed > kArgumentCount + 1) {
        m_status = netSnmpError;
        return false;
    }
    m_session->session.flags |= SNMP_FLAGS_DONT_PROBE;
    m_status = netSnmpSuccess;
    return true;
}

bool CZtoSNMPV3::Request(int command, const char* address, SimpleOID* const* items, int count) {
    if (!m_session || !address || !items || count <= 0) return false;
    V3Datagrams road;
    if (!road.Open(address)) {
        m_status = netSnmpError;
        return false;
    }
    netsnmp_session templ = m_session->session;
    std::string peer(address, strnlen(address, 259));
    templ.peername = peer.data();
    const long timeoutUs = templ.timeout > 0 ? templ.timeout : kDefaultTimeoutUs;
    const int retries = templ.retries >= 0 ? templ.retries : kDefaultRetries;
    // net-snmp itself never times out: the loop below counts the tries on the platform clock.
    // (2000 s in microseconds: the most that fits the 32-bit long of Windows' net-snmp.)
    templ.timeout = 2000L * 1000000L;
    templ.retries = 0;
    netsnmp_transport* transport = MakeTransport(road);
    void* sessp = transport ? snmp_sess_add(&templ, transport, nullptr, nullptr) : nullptr;
    if (!sessp) {
        m_status = netSnmpError;
        return false;
    }
    netsnmp_session* live = snmp_sess_session(sessp);
    bool timedOut = false;
    bool ok = true;
    bool engineAnswered = false;
    if (live->securityEngineIDLen == 0) {
        // Engine discovery on our own road before net-snmp sends anything, so that net-snmp
        // never runs a discovery of its own (which would wait in a select of its own).
        snmp::V3Engine engine;
        ok = Discover(road, timeoutUs, retries, engine, timedOut);
        engineAnswered = ok;
        if (ok) {
            live->securityEngineID = static_cast<u_char*>(malloc(engine.id.size()));
            std::memcpy(live->securityEngineID, engine.id.data(), engine.id.size());
            live->securityEngineIDLen = engine.id.size();
            set_enginetime(live->securityEngineID, u_int(live->securityEngineIDLen), engine.boots, engine.time, TRUE);
            // The user's keys always come from this request's settings: a user that an earlier
            // request left in the library's list (with other pass phrases) goes first.
            if (live->securityName)
                if (struct usmUser* old = usm_get_user(live->securityEngineID, live->securityEngineIDLen, live->securityName)) {
                    usm_remove_user(old);
                    usm_free_user(old);
                }
            ok = create_user_from_session(live) == SNMPERR_SUCCESS;
        }
    }
    netsnmp_pdu* response = nullptr;
    if (ok) {
        netsnmp_pdu* pdu = snmp_pdu_create(command);
        for (int i = 0; i < count && ok; ++i) {
            oid name[kMaxSubIds];
            size_t length = 0;
            std::string text;
            Narrow(items[i]->OID, text, kMaxOidText + 1);
            if (!ParseOid(text.c_str(), name, length)) {
                ok = false;
                break;
            }
            if (command != SNMP_MSG_SET) {
                snmp_add_null_var(pdu, name, length);
                continue;
            }
            char type = 'i';
            std::string value;
            if (items[i]->Type == snmp::kOctetString || items[i]->Type == snmp::kObjectId) {
                type = items[i]->Type == snmp::kOctetString ? 's' : 'o';
                Narrow(items[i]->Value, value, kMaxValueBytes);
            } else {
                value = std::to_string(int32_t(items[i]->IntegerValue));
            }
            ok = snmp_add_var(pdu, name, length, type, value.c_str()) == 0;
        }
        if (ok) response = Exchange(sessp, road, pdu, timeoutUs, retries, timedOut);
        else snmp_free_pdu(pdu);
    }
    bool result = false;
    if (response && response->command != SNMP_MSG_REPORT && response->errstat == SNMP_ERR_NOERROR) {
        result = true;
        if (command != SNMP_MSG_SET) {
            int i = 0;
            for (netsnmp_variable_list* v = response->variables; v && i < count; v = v->next_variable, ++i)
                result = StoreV3Variable(v, *items[i]) && result;
        }
        m_status = result ? netSnmpSuccess : netSnmpError;
    } else {
        // An agent that has just answered the discovery is running: its silence to the secured
        // request is a refusal (a message it cannot decrypt gets no report), not a time-out.
        m_status = !response && timedOut && !engineAnswered ? netSnmpTimeout : netSnmpError;
        if (command == SNMP_MSG_GET && count > 1 && m_status == netSnmpError)
            snmp_log(LOG_ERR, "%s: %s\n", "snmpget", snmp_api_errstring(snmp_errno));
    }
    if (response) snmp_free_pdu(response);
    snmp_sess_close(sessp);
    return result;
}

bool CZtoSNMPV3::getOneOID(const char* address, SimpleOID* item) {
    return item && Request(SNMP_MSG_GET, address, &item, 1);
}

bool CZtoSNMPV3::getMultipleOIDs(const char* address, CSimpleOIDList* list) {
    if (!list || list->GetSize() == 0) return false;
    std::vector<SimpleOID*> items;
    for (int i = 0; i < list->GetSize(); ++i) items.push_back(list->GetItem(i));
    return Request(SNMP_MSG_GET, address, items.data(), int(items.size()));
}

bool CZtoSNMPV3::getMultipleOIDs(const char* address, OIDMultiValuePair* pair) {
    if (!pair || pair->Count <= 0 || !pair->Items) return false;
    CSimpleOIDList list(1);
    for (int i = 0; i < pair->Count; ++i) list.AddOID(pair->Items[i].OID);
    if (!getMultipleOIDs(address, &list)) return false;
    for (int i = 0; i < pair->Count; ++i)
        if (pair->Items[i].Integer) *pair->Items[i].Integer = int32_t(list[i]->IntegerValue);
    return true;
}

bool CZtoSNMPV3::getNextOID(const char* address, const char*, SimpleOID* item) {
    return item && Request(SNMP_MSG_GETNEXT, address, &item, 1);
}

bool CZtoSNMPV3::getNextMultipleOIDs(const char* address, const char*, CSimpleOIDList* list) {
    if (!list || list->GetSize() == 0) return false;
    std::vector<SimpleOID*> items;
    for (int i = 0; i < list->GetSize(); ++i) items.push_back(list->GetItem(i));
    return Request(SNMP_MSG_GETNEXT, address, items.data(), int(items.size()));
}

bool CZtoSNMPV3::setOneOID(const char* address, SimpleOID* item) {
    return item && Request(SNMP_MSG_SET, address, &item, 1);
}

bool CZtoSNMPV3::setMultipleOIDs(const char* address, CSimpleOIDList* list) {
    if (!list || list->GetSize() == 0) return false;
    std::vector<SimpleOID*> items;
    for (int i = 0; i < list->GetSize(); ++i) items.push_back(list->GetItem(i));
    return Request(SNMP_MSG_SET, address, items.data(), int(items.size()));
}
