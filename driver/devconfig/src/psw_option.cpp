// The device option reader: eight refresh steps fill the answers, the getters answer them by
// name. Values read from the device are cut to their members.
#include "psw_option.h"

#include "device_model.h"
#include "psw_oids.h"
#include "psw_request.h"

#include <cstdio>
#include <cstring>

using NSondResult::ECode;

namespace {

using namespace psw::oid;
const char kNetWareName[] = ".8.64.4.2.1.7.2.19159104";
const char kPaperSizeGroup[] = ".8.53.13.2.1.6.1.1";

constexpr LONG kDimensionMicrometres = 4;
constexpr LONG kCapacitySheets = 8;
constexpr LONG kStatusRunning = 2;
constexpr LONG kOffsetStackingOn = 3;
constexpr LONG kInputManualSheetFeed = 5;
constexpr LONG kPathLongEdgeDuplex = 3, kPathShortEdgeDuplex = 4;
constexpr LONG kSizeUnknown = 10000, kDirectionUnknown = 1;
constexpr LONG kDirectionShortEdgeFirst = 2, kDirectionLongEdgeFirst = 3;
constexpr LONG kControllerRow = 2, kDevice105 = 105, kDevice108 = 108;
constexpr LONG kScannerRow = 102, kCopierRow = 103, kFaxRow = 104, kRamDiskStorage = 2;
constexpr LONG kSizeTolerance = 2000;

// Medium size codes by their short and long sides in micrometres, in matching order.
struct MediumSize {
    LONG code, shortSide, longSide;
};
constexpr MediumSize kMediumSizes[] = {
    {1, 215900, 279400},    {2, 215900, 355600},    {3, 254000, 330200},    {4, 228600, 304800},
    {10017, 104800, 241300}, {5, 104775, 241300},   {6, 177800, 228600},    {7, 228600, 279400},
    {8, 254000, 355600},    {10, 152400, 228600},   {11, 254000, 381000},   {12, 98400, 190500},
    {15, 431800, 558800},   {16, 558800, 863600},   {17, 863600, 1117600},  {21, 841000, 1189000},
    {22, 594000, 841000},   {23, 420000, 594000},   {24, 297000, 420000},   {25, 210000, 297000},
    {26, 148000, 210000},   {27, 105000, 148000},   {28, 74000, 105000},    {29, 52000, 74000},
    {30, 37000, 52000},     {31, 26000, 37000},     {41, 1000000, 1414000}, {42, 707000, 1000000},
    {43, 500000, 707000},   {44, 353000, 500000},   {45, 250000, 353000},   {46, 176000, 250000},
    {47, 125000, 176000},   {48, 88000, 125000},    {49, 62000, 88000},     {50, 44000, 62000},
    {51, 31000, 44000},     {61, 917000, 1297000},  {62, 648000, 917000},   {63, 458000, 648000},
    {64, 324000, 458000},   {65, 229000, 324000},   {66, 162000, 229000},   {67, 114000, 162000},
    {68, 81000, 114000},    {69, 57000, 81000},     {70, 110000, 220000},   {81, 1030000, 1456000},
    {82, 728000, 1030000},  {83, 515000, 728000},   {84, 364000, 515000},   {85, 257000, 364000},
    {86, 182000, 257000},   {87, 128000, 182000},   {88, 91000, 128000},    {89, 64000, 91000},
    {90, 45000, 64000},     {91, 32000, 45000},     {10001, 279400, 431800}, {10002, 215900, 330200},
    {10003, 100000, 148000}, {10005, 267000, 388000}, {10006, 194000, 267000}, {10007, 140000, 215900},
    {10008, 203200, 254000}, {10009, 304800, 457200}, {10010, 304800, 482600}, {10011, 320000, 457200},
    {10012, 320000, 450000}, {10013, 120000, 235000}, {10014, 184200, 266700}, {10015, 270000, 390000},
    {10016, 195000, 270000}, {10018, 223000, 297000}, {10019, 226000, 310000}, {10020, 328000, 453000},
    {10021, 148000, 200000}, {10022, 320000, 487700}, {10023, 330200, 457200}, {10024, 330200, 482600},
    {10025, 215000, 351000},
};

const PswInputTrayRecord kEmptyTray{};

}  // namespace

// --- PswConnection ---

