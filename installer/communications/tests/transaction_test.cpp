// The transaction's version choice against snmpd (SNMPv1 communities, SNMPv3 SHA and MD5
// users): what it tries, what it records in the registry, and the named mutex that serialises
// SNMPv3.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "SNMPTransaction.h"
#include "SnmpSettings.h"
#include "XProcess.h"
#include "loopback_peer.h"
#include "test_agent.h"
#include "test_child.h"

namespace {

using namespace netcomm::test;
const std::string kMaker = "1.3.6.1.4.1.32473";

class AgentEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (m714e::test::isChild()) return;  // the mutex holder needs no agent of its own
        ASSERT_TRUE(StartAgent({{kMaker + ".9.7.0", "integer", "1"}}));
    }
    void TearDown() override { StopAgent(); }
};
const auto* const g_agent = ::testing::AddGlobalTestEnvironment(new AgentEnvironment);

std::string narrow(const WCHAR* w) {
    std::string out;
    for (size_t i = 0; w[i]; ++i) out += char(w[i]);
    return out;
}

void SetUser(const std::string& user) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, snmpsettings::kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    std::u16string wide(user.begin(), user.end());
    ASSERT_EQ(RegSetValueExW(key, WTEXT("SecurityName"), 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                             DWORD((wide.size() + 1) * 2)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

void RecordVersion(const char* address, DWORD version) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, WTEXT("Software\\Zanto\\utility\\snmp"), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    std::u16string name(address, address + std::strlen(address));
    ASSERT_EQ(RegSetValueExW(key, reinterpret_cast<const WCHAR*>(name.c_str()), 0, REG_BINARY,
                             reinterpret_cast<const BYTE*>(&version), sizeof version),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// The registry value as stored: its type and bytes.
std::pair<DWORD, std::vector<BYTE>> StoredVersion(const char* address) {
    HKEY key = nullptr;
    std::pair<DWORD, std::vector<BYTE>> out{0, {}};
    if (RegOpenKeyExW(HKEY_CURRENT_USER, WTEXT("Software\\Zanto\\utility\\snmp"), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return out;
    std::u16string name(address, address + std::strlen(address));
    BYTE bytes[16];
    DWORD size = sizeof bytes;
    if (RegQueryValueExW(key, reinterpret_cast<const WCHAR*>(name.c_str()), nullptr, &out.first, bytes, &size) ==
        ERROR_SUCCESS)
        out.second.assign(bytes, bytes + size);
    RegCloseKey(key);
    return out;
}

// Holds the SNMPv3 mutex on a thread of its own until destroyed.
class HeldMutex {
public:
    HeldMutex() {
        thread_ = std::thread([this] {
            XMutex mutex{CXString(WTEXT("X_SNMPV3_MUTEX"))};
            held_ = mutex.Wait(INFINITE) == WAIT_OBJECT_0;
            while (!release_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        while (!held_) std::this_thread::yield();
    }
    ~HeldMutex() {
        release_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> held_{false}, release_{false};
    std::thread thread_;
};

TEST(V3MutexChild, HoldsTheMutex) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by the transaction's mutex case";
    XMutex mutex{CXString(WTEXT("X_SNMPV3_MUTEX"))};
    ASSERT_EQ(mutex.Wait(INFINITE), DWORD(WAIT_OBJECT_0));
    const char ready = 1;
    ASSERT_EQ(::write(std::atoi(std::getenv("M714E_READY_FD")), &ready, 1), 1);
    char done = 0;
    if (::read(std::atoi(std::getenv("M714E_DONE_FD")), &done, 1) < 0) done = 0;  // end of file ends the hold
}

// Another process of the logon holding the SNMPv3 mutex until destroyed.
class HeldByProcess {
public:
    HeldByProcess() {
        if (::pipe2(ready_, O_CLOEXEC) != 0 || ::pipe2(done_, O_CLOEXEC) != 0) return;
        ::fcntl(ready_[1], F_SETFD, 0);
        ::fcntl(done_[0], F_SETFD, 0);
        pid_ = m714e::test::spawnChild("V3MutexChild.HoldsTheMutex", {"M714E_READY_FD=" + std::to_string(ready_[1]),
                                                                       "M714E_DONE_FD=" + std::to_string(done_[0])});
        ::close(ready_[1]);
        ::close(done_[0]);
        char byte = 0;
        held_ = pid_ > 0 && ::read(ready_[0], &byte, 1) == 1;
    }
    ~HeldByProcess() {
        ::close(ready_[0]);
        ::close(done_[1]);
        if (pid_ > 0) m714e::test::waitChild(pid_);
    }
    bool held() const { return held_; }

private:
    int ready_[2] = {-1, -1}, done_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool held_ = false;
};

struct TransactionTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(RegisterAgent());
        CSNMPTransaction::SetSNMPV3AuthProtocolDefault(SNMP_V3_SHA);
    }
    void TearDown() override { CSNMPTransaction::SetSNMPV3AuthProtocolDefault(SNMP_V3_SHA); }
    SimpleOID sysName() {
        SimpleOID item;
        CopyFieldA(item.OID, "1.3.6.1.2.1.1.5.0");
        return item;
    }
};

TEST_F(TransactionTest, AFirstRequestTriesTheOrderAndRecordsTheAnsweringVersion) {
    RunningManualClock clock(50);
    SetUser(std::string(snmpsettings::kDefaultSecurityName) + "-md5");  // only MD5 knows it
    CSNMPTransaction transaction("not-the-community", "not-the-community");  // SNMPv1 stays silent
    SimpleOID item = sysName();
    EXPECT_EQ(StoredVersion(kDeviceAddress).second.size(), 0u);
    ASSERT_EQ(transaction.ExecuteOneOID(kDeviceAddress, &item), 1);
    EXPECT_EQ(narrow(item.Value), ToolGet("public", "1.3.6.1.2.1.1.5.0"));
    const auto stored = StoredVersion(kDeviceAddress);
    EXPECT_EQ(stored.first, DWORD(REG_BINARY));
    EXPECT_EQ(stored.second, (std::vector<BYTE>{2, 0, 0, 0}));
    transaction.ClearSnmpVersion(kDeviceAddress);
    EXPECT_EQ(CSNMPTransaction::RecordedVersion(kDeviceAddress), SNMP_VERSION_NONE);
}

TEST_F(TransactionTest, ARecordedV3ThatNoLongerAnswersGoesBackToV1) {
    RunningManualClock clock(50);
    RecordVersion(kDeviceAddress, SNMP_V3_MD5);  // the agent's MD5 user has another name
    CSNMPTransaction transaction;
    SimpleOID item = sysName();
    ASSERT_EQ(transaction.ExecuteOneOID(kDeviceAddress, &item), 1);
    EXPECT_EQ(CSNMPTransaction::RecordedVersion(kDeviceAddress), SNMP_V1);
    EXPECT_EQ(StoredVersion(kDeviceAddress).second, (std::vector<BYTE>{0, 0, 0, 0}));
}

TEST_F(TransactionTest, NoSuchNameOverV1EndsWithoutV3AndASetIsSentOnce) {
    // Slow enough that the SNMPv1 exchanges, however long they take in real time on a loaded
    // machine (half a second has been seen), stay well below the 10 s an SNMPv3 attempt would
    // wait for the held mutex: 2 ms of the clock a tick of about 250 us.
    RunningManualClock clock(2);
    HeldMutex held;  // an SNMPv3 attempt would wait its 10 s for it
    CSNMPTransaction transaction;
    SimpleOID missing;
    CopyFieldA(missing.OID, "1.3.6.1.2.1.1.9.0");
    const DWORD start = GetTickCount();
    EXPECT_EQ(transaction.ExecuteOneOID(kDeviceAddress, &missing), 0);
    EXPECT_LT(GetTickCount() - start, 10000u) << "no SNMPv3 attempt";
    EXPECT_EQ(CSNMPTransaction::RecordedVersion(kDeviceAddress), SNMP_V1);
    SXError e;
    transaction.GetLastError(e);
    EXPECT_EQ(e.Code, 14000u);

    SimpleOID set;
    CopyFieldA(set.OID, (kMaker + ".9.7.0").c_str());
    set.Type = 2;
    set.ValueLength = 4;
    set.IntegerValue = 9;
    const DWORD before = GetTickCount();
    EXPECT_EQ(transaction.ExecuteSetOneOID(kDeviceAddress, &set), 1);
    EXPECT_LT(GetTickCount() - before, 10000u) << "not sent again with SNMPv3";
    EXPECT_EQ(ToolGet("public", "." + kMaker + ".9.7.0"), "9");
}

TEST_F(TransactionTest, TheAuthenticationDefaultOrdersTheV3Attempts) {
    const struct {
        int version;
        SNMP_VERSION_SUPPORTED second, third;
    } cases[] = {{SNMP_V3_MD5, SNMP_V3_MD5, SNMP_V3_SHA}, {7, SNMP_V3_MD5, SNMP_V3_SHA},
                 {SNMP_V3_SHA, SNMP_V3_SHA, SNMP_V3_MD5}, {0, SNMP_V3_SHA, SNMP_V3_MD5}};
    for (const auto& c : cases) {
        CSNMPTransaction::SetSNMPV3AuthProtocolDefault(c.version);
        const SNMP_VERSION_SUPPORTED* order = CSNMPTransaction::TryOrder();
        EXPECT_EQ(order[0], SNMP_V1) << c.version;
        EXPECT_EQ(order[1], c.second) << c.version;
        EXPECT_EQ(order[2], c.third) << c.version;
    }
    // With MD5 first, the MD5 user answers and is recorded.
    RunningManualClock clock(50);
    SetUser(std::string(snmpsettings::kDefaultSecurityName) + "-md5");
    CSNMPTransaction::SetSNMPV3AuthProtocolDefault(SNMP_V3_MD5);
    CSNMPTransaction transaction("not-the-community", "not-the-community");
    SimpleOID item = sysName();
    ASSERT_EQ(transaction.ExecuteOneOID(kDeviceAddress, &item), 1);
    EXPECT_EQ(CSNMPTransaction::RecordedVersion(kDeviceAddress), SNMP_V3_MD5);
}

TEST_F(TransactionTest, AMutexHeldByAnotherProcessGivesUpV3AndTriesTheNextVersion) {
    // Slow enough that the SNMPv1 exchange after the 10 s wait for the mutex gets its answer
    // within its time-out however loaded the machine (the clock's 10 s take about a second).
    RunningManualClock clock(2);
    RecordVersion(kDeviceAddress, SNMP_V3_SHA);
    HeldByProcess held;
    ASSERT_TRUE(held.held());
    CSNMPTransaction transaction;
    SimpleOID item = sysName();
    const DWORD start = GetTickCount();
    ASSERT_EQ(transaction.ExecuteOneOID(kDeviceAddress, &item), 1);
    EXPECT_GE(GetTickCount() - start, 10000u) << "about 10 s for the mutex";
    EXPECT_EQ(CSNMPTransaction::RecordedVersion(kDeviceAddress), SNMP_V1);
}

TEST_F(TransactionTest, MultiValuePairsReceiveTheirValues) {
    CSNMPTransaction transaction;
    WCHAR name[8];
    int32_t memory = 0;
    OIDValueItem rows[] = {{8, WTEXT("1.3.6.1.2.1.1.5.0"), name, nullptr},
                           {0, WTEXT("1.3.6.1.2.1.25.2.2.0"), nullptr, &memory}};
    OIDMultiValuePair pair{rows, 2};
    ASSERT_EQ(transaction.ExecuteMultOID(kDeviceAddress, &pair), 1);
    EXPECT_EQ(narrow(name), ToolGet("public", "1.3.6.1.2.1.1.5.0").substr(0, 7)) << "cut to the row's room";
    EXPECT_EQ(std::to_string(memory), ToolGet("public", "1.3.6.1.2.1.25.2.2.0"));
    EXPECT_EQ(transaction.ExecuteOneOID(nullptr, nullptr), 0);
    EXPECT_FALSE(transaction.initialize("", "private"));
}

}  // namespace
