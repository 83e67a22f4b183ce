// Ports and monitors as an installer adds them: the standard TCP/IP and local monitors' "AddPort"
// through their configuration interfaces, the maker's port monitor stand-in added from the system
// folder with AddMonitorW and asked for the port "Zaddport.ini" describes through AddPortW.
#include <gtest/gtest.h>

#include <windows.h>
#include <winspool.h>
#include <tcpxcv.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "port_monitor_record.h"
#include "win/plat.h"

namespace fs = std::filesystem;

namespace {

fs::path systemFolder() {
    WCHAR folder[MAX_PATH] = {};
    GetSystemDirectoryW(folder, MAX_PATH);
    return plat::hostPath(folder);
}

fs::path builtModule(const char* name) {
    return fs::read_symlink("/proc/self/exe").parent_path() / name;
}

// A module placed in the system folder under its Windows name, as the installer copies it.
void stage(const char* built, const char* as) {
    std::error_code ec;
    fs::create_directories(systemFolder(), ec);
    fs::copy_file(builtModule(built), systemFolder() / as, fs::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << ec.message();
}

struct PortRow {
    std::u16string name, monitor;
    DWORD type;
};

std::vector<PortRow> ports() {
    DWORD needed = 0, count = 0;
    EnumPortsW(nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(EnumPortsW(nullptr, 2, buffer.data(), needed, &needed, &count));
    std::vector<PortRow> out;
    for (DWORD i = 0; i < count; ++i) {
        const auto& p = reinterpret_cast<PORT_INFO_2W*>(buffer.data())[i];
        out.push_back({p.pPortName, p.pMonitorName, p.fPortType});
    }
    return out;
}

std::optional<PortRow> port(const std::u16string& name) {
    for (const PortRow& p : ports())
        if (p.name == name) return p;
    return std::nullopt;
}

PORT_DATA_1 tcpRecord(const char16_t* name, const char16_t* address) {
    PORT_DATA_1 data{};
    std::memcpy(data.sztPortName, name, plat::wlen(name) * sizeof(WCHAR));
    data.dwVersion = 1;
    data.dwProtocol = PROTOCOL_RAWTCP_TYPE;
    data.cbSize = sizeof data;
    data.dwReserved = 1;
    std::memcpy(data.sztHostAddress, address, plat::wlen(address) * sizeof(WCHAR));
    std::memcpy(data.sztSNMPCommunity, u"public", 6 * sizeof(WCHAR));
    data.dwPortNumber = 9100;
    data.dwSNMPDevIndex = 1;
    return data;
}

// The monitor's answer to "AddPort" and whether the command call itself went through.
DWORD xcvAddPort(const char16_t* monitor, const void* input, DWORD bytes, BOOL* called = nullptr) {
    HANDLE xcv = nullptr;
    PRINTER_DEFAULTSW access{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    std::u16string name = std::u16string(u",XcvMonitor ") + monitor;
    EXPECT_TRUE(OpenPrinterW(name.data(), &xcv, &access));
    DWORD needed = 0, status = 12345;
    const BOOL ok = XcvDataW(xcv, u"AddPort", static_cast<PBYTE>(const_cast<void*>(input)), bytes, nullptr, 0, &needed, &status);
    if (called) *called = ok;
    ClosePrinter(xcv);
    return status;
}

std::u16string text(HKEY key, const char16_t* value) {
    WCHAR out[128] = {};
    DWORD bytes = sizeof out - sizeof(WCHAR);
    if (RegQueryValueExW(key, value, nullptr, nullptr, reinterpret_cast<BYTE*>(out), &bytes) != ERROR_SUCCESS) return u"<none>";
    return out;
}

DWORD number(HKEY key, const char16_t* value) {
    DWORD out = 0, bytes = sizeof out;
    if (RegQueryValueExW(key, value, nullptr, nullptr, reinterpret_cast<BYTE*>(&out), &bytes) != ERROR_SUCCESS) return 0xFFFFFFFF;
    return out;
}

std::vector<std::u16string> recordedCalls() {
    HKEY key = nullptr;
    std::vector<std::u16string> out;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPortMonitorRecordKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return out;
    std::vector<WCHAR> calls(4096);
    DWORD bytes = DWORD(calls.size() * sizeof(WCHAR));
    if (RegQueryValueExW(key, kPortMonitorRecordCalls, nullptr, nullptr, reinterpret_cast<BYTE*>(calls.data()), &bytes) ==
        ERROR_SUCCESS)
        for (const WCHAR* at = calls.data(); *at; at += plat::wlen(at) + 1) out.emplace_back(at);
    RegCloseKey(key);
    return out;
}

TEST(StandardPorts, AddPortMakesAListedPortWithTheStandardKeys) {
    const PORT_DATA_1 data = tcpRecord(u"X_192.0.2.10", u"192.0.2.10");
    BOOL called = FALSE;
    EXPECT_EQ(xcvAddPort(u"Standard TCP/IP Port", &data, sizeof data, &called), DWORD(ERROR_SUCCESS));
    EXPECT_TRUE(called);
    const auto listed = port(u"X_192.0.2.10");
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->monitor, u"Standard TCP/IP Port");
    EXPECT_EQ(listed->type, DWORD(PORT_TYPE_WRITE | PORT_TYPE_NET_ATTACHED));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                            u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\X_192.0.2.10", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    EXPECT_EQ(number(key, u"Protocol"), 1u);
    EXPECT_EQ(number(key, u"PortNumber"), 9100u);
    EXPECT_EQ(text(key, u"IPAddress"), u"192.0.2.10");
    EXPECT_EQ(text(key, u"HostName"), u"");
    EXPECT_EQ(text(key, u"SNMP Community"), u"public");
    EXPECT_EQ(number(key, u"SNMP Enabled"), 0u);
    EXPECT_EQ(number(key, u"SNMP Index"), 1u);
    RegCloseKey(key);

    // What the port's own interface answers of it, as for the ports Windows' monitor made.
    HANDLE xcv = nullptr;
    std::u16string name = u",XcvPort X_192.0.2.10";
    ASSERT_TRUE(OpenPrinterW(name.data(), &xcv, nullptr));
    WCHAR answer[64] = {};
    DWORD needed = 0, status = 0;
    ASSERT_TRUE(XcvDataW(xcv, u"IPAddress", nullptr, 0, reinterpret_cast<PBYTE>(answer), sizeof answer, &needed, &status));
    EXPECT_EQ(status, DWORD(ERROR_SUCCESS));
    EXPECT_EQ(std::u16string(answer), u"192.0.2.10");
    ClosePrinter(xcv);

    // A second "AddPort" of it goes through, the monitor telling that it is there.
    EXPECT_EQ(xcvAddPort(u"Standard TCP/IP Port", &data, sizeof data, &called), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(called);
    EXPECT_EQ(ports().size(), 9u);

    // A host name goes where the monitor keeps names.
    const PORT_DATA_1 named = tcpRecord(u"X_PRN7", u"PRN7");
    EXPECT_EQ(xcvAddPort(u"Standard TCP/IP Port", &named, sizeof named), DWORD(ERROR_SUCCESS));
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                            u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\X_PRN7", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    EXPECT_EQ(text(key, u"HostName"), u"PRN7");
    RegCloseKey(key);
}

TEST(StandardPorts, MalformedRecordsAddNothing) {
    struct Case {
        const char* name;
        void (*spoil)(PORT_DATA_1&);
        DWORD bytes;
    };
    const Case cases[] = {
        {"short", [](PORT_DATA_1&) {}, DWORD(sizeof(PORT_DATA_1) - 4)},
        {"version", [](PORT_DATA_1& d) { d.dwVersion = 2; }, DWORD(sizeof(PORT_DATA_1))},
        {"stated size", [](PORT_DATA_1& d) { d.cbSize = 960; }, DWORD(sizeof(PORT_DATA_1))},
        {"protocol", [](PORT_DATA_1& d) { d.dwProtocol = 7; }, DWORD(sizeof(PORT_DATA_1))},
        {"no name", [](PORT_DATA_1& d) { d.sztPortName[0] = 0; }, DWORD(sizeof(PORT_DATA_1))},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> input(sizeof(PORT_DATA_1) + 4);
        PORT_DATA_1 data = tcpRecord(u"X_192.0.2.11", u"192.0.2.11");
        c.spoil(data);
        std::memcpy(input.data(), &data, sizeof data);
        EXPECT_EQ(xcvAddPort(u"Standard TCP/IP Port", input.data(), c.bytes), DWORD(ERROR_INVALID_PARAMETER)) << c.name;
    }
    EXPECT_EQ(ports().size(), 8u);
}

TEST(LocalPorts, AddPortAddsALocalPort) {
    const std::u16string name = u"C:\\Output\\m714e.prn";
    EXPECT_EQ(xcvAddPort(u"Local Port", name.c_str(), DWORD((name.size() + 1) * sizeof(WCHAR))), DWORD(ERROR_SUCCESS));
    const auto listed = port(name);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->monitor, u"Local Port");
    EXPECT_EQ(xcvAddPort(u"Local Port", u"LPT1:", 6 * sizeof(WCHAR)), DWORD(ERROR_ALREADY_EXISTS));
}

struct Monitors : ::testing::Test {
    void TearDown() override { unsetenv("M714E_ADMIN"); }
    static BOOL add(const char16_t* name, const char16_t* module) {
        MONITOR_INFO_2W info{const_cast<LPWSTR>(name), const_cast<LPWSTR>(u"Windows NT x86"), const_cast<LPWSTR>(module)};
        return AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    }
    static std::vector<std::u16string> listed(DWORD level) {
        DWORD needed = 0, count = 0;
        EnumMonitorsW(nullptr, level, nullptr, 0, &needed, &count);
        std::vector<BYTE> buffer(needed);
        EXPECT_TRUE(EnumMonitorsW(nullptr, level, buffer.data(), needed, &needed, &count));
        std::vector<std::u16string> out;
        for (DWORD i = 0; i < count; ++i) {
            if (level == 1) {
                out.emplace_back(reinterpret_cast<MONITOR_INFO_1W*>(buffer.data())[i].pName);
            } else {
                const auto& m = reinterpret_cast<MONITOR_INFO_2W*>(buffer.data())[i];
                out.push_back(std::u16string(m.pName) + u"|" + m.pEnvironment + u"|" + m.pDLLName);
            }
        }
        return out;
    }
    static void describe(const std::vector<std::pair<const char16_t*, const char16_t*>>& keys) {
        WCHAR windows[MAX_PATH] = {};
        GetWindowsDirectoryW(windows, MAX_PATH);
        const std::u16string file = std::u16string(windows) + u"\\Zaddport.ini";
        std::error_code ec;
        fs::create_directories(plat::hostPath(windows), ec);
        for (const auto& [key, value] : keys) ASSERT_TRUE(WritePrivateProfileStringW(u"PortInfo", key, value, file.c_str()));
    }
};

TEST_F(Monitors, TheMakersMonitorIsAddedAndAddsThePortItsFileDescribes) {
    stage("ZantoLpr.so", "ZantoLpr.dll");
    ASSERT_TRUE(add(u"Zanto TCP/IP Port", u"ZantoLpr.dll")) << GetLastError();
    EXPECT_EQ(listed(1), (std::vector<std::u16string>{u"Local Port", u"Standard TCP/IP Port", u"Zanto TCP/IP Port"}));
    EXPECT_EQ(listed(2), (std::vector<std::u16string>{u"Local Port|Windows x64|localspl.dll",
                                                      u"Standard TCP/IP Port|Windows x64|tcpmon.dll",
                                                      u"Zanto TCP/IP Port|Windows x64|ZantoLpr.dll"}));
    EXPECT_FALSE(add(u"zanto tcp/ip port", u"ZantoLpr.dll"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PRINT_MONITOR_ALREADY_INSTALLED));

    describe({{u"PortName", u"_PCL_PRN7"}, {u"IpAddr", u"PRN 7"}, {u"Protocal", u"9100"}, {u"PortType", u"3"},
              {u"LprQueueName", u"raw"}, {u"EnableBidi", u"1"}});
    EXPECT_TRUE(AddPortW(nullptr, nullptr, const_cast<LPWSTR>(u"Zanto TCP/IP Port")));
    const auto made = port(u"_PCL_PRN7");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->monitor, u"Zanto TCP/IP Port");
    EXPECT_EQ(recordedCalls(), (std::vector<std::u16string>{u"InitializePrintMonitor2", u"AddPort _PCL_PRN7"}));
}

TEST_F(Monitors, ADescriptionMissingAKeyAddsNoPort) {
    stage("ZantoLpr.so", "ZantoLpr.dll");
    ASSERT_TRUE(add(u"Zanto TCP/IP Port", u"ZantoLpr.dll"));
    describe({{u"PortName", u"_PCL_10.1.2.3"}, {u"IpAddr", u"10.1.2.3"}, {u"Protocal", u"9100"}, {u"PortType", u"3"},
              {u"LprQueueName", u"raw"}});
    EXPECT_FALSE(AddPortW(nullptr, nullptr, const_cast<LPWSTR>(u"Zanto TCP/IP Port")));
    EXPECT_FALSE(port(u"_PCL_10.1.2.3"));
    EXPECT_EQ(recordedCalls().back(), u"AddPort refused");
}

TEST_F(Monitors, ModulesThatAreNoMonitorAreNotAdded) {
    stage("portmonitor_test_nomonitor.so", "NotAMonitor.dll");
    EXPECT_FALSE(add(u"Not A Monitor", u"NotAMonitor.dll"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
    EXPECT_FALSE(add(u"Missing Monitor", u"Missing.dll"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(listed(1), (std::vector<std::u16string>{u"Local Port", u"Standard TCP/IP Port"}));
    EXPECT_FALSE(AddPortW(nullptr, nullptr, const_cast<LPWSTR>(u"Not A Monitor")));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINT_MONITOR));
    // Only an administrator adds monitors.
    stage("ZantoLpr.so", "ZantoLpr.dll");
    setenv("M714E_ADMIN", "0", 1);
    EXPECT_FALSE(add(u"Zanto TCP/IP Port", u"ZantoLpr.dll"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
}

}  // namespace
