// devoptions against a device-probe script that answers from an agent state in this process: the
// medium size and level conversions, the controller version, tray records past the kept ones,
// bounds on what a device may send, argument checks, and that every device-probe object taken is
// released once, failures included.
#include "devoptions.h"
#include "psw_option.h"

#include "device_model.h"
#include "devprobe_testing.h"
#include "scripted_agent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using m714e::device::AgentState;
using m714e::model::kSupportedModelOid;

// The protected helpers, reached as a derived class may.
class OptionHelpers : public CPSWHalvoCorOption {
public:
    using CPSWDevCommOption::ConvertMediumLevel;
    using CPSWDevCommOption::MediaDimensionToMediumSize;
    LONG parseVersion(const char* text, LONG out[3]) {
        std::strcpy(romVersion, text);
        const LONG r = parse_version_value();
        std::memcpy(out, version, sizeof version);
        return r;
    }
};

class Scripted : public ::testing::Test {
protected:
    void SetUp() override {
        start = devprobe::counts();
        devprobe::clearLog();
    }
    void TearDown() override {
        if (handle) PSWUnInit(handle);
        devprobe::setScript({});
        const auto end = devprobe::counts();
        EXPECT_EQ(end.created - start.created, end.released - start.released) << "objects left unreleased";
    }
    // A handle on a device answering from `state`, options refreshed.
    void open(const AgentState& state) {
        devprobe::setScript(m714e::test::scriptedAgent(state));
        ASSERT_EQ(PSWInit(&handle), PSW_OK);
        ASSERT_EQ(PSWInitDevice(handle, "192.0.2.10", PSW_PROTOCOL_TCPIP, 300, 0), PSW_OK);
        ASSERT_EQ(PSWRefreshOptions(handle), PSW_OK);
    }
    LONG integer(const char* name, SHORT index, LONG* out) { return PSWGetOptionValueInteger(handle, name, index, out); }

    PswHandle handle = nullptr;
    devprobe::Counts start;
};

TEST(MediumSize, DimensionsGiveTheFirstMatchingSizeAndTheFeedDirection) {
    struct Case {
        LONG unit, feed, crossFeed, size, direction;
    } cases[] = {
        {4, 279400, 215900, 1, 3},       {4, 215900, 279400, 1, 2},
        {4, 241300, 105000, 10017, 3},   // within 2000 of both 10017 and 5: the first row wins
        {4, 241300, 104775, 10017, 3},   {4, 297000, 210000, 25, 3},
        {4, 299000, 208000, 25, 3},      // both bounds inclusive
        {4, 299001, 210000, 10000, 1},   {3, 279400, 215900, 10000, 1},
        {4, -1, 215900, 10000, 1},       {4, 0, 0, 10000, 1},
        {4, 420000, 297000, 24, 3},      {4, 215000, 351000, 10025, 2},
    };
    for (const auto& c : cases) {
        LONG size = 10000, direction = 1;
        OptionHelpers::MediaDimensionToMediumSize(c.unit, c.feed, c.crossFeed, &size, &direction);
        EXPECT_EQ(size, c.size) << c.feed << " x " << c.crossFeed;
        EXPECT_EQ(direction, c.direction) << c.feed << " x " << c.crossFeed;
    }
}

TEST(MediumLevel, SheetsGiveTheRoundedPercentOtherUnitsNothing) {
    struct Case {
        LONG unit, maximum, level, maximumOut, percent;
    } cases[] = {
        {8, 250, 125, 250, 50}, {8, 250, -2, 250, -1}, {7, 250, 125, -1, -1}, {8, 3, 1, 3, 33},
        {8, 3, 2, 3, 67},       {8, 0, 5, 0, -1},      {8, 250, 250, 250, 100},
        {8, 2147483647, 2147483647, 2147483647, 100},  // no overflow on the way
    };
    for (const auto& c : cases) {
        LONG maximum = -1, percent = -1;
        OptionHelpers::ConvertMediumLevel(c.unit, c.maximum, c.level, &maximum, &percent);
        EXPECT_EQ(maximum, c.maximumOut) << c.unit << " " << c.maximum << " " << c.level;
        EXPECT_EQ(percent, c.percent) << c.unit << " " << c.maximum << " " << c.level;
    }
}

