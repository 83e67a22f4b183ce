// The device's SNMP values, their state file and the agent's configuration. The values file is
// what the handler serves; snmpd itself keeps nothing of the device, so a SIGHUP that restarts
// the handler is all it takes for the agent to answer a changed state.
#include "agent_state.h"

#include "device_model.h"
#include "win/plat.h"
#include "win/plat_whole_file.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

namespace m714e::device {
namespace {

using m714e::model::kMakerMibRoot;
const std::string kMaker = std::string(".") + kMakerMibRoot;
const std::string kHrDevice = ".1.3.6.1.2.1.25.3.2.1", kHrStorage = ".1.3.6.1.2.1.25.2.3.1";
const std::string kInput = ".1.3.6.1.2.1.43.8.2.1", kOutput = ".1.3.6.1.2.1.43.9.2.1";
const std::string kMediaPath = ".1.3.6.1.2.1.43.13.4.1", kSupplies = ".1.3.6.1.2.1.43.11.1.1";
const std::string kAlerts = ".1.3.6.1.2.1.43.18.1.1", kPrinter = ".1.3.6.1.2.1.25.3.5.1";
// The Printer MIB's tables are indexed by the printer's hrDeviceIndex first.
const std::string kPrinterDevice = ".1";
// The format lock, under the identifiers the installer writes, and the community it writes with.
const char* const kFormatLock[2] = {".1.3.6.1.4.1.23.2.32.3.2.1.9.36.24", ".1.3.6.1.4.1.23.2.32.3.2.1.9.36.40"};
constexpr char kWriteCommunity[] = "private";

std::string dotted(const std::string& oid) { return oid.empty() || oid[0] == '.' ? oid : "." + oid; }

std::string hex(const std::string& bytes) {
    std::string out;
    char buf[4];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, out.empty() ? "%02X" : " %02X", c);
        out += buf;
    }
    return out;
}

class Objects {
public:
    void integer(const std::string& oid, int64_t v) { list.push_back({oid, "integer", std::to_string(v)}); }
    void gauge(const std::string& oid, uint32_t v) { list.push_back({oid, "gauge", std::to_string(v)}); }
    void octets(const std::string& oid, const std::string& v) { list.push_back({oid, "octet", hex(v)}); }
    void objectId(const std::string& oid, const std::string& v) { list.push_back({oid, "objectid", dotted(v)}); }
    std::vector<AgentObject> list;
};

std::vector<unsigned long> arcs(const std::string& oid) {
    std::vector<unsigned long> out;
    std::istringstream in(oid);
    std::string part;
    while (std::getline(in, part, '.'))
        if (!part.empty()) out.push_back(std::strtoul(part.c_str(), nullptr, 10));
    return out;
}

// State file fields: printable ASCII as it is, every other byte and '%' as %XX.
std::string escape(const std::string& s) {
    std::string out;
    char buf[4];
    for (unsigned char c : s) {
        if (c > 0x20 && c < 0x7F && c != '%') out += char(c);
        else std::snprintf(buf, sizeof buf, "%%%02X", c), out += buf;
    }
    return out;
}

bool unescape(const std::string& s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        if (i + 2 >= s.size()) return false;
        char* end = nullptr;
        const std::string two = s.substr(i + 1, 2);
        const long v = std::strtol(two.c_str(), &end, 16);
        if (two.size() != 2 || *end) return false;
        out += char(v);
        i += 2;
    }
    return true;
}

struct Writer {
    std::string line;
    void operator()(const int32_t& v) { line += '\t' + std::to_string(v); }
    void operator()(const uint32_t& v) { line += '\t' + std::to_string(v); }
    void operator()(const std::string& v) { line += '\t' + (v.empty() ? std::string("%") : escape(v)); }
};

