// m714e-optionwriter --printer NAME --state FILE: writes the installed options of the simulated
// device whose agent state is FILE into the printer's data, as the maker's component keeps them
// for a printer on a local bidirectional port: "CV_InputTray" (count and one entry per input
// tray) and "CV_" + option name for the flags and numbers the device reports. It reaches the
// printer through the spooler, as a program of the machine does. Exit status 0 when every value
// was written.
#include <windows.h>
#include <winspool.h>

#include "agent_state.h"
#include "wtext.h"
#include "tray_printer_data.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using m714e::device::AgentState;

// What the device's tables say, in the units of the printer data.
constexpr int32_t kSheets250 = 250, kSheets500 = 500;
constexpr DWORD kClass250 = 3, kClass500 = 4, kClassOther = 0;
constexpr DWORD kDirectionShortEdgeFirst = 2, kDirectionLongEdgeFirst = 3;
constexpr int32_t kMicrometresPerUnit = 100;  // the description's tenths of a millimetre
constexpr int32_t kScannerRow = 102, kCopierRow = 103, kFaxRow = 104;
constexpr int32_t kPathLongEdgeDuplex = 3, kPathShortEdgeDuplex = 4;
constexpr int32_t kInputManualSheetFeed = 5;

WString wide(const std::string& s) { return WString(s.begin(), s.end()); }

DWORD mediaCode(const std::string& name) {
    const WString w = wide(name);
    for (DWORD code = 0; code < 64; ++code)
        if (w == TrayTable_MediaName(code)) return code;
    return 0;
}

std::vector<BYTE> trayBlock(const AgentState& s) {
    std::vector<TrayTableEntry> entries;
    for (const auto& t : s.inputTrays) {
        TrayTableEntry e{};
        e.trayNumber = DWORD(t.index);
        e.capacityClass = t.maxCapacity == kSheets250 ? kClass250 : t.maxCapacity == kSheets500 ? kClass500 : kClassOther;
        e.variant = t.model.find("(L)") != std::string::npos ? 1 : 0;
        e.mediaCode = mediaCode(t.mediaType);
        e.feedDimension = DWORD(t.feedChosen / kMicrometresPerUnit);
        e.crossFeedDimension = DWORD(t.crossFeedChosen / kMicrometresPerUnit);
        e.mediaDirection = t.feedChosen >= t.crossFeedChosen ? kDirectionLongEdgeFirst : kDirectionShortEdgeFirst;
        entries.push_back(e);
    }
    std::vector<BYTE> block(kTrayTableHeaderBytes + entries.size() * sizeof(TrayTableEntry));
    const DWORD count = DWORD(entries.size());
    std::memcpy(block.data(), &count, sizeof count);
    if (!entries.empty()) std::memcpy(block.data() + kTrayTableHeaderBytes, entries.data(), entries.size() * sizeof(TrayTableEntry));
    return block;
}

bool hasDevice(const AgentState& s, int32_t row) {
    for (const auto& d : s.devices)
        if (d.index == row) return true;
    return false;
}

bool write(HANDLE printer, const WString& option, const void* data, DWORD size) {
    WString name = WTEXT("CV_") + option;
    return SetPrinterDataW(printer, name.data(), REG_BINARY, static_cast<LPBYTE>(const_cast<void*>(data)), size) ==
           ERROR_SUCCESS;
}
bool writeFlag(HANDLE printer, const WString& option, bool on) {
    const SHORT v = on ? 1 : 0;
    return write(printer, option, &v, sizeof v);
}
bool writeNumber(HANDLE printer, const WString& option, LONG v) { return write(printer, option, &v, sizeof v); }

}  // namespace

int main(int argc, char** argv) {
    std::string printerName, stateFile;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--printer")) printerName = argv[i + 1];
        else if (!std::strcmp(argv[i], "--state")) stateFile = argv[i + 1];
    }
    AgentState state;
    if (printerName.empty() || stateFile.empty() || !state.load(stateFile)) {
        std::fprintf(stderr, "usage: m714e-optionwriter --printer NAME --state FILE\n");
        return 2;
    }
    WString name = wide(printerName);
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, &defaults)) {
        std::fprintf(stderr, "m714e-optionwriter: no printer %s\n", printerName.c_str());
        return 1;
    }
    const std::vector<BYTE> block = trayBlock(state);
    bool duplex = false, manual = false;
    for (const auto& p : state.mediaPaths) duplex |= p.type == kPathLongEdgeDuplex || p.type == kPathShortEdgeDuplex;
    for (const auto& t : state.inputTrays) manual |= t.type == kInputManualSheetFeed;
    const bool ok = write(printer, WTEXT("InputTray"), block.data(), DWORD(block.size())) &&
                    writeFlag(printer, WTEXT("DuplexModule"), duplex) && writeFlag(printer, WTEXT("InTrayMSI"), manual) &&
                    writeFlag(printer, WTEXT("Scanner"), hasDevice(state, kScannerRow)) &&
                    writeFlag(printer, WTEXT("Copier"), hasDevice(state, kCopierRow)) &&
                    writeFlag(printer, WTEXT("FAXUnit"), hasDevice(state, kFaxRow)) &&
                    writeNumber(printer, WTEXT("MemorySizeInMByte"), LONG(state.memoryKB / 1024));
    ClosePrinter(printer);
    return ok ? 0 : 1;
}
