// The SNMPv3 client against snmpd's authPriv users (SHA and MD5 with DES): its answers equal
// snmpget -v3's, wrong secrets and unknown users are refused, a stopped agent times out on the
// platform clock, no secret reaches a log or an error text, and nothing reaches the standard
// error of the process (net-snmp reads no MIB folder; its messages go to the debugger's output).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "ErrorMap.h"
#include "SnmpSettings.h"
#include "ZtoSNMPV3.h"
#include "loopback_peer.h"
#include "test_agent.h"
#include "test_child.h"
#include "win/plat_debug.h"

namespace {

using namespace netcomm::test;
const std::string kMaker = "1.3.6.1.4.1.32473";

class AgentEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(StartAgent({{kMaker + ".9.8.0", "octet", "6F 6C 64"}})); }
    void TearDown() override { StopAgent(); }
};
const auto* const g_agent = ::testing::AddGlobalTestEnvironment(new AgentEnvironment);

std::string narrow(const WCHAR* w) {
    std::string out;
    for (size_t i = 0; w[i]; ++i) out += char(w[i]);
    return out;
}

void SetSetting(const WCHAR* name, const std::string& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, snmpsettings::kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    std::u16string wide(value.begin(), value.end());
    ASSERT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                             DWORD((wide.size() + 1) * 2)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// Collects what the process writes to its standard error (net-snmp's log) during a case.
class StderrCapture {
public:
    StderrCapture() {
        path_ = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/netcomm-v3-log-" +
                std::to_string(::getpid());
        saved_ = ::dup(2);
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~StderrCapture() { finish(); }
    std::string finish() {
        if (saved_ >= 0) {
            ::dup2(saved_, 2);
            ::close(saved_);
            saved_ = -1;
        }
        std::ifstream in(path_);
        std::stringstream text;
        text << in.rdbuf();
        ::unlink(path_.c_str());
        return text.str();
    }

private:
    std::string path_;
    int saved_ = -1;
};

struct V3Test : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(RegisterAgent()); }
};

TEST_F(V3Test, GetGetNextAndSetEqualSnmpgetWithBothProtocols) {
    const struct {
        SNMP_VERSION_SUPPORTED version;
        std::string user, auth;
    } cases[] = {{SNMP_V3_SHA, snmpsettings::kDefaultSecurityName, "SHA"},
                 {SNMP_V3_MD5, std::string(snmpsettings::kDefaultSecurityName) + "-md5", "MD5"}};
    for (const auto& c : cases) {
        SetSetting(WTEXT("SecurityName"), c.user);
        CZtoSNMPV3 client;
        ASSERT_TRUE(client.initialize(c.version));
        CSimpleOIDList list(1);
        list.AddOID("1.3.6.1.2.1.1.2.0");
        list.AddOID("1.3.6.1.2.1.1.5.0");
        list.AddOID("1.3.6.1.2.1.25.2.2.0");
        ASSERT_TRUE(client.getMultipleOIDs(kDeviceAddress, &list)) << c.auth << " status " << client.getLastStatus();
        EXPECT_EQ(client.getLastStatus(), netSnmpSuccess);
        auto tool = [&](const char* oid) {
            return ToolGetV3(c.user, c.auth, snmpsettings::kDefaultAuthPassphrase, snmpsettings::kDefaultPrivPassphrase,
                             oid);
        };
        EXPECT_EQ("." + narrow(list[0]->Value), tool("1.3.6.1.2.1.1.2.0"));
        EXPECT_EQ(narrow(list[1]->Value), tool("1.3.6.1.2.1.1.5.0"));
        EXPECT_EQ(std::to_string(int32_t(list[2]->IntegerValue)), tool("1.3.6.1.2.1.25.2.2.0"));

        SimpleOID next;
        CopyFieldA(next.OID, "1.3.6.1.2.1.1.2");
        ASSERT_TRUE(client.getNextOID(kDeviceAddress, nullptr, &next));
        EXPECT_EQ(narrow(next.OID), "1.3.6.1.2.1.1.2.0");
        EXPECT_EQ(next.Type, 6u);

        SimpleOID set;
        CopyFieldA(set.OID, (kMaker + ".9.8.0").c_str());
        set.Type = 4;
        const std::string value = "set by " + c.auth;
        CopyFieldA(set.Value, value.c_str());
        ASSERT_TRUE(client.setOneOID(kDeviceAddress, &set));
        EXPECT_EQ(tool((kMaker + ".9.8.0").c_str()), value);

        SimpleOID missing;
        CopyFieldA(missing.OID, "1.3.6.1.2.1.1.9.0");
        EXPECT_TRUE(client.getOneOID(kDeviceAddress, &missing));
        EXPECT_EQ(missing.Type, 5u) << "no such object: NULL";
    }
}

