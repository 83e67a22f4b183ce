// The device-probe stand-in: the maker's SNMP library as devoptions links it, over net-snmp's
// single-session API. Every device address goes to the simulated agent registered for it on
// 127.0.0.1 (platform/net); an unregistered address stays silent. Each object handed out is
// counted when made and when released, so tests can show that none is lost or freed twice.
#include "devprobe_testing.h"

#include "device_model.h"
#include "net/simulated_agents.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>
#include <new>

using NSondResult::ECode;

namespace {

std::atomic<long> g_created{0};
std::atomic<long> g_released{0};
std::mutex g_lock;  // the log and the script
std::vector<devprobe::LogLine> g_log;
devprobe::Script g_script;

devprobe::Script currentScript() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_script;
}

// The base of every object handed out: counted when made and when released.
template <class Interface>
class Counted : public Interface {
public:
    Counted() { ++g_created; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    void release() override {
        ++g_released;
        delete this;
    }

protected:
    virtual ~Counted() = default;
};

class StringObject final : public Counted<ISondString> {
public:
    explicit StringObject(std::string bytes) : bytes_(std::move(bytes)) {}
    const char* text() const override { return bytes_.c_str(); }
    uint32_t length() const override { return uint32_t(bytes_.size()); }

private:
    std::string bytes_;
};

class AddressObject final : public Counted<ISondNetworkAddress> {
public:
    explicit AddressObject(std::string text) : text_(std::move(text)) {}
    const char* text() const override { return text_.c_str(); }

private:
    std::string text_;
};

std::string valueText(const devprobe::Value& v) {
    switch (v.type) {
    case devprobe::Value::Integer:
    case devprobe::Value::Unsigned: return std::to_string(v.number);
    default: return v.bytes;
    }
}

class CellObject final : public Counted<ISondCell> {
public:
    explicit CellObject(devprobe::Cell cell) : cell_(std::move(cell)) {}
    ECode get_int(int32_t* value) override {
        if (!value) return NSondResult::eBadArgument;
        const auto& v = cell_.value;
        if (v.type == devprobe::Value::Null) return NSondResult::eNoSuchObject;
        if ((v.type != devprobe::Value::Integer && v.type != devprobe::Value::Unsigned) || v.number < INT32_MIN ||
            v.number > INT32_MAX)
            return NSondResult::eWrongType;
        *value = int32_t(v.number);
        return NSondResult::eOk;
    }
    ECode get_uint(uint32_t* value) override {
        if (!value) return NSondResult::eBadArgument;
        const auto& v = cell_.value;
        if (v.type == devprobe::Value::Null) return NSondResult::eNoSuchObject;
        if ((v.type != devprobe::Value::Integer && v.type != devprobe::Value::Unsigned) || v.number < 0 ||
            v.number > UINT32_MAX)
            return NSondResult::eWrongType;
        *value = uint32_t(v.number);
        return NSondResult::eOk;
    }
    ECode get_string(ISondString** value) override {
        if (!value) return NSondResult::eBadArgument;
        *value = nullptr;
        if (cell_.value.type == devprobe::Value::Null) return NSondResult::eNoSuchObject;
        *value = new (std::nothrow) StringObject(valueText(cell_.value));
        return *value ? NSondResult::eOk : NSondResult::eNoMemory;
    }
    ECode get_oid(ISondString** oid) override {
        if (!oid) return NSondResult::eBadArgument;
        *oid = new (std::nothrow) StringObject(cell_.oid);
        return *oid ? NSondResult::eOk : NSondResult::eNoMemory;
    }

private:
    devprobe::Cell cell_;
};

class RowObject final : public ISondRow {
public:
    RowObject(std::vector<devprobe::Cell> cells, std::string address)
        : cells_(std::move(cells)), address_(std::move(address)) {}
    ECode next_cell(ISondCell** cell) override {
        if (!cell) return NSondResult::eBadArgument;
        *cell = nullptr;
        if (next_ >= cells_.size()) return NSondResult::eEndOfTable;
        *cell = new (std::nothrow) CellObject(cells_[next_]);
        if (!*cell) return NSondResult::eNoMemory;
        ++next_;
        return NSondResult::eOk;
    }
    ECode get_address(ISondNetworkAddress** address) override {
        if (!address) return NSondResult::eBadArgument;
        *address = nullptr;
        if (address_.empty()) return NSondResult::eNoSuchObject;
        *address = new (std::nothrow) AddressObject(address_);
        return *address ? NSondResult::eOk : NSondResult::eNoMemory;
    }
    virtual ~RowObject() = default;

private:
    std::vector<devprobe::Cell> cells_;
    std::string address_;
    size_t next_ = 0;
};

class TableObject final : public Counted<ISondResultTable> {
public:
    ECode start_walk(SondPosition* position) override {
        if (!position) return NSondResult::eBadArgument;
        *position = 0;
        return NSondResult::eOk;
    }
    void end_walk(SondPosition) override {}
    ISondRow* get_row(SondPosition position) override { return position < rows_.size() ? &rows_[position] : nullptr; }
    void advance(SondPosition* position) override {
        if (position && *position < rows_.size()) ++*position;
    }
    void replace(std::vector<RowObject> rows) { rows_ = std::move(rows); }

private:
    std::vector<RowObject> rows_;
};

// --- The network side ---

void initLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        // No configuration, MIB or persistent files of this machine are read or written: the
        // stand-in speaks numeric identifiers only.
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
        netsnmp_set_mib_directory("/nonexistent-mibs");
        netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_MIBDIRS, "/nonexistent-mibs");
        // The library's complaints (the MIB modules it does not find) go nowhere rather than to
        // the caller's stderr; results travel as codes.
        snmp_disable_log();
        netsnmp_register_loghandler(NETSNMP_LOGHANDLER_NONE, LOG_DEBUG);
        init_snmp("devprobe");
    });
}