struct Reader {
    std::vector<std::string> fields;
    size_t next = 0;
    bool ok = true;
    const std::string* take() {
        if (next >= fields.size()) return ok = false, nullptr;
        return &fields[next++];
    }
    void operator()(int32_t& v) {
        if (auto* f = take()) {
            char* end = nullptr;
            const long long x = std::strtoll(f->c_str(), &end, 10);
            ok = ok && !f->empty() && !*end && x >= INT32_MIN && x <= INT32_MAX;
            v = int32_t(x);
        }
    }
    void operator()(uint32_t& v) {
        if (auto* f = take()) {
            char* end = nullptr;
            const unsigned long long x = std::strtoull(f->c_str(), &end, 10);
            ok = ok && !f->empty() && !*end && x <= UINT32_MAX;
            v = uint32_t(x);
        }
    }
    void operator()(std::string& v) {
        if (auto* f = take()) {
            if (*f == "%") v.clear();
            else ok = ok && unescape(*f, v);
        }
    }
};

template <class Record> void writeRecords(std::ostream& out, const char* kind, const std::vector<Record>& records) {
    for (Record r : records) {
        Writer w;
        r.visit(w);
        out << kind << w.line << '\n';
    }
}

template <class Record> bool readRecord(Reader& r, std::vector<Record>& into) {
    Record rec;
    rec.visit(r);
    if (!r.ok || r.next != r.fields.size()) return false;
    into.push_back(rec);
    return true;
}

}  // namespace

AgentState AgentState::standard() {
    AgentState s;
    const std::string maker = kMakerMibRoot;
    s.community = m714e::model::kDefaultCommunity;
    s.sysObjectID = m714e::model::kSupportedModelOid;
    s.sysName = "M714e";
    s.memoryKB = 131072;
    s.netWareName = "M714E_SAP";
    s.devices = {{1, "1.3.6.1.2.1.25.3.1.5", "Corvane M714e", 2},
                 {2, "1.3.6.1.2.1.25.3.1.3", "Printer Controller v1.2.3 - Processor", 2},
                 {102, maker + ".8.52.2.102", "Scanner", 2},
                 {103, maker + ".8.52.2.103", "Copier", 2},
                 {104, maker + ".8.52.2.104", "Fax unit", 2},
                 {105, "1.3.6.1.2.1.25.3.1.7", "Finisher", 2},
                 {6, "1.3.6.1.2.1.25.3.1.6", "Hard disk storage", 2},
                 {108, maker + ".8.52.2.150", "Stapler", 5},
                 {151, maker + ".8.52.2.151", "Hard disk", 2}};
    s.storage = {{1, "1.3.6.1.2.1.25.2.1.2", "RAM", 1024, 131072}, {2, "1.3.6.1.2.1.25.2.1.8", "RAM disk", 1024, 8192}};
    InputTray t1{1, 4, 4, 279400, 215900, 279400, 215900, 8, 250, 125, 0,
                 "Letter", "Tray 1", "M714e-C250", "Cassette 1", "stationery", "white"};
    InputTray t2{2, 4, 4, 297000, 210000, 297000, 210000, 8, 500, 500, 0,
                 "A4", "Tray 2", "M714e-C500", "Cassette 2", "stationery", "white"};
    InputTray t3{3, 5, 4, 215900, 279400, 215900, 279400, 8, 50, 10, 0,
                 "Letter", "Bypass", "M714e-MSI", "Multi-purpose tray", "transparency", "clear"};
    s.inputTrays = {t1, t2, t3};
    s.outputTrays = {{1, 3, 0, "Face down", "Top output tray", 4}};
    s.mediaPaths = {{1, 3}};
    s.supplies = {{1, 3, "Black toner", 13, 100, 80}, {2, 9, "Drum", 7, 30000, 21000}};
    s.alerts = {{1, 3, 8, 2, 0, 801, "Tray 2 is open"}};
    s.printers = {{1, 3, std::string("\x80\x00", 2)}};
    s.localizations = {{0, 1, 1, 3}, {1, 1, 2, 106}};
    Job j1{1, maker + ".8.58.2.1", 17, 3, 1, {1, 2, 3}, {}};
    j1.dates[0] = std::string("\x07\xEA\x0C\x13\x0E\x1E\x05", 7);
    j1.dates[1] = std::string("\x07\xEA\x0C\x13\x0E\x1F\x00", 7);
    j1.dates[2] = std::string("\x07\xEA\x0C\x13\x0E\x20\x10", 7);
    Job j2{2, maker + ".8.58.2.3", 3, 1, 0, {4, 5, 6}, {}};
    j2.dates[0] = std::string("\x07\xEA\x0C\x13\x0F\x00\x00", 7);
    s.jobs = {j1, j2};
    s.texts = {{1, 1, 106, "Report.pdf"}, {1, 2, 106, "alice"}, {1, 3, 106, "M714E-PC"},
               {2, 4, 106, "Scan 0002"},  {2, 5, 106, "bob"},   {2, 6, 106, "desk-7"},
               {1, 1, 3, "Report (ASCII)"}};
    return s;
}

