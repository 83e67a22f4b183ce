// The queue step.
#include "PrintQueues.h"

#include <winspool.h>

#include <cstdlib>
#include <ctime>
#include <vector>

#include "EnumPrintersEx.h"
#include "MISCText.h"
#include "PnpRegistration.h"
#include "PrinterLists.h"
#include "WizardFacts.h"

namespace {

using GetDefaultFn = BOOL(WINAPI*)(LPWSTR, LPDWORD);
using SetDefaultFn = BOOL(WINAPI*)(LPCWSTR);
constexpr WORD kGetDefaultOrdinal = 203, kSetDefaultOrdinal = 204;

// The spooler's information of a queue at a level, or an empty buffer.
std::vector<BYTE> queueInfo(HANDLE queue, DWORD level) {
    DWORD needed = 0;
    GetPrinterW(queue, level, nullptr, 0, &needed);
    if (needed == 0) return {};
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(queue, level, buffer.data(), needed, &needed)) return {};
    return buffer;
}

bool localPnpConnection(const Printer& p) {
    return wcsstr(p.ConnectionType, WTEXT("LPT")) != nullptr || wcscmp(p.ConnectionType, WTEXT("USB")) == 0;
}

}  // namespace

int CZantoPrinter::ShouldBeDefault() {
    HMODULE spooler = LoadLibraryW(WTEXT("winspool.drv"));
    if (!spooler) return 0;
    int none = 0;
    if (auto get = reinterpret_cast<GetDefaultFn>(
            reinterpret_cast<void*>(GetProcAddress(spooler, reinterpret_cast<LPCSTR>(ULONG_PTR(kGetDefaultOrdinal)))))) {
        WCHAR name[MAX_PATH];
        DWORD chars = MAX_PATH;
        none = !get(name, &chars) && GetLastError() == ERROR_FILE_NOT_FOUND ? 1 : 0;
    }
    FreeLibrary(spooler);
    return none;
}

void CZantoPrinter::makeDefault(const WCHAR* queue) {
    HMODULE spooler = LoadLibraryW(WTEXT("winspool.drv"));
    if (!spooler) return;
    if (auto set = reinterpret_cast<SetDefaultFn>(
            reinterpret_cast<void*>(GetProcAddress(spooler, reinterpret_cast<LPCSTR>(ULONG_PTR(kSetDefaultOrdinal))))))
        (void)set(queue);
    FreeLibrary(spooler);
}

void CZantoPrinter::applyTimeouts(HANDLE queue, const DriverInfo& info) {
    std::vector<BYTE> buffer = queueInfo(queue, 5);
    if (buffer.empty()) return;
    PRINTER_INFO_5W* five = reinterpret_cast<PRINTER_INFO_5W*>(buffer.data());
    if (info.DeviceNotSelectedTimeout != -1) five->DeviceNotSelectedTimeout = DWORD(info.DeviceNotSelectedTimeout) * 1000;
    if (info.TransmissionRetryTimeout != -1) five->TransmissionRetryTimeout = DWORD(info.TransmissionRetryTimeout) * 1000;
    SetPrinterW(queue, 5, buffer.data(), 0);
}

WString MakeShareName(const WCHAR* queueName) {
    WCHAR name[129];
    MiscText::Copy(name, 129, queueName ? queueName : WTEXT(""));
    size_t n = MiscText::Length(name);
    while (n > 0 && name[n - 1] == ' ') name[--n] = 0;
    WString share(name);
    if (const WCHAR* blank = wcschr(name, ' ')) {
        const WCHAR* second = blank;
        while (*second == ' ') ++second;
        if (*second) {
            WString word;
            for (const WCHAR* s = second; *s; ++s) word.push_back(*s);
            // The second word ends at the next blank.
            const size_t end = word.find(' ');
            if (end != WString::npos) word.resize(end);
            if (word.size() >= 12) word.resize(10);
            share.clear();
            for (WCHAR c : word)
                if (c != ' ') share.push_back(c);
        }
    }
    CEnumPrintersEx enumeration;
    CEnumListOfPrinters queues;
    enumeration.FindLocalPrinters(&queues, PRINTER_ENUM_LOCAL, nullptr, KEY_NAME);
    bool taken = false;
    for (size_t i = 0; i < queues.GetSize() && !taken; ++i)
        if (Printer* q = queues.GetItem(i); q && _wcsicmp(q->ShareName, share.c_str()) == 0) taken = true;
    if (taken) {
        if (share.size() >= 9) share.resize(8);
        srand(unsigned(time(nullptr)));
        WCHAR number[16];
        _itow(rand(), number, 10);
        share += number;
        if (share.size() >= 13) share.resize(12);
    }
    return share;
}

int CZantoPrinter_2000::ApplyDeviceMode(HANDLE printer, DEVMODEW* devmode) {
    if (!printer || !devmode) return 0;
    return DocumentPropertiesW(nullptr, printer, nullptr, devmode, devmode, DM_IN_BUFFER | DM_OUT_BUFFER) >= 0 ? 1 : 0;
}