// Dotted text to identifier arcs; false for anything but digits and single dots.
bool parseOid(const std::string& text, std::vector<oid>& out) {
    out.clear();
    if (text.empty()) return false;
    size_t i = text[0] == '.' ? 1 : 0;
    if (i >= text.size()) return false;
    while (i < text.size()) {
        unsigned long arc = 0;
        size_t digits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            arc = arc * 10 + unsigned(text[i] - '0');
            if (arc > 0xFFFFFFFFul || ++digits > 10) return false;
            ++i;
        }
        if (digits == 0 || out.size() >= MAX_OID_LEN) return false;
        out.push_back(oid(arc));
        if (i < text.size() && (text[i] != '.' || ++i == text.size())) return false;
    }
    return out.size() >= 2;
}

std::string oidText(const oid* arcs, size_t n) {
    std::string s;
    for (size_t k = 0; k < n; ++k) {
        if (k) s += '.';
        s += std::to_string(arcs[k]);
    }
    return s;
}

devprobe::Value fromVariable(const netsnmp_variable_list* v) {
    devprobe::Value out;
    switch (v->type) {
    case ASN_INTEGER: out.type = devprobe::Value::Integer, out.number = *v->val.integer; break;
    case ASN_GAUGE: case ASN_COUNTER: case ASN_TIMETICKS: case ASN_UINTEGER:
        out.type = devprobe::Value::Unsigned, out.number = int64_t(uint32_t(*v->val.integer));
        break;
    case ASN_OCTET_STR: case ASN_IPADDRESS: case ASN_OPAQUE:
        out.type = devprobe::Value::Octets;
        out.bytes.assign(reinterpret_cast<const char*>(v->val.string), v->val_len);
        break;
    case ASN_OBJECT_ID:
        out.type = devprobe::Value::Oid;
        out.bytes = oidText(v->val.objid, v->val_len / sizeof(oid));
        break;
    default: break;  // no such object or instance, end of view, null
    }
    return out;
}

