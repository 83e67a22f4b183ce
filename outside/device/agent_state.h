// The simulated M714e's SNMP face: the device values its agent answers (identity, community,
// memory, the host-resources and Printer MIB tables, the maker's objects), kept as a state file
// in the device's folder, and the agent configuration written from them: an snmpd.conf whose one
// handler is the device program serving the values file, so that a SIGHUP to the running agent
// makes it read the rewritten values.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace m714e::device {

struct HrDeviceRow {
    int32_t index = 0;
    std::string type;  // an identifier under 1.3.6.1.2.1.25.3.1 or the maker's device types
    std::string description;
    int32_t status = 2;  // running
    template <class V> void visit(V& v) { v(index), v(type), v(description), v(status); }
};

struct HrStorageRow {
    int32_t index = 0;
    std::string type;
    std::string description;
    int32_t units = 0, size = 0;
    template <class V> void visit(V& v) { v(index), v(type), v(description), v(units), v(size); }
};

struct InputTray {
    int32_t index = 0;
    int32_t type = 0, dimUnit = 4, feedDeclared = 0, crossFeedDeclared = 0, feedChosen = 0, crossFeedChosen = 0;
    int32_t capacityUnit = 8, maxCapacity = 0, level = 0, status = 0;
    std::string mediaName, name, model, description, mediaType, mediaColour;
    template <class V> void visit(V& v) {
        v(index), v(type), v(dimUnit), v(feedDeclared), v(crossFeedDeclared), v(feedChosen), v(crossFeedChosen);
        v(capacityUnit), v(maxCapacity), v(level), v(status);
        v(mediaName), v(name), v(model), v(description), v(mediaType), v(mediaColour);
    }
};

struct OutputTray {
    int32_t index = 0, type = 0, status = 0;
    std::string name, description;
    int32_t offsetStacking = 4;  // off
    template <class V> void visit(V& v) { v(index), v(type), v(status), v(name), v(description), v(offsetStacking); }
};

struct MediaPath {
    int32_t index = 0, type = 0;
    template <class V> void visit(V& v) { v(index), v(type); }
};

struct Supply {
    int32_t index = 0, type = 0;
    std::string description;
    int32_t unit = 0, maxCapacity = 0, level = 0;
    template <class V> void visit(V& v) { v(index), v(type), v(description), v(unit), v(maxCapacity), v(level); }
};

struct Alert {
    int32_t index = 0, severity = 0, group = 0, groupIndex = 0, location = 0, code = 0;
    std::string description;
    template <class V> void visit(V& v) {
        v(index), v(severity), v(group), v(groupIndex), v(location), v(code), v(description);
    }
};

struct PrinterRow {
    int32_t index = 0, status = 0;
    std::string errorState;  // octets
    template <class V> void visit(V& v) { v(index), v(status), v(errorState); }
};

// A localization in use: the general table's current localization of a row and that
// localization's character set, in the Printer MIB (maker 0) or the maker's tables (1).
struct Localization {
    int32_t maker = 0, row = 1, current = 1, characterSet = 0;
    template <class V> void visit(V& v) { v(maker), v(row), v(current), v(characterSet); }
};

struct Job {
    int32_t index = 0;
    std::string type;  // an identifier under the maker's job types
    int32_t state = 0;
    uint32_t first = 0, second = 0;
    int32_t textNumbers[3] = {};
    std::string dates[3];  // octets: year high octet first, month, day, hour, minute, second
    template <class V> void visit(V& v) {
        v(index), v(type), v(state), v(first), v(second), v(textNumbers[0]), v(textNumbers[1]), v(textNumbers[2]);
        v(dates[0]), v(dates[1]), v(dates[2]);
    }
};

// A maker text: row, text number and character set name the object.
struct MakerText {
    int32_t row = 0, number = 0, characterSet = 0;
    std::string text;
    template <class V> void visit(V& v) { v(row), v(number), v(characterSet), v(text); }
};

// The device's network settings as its panel or an installer left them: what identification
// reads of it. The MAC is text of six two-digit hexadecimal pairs joined by ':'.
struct NetworkSettings {
    std::string mac = "00:11:22:33:44:55";
    std::string mask = "255.255.255.0";
    std::string gateway;  // none set
    std::string hostName;  // the DNS host name; none set
    template <class V> void visit(V& v) { v(mac), v(mask), v(gateway), v(hostName); }
};

// One object the agent answers.
struct AgentObject {
    std::string oid;   // dotted, with a leading dot
    std::string type;  // integer, gauge, objectid, octet
    std::string value;
};

struct AgentState {
    std::string community;
    std::string sysObjectID;
    std::string sysName;
    int32_t memoryKB = 0;
    std::string netWareName;
    std::vector<HrDeviceRow> devices;
    std::vector<HrStorageRow> storage;
    std::vector<InputTray> inputTrays;
    std::vector<OutputTray> outputTrays;
    std::vector<MediaPath> mediaPaths;
    std::vector<Supply> supplies;
    std::vector<Alert> alerts;
    std::vector<PrinterRow> printers;
    std::vector<Localization> localizations;
    std::vector<Job> jobs;
    std::vector<MakerText> texts;
    NetworkSettings network;
    // The format lock the installer clears once it has given the device an address (the one
    // thing the agent takes a set for): on (1) as shipped.
    int32_t formatLock[2] = {1, 1};

    // The M714e as shipped: three input trays, scanner, copier and fax units, a hard disk,
    // duplex path.
    static AgentState standard();
    // The network settings of a device given `address` (dotted) and `mac`: a class C mask, the
    // gateway at .254 of that subnet and the host name of its system name, lower case. False
    // (nothing changed) for an address or a MAC that is not one.
    bool setNetwork(const std::string& address, const std::string& mac);
    // The MAC alone; false (nothing changed) for a text that is none.
    bool setMac(const std::string& mac);

    // The objects in identifier order.
    std::vector<AgentObject> objects() const;
    // Written whole (temporary file and rename), owner-only; false on failure.
    bool save(const std::filesystem::path& file) const;
    // False (state unchanged) for a missing or malformed file.
    bool load(const std::filesystem::path& file);
};

// The agent's files in <folder>/agent: snmpd.conf naming `server` (the device program) as the
// handler of the values file. False when a file cannot be written or the state cannot be served
// (a community with blanks).
bool writeAgentConfig(const AgentState& state, const std::filesystem::path& folder, const std::filesystem::path& server);
std::filesystem::path agentFolder(const std::filesystem::path& deviceFolder);

// The handler side: answers snmpd's pass_persist protocol on stdin/stdout from a values file. A
// set of the format lock is written to the device's state file and the values file before it is
// answered, so the agent keeps it when it restarts the handler or rereads the state.
int serveAgentValues(const std::filesystem::path& valuesFile);

}  // namespace m714e::device