ECode PswConnection::init(ISondNetworkAddress::EProtocol p, const char* text, DWORD t, DWORD r, DWORD x) {
    if (p == ISondNetworkAddress::eTcpIp) port = 161;
    else if (p == ISondNetworkAddress::eIpx) port = 36879;
    else return psw::kBadArgument;
    psw::copyText(address, sizeof address, text);
    protocol = p;
    timeout = t, retries = r, third = x;
    return NSondResult::eOk;
}

void PswConnection::setCommunity(const char* text) {
    psw::copyText(community, sizeof community, text);
    communitySet = true;
}

// --- CPSWDevCommOption ---

CPSWDevCommOption::CPSWDevCommOption() { initialize_data(); }
CPSWDevCommOption::CPSWDevCommOption(const CPSWDevCommOption&) = default;
CPSWDevCommOption& CPSWDevCommOption::operator=(const CPSWDevCommOption&) = default;
CPSWDevCommOption::~CPSWDevCommOption() = default;

void CPSWDevCommOption::destroy() { delete this; }

void CPSWDevCommOption::SetCommunityStr(const char* community) { connection.setCommunity(community); }

ECode CPSWDevCommOption::Init(ISondNetworkAddress::EProtocol protocol, const char* address, DWORD timeout,
                              DWORD retries, DWORD third) {
    if (!address) return psw::kBadArgument;
    return connection.init(protocol, address, timeout, retries, third);
}

void CPSWDevCommOption::initialize_data() {
    romVersion[0] = sysName[0] = netWareName[0] = 0;
    duplexModule = manualFeedTray = offsetStacking = device105Running = device108Running = ramDisk = 0;
    memorySizeKB = 0;
    version[0] = version[1] = version[2] = 0;
    deviceRowCount = inputTrayCount = outputTrayCount = 0;
    std::memset(deviceRows, 0, sizeof deviceRows);
    std::memset(inputTrays, 0, sizeof inputTrays);
    std::memset(outputTrays, 0, sizeof outputTrays);
}

ECode CPSWDevCommOption::refresh_options() {
    initialize_data();
    ECode (CPSWDevCommOption::*const steps[])() = {
        &CPSWDevCommOption::refresh_system_attributes, &CPSWDevCommOption::refresh_hrdevice_table,
        &CPSWDevCommOption::refresh_input_tray_table,  &CPSWDevCommOption::refresh_output_tray_table,
        &CPSWDevCommOption::refresh_memory_size,       &CPSWDevCommOption::refresh_storage_info,
        &CPSWDevCommOption::refresh_prt_media_table,   &CPSWDevCommOption::refresh_netware_attributes,
    };
    for (auto step : steps)
        if (const ECode code = (this->*step)()) return code;
    return NSondResult::eOk;
}

ECode CPSWDevCommOption::refresh_system_attributes() {
    return psw::Request(connection).readText(kSysName, true, sysName, sizeof sysName);
}

ECode CPSWDevCommOption::refresh_hrdevice_table() {
    const std::vector<std::string> columns = {psw::column(kHrDevice, 1), psw::column(kHrDevice, 3),
                                              psw::column(kHrDevice, 5)};
    const ECode code = psw::Request(connection).readTable(columns, [this](const psw::TableRow& row) {
            LONG index = 0, status = 0;
            char description[256] = {};
            ECode c = row.integer(0, index);
            if (!c) c = row.text(1, description, sizeof description);
            if (!c) c = row.integer(2, status);
            if (c) return c;
            if (index == kControllerRow) psw::copyText(romVersion, sizeof romVersion, description);
            if (index == kDevice105 && status == kStatusRunning) device105Running = 1;
            if (index == kDevice108 && status == kStatusRunning) device108Running = 1;
            if (deviceRowCount < kMaxDeviceRows) {
                PswHrDeviceRow& r = deviceRows[deviceRowCount++];
                r.index = index, r.status = status;
                psw::copyText(r.description, sizeof r.description, description);
            }
            return NSondResult::eOk;
        });
    // A version text of another form is still answered as text.
    if (!code && romVersion[0]) parse_version_value();
    return code;
}