// One session to the agent on loopback.
class Session {
public:
    Session(const devprobe::Request& r, uint16_t port) {
        initLibrary();
        netsnmp_session s;
        snmp_sess_init(&s);
        s.version = SNMP_VERSION_2c;
        const std::string peer = "udp:127.0.0.1:" + std::to_string(port);
        community = r.community.empty() ? std::string(m714e::model::kDefaultCommunity) : r.community;
        s.peername = const_cast<char*>(peer.c_str());
        s.community = reinterpret_cast<u_char*>(community.data());
        s.community_len = community.size();
        s.timeout = long(r.timeoutMs) * 1000;
        s.retries = int(r.retries);
        handle = snmp_sess_open(&s);
    }
    ~Session() {
        if (handle) snmp_sess_close(handle);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    bool open() const { return handle != nullptr; }

    // Sends one request of these identifiers; the answer's varbinds in order.
    ECode ask(int command, const std::vector<std::vector<oid>>& oids, std::vector<devprobe::Cell>& out) {
        netsnmp_pdu* pdu = snmp_pdu_create(command);
        if (!pdu) return NSondResult::eNoMemory;
        for (const auto& o : oids) snmp_add_null_var(pdu, o.data(), o.size());
        netsnmp_pdu* response = nullptr;
        const int status = snmp_sess_synch_response(handle, pdu, &response);
        ECode code = NSondResult::eOk;
        if (status == STAT_TIMEOUT) code = NSondResult::eTimeout;
        else if (status != STAT_SUCCESS || !response) code = NSondResult::eFailed;
        else if (response->errstat != SNMP_ERR_NOERROR) code = NSondResult::eAgentError;
        else
            for (auto* v = response->variables; v; v = v->next_variable)
                out.push_back({oidText(v->name, v->name_length), fromVariable(v)});
        if (response) snmp_free_pdu(response);
        return code;
    }

private:
    std::string community;
    void* handle = nullptr;
};

// The first registered agent of an address, or 0: an unregistered address stays silent, which a
// caller sees as a time-out.
uint16_t agentPort(const std::string& address) {
    const auto agents = plat::net::simulatedAgentsFor(address);
    return agents.empty() ? 0 : agents.front().port;
}

ECode parseAll(const devprobe::Request& r, std::vector<std::vector<oid>>& out) {
    for (const auto& [text, scalar] : r.oids) {
        std::vector<oid> arcs;
        if (text.empty() || !parseOid(text, arcs)) return NSondResult::eBadArgument;
        if (scalar) arcs.push_back(0);
        out.push_back(std::move(arcs));
    }
    return out.empty() ? NSondResult::eNotInitialized : NSondResult::eOk;
}

ECode netGet(const devprobe::Request& r, uint16_t port, std::vector<devprobe::Cell>& out) {
    std::vector<std::vector<oid>> oids;
    if (const ECode c = parseAll(r, oids)) return c;
    if (port == 0) return NSondResult::eTimeout;
    Session s(r, port);
    if (!s.open()) return NSondResult::eSocket;
    return s.ask(SNMP_MSG_GET, oids, out);
}

// Walks each column with get-next and joins the cells into rows by the first column's indexes.
ECode netTable(const devprobe::Request& r, std::vector<std::vector<devprobe::Cell>>& rows) {
    std::vector<std::vector<oid>> columns;
    if (const ECode c = parseAll(r, columns)) return c;
    const uint16_t port = agentPort(r.address);
    if (port == 0) return NSondResult::eTimeout;
    Session s(r, port);
    if (!s.open()) return NSondResult::eSocket;
    constexpr size_t kMaxRows = 4096;  // bounds what a misbehaving agent can make us hold
    std::vector<std::vector<std::pair<std::string, devprobe::Cell>>> walked(columns.size());
    for (size_t c = 0; c < columns.size(); ++c) {
        const std::string prefix = oidText(columns[c].data(), columns[c].size()) + ".";
        std::vector<oid> at = columns[c];
        while (walked[c].size() < kMaxRows) {
            std::vector<devprobe::Cell> got;
            if (const ECode code = s.ask(SNMP_MSG_GETNEXT, {at}, got)) return code;
            if (got.size() != 1 || got[0].value.type == devprobe::Value::Null ||
                got[0].oid.compare(0, prefix.size(), prefix) != 0)
                break;
            if (!parseOid(got[0].oid, at)) break;
            walked[c].push_back({got[0].oid.substr(prefix.size()), got[0]});
        }
    }
    for (const auto& [index, first] : walked[0]) {
        std::vector<devprobe::Cell> row{first};
        for (size_t c = 1; c < columns.size(); ++c) {
            devprobe::Cell cell{oidText(columns[c].data(), columns[c].size()) + "." + index, {}};
            for (const auto& [i, found] : walked[c])
                if (i == index) cell = found;
            row.push_back(cell);
        }
        rows.push_back(std::move(row));
    }
    return NSondResult::eOk;
}

ECode netBroadcast(const devprobe::Request& r, std::vector<devprobe::Answer>& answers) {
    std::vector<std::vector<oid>> oids;
    if (const ECode c = parseAll(r, oids)) return c;
    for (const auto& agent : plat::net::simulatedAgentsFor(r.address)) {
        std::vector<devprobe::Cell> cells;
        if (netGet(r, agent.port, cells) == NSondResult::eOk) answers.push_back({agent.address, std::move(cells)});
    }
    return NSondResult::eOk;
}

// --- The request objects ---

// What init checks and keeps, shared by both request objects.
class Target {
public:
    ECode setCommunity(const char* text) {
        if (!text) return NSondResult::eBadArgument;
        request.community = text;
        return NSondResult::eOk;
    }
    ECode init(const char* address, ISondNetworkAddress::EProtocol protocol, uint32_t timeout, uint32_t retries) {
        if (!address) return NSondResult::eBadArgument;
        if (protocol != ISondNetworkAddress::eTcpIp) return NSondResult::eUnsupportedProtocol;
        request.address = address;
        request.protocol = protocol;
        request.timeoutMs = timeout;
        request.retries = retries;
        ready = true;
        return NSondResult::eOk;
    }
    ECode add(const char* oid, bool scalar) {
        if (!ready) return NSondResult::eNotInitialized;
        std::vector<::oid> arcs;
        if (!oid || !parseOid(oid, arcs)) return NSondResult::eBadArgument;
        request.oids.push_back({oid[0] == '.' ? oid + 1 : oid, scalar});
        return NSondResult::eOk;
    }

