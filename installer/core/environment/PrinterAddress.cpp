// Printer: the address behind a queue's port and the user's device-mode merge cache.
#include "Printer.h"

#include "AttributeBytesIndexedList.h"
#include "OperatingSystem.h"
#include "PersistentAttributes.h"
#include "RegistryKey.h"
#include "User.h"
#include "ZantoException.h"
#include "ZantoUtilities.h"

namespace {

const int kAddressRoom = 261;
const DWORD kXcvOutputBytes = 520;
const WCHAR* const kMonitorsPath = WTEXT("SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors");
const WCHAR* const kClusterResources = WTEXT("Cluster\\Resources\\");
const WCHAR* const kMonitorPortKeys[] = {WTEXT("Standard TCP/IP Port\\Ports"), WTEXT("LPR Port\\Ports"),
                                         WTEXT("Zanto TCP/IP Port\\Port Names")};
const WCHAR* const kPortValues[] = {WTEXT("IPAddress"), WTEXT("HostName"), WTEXT("Server Name"), WTEXT("DeviceIP")};
const DWORD kHostAddressFeature = 0x101;
const int kMergeCacheTries = 10;
const DWORD kMergeCacheRetryMs = 100;

using XcvDataFunction = BOOL(WINAPI*)(HANDLE, PCWSTR, PBYTE, DWORD, PBYTE, DWORD, PDWORD, PDWORD);

// The address an Internet printer's port name carries, or empty.
CXString fromInternetPort(const CXString& port) {
    const int scheme = 7;  // "http://"
    if (port.Find(WTEXT("http://")) < 0) return CXString();
    if (port.Find(WTEXT(".printer")) >= 0) {
        if (port.GetLength() <= scheme) return CXString();
        CXString rest = port.Mid(scheme);
        const int ipp = rest.Find(WTEXT("/ipp"));
        return ipp >= 0 ? rest.Left(ipp) : rest;
    }
    if (port.Find(WTEXT("ipp")) < 0) return CXString();
    int end = port.Find(WTEXT("\\ipp"));
    if (end < 0) end = port.Find(WTEXT("/ipp"));
    if (end < 0) return CXString();
    const CXString kept = port.Left(end);
    return kept.GetLength() > scheme ? kept.Mid(scheme) : CXString();
}

}  // namespace

bool Printer::GetIPOrHostNameFromTcpMon(HANDLE printer, CXString& address) {
    try {
        Printer record;
        const auto* two = reinterpret_cast<const PRINTER_INFO_2W*>(record.GetPrinterInfo(printer, 2));
        if (two == nullptr || two->pPortName == nullptr) return false;
        const CXString server(two->pServerName);
        const CXString monitor = server.IsEmpty()
                                     ? ZantoUtilities::formatString(WTEXT(",XcvPort %s"), two->pPortName)
                                     : ZantoUtilities::formatString(WTEXT("%s\\,XcvPort %s"),
                                                                    static_cast<const WCHAR*>(server), two->pPortName);
        OperatingSystem loader;
        HMODULE spooler = loader.LoadModule(WTEXT("winspool.drv"), false);
        auto xcvData = spooler != nullptr ? reinterpret_cast<XcvDataFunction>(
                                                reinterpret_cast<void*>(GetProcAddress(spooler, "XcvDataW")))
                                          : nullptr;
        if (xcvData == nullptr) return false;
        Printer port;
        HANDLE xcv = port.CreateHandle(monitor);
        for (const WCHAR* asked : {WTEXT("HostName"), WTEXT("IPAddress")}) {
            WCHAR* out = address.GetBuffer(kAddressRoom);
            DWORD needed = 0, status = 1;
            out[0] = 0;
            const BOOL called = xcvData(xcv, asked, nullptr, 0, reinterpret_cast<PBYTE>(out), kXcvOutputBytes, &needed, &status);
            address.ReleaseBuffer();
            if (called && status == 0 && !address.IsEmpty()) return true;
        }
        address.Empty();
        return false;
    } catch (const ExceptionPrinterFailure&) {
        return false;
    } catch (const ExceptionOperatingSystemFailure&) {
        return false;
    }
}

bool Printer::GetMonitorsSubKeyPath(HKEY root, HINSTANCE module, CXString& path) {
    path.Empty();
    if (root == nullptr) return false;
    try {
        RegistryKey base(root, false);
        if (RegistryKey::OpenRegistryKey(base, kMonitorsPath, READ_CONTROL)) {
            path = kMonitorsPath;
            return true;
        }
        if (module == nullptr || !RegistryKey::OpenRegistryKey(base, kClusterResources, KEY_READ)) return false;
        const CXString file = OperatingSystem().GetNameOfModule(module, true);
        const int drivers = file.Find(WTEXT("\\Drivers\\"));
        if (drivers < 0) return false;
        CXString resource = file.Mid(drivers + 9);
        const int slash = resource.Find(WCHAR('\\'));
        if (slash < 0) return false;
        resource = resource.Left(slash);
        const CXString candidate = CXString(kClusterResources) + resource + WTEXT("\\Parameters\\Monitors\\");
        if (!RegistryKey::OpenRegistryKey(base, candidate, KEY_READ)) return false;
        path = candidate;
        return true;
    } catch (const ExceptionOperatingSystemFailure&) {
        return false;
    } catch (const ExceptionRegistryRequest&) {
        return false;
    }
}