namespace {

// The six bytes of "hh:hh:hh:hh:hh:hh"; false for another text.
bool macBytes(const std::string& text, std::string& bytes) {
    bytes.clear();
    if (text.size() != 17) return false;
    for (size_t i = 0; i < 6; ++i) {
        const std::string pair = text.substr(3 * i, 2);
        if (i < 5 && text[3 * i + 2] != ':') return false;
        if (!std::isxdigit(static_cast<unsigned char>(pair[0])) || !std::isxdigit(static_cast<unsigned char>(pair[1])))
            return false;
        bytes += char(std::strtoul(pair.c_str(), nullptr, 16));
    }
    return true;
}

// The four numbers of a dotted address, most significant first; false for another text.
bool addressNumbers(const std::string& text, uint32_t& value) {
    unsigned a[4];
    char tail = 0;
    if (std::sscanf(text.c_str(), "%3u.%3u.%3u.%3u%c", &a[0], &a[1], &a[2], &a[3], &tail) != 4) return false;
    value = 0;
    for (unsigned v : a) {
        if (v > 255) return false;
        value = value << 8 | v;
    }
    return true;
}

std::string dottedAddress(uint32_t v) {
    return std::to_string(v >> 24) + "." + std::to_string((v >> 16) & 255) + "." + std::to_string((v >> 8) & 255) +
           "." + std::to_string(v & 255);
}

}  // namespace

bool AgentState::setNetwork(const std::string& address, const std::string& mac) {
    std::string bytes;
    uint32_t host = 0;
    if (!macBytes(mac, bytes) || !addressNumbers(address, host)) return false;
    constexpr uint32_t kClassC = 0xFFFFFF00, kGatewayHost = 254;
    network.mac = mac;
    network.mask = dottedAddress(kClassC);
    network.gateway = dottedAddress((host & kClassC) | kGatewayHost);
    network.hostName.clear();
    for (char c : sysName) network.hostName += char(std::tolower(static_cast<unsigned char>(c)));
    return true;
}

bool AgentState::setMac(const std::string& mac) {
    std::string bytes;
    if (!macBytes(mac, bytes)) return false;
    network.mac = mac;
    return true;
}

