// Each table is one request of the shared pattern; the job list also reads each job's texts.
#include "psw_device_info.h"

#include "psw_oids.h"

#include <cstring>

using NSondResult::ECode;

namespace psw {
namespace {

using namespace oid;
const char kMakerGeneralLocalization[] = ".8.51.3.1.1.1";
const char kMakerLocalizationCharSet[] = ".8.51.4.1.1.7";
const char kMakerText[] = ".8.51.5.1.1.4";
constexpr LONG kSupplyToner = 3;
constexpr LONG kJobCompleted = 17;
constexpr size_t kDateTimeOctets = 7;

struct Range {
    LONG low, high;
};

LONG codeUnder(const std::string& oid, const std::string& prefix, std::initializer_list<Range> ranges) {
    std::string s = !oid.empty() && oid[0] == '.' ? oid.substr(1) : oid;
    if (s.size() <= prefix.size() + 1 || s.compare(0, prefix.size(), prefix) != 0 || s[prefix.size()] != '.') return 0;
    const std::string arc = s.substr(prefix.size() + 1);
    if (arc.size() > 3 || arc[0] == '0') return 0;
    LONG n = 0;
    for (char c : arc) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    for (const Range& r : ranges)
        if (n >= r.low && n <= r.high) return n;
    return 0;
}

LONG toLong(const std::string& digits) {
    LONG n = 0;
    for (char c : digits) n = n * 10 + (c - '0');
    return n;
}

}  // namespace

LONG storageTypeCode(const std::string& oid) { return codeUnder(oid, "1.3.6.1.2.1.25.2.1", {{1, 8}}); }
LONG deviceTypeCode(const std::string& oid) {
    if (const LONG n = codeUnder(oid, "1.3.6.1.2.1.25.3.1", {{1, 6}, {10, 21}})) return n;
    return codeUnder(oid, makerOid(".8.52.2"), {{101, 109}, {151, 154}, {201, 207}});
}
LONG jobTypeCode(const std::string& oid) { return codeUnder(oid, makerOid(".8.58.2"), {{1, 12}}); }

PswDateTime dateTimeFromOctets(const std::string& octets) {
    BYTE o[kDateTimeOctets] = {};
    std::memcpy(o, octets.data(), octets.size() < kDateTimeOctets ? octets.size() : kDateTimeOctets);
    return {WORD((o[0] << 8) | o[1]), o[2], o[3], o[4], o[5], o[6]};
}

ECode CPSWDeviceInfo::readStorage() {
    storage.clear();
    return Request(connection).readTable(
        {column(kHrStorage, 2), column(kHrStorage, 4), column(kHrStorage, 5), column(kHrStorage, 3)},
        [this](const TableRow& row) {
            PswStorageInfo r{};
            std::string type;
            ECode c = row.bytes(0, type);
            if (!c) c = row.integer(1, r.allocationUnits);
            if (!c) c = row.integer(2, r.size);
            if (!c) c = row.text(3, r.description, sizeof r.description);
            if (c) return c;
            r.type = storageTypeCode(type);
            storage.push_back(r);
            return NSondResult::eOk;
        });
}

ECode CPSWDeviceInfo::readDevices() {
    devices.clear();
    return Request(connection).readTable(
        {column(kHrDevice, 2), column(kHrDevice, 5), column(kHrDevice, 3)}, [this](const TableRow& row) {
            PswDeviceInfo r{};
            std::string type;
            ECode c = row.bytes(0, type);
            if (!c) c = row.integer(1, r.status);
            if (!c) c = row.text(2, r.description, sizeof r.description);
            if (c) return c;
            r.type = deviceTypeCode(type);
            devices.push_back(r);
            return NSondResult::eOk;
        });
}

ECode CPSWDeviceInfo::readInputTrays() {
    inputTrays.clear();
    std::vector<std::string> columns;
    for (int c = 2; c <= 13; ++c) columns.push_back(column(kPrtInput, c));
    for (int c : {18, 21, 22}) columns.push_back(column(kPrtInput, c));
    return Request(connection).readTable(columns, [this](const TableRow& row) {
        PswInputTrayInfo r{};
        LONG* numbers[] = {&r.type, &r.dimUnit, &r.feedDeclared, &r.crossFeedDeclared, &r.feedChosen,
                           &r.crossFeedChosen, &r.capacityUnit, &r.maxCapacity, &r.currentLevel, &r.status};
        for (size_t i = 0; i < 10; ++i)
            if (const ECode c = row.integer(i, *numbers[i])) return c;
        char* texts[] = {r.mediaName, r.name, r.description, r.mediaType, r.mediaColour};
        const size_t sizes[] = {sizeof r.mediaName, sizeof r.name, sizeof r.description, sizeof r.mediaType,
                                sizeof r.mediaColour};
        for (size_t i = 0; i < 5; ++i)
            if (const ECode c = row.text(10 + i, texts[i], sizes[i])) return c;
        inputTrays.push_back(r);
        return NSondResult::eOk;
    });
}

ECode CPSWDeviceInfo::readOutputTrays() {
    outputTrays.clear();
    return Request(connection).readTable(
        {column(kPrtOutput, 2), column(kPrtOutput, 6), column(kPrtOutput, 7), column(kPrtOutput, 12)},
        [this](const TableRow& row) {
            PswOutputTrayInfo r{};
            ECode c = row.integer(0, r.type);
            if (!c) c = row.integer(1, r.status);
            if (!c) c = row.text(2, r.name, sizeof r.name);
            if (!c) c = row.text(3, r.description, sizeof r.description);
            if (c) return c;
            outputTrays.push_back(r);
            return NSondResult::eOk;
        });
}

ECode CPSWDeviceInfo::readSupplies() {
    supplies.clear();
    return Request(connection).readTable(
        {column(kPrtSupplies, 5), column(kPrtSupplies, 7), column(kPrtSupplies, 8), column(kPrtSupplies, 9),
         column(kPrtSupplies, 6)},
        [this](const TableRow& row) {
            PswTonerInfo r{};
            LONG type = 0;
            ECode c = row.integer(0, type);
            if (!c) c = row.integer(1, r.unit);
            if (!c) c = row.integer(2, r.maxCapacity);
            if (!c) c = row.integer(3, r.level);
            if (!c) c = row.text(4, r.description, sizeof r.description);
            if (c) return c;
            if (type == kSupplyToner) supplies.push_back(r);
            return NSondResult::eOk;
        });
}

ECode CPSWDeviceInfo::readAlerts() {
    alerts.clear();
    std::vector<std::string> columns;
    for (int c : {2, 4, 5, 6, 7, 8}) columns.push_back(column(kPrtAlert, c));
    return Request(connection).readTable(columns, [this](const TableRow& row) {
        PswAlertInfo r{};
        LONG* numbers[] = {&r.severity, &r.group, &r.groupIndex, &r.location, &r.code};
        for (size_t i = 0; i < 5; ++i)
            if (const ECode c = row.integer(i, *numbers[i])) return c;
        if (const ECode c = row.text(5, r.description, sizeof r.description)) return c;
        alerts.push_back(r);
        return NSondResult::eOk;
    });
}

ECode CPSWDeviceInfo::readJobs(LONG selection) {
    jobs.clear();
    if (characterSets[1] == 0) {
        LONG ignored = 0;
        if (const ECode c = readCharacterSet(1, ignored)) return c;
    }
    const std::vector<std::string> columns = {
        makerOid(".8.59.6.1.1.4"),  makerOid(".8.59.6.1.1.9"),  makerOid(".8.59.16.1.1.5"), makerOid(".8.59.16.1.1.6"),
        makerOid(".8.59.6.1.1.5"),  makerOid(".8.59.6.1.1.6"),  makerOid(".8.59.10.1.1.7"), makerOid(".8.59.10.1.1.10"),
        makerOid(".8.59.16.1.1.4"), makerOid(".8.59.16.1.1.7")};
    return Request(connection).readTable(columns, [&](const TableRow& row) {
        PswJobInfo r{};
        std::string type, index;
        // A cell that does not continue its column's identifier gives no row to name texts by.
        if (!row.rowIndex(0, columns[0], index)) return NSondResult::eOk;
        ECode c = row.bytes(0, type);
        if (!c) c = row.integer(1, r.state);
        if (!c) c = row.unsignedValue(2, r.values[0]);
        if (!c) c = row.unsignedValue(3, r.values[1]);
        LONG numbers[3] = {};
        for (size_t i = 0; i < 3 && !c; ++i) c = row.integer(4 + i, numbers[i]);
        for (size_t i = 0; i < 3 && !c; ++i) {
            std::string octets;
            c = row.bytes(7 + i, octets);
            r.times[i] = dateTimeFromOctets(octets);
        }
        if (c) return c;
        r.type = jobTypeCode(type);
        for (size_t i = 0; i < 3; ++i) {
            const std::string oid = makerOid(kMakerText) + "." + std::to_string(toLong(index)) + "." +
                                    std::to_string(numbers[i]) + "." + std::to_string(characterSets[1]);
            if (const ECode t = Request(connection).readText(oid, false, r.texts[i], sizeof r.texts[i])) return t;
        }
        const bool completed = r.state == kJobCompleted;
        if (selection == 0 || (selection == 1 && !completed) || (selection == 2 && completed)) jobs.push_back(r);
        return NSondResult::eOk;
    });
}

ECode CPSWDeviceInfo::readPrinter(BYTE info[8]) {
    const ECode code = Request(connection).readTable(
        {column(kHrPrinter, 1), column(kHrPrinter, 2)}, [this](const TableRow& row) {
            LONG status = 0;
            std::string octets;
            ECode c = row.integer(0, status);
            if (!c) c = row.bytes(1, octets);
            if (c) return c;
            printerStatus = status;
            std::memset(errorState, 0, sizeof errorState);
            std::memcpy(errorState, octets.data(), octets.size() < 4 ? octets.size() : 4);
            return NSondResult::eOk;
        });
    if (code) return code;
    std::memcpy(info, &printerStatus, 4);
    std::memcpy(info + 4, errorState, 4);
    return NSondResult::eOk;
}

ECode CPSWDeviceInfo::readCharacterSet(LONG selection, LONG& number) {
    const std::string general = selection ? makerOid(kMakerGeneralLocalization) : kGeneralLocalization;
    const std::string table = selection ? makerOid(kMakerLocalizationCharSet) : kLocalizationCharSet;
    const ECode code = Request(connection).readTable({general}, [&](const TableRow& row) {
        std::string index;
        LONG current = 0, set = 0;
        if (!row.rowIndex(0, general, index)) return NSondResult::eOk;
        if (const ECode c = row.integer(0, current)) return c;
        const std::string oid = table + "." + std::to_string(toLong(index)) + "." + std::to_string(current);
        if (const ECode c = Request(connection).readInteger(oid, false, set)) return c;
        characterSets[selection] = set;
        return NSondResult::eOk;
    });
    if (code) return code;
    number = characterSets[selection];
    return NSondResult::eOk;
}

}  // namespace psw