    devprobe::Request request;
    bool ready = false;
};

// The operations both request objects share, in their slots of either interface.
template <class Interface> class RequestObject : public Counted<Interface> {
public:
    ECode set_community(const char* community) override { return target.setCommunity(community); }
    // The port is the registered agent's: the one asked for (161) is the device's on a network.
    ECode init(const char* address, ISondNetworkAddress::EProtocol protocol, uint16_t, uint32_t timeout,
               uint32_t retries, uint32_t) override {
        return target.init(address, protocol, timeout, retries);
    }
    ECode add_oid_string(const char* oid, bool scalar) override { return target.add(oid, scalar); }

protected:
    Target target;
};

class GetDataObject final : public RequestObject<ISondGetData> {
public:
    ECode get_data(ISondResultTable* table, const char* firstColumn) override {
        auto* mine = dynamic_cast<TableObject*>(table);
        if (!mine || !firstColumn) return NSondResult::eBadArgument;
        if (!target.ready) return NSondResult::eNotInitialized;
        std::vector<std::vector<devprobe::Cell>> rows;
        const auto script = currentScript();
        const ECode code = script.table ? script.table(target.request, firstColumn, rows) : netTable(target.request, rows);
        if (code) return code;
        std::vector<RowObject> out;
        for (auto& r : rows) out.emplace_back(std::move(r), std::string());
        mine->replace(std::move(out));
        return NSondResult::eOk;
    }
    ECode get_string(char* buffer, uint32_t size) override {
        if (!buffer || size == 0) return NSondResult::eBadArgument;
        devprobe::Value v;
        if (const ECode code = first(v)) return code;
        const std::string text = valueText(v);
        const size_t n = std::min<size_t>(text.size(), size - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = 0;
        return NSondResult::eOk;
    }
    ECode get_integers(int32_t* values, uint32_t count) override {
        if (!values) return NSondResult::eBadArgument;
        std::vector<devprobe::Cell> cells;
        if (const ECode code = fetch(cells)) return code;
        for (uint32_t k = 0; k < count; ++k) {
            if (k >= cells.size()) return NSondResult::eNoSuchObject;
            CellObject* cell = new (std::nothrow) CellObject(cells[k]);
            if (!cell) return NSondResult::eNoMemory;
            const ECode code = cell->get_int(&values[k]);
            cell->release();
            if (code) return code;
        }
        return NSondResult::eOk;
    }
    ECode get_int(int32_t* value) override { return get_integers(value, 1); }

private:
    ECode fetch(std::vector<devprobe::Cell>& cells) {
        if (!target.ready || target.request.oids.empty()) return NSondResult::eNotInitialized;
        const auto script = currentScript();
        return script.get ? script.get(target.request, cells)
                          : netGet(target.request, agentPort(target.request.address), cells);
    }
    ECode first(devprobe::Value& v) {
        std::vector<devprobe::Cell> cells;
        if (const ECode code = fetch(cells)) return code;
        if (cells.empty() || cells[0].value.type == devprobe::Value::Null) return NSondResult::eNoSuchObject;
        v = cells[0].value;
        return NSondResult::eOk;
    }
};

class FindObject final : public RequestObject<ISondFindDeviceSnmp> {
public:
    ECode send_broad_cast(ISondResultTable** answers) override {
        if (!answers) return NSondResult::eBadArgument;
        *answers = nullptr;
        if (!target.ready || target.request.oids.empty()) return NSondResult::eNotInitialized;
        std::vector<devprobe::Answer> got;
        const auto script = currentScript();
        const ECode code = script.broadcast ? script.broadcast(target.request, got) : netBroadcast(target.request, got);
        if (code) return code;
        auto* table = new (std::nothrow) TableObject;
        if (!table) return NSondResult::eNoMemory;
        std::vector<RowObject> rows;
        for (auto& a : got) rows.emplace_back(std::move(a.cells), a.address.empty() ? "?" : a.address);
        table->replace(std::move(rows));
        *answers = table;
        return NSondResult::eOk;
    }
};

class SocketObject final : public Counted<ISondDataGramSocket> {};

}  // namespace

namespace devprobe {

Counts counts() { return {g_created.load(), g_released.load()}; }
std::vector<LogLine> logLines() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_log;
}
void clearLog() {
    std::lock_guard<std::mutex> hold(g_lock);
    g_log.clear();
}
void setScript(Script script) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_script = std::move(script);
}

}  // namespace devprobe