std::vector<AgentObject> AgentState::objects() const {
    Objects o;
    o.objectId(".1.3.6.1.2.1.1.2.0", sysObjectID);
    o.octets(".1.3.6.1.2.1.1.5.0", sysName);
    // What identification reads besides: the interface's hardware address and the maker's
    // network objects (mask, host name, gateway as text).
    std::string mac;
    if (macBytes(network.mac, mac)) o.octets(".1.3.6.1.2.1.2.2.1.6.1", mac);
    o.octets(kMaker + ".8.64.4.2.1.7.2.18", network.mask);
    o.octets(kMaker + ".8.64.4.2.1.7.2.19", network.gateway);
    o.octets(kMaker + ".8.64.4.2.1.7.2.29", network.hostName);
    o.integer(".1.3.6.1.2.1.25.2.2.0", memoryKB);
    o.octets(kMaker + ".8.64.4.2.1.7.2.19159104", netWareName);
    o.integer(kMaker + ".8.53.13.2.1.6.1.1.1", 1);
    o.integer(kMaker + ".8.53.13.2.1.6.1.1.2", 2);
    for (int i = 0; i < 2; ++i) o.integer(kFormatLock[i], formatLock[i]);
    // A device with a scanner unit says so.
    for (const auto& d : devices)
        if (d.description == "Scanner") {
            o.octets(std::string(".") + m714e::model::kScannerPresenceOid, d.description);
            break;
        }
    for (const auto& d : devices) {
        const std::string i = "." + std::to_string(d.index);
        o.integer(kHrDevice + ".1" + i, d.index);
        o.objectId(kHrDevice + ".2" + i, d.type);
        o.octets(kHrDevice + ".3" + i, d.description);
        o.integer(kHrDevice + ".5" + i, d.status);
    }
    for (const auto& s : storage) {
        const std::string i = "." + std::to_string(s.index);
        o.integer(kHrStorage + ".1" + i, s.index);
        o.objectId(kHrStorage + ".2" + i, s.type);
        o.octets(kHrStorage + ".3" + i, s.description);
        o.integer(kHrStorage + ".4" + i, s.units);
        o.integer(kHrStorage + ".5" + i, s.size);
    }
    for (const auto& t : inputTrays) {
        const std::string i = kPrinterDevice + "." + std::to_string(t.index);
        const int32_t numbers[] = {t.type, t.dimUnit, t.feedDeclared, t.crossFeedDeclared, t.feedChosen,
                                   t.crossFeedChosen, t.capacityUnit, t.maxCapacity, t.level, t.status};
        for (int c = 0; c < 10; ++c) o.integer(kInput + "." + std::to_string(c + 2) + i, numbers[c]);
        o.octets(kInput + ".12" + i, t.mediaName);
        o.octets(kInput + ".13" + i, t.name);
        o.octets(kInput + ".15" + i, t.model);
        o.octets(kInput + ".18" + i, t.description);
        o.octets(kInput + ".21" + i, t.mediaType);
        o.octets(kInput + ".22" + i, t.mediaColour);
    }
    for (const auto& t : outputTrays) {
        const std::string i = kPrinterDevice + "." + std::to_string(t.index);
        o.integer(kOutput + ".2" + i, t.type);
        o.integer(kOutput + ".6" + i, t.status);
        o.octets(kOutput + ".7" + i, t.name);
        o.octets(kOutput + ".12" + i, t.description);
        o.integer(kOutput + ".24" + i, t.offsetStacking);
    }
    for (const auto& p : mediaPaths) o.integer(kMediaPath + ".9" + kPrinterDevice + "." + std::to_string(p.index), p.type);
    for (const auto& s : supplies) {
        const std::string i = kPrinterDevice + "." + std::to_string(s.index);
        o.integer(kSupplies + ".5" + i, s.type);
        o.octets(kSupplies + ".6" + i, s.description);
        o.integer(kSupplies + ".7" + i, s.unit);
        o.integer(kSupplies + ".8" + i, s.maxCapacity);
        o.integer(kSupplies + ".9" + i, s.level);
    }
    for (const auto& a : alerts) {
        const std::string i = kPrinterDevice + "." + std::to_string(a.index);
        const int32_t numbers[] = {a.severity, 0, a.group, a.groupIndex, a.location, a.code};
        for (int c = 0; c < 6; ++c)
            if (c != 1) o.integer(kAlerts + "." + std::to_string(c + 2) + i, numbers[c]);
        o.octets(kAlerts + ".8" + i, a.description);
    }
    for (const auto& p : printers) {
        const std::string i = "." + std::to_string(p.index);
        o.integer(kPrinter + ".1" + i, p.status);
        o.octets(kPrinter + ".2" + i, p.errorState);
    }
    for (const auto& l : localizations) {
        const std::string general = l.maker ? kMaker + ".8.51.3.1.1.1" : ".1.3.6.1.2.1.43.5.1.1.2";
        const std::string table = l.maker ? kMaker + ".8.51.4.1.1.7" : ".1.3.6.1.2.1.43.7.1.1.4";
        o.integer(general + "." + std::to_string(l.row), l.current);
        o.integer(table + "." + std::to_string(l.row) + "." + std::to_string(l.current), l.characterSet);
    }
    for (const auto& j : jobs) {
        const std::string i = "." + std::to_string(j.index);
        o.objectId(kMaker + ".8.59.6.1.1.4" + i, j.type);
        o.integer(kMaker + ".8.59.6.1.1.9" + i, j.state);
        o.gauge(kMaker + ".8.59.16.1.1.5" + i, j.first);
        o.gauge(kMaker + ".8.59.16.1.1.6" + i, j.second);
        o.integer(kMaker + ".8.59.6.1.1.5" + i, j.textNumbers[0]);
        o.integer(kMaker + ".8.59.6.1.1.6" + i, j.textNumbers[1]);
        o.integer(kMaker + ".8.59.10.1.1.7" + i, j.textNumbers[2]);
        o.octets(kMaker + ".8.59.10.1.1.10" + i, j.dates[0]);
        o.octets(kMaker + ".8.59.16.1.1.4" + i, j.dates[1]);
        o.octets(kMaker + ".8.59.16.1.1.7" + i, j.dates[2]);
    }
    for (const auto& t : texts)
        o.octets(kMaker + ".8.51.5.1.1.4." + std::to_string(t.row) + "." + std::to_string(t.number) + "." +
                     std::to_string(t.characterSet),
                 t.text);
    std::stable_sort(o.list.begin(), o.list.end(),
                     [](const AgentObject& a, const AgentObject& b) { return arcs(a.oid) < arcs(b.oid); });
    return o.list;
}