TEST(ControllerVersion, OnlyTheControllersFormGivesNumbers) {
    struct Case {
        const char* text;
        LONG result, major, minor, patch;
    } cases[] = {
        {"Printer Controller v1.2.3 - Processor", 0, 1, 2, 3},
        {"Printer Controller v10.0.17 - Processor", 0, 10, 0, 17},
        {"Printer Controller v1.2 - Processor", -1, 0, 0, 0},
        {"Printer Controller v1.2.3 - Processor and more", -1, 0, 0, 0},
        {"", -1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        devprobe::clearLog();
        OptionHelpers o;
        LONG v[3];
        EXPECT_EQ(o.parseVersion(c.text, v), c.result) << c.text;
        EXPECT_EQ((std::vector<LONG>{v[0], v[1], v[2]}), (std::vector<LONG>{c.major, c.minor, c.patch})) << c.text;
        const auto log = devprobe::logLines();
        if (c.result) {
            ASSERT_EQ(log.size(), 1u) << c.text;
            EXPECT_EQ(log[0], (devprobe::LogLine{"PSW", 1, "invalid PrinterROMVersion format", -1}));
        } else {
            EXPECT_TRUE(log.empty());
        }
    }
}

TEST_F(Scripted, AVersionOfAnotherFormIsLoggedAndStillAnsweredAsText) {
    auto s = AgentState::standard();
    s.devices[1].description = "Printer Controller v1.2 - Processor";
    open(s);
    char text[256];
    ASSERT_EQ(PSWGetOptionValueString(handle, "PrinterRomVersion", 0, text), PSW_OK);
    EXPECT_STREQ(text, "Printer Controller v1.2 - Processor");
    const auto log = devprobe::logLines();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "invalid PrinterROMVersion format");
}

TEST_F(Scripted, TraysBeyondTheKeptTwentyAreReadAndDropped) {
    auto s = AgentState::standard();
    for (int i = 4; i <= 25; ++i) {
        auto t = s.inputTrays[0];
        t.index = i;
        t.type = 3;
        s.inputTrays.push_back(t);
    }
    open(s);
    LONG v = -7;
    ASSERT_EQ(integer("NumberOfInputTray", 0, &v), PSW_OK);
    EXPECT_EQ(v, 20);
    ASSERT_EQ(integer("InputTrayIndex", 19, &v), PSW_OK);
    EXPECT_EQ(v, 20);
    // The index equal to the count answers the empty record, not the 21st row.
    ASSERT_EQ(integer("InputTrayType", 20, &v), PSW_OK);
    EXPECT_EQ(v, 0);
    char text[256] = "x";
    ASSERT_EQ(PSWGetOptionValueString(handle, "InputTrayName", 20, text), PSW_OK);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(integer("InputTrayType", 21, &v), PSW_OUT_OF_RANGE);
    EXPECT_EQ(integer("InputTrayType", -1, &v), PSW_OUT_OF_RANGE);
    // The rows beyond still counted for the manual feed tray: tray 3 is one.
    SHORT b = 0;
    ASSERT_EQ(PSWGetOptionValueBoolean(handle, "InTrayMSI", 0, &b), PSW_OK);
    EXPECT_EQ(b, 1);
}