bool Printer::GetPrinterIPOrHost(HANDLE printer, HINSTANCE module, CXString& address) {
    address.Empty();
    if (GetIPOrHostNameFromTcpMon(printer, address)) return true;
    const auto* two = reinterpret_cast<const PRINTER_INFO_2W*>(GetPrinterInfo(printer, 2));
    if (two == nullptr) return false;
    const CXString port(two->pPortName);
    CXString server(two->pServerName);
    CXString answer = fromInternetPort(port);
    if (answer.IsEmpty()) {
        if (server.Find(WTEXT("\\\\CSR|")) >= 0) server = CXString(WTEXT("\\\\")) + server.Mid(6);
        HKEY machine = HKEY_LOCAL_MACHINE;
        bool connected = false;
        if (!server.IsEmpty()) {
            if (RegConnectRegistryW(server, HKEY_LOCAL_MACHINE, &machine) != ERROR_SUCCESS) return false;
            connected = true;
        }
        CXString monitors;
        if (GetMonitorsSubKeyPath(machine, module, monitors)) {
            RegistryKey root(machine, false);
            for (const WCHAR* monitor : kMonitorPortKeys) {
                if (!answer.IsEmpty()) break;
                try {
                    const CXString keyPath = ZantoUtilities::formatString(
                        WTEXT("%s\\%s\\%s"), static_cast<const WCHAR*>(monitors), monitor, static_cast<const WCHAR*>(port));
                    std::unique_ptr<RegistryKey> key = RegistryKey::OpenRegistryKey(root, keyPath, KEY_READ);
                    if (!key) continue;
                    for (const WCHAR* value : kPortValues) {
                        try {
                            answer = key->GetStringValue(value, CXString());
                        } catch (const ExceptionRegistryRequest&) {
                            answer.Empty();
                        }
                        if (!answer.IsEmpty()) break;
                    }
                } catch (const ExceptionRegistryRequest&) {
                }
            }
        }
        if (connected) (void)RegCloseKey(machine);
    }
    if (answer.IsEmpty() && IsRemotePrinterConnection(printer)) {
        ByteBuffer settings;
        if (GetPrinterDataW(printer, WTEXT("ZtoDeviceSettings"), settings) && !settings.empty()) {
            // The driver's device settings: the document-properties name space names the host.
            const PersistentAttributes store(settings, false, nullptr);
            const AttributeBytesRawList raw =
                store.GetAttributeBytesListForNameSpace(PersistentAttributes::skoDataModelDocPropNameSpace);
            const AttributeBytesIndexedList features(raw.GetAttributeBytesRawListState());
            answer = features.GetStringValue(AttributeBytesFeatureId(LONG(kHostAddressFeature)));
        }
    }
    if (answer.IsEmpty()) return false;
    address = answer;
    return true;
}

bool Printer::GetPrinterIPOrHost(const WCHAR* name, HINSTANCE module, CXString& address) {
    address.Empty();
    Printer temporary;
    try {
        temporary.CreateHandle(name);
    } catch (const ExceptionPrinterFailure&) {
        return false;
    }
    return temporary.GetPrinterIPOrHost(temporary.GetPrinterHandle(false), module, address);
}

bool Printer::GetPrinterIPOrHost(HINSTANCE module, CXString& address) { return GetPrinterIPOrHost(m_hPrinter, module, address); }
bool Printer::GetPrinterIPOrHost(HANDLE printer, CXString& address) { return GetPrinterIPOrHost(printer, nullptr, address); }
bool Printer::GetPrinterIPOrHost(const WCHAR* name, CXString& address) { return GetPrinterIPOrHost(name, nullptr, address); }
bool Printer::GetPrinterIPOrHost(CXString& address) { return GetPrinterIPOrHost(m_hPrinter, nullptr, address); }

bool Printer::ClearDevmodeMergeCache() {
    CXString name;
    (void)GetPrinterName(m_hPrinter, name);
    const CXString path = User::GetUserBasePathFromRegistry(true) + ZantoUtilities::ConvertPrinterNameToRegistryKey(name) +
                          WTEXT("\\MergedDms");
    for (int attempt = 0; attempt < kMergeCacheTries; ++attempt) {
        try {
            RegistryKey user(HKEY_CURRENT_USER, false);
            RegistryKey merged = RegistryKey::CreateRegistryKey(user, path, KEY_ALL_ACCESS);
            const LONG deleted = merged.DeleteKeyAndSubkeys(WTEXT("Entries"));
            if (deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND) return true;
        } catch (const ZantoException& e) {
            ZantoUtilities::debugDisplayExceptionMessage(
                nullptr, &e, CXString(WTEXT("Printer::ClearDevmodeMergeCache")),
                CXString(WTEXT("Note:  Registry APIs may fail due to contention from other processes. This NOT an error "
                               "or failure and the driver will automatically recover.")));
        }
        Sleep(kMergeCacheRetryMs);
    }
    return false;
}
