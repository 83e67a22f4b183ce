// The status monitor's link: its values under "Printer Bidi\" (written once, the address and
// community refreshed every time), the user-mode driver value, and the monitor's start with the
// printer's name as one argument.
#include "ps_setup.h"

#include <shellapi.h>
#include <winuser.h>
#include <winspool.h>

#include <cstdio>
#include <cstring>

#include "ps_core.h"
#include "ps_model.h"
#include "ps_pdvalue.h"
#include "ps_strings.h"

namespace {

constexpr char kPsSource[] = "src\\ui\\bidilink";
// bidiwatch's switch for a start a person asked for, which leaves the reference counter alone.
constexpr WCHAR kOnRequestSwitch[] = {' ', '-', 'u', 0};

void copyText(PrinterDataValue* values, const WCHAR* from, const WCHAR* to) {
    WCHAR text[32] = {};
    if (!values->GetText(from, text, sizeof text, kPdPrinter)) text[0] = 0;
    (void)values->SetText(to, text, kPdUser);
}

}  // namespace

void SetupStatusMonitorValues(WORD printerType, PrinterDataValue* values) {
    if (!values || !values->HasCapability(kCapStatusMonitor)) return;
    copyText(values, WTEXT("OEMNetAddress"), WTEXT("Printer Bidi\\DeviceAddress"));
    copyText(values, WTEXT("OEMCommunityName"), WTEXT("Printer Bidi\\SNMPCNString"));
    WCHAR existing[256] = {};
    if (values->GetText(WTEXT("Printer Bidi\\DataFileName"), existing, sizeof existing, kPdUser) && existing[0]) return;
    const HMODULE self = GetModuleHandleOfCore();
    WCHAR dataFile[MAX_PATH] = {}, model[MAX_PATH] = {}, help[MAX_PATH + 16] = {};
    (void)LoadStringW(self, kPsStrBidiDataFile, dataFile, MAX_PATH);
    (void)LoadStringW(self, kPsStrModelBase, model, MAX_PATH);
    (void)values->SetDword(WTEXT("Printer Bidi\\BidiLink"), 0, kPdUser);
    (void)values->SetText(WTEXT("Printer Bidi\\DataFileName"), dataFile, kPdUser);
    char modelA[MAX_PATH] = {}, helpA[MAX_PATH + 16] = {};
    (void)WideToAnsi(modelA, model, MAX_PATH, CP_ACP);
    std::snprintf(helpA, sizeof helpA, "%s%s,%d", modelA, ".hlp", 1000);
    (void)AnsiToWide(help, helpA, MAX_PATH + 16, CP_ACP);
    (void)values->SetText(WTEXT("Printer Bidi\\HelpFileID"), help, kPdUser);
    (void)values->SetDword(WTEXT("Printer Bidi\\PollingInterval"), 10, kPdUser);
    OupmAdcParameters adc{};
    adc.size = sizeof adc;
    WCHAR library[256] = {};
    if (CallModelFunction(OUPF_FUNCID_GETADCPARAMETERS, printerType, 0, reinterpret_cast<ULONG_PTR>(&adc)) && adc.libraryName)
        (void)AnsiToWide(library, adc.libraryName, 256, CP_ACP);
    (void)values->SetText(WTEXT("Printer Bidi\\TidewellFileName"), library, kPdUser);
    (void)values->SetDword(WTEXT("Printer Bidi\\ReferenceCounter"), 0, kPdUser);
}

void QuoteArgument(const WCHAR* text, WCHAR* out, DWORD chars) {
    // The command-line rules: a quote is escaped with a backslash, and backslashes before a quote
    // (or before the closing one) are doubled.
    DWORD n = 0;
    auto put = [&](WCHAR c) {
        if (n + 1 < chars) out[n++] = c;
    };
    put('"');
    for (const WCHAR* p = text; *p; ++p) {
        DWORD slashes = 0;
        while (*p == '\\') {
            ++slashes;
            ++p;
        }
        if (!*p) {
            for (DWORD i = 0; i < 2 * slashes; ++i) put('\\');
            break;
        }
        if (*p == '"') {
            for (DWORD i = 0; i < 2 * slashes + 1; ++i) put('\\');
        } else {
            for (DWORD i = 0; i < slashes; ++i) put('\\');
        }
        put(*p);
    }
    put('"');
    out[n < chars ? n : chars - 1] = 0;
}

BOOL StartStatusMonitor(HWND owner, PrinterDataValue* values, const WCHAR* printerName, BOOL onRequest) {
    if (!values || !printerName || !values->HasCapability(kCapStatusMonitor) ||
        !values->IsFunctionEnabled(kEnableStatusLink, 1, kPdPrinter))
        return FALSE;
    WCHAR program[MAX_PATH] = {}, name[MAX_PATH] = {};
    if (!GetModuleDirectoryW(program, MAX_PATH) ||
        LoadStringW(GetModuleHandleOfCore(), kPsStrStatusMonitor, name, MAX_PATH) <= 0 ||
        wcslen(program) + wcslen(name) + 1 >= MAX_PATH)
        return FALSE;
    // The folder ends with its backslash already.
    wcscat(program, name);
    WCHAR parameters[2 * MAX_PATH + 8] = {};
    QuoteArgument(printerName, parameters, 2 * MAX_PATH);
    if (onRequest) {
        wcscat(parameters, kOnRequestSwitch);
    } else {
        DWORD counter = 0;
        (void)values->GetDword(WTEXT("Printer Bidi\\ReferenceCounter"), &counter, kPdUser);
        (void)values->SetDword(WTEXT("Printer Bidi\\ReferenceCounter"), counter + 1, kPdUser);
    }
    const HINSTANCE rc = ShellExecuteW(owner, nullptr, program, parameters, nullptr, SW_SHOW);
    if (reinterpret_cast<INT_PTR>(rc) > 32) return TRUE;
    PS_LOG(kPsLogError, "Cannot start the status monitor [err = %d].", int(reinterpret_cast<INT_PTR>(rc)));
    return FALSE;
}