extern "C" {

SONDAPI ISondGetData* sond_create_get_data(ECode* result) {
    auto* object = new (std::nothrow) GetDataObject;
    if (result) *result = object ? NSondResult::eOk : NSondResult::eNoMemory;
    return object;
}

SONDAPI ISondFindDeviceSnmp* sond_create_find_device_snmp(ECode* result) {
    auto* object = new (std::nothrow) FindObject;
    if (result) *result = object ? NSondResult::eOk : NSondResult::eNoMemory;
    return object;
}

// UDP over IPv4 only: this machine has no IPX, so protocol 3 is refused.
SONDAPI ECode sond_create_data_gram_socket(NSondNetAddress::EProtocol protocol, ISondDataGramSocket** socket) {
    if (!socket) return NSondResult::eBadArgument;
    *socket = nullptr;
    if (protocol != NSondNetAddress::eTcpIp) return NSondResult::eUnsupportedProtocol;
    *socket = new (std::nothrow) SocketObject;
    return *socket ? NSondResult::eOk : NSondResult::eNoMemory;
}

SONDAPI ISondResultTable* sond_create_result_table(ECode* result) {
    auto* object = new (std::nothrow) TableObject;
    if (result) *result = object ? NSondResult::eOk : NSondResult::eNoMemory;
    return object;
}

SONDAPI void sond_log_write(const char* module, NSondLogging::ELogLevel level, const char* text, int32_t value) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_log.push_back({module ? module : "", int(level), text ? text : "", value});
}

}  // extern "C"