bool AgentState::save(const std::filesystem::path& file) const {
    std::ostringstream out;
    Writer scalars;
    for (const std::string* s : {&community, &sysObjectID, &sysName}) scalars(*s);
    scalars(memoryKB);
    scalars(netWareName);
    out << "system" << scalars.line << '\n';
    Writer lock;
    lock(formatLock[0]), lock(formatLock[1]);
    out << "lock" << lock.line << '\n';
    writeRecords(out, "device", devices);
    writeRecords(out, "storage", storage);
    writeRecords(out, "input", inputTrays);
    writeRecords(out, "output", outputTrays);
    writeRecords(out, "path", mediaPaths);
    writeRecords(out, "supply", supplies);
    writeRecords(out, "alert", alerts);
    writeRecords(out, "printer", printers);
    writeRecords(out, "localization", localizations);
    writeRecords(out, "job", jobs);
    writeRecords(out, "text", texts);
    NetworkSettings n = network;
    Writer w;
    n.visit(w);
    out << "network" << w.line << '\n';
    return plat::writeOwnerFileWhole(file, out.str());
}

bool AgentState::load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return false;
    AgentState s;
    bool system = false;
    std::string line;
    while (std::getline(in, line)) {
        Reader r;
        std::istringstream fields(line);
        std::string kind, f;
        std::getline(fields, kind, '\t');
        while (std::getline(fields, f, '\t')) r.fields.push_back(f);
        bool ok = true;
        if (kind == "system") {
            r(s.community), r(s.sysObjectID), r(s.sysName), r(s.memoryKB), r(s.netWareName);
            ok = system = r.ok && r.next == r.fields.size();
        } else if (kind == "lock") {
            r(s.formatLock[0]), r(s.formatLock[1]);
            ok = r.ok && r.next == r.fields.size();
        } else if (kind == "device") ok = readRecord(r, s.devices);
        else if (kind == "storage") ok = readRecord(r, s.storage);
        else if (kind == "input") ok = readRecord(r, s.inputTrays);
        else if (kind == "output") ok = readRecord(r, s.outputTrays);
        else if (kind == "path") ok = readRecord(r, s.mediaPaths);
        else if (kind == "supply") ok = readRecord(r, s.supplies);
        else if (kind == "alert") ok = readRecord(r, s.alerts);
        else if (kind == "printer") ok = readRecord(r, s.printers);
        else if (kind == "localization") ok = readRecord(r, s.localizations);
        else if (kind == "job") ok = readRecord(r, s.jobs);
        else if (kind == "text") ok = readRecord(r, s.texts);
        else if (kind == "network") {
            s.network.visit(r);
            ok = r.ok && r.next == r.fields.size();
        } else ok = false;
        if (!ok) return false;
    }
    if (!system) return false;
    *this = std::move(s);
    return true;
}

std::filesystem::path agentFolder(const std::filesystem::path& deviceFolder) { return deviceFolder / "agent"; }

