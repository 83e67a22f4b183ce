// libFuzzer entry of the "CV_" values another component writes into a local printer's data,
// read by the installable-options query. The input is a list of values: a byte naming the value
// (0 the tray block, then the options the description's records ask for), a little-endian
// 16-bit length and that many bytes. The M714e printer on a bidirectional USB port, its
// description and a sheet's dialog over it are made once a process
// (scripts/fuzz-run.sh drvui_options_data_fuzz).
#include <windows.h>
#include <winspool.h>
#include <winuser.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "ddd_access.h"
#include "install_options.h"
#include "module_attach.h"
#include "sheet_state.h"
#include "ui_session.h"

namespace {

const WCHAR kPrinter[] = u"M714e Office";
const WCHAR* const kValues[] = {
    u"CV_InputTray",          u"CV_PrinterRomVersionMajor", u"CV_PrinterRomVersionMinor",
    u"CV_PrinterRomVersionBuild", u"CV_MemorySizeInMByte",  u"CV_Scanner",
    u"CV_Copier",             u"CV_FAXUnit",                u"CV_DuplexModule",
};
constexpr size_t kValueCount = sizeof kValues / sizeof kValues[0];

struct Sheet {
    HANDLE printer = nullptr;
    DddHandle* description = nullptr;
    SheetState state{};
    SettingsSet source{};
    UiSession* session = nullptr;
    HWND dialog = nullptr;
};

// The printer, its description and the dialog, made at the first input; null when they cannot be made.
Sheet* sheet() {
    static Sheet* made = []() -> Sheet* {
        namespace fs = std::filesystem;
        const fs::path drivers = fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c/Windows/System32/spool/drivers/x64/3";
        std::error_code ec;
        fs::create_directories(drivers, ec);
        for (const char* name : {"M714E.DDD", "M714ERES.DDD"})
            fs::copy_file(fs::path(M714E_BIN_DIR) / name, drivers / name, fs::copy_options::overwrite_existing, ec);
        DRIVER_INFO_3W d{};
        d.cVersion = 3;
        d.pName = const_cast<LPWSTR>(u"Corvane M714e PCL XL");
        d.pDriverPath = const_cast<LPWSTR>(u"drvrender.dll");
        d.pDataFile = const_cast<LPWSTR>(u"M714E.DDD");
        d.pConfigFile = const_cast<LPWSTR>(u"drvui.dll");
        d.pDependentFiles = const_cast<LPWSTR>(u"M714ERES.DDD\0");
        if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&d))) return nullptr;
        PRINTER_INFO_2W p{};
        p.pPrinterName = const_cast<LPWSTR>(kPrinter);
        p.pPortName = const_cast<LPWSTR>(u"USB001");
        p.pDriverName = d.pName;
        p.Attributes = PRINTER_ATTRIBUTE_ENABLE_BIDI;
        auto* s = new Sheet;
        s->printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
        if (!s->printer) return nullptr;
        Module_Attach(GetModuleHandleW(nullptr));
        s->description = Ddd_Open(s->printer);
        if (!s->description || !SettingsSet_Create(&s->source)) return nullptr;
        s->state.printer = s->printer;
        s->state.description = s->description;
        if (!SheetState_LoadCapabilities(&s->state, s->description)) return nullptr;
        s->session = UiSession_Alloc(nullptr, &s->state, &s->source, nullptr);
        s->dialog = CreateWindowExW(0, WC_DIALOG, u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        if (!s->session || !s->dialog) return nullptr;
        (void)SetWindowLongPtrW(s->dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s->session));
        return s;
    }();
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x8000) return 0;
    Sheet* s = sheet();
    if (!s) __builtin_trap();  // the set-up itself failed: no input can be judged
    for (const WCHAR* name : kValues) (void)DeletePrinterDataW(s->printer, const_cast<LPWSTR>(name));
    for (size_t at = 0; at + 3 <= size;) {
        const size_t which = data[at] % kValueCount;
        const size_t length = std::min<size_t>(size_t(data[at + 1]) | size_t(data[at + 2]) << 8, size - at - 3);
        // Each value in a block of its own size, so that a read past it shows.
        std::vector<BYTE> value(data + at + 3, data + at + 3 + length);
        (void)SetPrinterDataW(s->printer, const_cast<LPWSTR>(kValues[which]), REG_BINARY,
                              value.empty() ? nullptr : value.data(), DWORD(value.size()));
        at += 3 + length;
    }
    DevConfigQuery* query = nullptr;
    const int result = InstallOptions_QueryDevice(s->dialog, s->description, u"USB001", u"Corvane M714e",
                                                  u"M714e Office", 0, nullptr, &query);
    if (result != 0 && result != 1) __builtin_trap();
    if (result == 1) {
        // Six settings a tray, for at most as many trays as the settings have rows.
        if (!query || query->traySettings.count % 6 || query->traySettings.count > 6 * kTrayRowCount)
            __builtin_trap();
        if (query->networkAddress.functionId) __builtin_trap();  // a local printer has none
        (void)DevConfigQuery_Destroy(query);
    } else if (query) {
        __builtin_trap();
    }
    return 0;
}
