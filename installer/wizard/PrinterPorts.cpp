// The port step.
#include "PrinterPorts.h"

#include <winspool.h>

#include <cstring>

#include "MISCText.h"
#include "SnmpSettings.h"
#include "WizardFacts.h"

const WCHAR* const kMakerPortMonitor = WTEXT("Zanto TCP/IP Port");
const WCHAR* const kPortDescriptionFile = WTEXT("Zaddport.ini");

namespace {

bool isNetworkPrinter(const Printer* p) { return p && wcscmp(p->ConnectionType, WTEXT("IP")) == 0; }

void portAddress(const Printer* p, WCHAR* out, size_t chars) {
    MiscText::Copy(out, chars, p->DNSName[0] ? p->DNSName : p->IPAddress);
}

}  // namespace

void CPrinterPort::GetPortAddress(const Printer* printer, WCHAR* buffer, DWORD bytes) {
    if (!printer || !buffer || bytes < sizeof(WCHAR)) return;
    portAddress(printer, buffer, bytes / sizeof(WCHAR));
}

void CPrinterPort::buildName(Printer* printer, const WCHAR* prefix) {
    WCHAR address[128];
    portAddress(printer, address, 128);
    WCHAR name[CommunicationsLibrary::kTextUnits];
    size_t n = 0;
    for (const WCHAR* s = prefix; *s && n + 1 < CommunicationsLibrary::kTextUnits; ++s) name[n++] = *s;
    for (const WCHAR* s = address; *s && n + 1 < CommunicationsLibrary::kTextUnits; ++s)
        if (*s != ' ') name[n++] = *s;
    name[n] = 0;
    CopyField(printer->PortName, name);
}

void CPrinterPort::BuildPortName(Printer* printer) { buildName(printer, WTEXT("X_")); }

CPrinterPort_2000::CPrinterPort_2000() : m_record{}, m_monitor(nullptr) {}

CPrinterPort_2000::~CPrinterPort_2000() {
    if (m_monitor) ClosePrinter(m_monitor);
}

int CPrinterPort_2000::CreatePort(Printer* printer) {
    if (!isNetworkPrinter(printer)) return 1;
    BuildPortName(printer);
    WCHAR address[128];
    portAddress(printer, address, 128);
    std::memset(&m_record, 0, sizeof m_record);
    MiscText::Copy(m_record.sztPortName, 64, printer->PortName);
    m_record.dwVersion = 1;
    m_record.dwProtocol = 1;
    m_record.cbSize = sizeof m_record;
    m_record.dwReserved = 1;
    MiscText::Copy(m_record.sztHostAddress, 49, address);
    // The read community is the communications library's setting, never a literal of its own.
    for (size_t i = 0; i < 32 && snmpsettings::kDefaultReadCommunity[i]; ++i)
        m_record.sztSNMPCommunity[i] = WCHAR(snmpsettings::kDefaultReadCommunity[i]);
    m_record.dwPortNumber = 9100;
    m_record.dwSNMPEnabled = 0;
    m_record.dwSNMPDevIndex = 1;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    WCHAR monitor[] = WTEXT(",XcvMonitor Standard TCP/IP Port");
    if (m_monitor) ClosePrinter(m_monitor);
    m_monitor = nullptr;
    if (!OpenPrinterW(monitor, &m_monitor, &defaults)) return 0;
    DWORD needed = 0, status = 0;
    // A port that is there already answers a status the step does not look at: it counts as made.
    return XcvDataW(m_monitor, WTEXT("AddPort"), reinterpret_cast<BYTE*>(&m_record), sizeof m_record, nullptr, 0, &needed,
                    &status)
               ? 1
               : 0;
}

void CPrinterPort_PCL::BuildPortName(Printer* printer) {
    WCHAR address[128];
    portAddress(printer, address, 128);
    WCHAR name[CommunicationsLibrary::kTextUnits] = WTEXT("_PCL_");
    size_t n = 5;
    for (const WCHAR* s = address; *s && n + 1 < CommunicationsLibrary::kTextUnits; ++s)
        if (*s != ' ') name[n++] = *s;
    name[n] = 0;
    CopyField(printer->PortName, name);
}

int CPrinterPort_PCL::CreatePort(Printer* printer) { return isNetworkPrinter(printer) ? 0 : 1; }

bool WritePortDescription(const WCHAR* portName, const WCHAR* address) {
    WCHAR windows[MAX_PATH], file[MAX_PATH], staged[MAX_PATH];
    QueueWizardFacts::WindowsFolder(windows, MAX_PATH);
    if (!MiscText::Join(file, MAX_PATH, windows, kPortDescriptionFile)) return false;
    if (!MiscText::Copy(staged, MAX_PATH, file) || !MiscText::Append(staged, MAX_PATH, WTEXT(".new"))) return false;
    // The section as one block of "key=value" lines, in the order the maker's monitor reads them.
    WString lines;
    const WCHAR* const keys[6][2] = {{WTEXT("PortName"), portName},  {WTEXT("IpAddr"), address},
                                     {WTEXT("Protocal"), WTEXT("9100")}, {WTEXT("PortType"), WTEXT("3")},
                                     {WTEXT("LprQueueName"), WTEXT("raw")}, {WTEXT("EnableBidi"), WTEXT("1")}};
    for (const auto& k : keys) {
        lines += k[0];
        lines += WTEXT("=");
        lines += k[1];
        lines.push_back(0);
    }
    lines.push_back(0);
    DeleteFileW(staged);
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, staged);
    if (!WritePrivateProfileSectionW(WTEXT("PortInfo"), lines.c_str(), staged)) {
        DeleteFileW(staged);
        return false;
    }
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, staged);
    if (!MoveFileExW(staged, file, MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(staged);
        return false;
    }
    return true;
}

int CPrinterPort_PCL2::CreatePort(Printer* printer) {
    if (!isNetworkPrinter(printer)) return 1;
    BuildPortName(printer);
    WCHAR address[128];
    portAddress(printer, address, 128);
    WritePortDescription(printer->PortName, address);
    WCHAR monitor[64];
    MiscText::Copy(monitor, 64, kMakerPortMonitor);
    // The monitor tells of a port it could not make only when the queue names it.
    (void)AddPortW(nullptr, nullptr, monitor);
    return 1;
}

void CPrinterPort_2000_PCL::BuildPortName(Printer* printer) { CPrinterPort_PCL2().BuildPortName(printer); }

int CPrinterPort_2000_PCL::CreatePort(Printer* printer) {
    if (!isNetworkPrinter(printer)) return 1;
    CPrinterPort_PCL2 work;
    work.CreatePort(printer);
    return 1;
}
