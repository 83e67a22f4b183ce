// PrintDlgW in the form that shows nothing: the default printer's device mode and names.
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <vector>

#include "commdlg.h"
#include "comdlg_internal.h"

namespace {

HGLOBAL copyToGlobal(const void* data, size_t bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!block) return nullptr;
    void* at = GlobalLock(block);
    if (!at) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(at, data, bytes);
    GlobalUnlock(block);
    return block;
}

BOOL failed(DWORD code) {
    plat::comdlg::setError(code);
    return FALSE;
}

}  // namespace

extern "C" WINBASEAPI BOOL WINAPI PrintDlgW(LPPRINTDLGW lppd) {
    if (!lppd) return failed(CDERR_INITIALIZATION);
    if (lppd->lStructSize != sizeof(PRINTDLGW)) return failed(CDERR_STRUCTSIZE);
    if (!(lppd->Flags & PD_RETURNDEFAULT)) return failed(CDERR_INITIALIZATION);
    // The caller's own blocks would be lost if they were replaced.
    if (lppd->hDevMode || lppd->hDevNames) return failed(PDERR_RETDEFFAILURE);
    WCHAR name[MAX_PATH] = {};
    DWORD chars = MAX_PATH;
    if (!GetDefaultPrinterW(name, &chars)) return failed(PDERR_NODEFAULTPRN);
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name, &printer, nullptr)) return failed(PDERR_PRINTERNOTFOUND);
    DWORD needed = 0;
    (void)GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed ? needed : 1);
    const bool read = needed && GetPrinterW(printer, 2, info.data(), needed, &needed);
    const LONG modeBytes = DocumentPropertiesW(nullptr, printer, name, nullptr, nullptr, 0);
    std::vector<BYTE> mode(modeBytes > 0 ? size_t(modeBytes) : 1);
    const bool moded = modeBytes > 0 &&
                       DocumentPropertiesW(nullptr, printer, name, reinterpret_cast<DEVMODEW*>(mode.data()), nullptr, DM_OUT_BUFFER) >= 0;
    ClosePrinter(printer);
    if (!read || !moded) return failed(PDERR_GETDEVMODEFAIL);
    const auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    // The names as Windows gives them: the spooler as the driver, the queue, its port.
    std::vector<WCHAR> names(sizeof(DEVNAMES) / sizeof(WCHAR));
    auto add = [&names](const WCHAR* text) {
        const size_t at = names.size();
        for (const WCHAR* c = text ? text : u""; *c; ++c) names.push_back(*c);
        names.push_back(0);
        return WORD(at);
    };
    const WORD driver = add(u"winspool"), device = add(name), output = add(p->pPortName);
    if (names.size() > 0xFFFF) return failed(PDERR_PARSEFAILURE);
    DEVNAMES head{driver, device, output, DN_DEFAULTPRN};
    std::memcpy(names.data(), &head, sizeof head);
    HGLOBAL modeBlock = copyToGlobal(mode.data(), mode.size());
    HGLOBAL namesBlock = copyToGlobal(names.data(), names.size() * sizeof(WCHAR));
    if (!modeBlock || !namesBlock) {
        if (modeBlock) GlobalFree(modeBlock);
        if (namesBlock) GlobalFree(namesBlock);
        return failed(CDERR_MEMALLOCFAILURE);
    }
    lppd->hDevMode = modeBlock;
    lppd->hDevNames = namesBlock;
    plat::comdlg::setError(0);
    return TRUE;
}