int CZantoPrinter_2000::CreateQueue(Printer* printer, DriverInfo* info) {
    if (!printer || !info) return 0;
    m_printer = printer;
    m_info = *info;
    WString share;
    if (printer->Reserved3) share = MakeShareName(printer->Name);
    if (printer->Reserved1 == 0) printer->Reserved1 = DWORD(ShouldBeDefault());
    WString parameters;
    if (wcscmp(printer->ConnectionType, WTEXT("IP")) == 0) parameters = WString(WTEXT("IP=")) + printer->IPAddress;
    WCHAR processor[] = WTEXT("WinPrint"), dataType[] = WTEXT("RAW");
    PRINTER_INFO_2W two{};
    two.pPrinterName = printer->Name;
    if (printer->Reserved3) {
        CopyField(printer->ShareName, share.c_str());
        two.pShareName = printer->ShareName;
    }
    two.pPortName = printer->PortName;
    two.pDriverName = m_info.DriverName;
    two.pPrintProcessor = processor;
    two.pDatatype = dataType;
    two.pParameters = parameters.empty() ? nullptr : parameters.data();
    two.Attributes = kQueueAttributes | (printer->Reserved3 ? PRINTER_ATTRIBUTE_SHARED : 0) |
                     (printer->Reserved1 ? PRINTER_ATTRIBUTE_DEFAULT : 0);
    two.Priority = 1;
    two.DefaultPriority = 1;
    HANDLE queue = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&two));
    if (!queue) return 0;
    // The driver's default device mode handed back to it, as the queue's first settings.
    const LONG size = DocumentPropertiesW(nullptr, queue, printer->Name, nullptr, nullptr, 0);
    if (size > 0) {
        std::vector<BYTE> devmode(size_t(size), 0);
        if (DocumentPropertiesW(nullptr, queue, printer->Name, reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr,
                                DM_OUT_BUFFER) >= 0)
            ApplyDeviceMode(queue, reinterpret_cast<DEVMODEW*>(devmode.data()));
    }
    applyTimeouts(queue, m_info);
    ClosePrinter(queue);
    if (localPnpConnection(*printer)) {
        m_environment = m_info.Environments.GetItem(QueueWizardFacts::CurrentOsKey());
        if (m_environment) {
            const WString inf = WString(m_environment->DriverFolder) + WTEXT("\\") + m_environment->InfFile;
            CPnPRegistration(*printer, m_info).Register(inf.c_str());
        }
    }
    if (printer->Reserved1) makeDefault(printer->Name);
    return 1;
}

WString CZantoPrinter_2000_PCL::CommandLine(const Printer& printer, const DriverInfo& info) const {
    const EnvironmentForInstall* e = info.Environments.GetItem(WTEXT("WIN2K"));
    if (!e) return WString();
    WString line = WTEXT("/if /u /z ");
    if (printer.Reserved3) line += WTEXT("/Z");
    line += WTEXT("/b");
    using QueueWizardFacts::QuotedArgument;
    const WString inf = WString(e->DriverFolder) + WTEXT("\\") + e->InfFile;
    line += WTEXT(" ") + QuotedArgument(printer.Name);
    line += WTEXT(" /m ") + QuotedArgument(info.DriverName);
    line += WTEXT(" /f ") + QuotedArgument(inf.c_str());
    line += WTEXT(" /r ") + QuotedArgument(printer.PortName);
    if (line.size() > 1023) line.resize(1023);
    return line;
}

int CZantoPrinter_2000_PCL::CreateQueue(Printer* printer, DriverInfo* info) {
    if (!printer || !info) return 0;
    m_printer = printer;
    m_info = *info;
    if (printer->Reserved1 == 0) printer->Reserved1 = DWORD(ShouldBeDefault());
    // The system's own printui, by its full path, never one found beside the program.
    WCHAR system[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH - 13) return 0;
    HMODULE printui = LoadLibraryW((WString(system) + WTEXT("\\printui.dll")).c_str());
    if (!printui) return 0;
    using Entry = DWORD(WINAPI*)(HWND, HINSTANCE, LPCWSTR, UINT);
    Entry entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(printui, "PrintUIEntryW")));
    const WString line = CommandLine(*printer, m_info);
    if (!entry || line.empty() || entry(nullptr, nullptr, line.c_str(), QueueWizardFacts::kShowCommand) != 0) {
        FreeLibrary(printui);
        return 0;
    }
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE queue = nullptr;
    if (OpenPrinterW(printer->Name, &queue, &all)) {
        applyTimeouts(queue, m_info);
        if (printer->Reserved3) {
            std::vector<BYTE> two = queueInfo(queue, 2);
            if (!two.empty()) {
                const PRINTER_INFO_2W* i = reinterpret_cast<const PRINTER_INFO_2W*>(two.data());
                CopyField(printer->ShareName, i->pShareName ? i->pShareName : WTEXT(""));
            }
        }
        ClosePrinter(queue);
    }
    if (printer->Reserved1) makeDefault(printer->Name);
    if (localPnpConnection(*printer)) {
        if (const EnvironmentForInstall* e = m_info.Environments.GetItem(WTEXT("WIN2K"))) {
            const WString inf = WString(e->DriverFolder) + WTEXT("\\") + e->InfFile;
            CPnPRegistration(*printer, m_info).Register(inf.c_str());
        }
    }
    FreeLibrary(printui);
    return 1;
}
