// The machine's port monitors and ports: the local ones always, a monitor's ports from the keys
// of its "Ports" key, the standard TCP/IP monitor's network-attached; buffer sizes and levels as
// the other enumerations answer them.
#include <gtest/gtest.h>

#include <windows.h>
#include <winspool.h>

#include <string>
#include <vector>

namespace {

const std::u16string kMonitors = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors";

void addKey(const std::u16string& path) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

std::vector<BYTE> enumerate(BOOL (*call)(LPWSTR, DWORD, LPBYTE, DWORD, LPDWORD, LPDWORD), DWORD level, DWORD& count) {
    DWORD needed = 0;
    EXPECT_FALSE(call(nullptr, level, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(call(nullptr, level, buffer.data(), needed, &needed, &count));
    return buffer;
}

}  // namespace

TEST(SpoolerPorts, MonitorsAndTheirPorts) {
    addKey(kMonitors + u"\\Standard TCP/IP Port\\Ports\\IP_192.168.1.40");
    addKey(kMonitors + u"\\Corvane Port\\Ports\\X_10.0.8.41");
    addKey(kMonitors + u"\\Corvane Port\\Settings");
    DWORD count = 0;
    std::vector<BYTE> buffer = enumerate(EnumMonitorsW, 1, count);
    std::vector<std::u16string> monitors;
    for (DWORD i = 0; i < count; ++i) monitors.push_back(reinterpret_cast<MONITOR_INFO_1W*>(buffer.data())[i].pName);
    EXPECT_EQ(monitors, (std::vector<std::u16string>{u"Local Port", u"Corvane Port", u"Standard TCP/IP Port"}));

    buffer = enumerate(EnumPortsW, 2, count);
    std::vector<std::u16string> ports;
    for (DWORD i = 0; i < count; ++i) {
        const PORT_INFO_2W& p = reinterpret_cast<PORT_INFO_2W*>(buffer.data())[i];
        ports.push_back(std::u16string(p.pPortName) + u"|" + p.pMonitorName + u"|" + p.pDescription + u"|" +
                        char16_t(u'0' + p.fPortType));
    }
    EXPECT_EQ(ports, (std::vector<std::u16string>{
                         u"LPT1:|Local Port|Local Port|3", u"LPT2:|Local Port|Local Port|3",
                         u"LPT3:|Local Port|Local Port|3", u"COM1:|Local Port|Local Port|3",
                         u"COM2:|Local Port|Local Port|3", u"COM3:|Local Port|Local Port|3",
                         u"COM4:|Local Port|Local Port|3", u"FILE:|Local Port|Local Port|3",
                         u"X_10.0.8.41|Corvane Port|Corvane Port|1",
                         u"IP_192.168.1.40|Standard TCP/IP Port|Standard TCP/IP Port|9"}));
    buffer = enumerate(EnumPortsW, 1, count);
    EXPECT_EQ(count, 10u);
    EXPECT_EQ(std::u16string(reinterpret_cast<PORT_INFO_1W*>(buffer.data())[9].pName), u"IP_192.168.1.40");
}

TEST(SpoolerPorts, LevelsAndServersItDoesNotKnow) {
    DWORD needed = 0, count = 7;
    EXPECT_FALSE(EnumPortsW(nullptr, 3, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(EnumMonitorsW(nullptr, 2, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
    std::u16string server = u"\\\\elsewhere";
    EXPECT_FALSE(EnumPortsW(server.data(), 2, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_NAME));
    EXPECT_FALSE(EnumMonitorsW(nullptr, 1, nullptr, 0, nullptr, &count));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}