namespace {

bool writeValues(const AgentState& state, const std::filesystem::path& file) {
    std::string values;
    for (const auto& o : state.objects()) values += o.oid + '\t' + o.type + '\t' + o.value + '\n';
    return plat::writeOwnerFileWhole(file, values);
}

// A set the handler takes: an integer to either half of the format lock. The state file is the
// device's, beside the agent folder that holds the values file; it is written first, so that a
// reread of the state cannot bring the old value back.
std::string setFormatLock(const std::filesystem::path& valuesFile, const std::string& oid, const std::string& typed) {
    const auto asked = arcs(oid);
    int half = -1;
    for (int i = 0; i < 2; ++i)
        if (arcs(kFormatLock[i]) == asked) half = i;
    if (half < 0) return "not-writable";
    const std::string integer = "integer ";
    if (typed.rfind(integer, 0) != 0) return "wrong-type";
    const std::string text = typed.substr(integer.size());
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end || v < INT32_MIN || v > INT32_MAX) return "wrong-value";
    const auto stateFile = valuesFile.parent_path().parent_path() / "agent-state";
    AgentState state;
    if (!state.load(stateFile)) return "commit-failed";
    state.formatLock[half] = int32_t(v);
    if (!state.save(stateFile) || !writeValues(state, valuesFile)) return "commit-failed";
    return "DONE";
}

}  // namespace

bool writeAgentConfig(const AgentState& state, const std::filesystem::path& folder, const std::filesystem::path& server) {
    if (state.community.empty() || state.community.find_first_of(" \t\r\n\"#") != std::string::npos) return false;
    const auto dir = agentFolder(folder);
    if (!writeValues(state, dir / "values")) return false;
    // Requests come from loopback only (the PC's interfaces have loopback addresses of their own,
    // 127.1.0.n); every object of the device is the handler's, which refuses every set but the
    // format lock's.
    const std::string conf = "rocommunity " + state.community + " 127.0.0.0/8\n" + "rwcommunity " + kWriteCommunity +
                             " 127.0.0.0/8\n" + "pass_persist .1.3.6.1 " + server.string() + " --agent-values " +
                             (dir / "values").string() + "\n";
    return plat::writeOwnerFileWhole(dir / "snmpd.conf", conf);
}

// snmpd's pass_persist protocol: PING, get and getnext (a line each, then the identifier), set
// (identifier, then type and value; snmpd ends it with an empty line, which has no answer); the
// values are read when snmpd starts the handler and again after a set.
int serveAgentValues(const std::filesystem::path& valuesFile) {
    std::vector<std::pair<std::vector<unsigned long>, AgentObject>> values;
    auto read = [&] {
        values.clear();
        std::ifstream in(valuesFile);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            AgentObject o;
            std::getline(fields, o.oid, '\t');
            std::getline(fields, o.type, '\t');
            std::getline(fields, o.value);
            values.push_back({arcs(o.oid), o});
        }
        std::sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    };
    read();
    auto answer = [](const AgentObject& o) { std::cout << o.oid << '\n' << o.type << '\n' << o.value << '\n'; };
    std::string command;
    while (std::getline(std::cin, command)) {
        if (command == "PING") {
            std::cout << "PONG\n";
        } else if (command == "get" || command == "getnext") {
            std::string oid;
            if (!std::getline(std::cin, oid)) break;
            const auto asked = arcs(oid);
            const AgentObject* found = nullptr;
            for (const auto& [key, o] : values) {
                if (command == "get" ? key == asked : key > asked) {
                    found = &o;
                    break;
                }
            }
            if (found) answer(*found);
            else std::cout << "NONE\n";
        } else if (command == "set") {
            std::string oid, typed;
            if (!std::getline(std::cin, oid) || !std::getline(std::cin, typed)) break;
            const std::string answer = setFormatLock(valuesFile, oid, typed);
            if (answer == "DONE") read();
            std::cout << answer << '\n';
        } else if (command.empty()) {
            continue;
        } else {
            std::cout << "NONE\n";
        }
        std::cout.flush();
    }
    return 0;
}

}  // namespace m714e::device