TEST_F(V3Test, WrongSecretsAndUnknownUsersAreRefusedAndNeverLogged) {
    const std::string wrongAuth = "WrongAuthPhrase123", wrongPriv = "WrongPrivPhrase456";
    // snmpd answers a wrong authentication key and an unknown user with a report, and stays
    // silent on a message it cannot decrypt; having answered the discovery, it has refused it.
    const struct {
        const char* what;
        std::string user, auth, priv;
        netSnmpResult status;
    } cases[] = {
        {"authentication", snmpsettings::kDefaultSecurityName, wrongAuth, snmpsettings::kDefaultPrivPassphrase,
         netSnmpError},
        {"privacy", snmpsettings::kDefaultSecurityName, snmpsettings::kDefaultAuthPassphrase, wrongPriv,
         netSnmpError},
        {"user", "nobody-here", snmpsettings::kDefaultAuthPassphrase, snmpsettings::kDefaultPrivPassphrase,
         netSnmpError},
    };
    RunningManualClock clock(100);
    StderrCapture log;
    std::string debugger;
    plat::DebugSink previous = plat::setDebugSink([&](std::u16string_view t) { debugger.append(t.begin(), t.end()); });
    std::string errors;
    for (const auto& c : cases) {
        SetSetting(WTEXT("SecurityName"), c.user);
        SetSetting(WTEXT("AuthPassphrase"), c.auth);
        SetSetting(WTEXT("PrivPassphrase"), c.priv);
        CZtoSNMPV3 client;
        ASSERT_TRUE(client.initialize(SNMP_V3_SHA));
        CSimpleOIDList list(1);
        list.AddOID("1.3.6.1.2.1.1.5.0");
        list.AddOID("1.3.6.1.2.1.1.2.0");
        EXPECT_FALSE(client.getMultipleOIDs(kDeviceAddress, &list)) << c.what;
        EXPECT_EQ(client.getLastStatus(), c.status) << c.what;
        SXError e;
        CErrorMap::GetInstance()->GetErrorObj(e);
        errors += narrow(e.Text);
    }
    plat::setDebugSink(std::move(previous));
    const std::string standardError = log.finish();
    EXPECT_EQ(standardError, "");
    const std::string collected = standardError + debugger + errors;
    for (const std::string& secret : {wrongAuth, wrongPriv, std::string(snmpsettings::kDefaultAuthPassphrase),
                                      std::string(snmpsettings::kDefaultPrivPassphrase)})
        EXPECT_EQ(collected.find(secret), std::string::npos) << "a pass phrase in the log";
}

// A process's first SNMPv3 use is where net-snmp would read the machine's MIB folders and
// report each module it misses: it runs in a process of its own, whose standard error is kept.
TEST_F(V3Test, AProcessesFirstUseWritesNothingToStandardError) {
    StderrCapture childError;  // the child inherits the capture as its standard error
    const pid_t child = m714e::test::spawnChild("V3Test.FirstUseInAChild");
    ASSERT_GT(child, 0);
    EXPECT_EQ(m714e::test::waitChild(child, 60000), 0);
    EXPECT_EQ(childError.finish(), "");
}

TEST_F(V3Test, FirstUseInAChild) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by V3Test.AProcessesFirstUseWritesNothingToStandardError";
    RunningManualClock clock(100);
    CZtoSNMPV3 client;
    ASSERT_TRUE(client.initialize(SNMP_V3_SHA));
    CSimpleOIDList list(1);
    list.AddOID("1.3.6.1.2.1.1.5.0");
    list.AddOID("1.3.6.1.2.1.1.2.0");
    EXPECT_TRUE(client.getMultipleOIDs(kDeviceAddress, &list)) << client.getLastStatus();
    SetSetting(WTEXT("SecurityName"), "nobody-here");
    CZtoSNMPV3 stranger;
    ASSERT_TRUE(stranger.initialize(SNMP_V3_SHA));
    EXPECT_FALSE(stranger.getMultipleOIDs(kDeviceAddress, &list));
}

TEST_F(V3Test, AStoppedAgentTimesOut) {
    RunningManualClock clock(100);
    PauseAgent(true);
    CZtoSNMPV3 client;
    ASSERT_TRUE(client.initialize(SNMP_V3_SHA));
    SimpleOID item;
    CopyFieldA(item.OID, "1.3.6.1.2.1.1.5.0");
    const bool got = client.getOneOID(kDeviceAddress, &item);
    PauseAgent(false);
    EXPECT_FALSE(got);
    EXPECT_EQ(client.getLastStatus(), netSnmpTimeout);
    // An address nobody answers for as well.
    EXPECT_FALSE(client.getOneOID("192.0.2.99", &item));
    EXPECT_EQ(client.getLastStatus(), netSnmpTimeout);
}

}  // namespace
