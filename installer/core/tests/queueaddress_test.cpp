// The address behind a queue's port (Internet printer port names, the monitors' port keys when
// no monitor answers), the device-mode merge cache, the job identification key and the
// print-to-file test.
#include <gtest/gtest.h>

#include <windows.h>
#include <winspool.h>

#include <filesystem>

#include "PrintJob.h"
#include "Printer.h"
#include "RegistryKey.h"
#include "User.h"
#include "ZantoException.h"
#include "win/plat.h"

namespace {

WString text(const CXString& s) { return WString(static_cast<const WCHAR*>(s), size_t(s.GetLength())); }

// A queue on the port given, with a driver of its own, deleted with the case.
class PortQueue {
public:
    PortQueue(const WCHAR* name, const WCHAR* port) {
        DRIVER_INFO_3W driver{};
        driver.cVersion = 3;
        driver.pName = const_cast<LPWSTR>(WTEXT("Port Test Driver"));
        driver.pEnvironment = const_cast<LPWSTR>(WTEXT("Windows x64"));
        driver.pDriverPath = const_cast<LPWSTR>(WTEXT("C:\\setup\\drvrender.dll"));
        driver.pDataFile = const_cast<LPWSTR>(WTEXT("C:\\setup\\M714E.DDD"));
        driver.pConfigFile = const_cast<LPWSTR>(WTEXT("drvui.dll"));
        driver.pDefaultDataType = const_cast<LPWSTR>(WTEXT("RAW"));
        EXPECT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver))) << GetLastError();
        PRINTER_INFO_2W info{};
        info.pPrinterName = const_cast<LPWSTR>(name);
        info.pPortName = const_cast<LPWSTR>(port);
        info.pDriverName = driver.pName;
        m_handle = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
        EXPECT_NE(m_handle, nullptr) << GetLastError();
    }
    ~PortQueue() {
        if (!m_handle) return;
        DeletePrinter(m_handle);
        ClosePrinter(m_handle);
    }
    HANDLE handle() const { return m_handle; }

private:
    HANDLE m_handle = nullptr;
};

TEST(QueueAddress, InternetPrinterPortNamesCarryTheAddress) {
    struct Case {
        const WCHAR* port;
        const WCHAR* address;  // null: none found
    } cases[] = {
        {WTEXT("http://192.168.3.9/ipp/port1"), WTEXT("192.168.3.9")},
        {WTEXT("http://printhost\\ipp\\queue"), WTEXT("printhost")},
        {WTEXT("http://office.printer/ipp/lp"), WTEXT("office.printer")},
        {WTEXT("http://office.printer"), WTEXT("office.printer")},
        {WTEXT("http://printhost/queue"), nullptr},
        {WTEXT("LPT1:"), nullptr},
    };
    for (const Case& c : cases) {
        PortQueue queue(WTEXT("Address Queue"), c.port);
        Printer printer;
        CXString address(WTEXT("left over"));
        EXPECT_EQ(printer.GetPrinterIPOrHost(queue.handle(), address), c.address != nullptr) << text(CXString(c.port)).size();
        EXPECT_EQ(text(address), WString(c.address ? c.address : WTEXT(""))) << text(CXString(c.port)).size();
    }
}

TEST(QueueAddress, TheTcpMonitorIsAskedForTheHostNameFirst) {
    RegistryKey machine(HKEY_LOCAL_MACHINE, false);
    const CXString path(WTEXT("SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\IP_10.1.2.4"));
    {
        // What the monitor keeps of a port it configured, the protocol (raw) among it.
        RegistryKey key = RegistryKey::CreateRegistryKey(machine, path, KEY_WRITE);
        key.SetLongValue(WTEXT("Protocol"), 1);
        key.SetStringValue(WTEXT("HostName"), WTEXT("npi-lobby"));
        key.SetStringValue(WTEXT("IPAddress"), WTEXT("10.1.2.4"));
    }
    PortQueue queue(WTEXT("Monitor Queue"), WTEXT("IP_10.1.2.4"));
    Printer printer;
    CXString address;
    ASSERT_TRUE(printer.GetPrinterIPOrHost(queue.handle(), address));
    EXPECT_EQ(text(address), WString(WTEXT("npi-lobby")));
    {
        RegistryKey key = RegistryKey::CreateRegistryKey(machine, path, KEY_WRITE);
        (void)key.DeleteValue(WTEXT("HostName"));
    }
    ASSERT_TRUE(printer.GetPrinterIPOrHost(WTEXT("Monitor Queue"), address));
    EXPECT_EQ(text(address), WString(WTEXT("10.1.2.4"))) << "then the address";
    (void)machine.DeleteKeyAndSubkeys(path);
}