ECode CPSWDevCommOption::refresh_input_tray_table() {
    LONG rowNumber = 0;
    std::vector<std::string> columns;
    for (int c : {2, 3, 6, 7, 8, 9, 10, 13, 15, 18, 21}) columns.push_back(psw::column(kPrtInput, c));
    return psw::Request(connection).readTable(columns, [&](const psw::TableRow& row) {
        LONG n[7] = {};
        for (size_t i = 0; i < 7; ++i)
            if (const ECode c = row.integer(i, n[i])) return c;
        PswInputTrayRecord r{};
        for (size_t i = 0; i < 4; ++i) {
            char* texts[] = {r.name, r.modelName, r.description, r.mediaType};
            const size_t sizes[] = {sizeof r.name, sizeof r.modelName, sizeof r.description, sizeof r.mediaType};
            if (const ECode c = row.text(7 + i, texts[i], sizes[i])) return c;
        }
        const LONG type = n[0], unit = n[1], feed = n[2], crossFeed = n[3], capacityUnit = n[4];
        r.row = ++rowNumber;
        r.type = type;
        r.feedChosen = feed, r.crossFeedChosen = crossFeed;
        r.mediumSize = kSizeUnknown, r.mediumDirection = kDirectionUnknown;
        MediaDimensionToMediumSize(unit, feed, crossFeed, &r.mediumSize, &r.mediumDirection);
        r.maxCapacitySheets = r.levelPercent = -1;
        ConvertMediumLevel(capacityUnit, n[5], n[6], &r.maxCapacitySheets, &r.levelPercent);
        if (type == kInputManualSheetFeed) manualFeedTray = 1;
        if (inputTrayCount < kMaxTrays) inputTrays[inputTrayCount++] = r;
        return NSondResult::eOk;
    });
}

ECode CPSWDevCommOption::refresh_output_tray_table() {
    LONG rowNumber = 0;
    const std::vector<std::string> columns = {psw::column(kPrtOutput, 2), psw::column(kPrtOutput, 7),
                                              psw::column(kPrtOutput, 24)};
    return psw::Request(connection).readTable(columns, [&](const psw::TableRow& row) {
            LONG type = 0, stacking = 0;
            char name[64];
            ECode c = row.integer(0, type);
            if (!c) c = row.text(1, name, sizeof name);
            if (!c) c = row.integer(2, stacking);
            if (c) return c;
            ++rowNumber;
            if (stacking == kOffsetStackingOn) offsetStacking = 1;
            if (outputTrayCount < kMaxTrays) outputTrays[outputTrayCount++] = {rowNumber, type, stacking};
            return NSondResult::eOk;
        });
}

ECode CPSWDevCommOption::refresh_memory_size() {
    return psw::Request(connection).readInteger(kHrMemorySize, true, memorySizeKB);
}

ECode CPSWDevCommOption::refresh_storage_info() {
    bool found = false;
    return psw::Request(connection).readTable({psw::column(kHrStorage, 1)}, [&](const psw::TableRow& row) {
        if (found) return NSondResult::eOk;  // the rest of the walk is read and left
        LONG index = 0;
        if (const ECode c = row.integer(0, index)) return c;
        if (index == kRamDiskStorage) ramDisk = 1, found = true;
        return NSondResult::eOk;
    });
}

ECode CPSWDevCommOption::refresh_prt_media_table() {
    return psw::Request(connection).readTable({kPrtMediaPathType}, [&](const psw::TableRow& row) {
        LONG type = 0;
        if (const ECode c = row.integer(0, type)) return c;
        if (type == kPathLongEdgeDuplex || type == kPathShortEdgeDuplex) duplexModule = 1;
        return NSondResult::eOk;
    });
}

ECode CPSWDevCommOption::refresh_netware_attributes() {
    return psw::Request(connection).readText(psw::makerOid(kNetWareName), false, netWareName, sizeof netWareName);
}

ECode CPSWDevCommOption::refresh_paper_size_group_setting() {
    for (const char* arc : {".1", ".2"}) {
        LONG ignored = 0;
        if (const ECode c =
                psw::Request(connection).readInteger(psw::makerOid(kPaperSizeGroup) + arc, false, ignored))
            return c;
    }
    return NSondResult::eOk;
}

