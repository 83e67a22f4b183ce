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
    EXPECT_FALSE(EnumMonitorsW(nullptr, 3, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
    std::u16string server = u"\\\\elsewhere";
    EXPECT_FALSE(EnumPortsW(server.data(), 2, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_NAME));
    EXPECT_FALSE(EnumMonitorsW(nullptr, 1, nullptr, 0, nullptr, &count));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

namespace {

// A standard TCP/IP port's key with the values given (a null value is left out), deleted with
// the case.
class TcpPort {
public:
    TcpPort(const char16_t* name, DWORD protocol, const char16_t* host, const char16_t* address)
        : path_(kMonitors + u"\\Standard TCP/IP Port\\Ports\\" + name) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        if (protocol) RegSetValueExW(key, u"Protocol", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&protocol), 4);
        for (auto [value, text] : {std::pair{u"HostName", host}, std::pair{u"IPAddress", address}})
            if (text)
                RegSetValueExW(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                               DWORD((std::u16string(text).size() + 1) * sizeof(WCHAR)));
        RegCloseKey(key);
    }
    ~TcpPort() { RegDeleteTreeW(HKEY_LOCAL_MACHINE, path_.c_str()); }

private:
    std::u16string path_;
};

struct XcvAnswer {
    BOOL called;
    DWORD status;
    std::u16string text;
    DWORD needed;
};

XcvAnswer ask(HANDLE xcv, const char16_t* name, DWORD room = 520) {
    std::vector<BYTE> out(room + 2, 0);
    XcvAnswer a{};
    a.status = 0xFFFF;
    a.called = XcvDataW(xcv, name, nullptr, 0, out.data(), room, &a.needed, &a.status);
    if (a.called && a.status == ERROR_SUCCESS) a.text = reinterpret_cast<const char16_t*>(out.data());
    return a;
}

}  // namespace

TEST(SpoolerPorts, TheTcpMonitorAnswersWhatItConfiguredOfAPort) {
    const TcpPort both(u"IP_10.4.0.7", 1, u"npi-stairs", u"10.4.0.7"), named(u"IP_byname", 2, u"npi-hall", nullptr),
        foreign(u"IP_10.4.0.8", 0, u"npi-attic", u"10.4.0.8");
    struct Case {
        const char16_t* port;
        const char16_t* asked;
        DWORD status;
        const char16_t* text;
    } cases[] = {
        {u"IP_10.4.0.7", u"HostName", ERROR_SUCCESS, u"npi-stairs"},
        {u"IP_10.4.0.7", u"IPAddress", ERROR_SUCCESS, u"10.4.0.7"},
        {u"IP_byname", u"HostName", ERROR_SUCCESS, u"npi-hall"},
        {u"IP_byname", u"IPAddress", ERROR_NOT_FOUND, u""},
        // A key the monitor did not configure (no protocol) is none of its ports' configuration.
        {u"IP_10.4.0.8", u"HostName", ERROR_NOT_FOUND, u""},
        {u"IP_10.4.0.8", u"IPAddress", ERROR_NOT_FOUND, u""},
        {u"IP_10.4.0.7", u"SNMPCommunity", ERROR_INVALID_PARAMETER, u""},
        {u"LPT1:", u"HostName", ERROR_INVALID_PARAMETER, u""},
    };
    for (const Case& c : cases) {
        const std::u16string name = std::u16string(u",XcvPort ") + c.port;
        HANDLE xcv = nullptr;
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &xcv, nullptr)) << GetLastError();
        const XcvAnswer a = ask(xcv, c.asked);
        EXPECT_TRUE(a.called);
        EXPECT_EQ(a.status, c.status) << std::string(name.begin(), name.end());
        EXPECT_EQ(a.text, std::u16string(c.text)) << std::string(name.begin(), name.end());
        EXPECT_TRUE(ClosePrinter(xcv));
    }
}

TEST(SpoolerPorts, ConfigurationInterfacesAreHandlesOfTheirOwn) {
    const TcpPort port(u"IP_10.4.0.9", 1, nullptr, u"10.4.0.9");
    HANDLE xcv = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u",XcvPort ip_10.4.0.9"), &xcv, nullptr));
    // A short buffer gets the bytes needed, the text and its terminator.
    XcvAnswer a = ask(xcv, u"IPAddress", 8);
    EXPECT_EQ(a.status, DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(a.needed, DWORD(9 * sizeof(WCHAR)));
    DWORD needed = 0, status = 0;
    EXPECT_FALSE(XcvDataW(xcv, u"IPAddress", nullptr, 0, nullptr, 0, nullptr, &status));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // It is no printer: printer calls refuse it.
    EXPECT_FALSE(GetPrinterW(xcv, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(ClosePrinter(xcv));
    EXPECT_FALSE(XcvDataW(xcv, u"IPAddress", nullptr, 0, nullptr, 0, &needed, &status));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u",XcvMonitor Standard TCP/IP Port"), &xcv, nullptr));
    EXPECT_EQ(ask(xcv, u"IPAddress").status, DWORD(ERROR_INVALID_PARAMETER)) << "a monitor has no port's address";
    EXPECT_TRUE(ClosePrinter(xcv));
    for (const char16_t* name : {u",XcvPort IP_10.4.0.99", u",XcvMonitor Nobody's Monitor", u",Xcv", u","}) {
        EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(name), &xcv, nullptr));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
    }
}