TEST_F(Scripted, GettersRefuseUnknownNamesAndNullArguments) {
    open(AgentState::standard());
    const char* names[] = {"PrinterRomVersion", "SysName", "MemorySizeInKByte", "InputTrayType", "Scanner",
                           "DuplexModule", "NoSuchOption", "sysname", ""};
    for (const char* n : names) {
        DWORD u = 0;
        EXPECT_EQ(PSWGetOptionValueUInteger(handle, n, 0, &u), PSW_UNRECOGNISED) << n;
        EXPECT_EQ(PSWGetOptionValueUInteger(handle, n, 0, nullptr), PSW_BAD_ARGUMENT) << n;
    }
    LONG v;
    SHORT b;
    char text[256];
    for (const char* n : {"NoSuchOption", "scanner", "MemorySizeInKbyte"}) {
        EXPECT_EQ(PSWGetOptionValueInteger(handle, n, 0, &v), PSW_UNRECOGNISED) << n;
        EXPECT_EQ(PSWGetOptionValueBoolean(handle, n, 0, &b), PSW_UNRECOGNISED) << n;
        EXPECT_EQ(PSWGetOptionValueString(handle, n, 0, text), PSW_UNRECOGNISED) << n;
        EXPECT_EQ(PSWGetOptionValueInteger(handle, n, 0, nullptr), PSW_BAD_ARGUMENT) << n;
        EXPECT_EQ(PSWGetOptionValueBoolean(handle, n, 0, nullptr), PSW_BAD_ARGUMENT) << n;
        EXPECT_EQ(PSWGetOptionValueString(handle, n, 0, nullptr), PSW_BAD_ARGUMENT) << n;
    }
    EXPECT_EQ(PSWGetOptionValueInteger(handle, nullptr, 0, &v), PSW_BAD_ARGUMENT);
    // A name of another getter is unknown to this one.
    EXPECT_EQ(PSWGetOptionValueBoolean(handle, "SysName", 0, &b), PSW_UNRECOGNISED);
    EXPECT_EQ(PSWGetOptionValueString(handle, "Scanner", 0, text), PSW_UNRECOGNISED);
    EXPECT_EQ(PSWCommandString(handle, "CmdSetCommunity", "x"), PSW_UNRECOGNISED);
    EXPECT_EQ(PSWCommandString(handle, "CmdSetCommunityFind", nullptr), PSW_BAD_ARGUMENT);
    const LONG one = 1;
    EXPECT_EQ(PSWCommandInteger(handle, "CmdSetCommunityFind", &one), PSW_UNRECOGNISED);
    EXPECT_EQ(PSWCommandInteger(handle, "CmdSetCommunityFind", nullptr), PSW_BAD_ARGUMENT);
    EXPECT_EQ(PSWCommandInteger(nullptr, "x", &one), PSW_BAD_ARGUMENT);
}

TEST_F(Scripted, AHandleWithoutADeviceAnswersNoDevice) {
    ASSERT_EQ(PSWInit(&handle), PSW_OK);
    LONG v = 0, count = 0;
    SHORT b = 0;
    char text[256];
    BYTE info[8];
    PswStorageInfo storage;
    EXPECT_EQ(PSWRefreshOptions(handle), PSW_NO_DEVICE);
    EXPECT_EQ(PSWGetOptionValueInteger(handle, "MemorySizeInKByte", 0, &v), PSW_NO_DEVICE);
    EXPECT_EQ(PSWGetOptionValueBoolean(handle, "Scanner", 0, &b), PSW_NO_DEVICE);
    EXPECT_EQ(PSWGetOptionValueString(handle, "SysName", 0, text), PSW_NO_DEVICE);
    EXPECT_EQ(PSWGetNumberOfStorageInfo(handle, &count), PSW_NO_DEVICE);
    EXPECT_EQ(PSWGetNumberOfJobInfo(handle, 0, &count), PSW_NO_DEVICE);
    EXPECT_EQ(PSWGetStorageInfo(handle, 0, &storage), PSW_NO_DEVICE);
    EXPECT_EQ(PSWGetPrinterInfo(handle, info), PSW_NO_DEVICE);
    EXPECT_EQ(PSWGetCharSet(handle, 0, &v), PSW_NO_DEVICE);
    EXPECT_EQ(PSWIsSupportedOID(handle, kSupportedModelOid), 0);
    EXPECT_EQ(PSWGetNumberOfJobInfo(handle, 3, &count), PSW_BAD_ARGUMENT);
    EXPECT_EQ(PSWGetCharSet(handle, 2, &v), PSW_BAD_ARGUMENT);
    // A null handle or output.
    EXPECT_EQ(PSWInit(nullptr), PSW_BAD_ARGUMENT);
    EXPECT_EQ(PSWRefreshOptions(nullptr), PSW_BAD_ARGUMENT);
    EXPECT_EQ(PSWGetNumberOfStorageInfo(nullptr, &count), PSW_BAD_ARGUMENT);
    EXPECT_EQ(PSWGetNumberOfStorageInfo(handle, nullptr), PSW_BAD_ARGUMENT);
    EXPECT_EQ(PSWFindDeviceSNMP(nullptr, nullptr, 1, 300, 0, &count), PSW_BAD_ARGUMENT);
    EXPECT_EQ(PSWIsSupportedOID(nullptr, "1"), PSW_BAD_ARGUMENT);
    EXPECT_EQ(PSWFindAddFilter(nullptr, "1"), PSW_BAD_ARGUMENT);
    char a[32], m[64];
    BYTE f;
    EXPECT_EQ(PSWGetDeviceNext(handle, a, m, &f, nullptr), 0);
    PSWUnInit(nullptr);
}

