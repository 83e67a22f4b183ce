// The printer set-up on the spooler's events: the model's values stored once for a new queue
// (refreshed on an upgrade), the user's entry removed with a queue or a connection.
#include "ps_setup.h"

#include <winddiui.h>
#include <winspool.h>

#include <cstring>

#include "ps_core.h"
#include "ps_model.h"
#include "ps_pdvalue.h"
#include "ps_printer_type.h"
#include "ps_strings.h"

namespace {

constexpr char kPsSource[] = "src\\ui\\oumplugi";
// Only the marker's presence counts.
constexpr WCHAR kSetupDoneText[] = WTEXT("1");

BOOL hasSetupMarker(const WCHAR* name) {
    PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<WCHAR*>(name), &printer, &use)) return FALSE;
    DWORD type = 0, needed = 0;
    WCHAR text[16] = {};
    const DWORD rc = GetPrinterDataW(printer, const_cast<WCHAR*>(kSetupDoneName), &type, reinterpret_cast<BYTE*>(text),
                                     sizeof text, &needed);
    ClosePrinter(printer);
    return rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA;
}

HANDLE openAll(const WCHAR* name) {
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    return OpenPrinterW(const_cast<WCHAR*>(name), &printer, &all) ? printer : nullptr;
}

}  // namespace

BOOL SetUserModeDriverValue(HANDLE printer, const WCHAR* text) {
    if (!text) return FALSE;
    return SetPrinterDataW(printer, const_cast<WCHAR*>(WTEXT("SPLUserModePrinterDriver")), REG_SZ,
                           reinterpret_cast<BYTE*>(const_cast<WCHAR*>(text)),
                           DWORD((wcslen(text) + 1) * sizeof(WCHAR))) == ERROR_SUCCESS;
}

BOOL SetModelSupportValues(HANDLE printer, WORD type) {
    PrinterDataValue values(printer);
    DWORD capability = 0;
    (void)CallModelFunction(OUPF_FUNCID_GETCAPABILITY, type, 0, reinterpret_cast<ULONG_PTR>(&capability));
    (void)values.SetCapabilityBits(capability);
    (void)values.SetDword(WTEXT("SupportJobOwnerTool"), values.HasCapability(kCapAccountTool) ? 1 : 0, kPdPrinter);
    WORD jcl = 0;
    if (!CallModelFunction(OUPF_FUNCID_GETSUPPORTTYPE_JCL, type, 0, reinterpret_cast<ULONG_PTR>(&jcl))) {
        DebugPrintf(kPsLogError, kPsSource, 1602, nullptr, "Not support OUPF_FUNCID_GETSUPPORTTYPE_JCL. wPrnType=[%d]", int(type));
        jcl = 1;
    }
    if (!values.SetSupportType(0, jcl)) return FALSE;
    WORD archivon = 0;
    if (!CallModelFunction(OUPF_FUNCID_GETSUPPORTTYPE_ARCHIVON, type, 0, reinterpret_cast<ULONG_PTR>(&archivon))) {
        DebugPrintf(kPsLogError, kPsSource, 1618, nullptr, "Not support OUPF_FUNCID_GETSUPPORTTYPE_ARCHIVON. wPrnType=[%d]",
                    int(type));
        DWORD server = 0;
        if (!CallModelFunction(OUPF_FUNCID_ISSUPPORTDHFUNC, type, 0, reinterpret_cast<ULONG_PTR>(&server))) {
            DebugPrintf(kPsLogError, kPsSource, 1626, nullptr, "Not support OUPF_FUNCID_ISSUPPORTDHFUNC. wPrnType=[%d]", int(type));
            return FALSE;
        }
        archivon = server ? 1 : 0;
    }
    if (!values.SetSupportType(1, archivon)) return FALSE;
    WORD secure = 0;
    if (!CallModelFunction(OUPF_FUNCID_GETSUPPORTTYPE_SECUREPRINT, type, 0, reinterpret_cast<ULONG_PTR>(&secure))) {
        DebugPrintf(kPsLogError, kPsSource, 1648, nullptr, "Not support OUPF_FUNCID_GETSUPPORTTYPE_SECUREPRINT. wPrnType=[%d]",
                    int(type));
        secure = 0;
    }
    return values.SetSupportType(2, secure);
}

BOOL InitializePrinterData(HANDLE printer, BOOL firstTime) {
    PrinterDataValue values(printer);
    WCHAR driver[MAX_PATH] = {};
    if (LoadStringW(GetModuleHandleOfCore(), kPsStrUserModeDriver, driver, MAX_PATH) > 0)
        (void)SetUserModeDriverValue(printer, driver);
    WORD type = 0;
    if (!GetPrinterType(printer, &type)) return FALSE;
    GUID id{};
    (void)EnsurePrinterId(printer, &id);
    if (firstTime &&
        !values.Write(kSetupDoneName, REG_SZ, kSetupDoneText, sizeof kSetupDoneText, kPdPrinter))
        return FALSE;
    if (!SetModelSupportValues(printer, type)) return FALSE;
    if (firstTime) {
        WCHAR path[MAX_PATH] = {}, idText[64] = {};
        if (UserEntriesKey(path, MAX_PATH) && values.GetText(WTEXT("OEMPrinterID"), idText, sizeof idText, kPdPrinter) &&
            wcslen(path) + 1 + wcslen(idText) < MAX_PATH) {
            wcscat(path, WTEXT("\\"));
            wcscat(path, idText);
            (void)values.SetText(WTEXT("UserEntrySubPath"), path, kPdPrinter);
        }
        (void)values.SetText(WTEXT("OEMCommunityName"), WTEXT(""), kPdPrinter);
        (void)values.SetNetAddress(WTEXT(""));
        if (values.HasCapability(kCapPortProtocol)) {
            if (PRINTER_INFO_2W* info = GetPrinterInfo2(printer)) {
                if (info->pPortName) (void)UpdatePortProtocol(printer, info->pPortName);
                FreePrinterInfo2(info);
            }
        }
    }
    // The status monitor's own values, then the monitor itself for this printer.
    SetupStatusMonitorValues(type, &values);
    if (PRINTER_INFO_2W* info = GetPrinterInfo2(printer)) {
        if (info->pPrinterName) (void)StartStatusMonitor(nullptr, &values, info->pPrinterName, FALSE);
        FreePrinterInfo2(info);
    }
    return TRUE;
}

BOOL HandlePrinterEvent(const WCHAR* name, INT event, DWORD, LPARAM) {
    if (!name) return FALSE;
    switch (event) {
    case PRINTER_EVENT_DELETE_CONNECTION:
    case PRINTER_EVENT_DELETE:
        if (HANDLE printer = openAll(name)) {
            (void)DeleteUserEntry(printer);
            ClosePrinter(printer);
        }
        return TRUE;
    case PRINTER_EVENT_INITIALIZE: {
        if (hasSetupMarker(name)) return TRUE;
        HANDLE printer = openAll(name);
        if (!printer) return FALSE;
        const BOOL done = InitializePrinterData(printer, TRUE);
        ClosePrinter(printer);
        (void)DeleteUserEntry(nullptr);
        return done;
    }
    default:
        return TRUE;
    }
}