LONG CPSWDevCommOption::parse_version_value() {
    int major = 0, minor = 0, patch = 0, end = 0;
    if (std::sscanf(romVersion, "Printer Controller v%d.%d.%d - Processor%n", &major, &minor, &patch, &end) != 3 ||
        romVersion[end] != 0 || end == 0) {
        psw::failed("invalid PrinterROMVersion format", ECode(-1));
        return -1;
    }
    version[0] = major, version[1] = minor, version[2] = patch;
    return 0;
}

bool CPSWDevCommOption::has_device_index(LONG index) const {
    for (LONG i = 0; i < deviceRowCount; ++i)
        if (deviceRows[i].index == index) return true;
    return false;
}

void CPSWDevCommOption::MediaDimensionToMediumSize(LONG unit, LONG feed, LONG crossFeed, LONG* size, LONG* direction) {
    if (!size || !direction || unit != kDimensionMicrometres || feed < 0 || crossFeed < 0) return;
    const LONG shorter = feed < crossFeed ? feed : crossFeed, longer = feed < crossFeed ? crossFeed : feed;
    for (const auto& m : kMediumSizes) {
        const int64_t ds = int64_t(m.shortSide) - shorter, dl = int64_t(m.longSide) - longer;
        if (ds >= -kSizeTolerance && ds <= kSizeTolerance && dl >= -kSizeTolerance && dl <= kSizeTolerance) {
            *size = m.code;
            *direction = feed >= crossFeed ? kDirectionLongEdgeFirst : kDirectionShortEdgeFirst;
            return;
        }
    }
}

// The percent is rounded to nearest: a level of 1 in 3 is 33, not 50.
void CPSWDevCommOption::ConvertMediumLevel(LONG unit, LONG maximum, LONG level, LONG* maximumOut, LONG* percent) {
    if (!maximumOut || !percent || unit != kCapacitySheets) return;
    *maximumOut = maximum;
    *percent = level < 0 || maximum < 1 ? -1 : LONG((int64_t(level) * 100 + maximum / 2) / maximum);
}

const PswInputTrayRecord* CPSWDevCommOption::tray(SHORT index, ECode& code) const {
    if (index < 0 || index > inputTrayCount) {
        code = psw::kOutOfRange;
        return nullptr;
    }
    code = NSondResult::eOk;
    return index == inputTrayCount ? &kEmptyTray : &inputTrays[index];
}

ECode CPSWDevCommOption::get_option(const char* name, const char** text, SHORT index) {
    if (!name || !text) return psw::kBadArgument;
    if (!std::strcmp(name, "PrinterRomVersion")) return *text = romVersion, NSondResult::eOk;
    if (!std::strcmp(name, "SysName")) return *text = sysName, NSondResult::eOk;
    if (!std::strcmp(name, "NetWareSAPUnitName")) return *text = netWareName, NSondResult::eOk;
    struct TrayText {
        const char* name;
        const char* (*field)(const PswInputTrayRecord&);
    };
    static const TrayText trayTexts[] = {
        {"InputTrayName", [](const PswInputTrayRecord& r) -> const char* { return r.name; }},
        {"InputTrayModelName", [](const PswInputTrayRecord& r) -> const char* { return r.modelName; }},
        {"InputTrayDescription", [](const PswInputTrayRecord& r) -> const char* { return r.description; }},
        {"InputTrayMediaType", [](const PswInputTrayRecord& r) -> const char* { return r.mediaType; }},
    };
    for (const auto& t : trayTexts) {
        if (std::strcmp(name, t.name)) continue;
        ECode code;
        const PswInputTrayRecord* r = tray(index, code);
        if (r) *text = t.field(*r);
        return code;
    }
    return psw::kUnrecognised;
}

ECode CPSWDevCommOption::get_option(const char* name, DWORD* value, SHORT) {
    if (!name || !value) return psw::kBadArgument;
    return psw::kUnrecognised;
}