TEST_F(Scripted, ACopiedReaderAnswersAsTheOriginalFromItsOwnMembers) {
    devprobe::setScript(m714e::test::scriptedAgent(AgentState::standard()));
    CPSWHalvoCorOption original;
    EXPECT_EQ(original.Init(ISondNetworkAddress::EProtocol(3), "192.0.2.10", 300, 0, 0), psw::kBadArgument);
    ASSERT_EQ(original.Init(ISondNetworkAddress::eTcpIp, "192.0.2.10", 300, 0, 0), NSondResult::eOk);
    ASSERT_EQ(original.refresh_options(), NSondResult::eOk);
    CPSWHalvoCorOption copied(original), assigned;
    assigned = original;
    for (CPSWHalvoCorOption* o : {&copied, &assigned}) {
        LONG size = 0;
        ASSERT_EQ(o->get_option("InputTrayMediaSize", &size, 1), NSondResult::eOk);
        EXPECT_EQ(size, 25);
        const char* mine = nullptr;
        const char* theirs = nullptr;
        ASSERT_EQ(o->get_option("SysName", &mine, 0), NSondResult::eOk);
        ASSERT_EQ(original.get_option("SysName", &theirs, 0), NSondResult::eOk);
        EXPECT_STREQ(mine, theirs);
        EXPECT_NE(mine, theirs);
        EXPECT_STREQ(o->sysObjectID(), kSupportedModelOid);
        EXPECT_TRUE(o->is_supported_OID(kSupportedModelOid));
        EXPECT_TRUE(o->is_supported_OID(nullptr));
        // The copy talks to the same device with the same settings.
        EXPECT_EQ(o->refresh_options(), NSondResult::eOk);
    }
}

TEST(Transport, OnlyTcpIpIsAvailable) {
    const auto before = devprobe::counts();
    EXPECT_EQ(PSWTransportAvailable(PSW_PROTOCOL_TCPIP), 1);
    EXPECT_EQ(PSWTransportAvailable(PSW_PROTOCOL_IPX), 0);
    EXPECT_EQ(PSWTransportAvailable(3), 0);
    EXPECT_EQ(PSWTransportAvailable(0), 0);
    const auto after = devprobe::counts();
    EXPECT_EQ(after.created - before.created, after.released - before.released);
}

TEST_F(Scripted, FilterSlotsAreFiftyAndAFullSetSaysSo) {
    ASSERT_EQ(PSWInit(&handle), PSW_OK);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(PSWFindAddFilter(handle, "1.3.6.1.4.1"), PSW_OK) << i;
    EXPECT_EQ(PSWFindAddFilter(handle, "1.3.6.1.4.1"), PSW_OUT_OF_RANGE);
    EXPECT_EQ(PSWFindClearFilter(handle), PSW_OK);
    EXPECT_EQ(PSWFindAddFilter(handle, "1.3.6.1.4.1"), PSW_OK);
    EXPECT_EQ(PSWFindAddFilter(handle, std::string(63, '1').c_str()), PSW_OK);
    EXPECT_EQ(PSWFindAddFilter(handle, std::string(64, '1').c_str()), PSW_BAD_ARGUMENT);
}