// A key the monitor did not configure (no protocol): the monitor answers neither value.
TEST(QueueAddress, AStandardTcpIpPortIsAnsweredFromItsKeyIPAddressFirst) {
    const WCHAR* const port = WTEXT("IP_10.1.2.3");
    RegistryKey machine(HKEY_LOCAL_MACHINE, false);
    {
        RegistryKey key = RegistryKey::CreateRegistryKey(
            machine, WTEXT("SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\IP_10.1.2.3"),
            KEY_WRITE);
        key.SetStringValue(WTEXT("HostName"), WTEXT("npi-office"));
        key.SetStringValue(WTEXT("IPAddress"), WTEXT("10.1.2.3"));
    }
    PortQueue queue(WTEXT("Tcp Queue"), port);
    Printer printer;
    CXString address;
    ASSERT_TRUE(printer.GetPrinterIPOrHost(queue.handle(), address));
    EXPECT_EQ(text(address), WString(WTEXT("10.1.2.3")));
    {
        RegistryKey key = RegistryKey::CreateRegistryKey(
            machine, WTEXT("SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\IP_10.1.2.3"),
            KEY_WRITE);
        (void)key.DeleteValue(WTEXT("IPAddress"));
    }
    ASSERT_TRUE(printer.GetPrinterIPOrHost(WTEXT("Tcp Queue"), address));
    EXPECT_EQ(text(address), WString(WTEXT("npi-office"))) << "then the host name";
    (void)machine.DeleteKeyAndSubkeys(
        WTEXT("SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\IP_10.1.2.3"));
}

TEST(QueueAddress, TheMergeCacheIsClearedWithOrWithoutEntries) {
    PortQueue queue(WTEXT("Merge Queue"), WTEXT("LPT1:"));
    Printer printer(queue.handle());
    EXPECT_TRUE(printer.ClearDevmodeMergeCache()) << "no Entries to delete";
    const CXString path = User::GetUserBasePathFromRegistry(true) + WTEXT("Merge Queue\\MergedDms\\Entries\\One");
    RegistryKey user(HKEY_CURRENT_USER, false);
    { RegistryKey made = RegistryKey::CreateRegistryKey(user, path, KEY_WRITE); }
    EXPECT_TRUE(printer.ClearDevmodeMergeCache());
    HKEY left = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &left), ERROR_SUCCESS);
}

TEST(PrintJobs, TheIdentificationKeyAndAJobsRecord) {
    PortQueue queue(WTEXT("Job Queue"), WTEXT("LPT1:"));
    DOC_INFO_1W doc{};
    doc.pDocName = const_cast<LPWSTR>(WTEXT("Report"));
    const DWORD job = StartDocPrinterW(queue.handle(), 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(job, 0u);
    PrintJob record(queue.handle(), job, 1);
    ASSERT_NE(record.GetJobInfoPtr(), nullptr);
    EXPECT_EQ(WString(reinterpret_cast<const JOB_INFO_1W*>(record.GetJobInfoPtr())->pDocument), WString(WTEXT("Report")));

    PrintJob keys;
    CXString name(WTEXT("Anna"));
    const CXString key = keys.GetLumoraPrintJobIDkey(queue.handle(), job, name);
    ASSERT_EQ(key.GetLength(), 48);
    EXPECT_EQ(text(key.Left(40)), WString(WTEXT("8Anna")) + WString(35, WCHAR(' ')));
    CXString longName(WString(45, WCHAR('x')).c_str());
    const CXString unread = keys.GetLumoraPrintJobIDkey(queue.handle(), job + 100, longName);
    EXPECT_EQ(text(unread), WString(WTEXT("8")) + WString(39, WCHAR('x'))) << "no record: the cut name part alone";
    EXPECT_TRUE(EndDocPrinter(queue.handle()));
    EXPECT_EQ(PrintJob().GetJobInfo(queue.handle(), job + 100, 1), nullptr);
}

TEST(Spooler, PrintToFileCases) {
    PortQueue queue(WTEXT("File Queue"), WTEXT("C:\\out\\port.prn"));
    Spooler spooler;
    struct Case {
        const WCHAR* path;
        bool toFile;
    } cases[] = {
        {WTEXT(""), false},
        {WTEXT("c:\\OUT\\PORT.PRN"), false},  // the queue's own port
        {WTEXT("C:\\no\\such\\folder\\x.prn"), false},
        {WTEXT("C:\\job.prn"), true},
    };
    for (const Case& c : cases) EXPECT_EQ(spooler.IsPrintToFile(queue.handle(), c.path), c.toFile) << text(CXString(c.path)).size();
    EXPECT_TRUE(std::filesystem::exists(plat::hostPath(u"C:\\job.prn"))) << "made, empty";
    EXPECT_THROW(spooler.GetCapabilities(), ExceptionSpoolerFailure);
}

}  // namespace