ECode CPSWDevCommOption::get_option(const char* name, LONG* value, SHORT index) {
    if (!name || !value) return psw::kBadArgument;
    if (!std::strcmp(name, "MemorySizeInKByte")) return *value = memorySizeKB, NSondResult::eOk;
    if (!std::strcmp(name, "MemorySizeInMByte")) return *value = memorySizeKB / 1024, NSondResult::eOk;
    if (!std::strcmp(name, "NumberOfInputTray")) return *value = inputTrayCount, NSondResult::eOk;
    struct TrayNumber {
        const char* name;
        LONG PswInputTrayRecord::*field;
    };
    static const TrayNumber trayNumbers[] = {
        {"InputTrayIndex", &PswInputTrayRecord::row},
        {"InputTrayType", &PswInputTrayRecord::type},
        {"InputTrayMaxCapacityInSheets", &PswInputTrayRecord::maxCapacitySheets},
        {"InputTrayCurrentLevelInPercent", &PswInputTrayRecord::levelPercent},
        {"InputTrayMediaSize", &PswInputTrayRecord::mediumSize},
        {"InputTrayMediaDirection", &PswInputTrayRecord::mediumDirection},
        {"InputTrayMediaDimFeedDirChosen", &PswInputTrayRecord::feedChosen},
        {"InputTrayMediaDimXFeedDirChosen", &PswInputTrayRecord::crossFeedChosen},
    };
    for (const auto& t : trayNumbers) {
        if (std::strcmp(name, t.name)) continue;
        ECode code;
        const PswInputTrayRecord* r = tray(index, code);
        if (r) *value = r->*t.field;
        return code;
    }
    return psw::kUnrecognised;
}

ECode CPSWDevCommOption::get_option(const char* name, bool* value, SHORT) {
    if (!name || !value) return psw::kBadArgument;
    struct Flag {
        const char* name;
        bool (*answer)(const CPSWDevCommOption&);
    };
    static const Flag flags[] = {
        {"Scanner", [](const CPSWDevCommOption& o) { return o.has_device_index(kScannerRow); }},
        {"Copier", [](const CPSWDevCommOption& o) { return o.has_device_index(kCopierRow); }},
        {"FAXUnit", [](const CPSWDevCommOption& o) { return o.has_device_index(kFaxRow); }},
        {"RamDisk", [](const CPSWDevCommOption& o) { return o.ramDisk != 0; }},
        {"DuplexModule", [](const CPSWDevCommOption& o) { return o.duplexModule != 0; }},
        {"InTrayMSI", [](const CPSWDevCommOption& o) { return o.manualFeedTray != 0; }},
    };
    for (const auto& f : flags)
        if (!std::strcmp(name, f.name)) return *value = f.answer(*this), NSondResult::eOk;
    return psw::kUnrecognised;
}

// --- CPSWHalvoCorOption ---

CPSWHalvoCorOption::CPSWHalvoCorOption() { sysObjectId[0] = 0; }
CPSWHalvoCorOption::CPSWHalvoCorOption(const CPSWHalvoCorOption&) = default;
CPSWHalvoCorOption& CPSWHalvoCorOption::operator=(const CPSWHalvoCorOption&) = default;
CPSWHalvoCorOption::~CPSWHalvoCorOption() = default;

ECode CPSWHalvoCorOption::Init(ISondNetworkAddress::EProtocol protocol, const char* address, DWORD timeout,
                               DWORD retries, DWORD third) {
    if (const ECode code = CPSWDevCommOption::Init(protocol, address, timeout, retries, third)) return code;
    return is_supported_device();
}

ECode CPSWHalvoCorOption::is_supported_device() {
    if (const ECode code = psw::Request(connection).readText(kSysObjectId, true, sysObjectId, sizeof sysObjectId))
        return code;
    return std::strcmp(sysObjectId, m714e::model::kSupportedModelOid) == 0 ? NSondResult::eOk
                                                                           : psw::kBadArgument;
}

bool CPSWHalvoCorOption::is_supported_OID(const char* prefix) {
    return !prefix || std::strncmp(sysObjectId, prefix, std::strlen(prefix)) == 0;
}

ECode CPSWHalvoCorOption::get_option(const char* name, const char** text, SHORT index) {
    if (!name || !text) return psw::kBadArgument;
    return CPSWDevCommOption::get_option(name, text, index);
}

ECode CPSWHalvoCorOption::get_option(const char* name, LONG* value, SHORT index) {
    if (!name || !value) return psw::kBadArgument;
    return CPSWDevCommOption::get_option(name, value, index);
}

ECode CPSWHalvoCorOption::get_option(const char* name, bool* value, SHORT index) {
    if (!name || !value) return psw::kBadArgument;
    return CPSWDevCommOption::get_option(name, value, index);
}