TEST_F(Scripted, FoundDevicesThatDoNotFitTheirFieldsAreLeftOut) {
    const std::string oid63 = std::string(kSupportedModelOid) + "." + std::string(63 - 24, '1');
    const std::string oid64 = oid63 + "1";
    const std::string address31(31, '1'), address32(32, '2');
    devprobe::Script script;
    script.broadcast = [&](const devprobe::Request&, std::vector<devprobe::Answer>& out) {
        auto answer = [](const std::string& address, const std::string& oid) {
            return devprobe::Answer{address, {{"1.3.6.1.2.1.1.2.0", {devprobe::Value::Oid, 0, oid}}}};
        };
        out = {answer("192.0.2.1", oid63), answer("192.0.2.2", oid64), answer(address31, kSupportedModelOid),
               answer(address32, kSupportedModelOid),
               answer("192.0.2.5", std::string(kSupportedModelOid) + std::string("\0.1", 3))};
        return NSondResult::eOk;
    };
    devprobe::setScript(script);
    ASSERT_EQ(PSWInit(&handle), PSW_OK);
    LONG count = 0;
    ASSERT_EQ(PSWFindDeviceSNMP(handle, nullptr, PSW_PROTOCOL_TCPIP, 300, 0, &count), PSW_OK);
    ASSERT_EQ(count, 2);
    char a[32], m[64], o[64];
    BYTE f = 9;
    ASSERT_EQ(PSWGetDeviceNext(handle, a, m, &f, o), 1);
    EXPECT_EQ(std::string(a), address31);
    EXPECT_STREQ(o, kSupportedModelOid);
    EXPECT_STREQ(m, "Corvane M714e");
    EXPECT_EQ(f, 0);
    ASSERT_EQ(PSWGetDeviceNext(handle, a, m, &f, o), 1);
    EXPECT_STREQ(a, "192.0.2.1");
    EXPECT_EQ(std::string(o), oid63);
    EXPECT_EQ(PSWGetDeviceNext(handle, a, m, &f, o), 0);
}

TEST_F(Scripted, ABroadcastThatFailsIsLoggedAndReturned) {
    devprobe::Script script;
    script.broadcast = [](const devprobe::Request&, std::vector<devprobe::Answer>&) { return NSondResult::eSocket; };
    devprobe::setScript(script);
    ASSERT_EQ(PSWInit(&handle), PSW_OK);
    LONG count = -1;
    EXPECT_EQ(PSWFindDeviceSNMP(handle, "192.0.2.255", PSW_PROTOCOL_TCPIP, 300, 0, &count), NSondResult::eSocket);
    const auto log = devprobe::logLines();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], (devprobe::LogLine{"PSW", 1, "m_pFindDeviceSnmp->send_broad_cast()", NSondResult::eSocket}));
}

TEST_F(Scripted, ShortOctetsReadAsZerosAndForeignCellsSkipTheirRow) {
    auto s = AgentState::standard();
    s.jobs[0].dates[0] = std::string("\x07\xEA\x0C", 3);
    s.jobs[0].dates[1].clear();
    open(s);
    LONG count = 0;
    ASSERT_EQ(PSWGetNumberOfJobInfo(handle, 0, &count), PSW_OK);
    ASSERT_EQ(count, 2);
    PswJobInfo job;
    ASSERT_EQ(PSWGetJobInfo(handle, 0, &job), PSW_OK);
    EXPECT_EQ(job.times[0].year, 2026);
    EXPECT_EQ(job.times[0].month, 12);
    EXPECT_EQ(job.times[0].day, 0);
    EXPECT_EQ(job.times[0].second, 0);
    EXPECT_EQ(job.times[1].year, 0);
    EXPECT_EQ(job.times[2].minute, 32);
    // A row whose first cell names an identifier outside its column gives no row index.
    auto script = m714e::test::scriptedAgent(s);
    auto table = script.table;
    script.table = [table](const devprobe::Request& r, const std::string& first,
                           std::vector<std::vector<devprobe::Cell>>& rows) {
        const NSondResult::ECode code = table(r, first, rows);
        if (!rows.empty() && r.oids.size() == 10) {
            rows[0][0].oid += "x";   // "….4.1x"
            rows[1][0].oid = "1.3";  // not below the column at all
        }
        return code;
    };
    devprobe::setScript(script);
    ASSERT_EQ(PSWGetNumberOfJobInfo(handle, 0, &count), PSW_OK);
    EXPECT_EQ(count, 0);
}

}  // namespace
