// The spooler's ANSI calls: texts through the process's ANSI code page, device modes between
// the CHAR and the WCHAR layout, and every answer laid out again with the ANSI sizes.
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "spool_store.h"

namespace plat::spool {

namespace {

// Where the two layouts differ: dmDeviceName (32 units), the fields from dmSpecVersion through
// dmCollate, dmFormName (32 units), and the rest of the public part.
inline constexpr size_t kNameUnits = 32, kMidW = 64, kMidA = 32, kMidBytes = 38, kFormW = 102, kFormA = 70,
                        kTailW = 166, kTailA = 102;
inline constexpr WORD kLargestPublicA = 156, kMinimumA = 44;

WORD wordAt(const BYTE* p, size_t at) {
    WORD v;
    std::memcpy(&v, p + at, 2);
    return v;
}
void putWord(BYTE* p, size_t at, WORD v) { std::memcpy(p + at, &v, 2); }

// Null stays null (the W call's own default).
struct Wide {
    std::optional<std::u16string> text;
    LPWSTR get() { return text ? text->data() : nullptr; }
};

Wide wide(LPCSTR s) {
    if (!s) return {};
    const int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
    std::u16string out(size_t(n > 0 ? n : 1), u'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, s, -1, out.data(), n);
    out.resize(out.size() - 1);
    return {std::move(out)};
}

// `units` WCHARs (no terminator) as ANSI bytes (no terminator).
std::string ansi(LPCWSTR s, size_t units) {
    if (!units) return {};
    const int n = WideCharToMultiByte(CP_ACP, 0, s, int(units), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, s, int(units), out.data(), n, nullptr, nullptr);
    return out;
}
std::string ansi(LPCWSTR s) { return s ? ansi(s, plat::wlen(s)) : std::string(); }

// A fixed field of `units` characters: at most units - 1 of them and a terminator.
void wideFieldToAnsi(const BYTE* from, size_t units, BYTE* to) {
    std::u16string text(units, u'\0');
    std::memcpy(text.data(), from, units * 2);
    text.resize(std::min(text.find(u'\0'), units));
    std::string a = ansi(text.c_str(), text.size());
    a.resize(std::min(a.size(), units - 1));
    std::memset(to, 0, units);
    std::memcpy(to, a.data(), a.size());
}
void ansiFieldToWide(const BYTE* from, size_t units, BYTE* to) {
    std::string text(reinterpret_cast<const char*>(from), units);
    text.resize(std::min(text.find('\0'), units));
    std::u16string w = wide(text.c_str()).text.value_or(u"");
    w.resize(std::min(w.size(), units - 1));
    std::memset(to, 0, units * 2);
    std::memcpy(to, w.data(), w.size() * 2);
}

// A DEVMODEW of dmSize + dmDriverExtra bytes in ANSI layout.
std::vector<BYTE> devmodeToAnsi(const BYTE* w) {
    const WORD size = wordAt(w, kDmSizeAt), extra = wordAt(w, kDmSizeAt + 2);
    const size_t formUnits = size > kFormW ? (std::min<size_t>(size, kTailW) - kFormW) / 2 : 0;
    const size_t sizeA = size - kNameUnits - formUnits;
    std::vector<BYTE> a(sizeA + extra, 0);
    wideFieldToAnsi(w, kNameUnits, a.data());
    std::memcpy(a.data() + kMidA, w + kMidW, std::min<size_t>(kMidBytes, size - kMidW));
    if (formUnits == kNameUnits) wideFieldToAnsi(w + kFormW, kNameUnits, a.data() + kFormA);
    if (size > kTailW) std::memcpy(a.data() + kTailA, w + kTailW, size - kTailW);
    std::memcpy(a.data() + sizeA, w + size, extra);
    putWord(a.data(), kMidA + 4, WORD(sizeA));
    return a;
}

// A DEVMODEA in WCHAR layout; empty when its dmSize is not one a DEVMODEA has.
std::vector<BYTE> devmodeToWide(const BYTE* a) {
    const WORD size = wordAt(a, kMidA + 4), extra = wordAt(a, kMidA + 6);
    if (size < kMinimumA || size > kLargestPublicA) return {};
    const size_t formUnits = size > kFormA ? std::min<size_t>(size, kTailA) - kFormA : 0;
    const size_t sizeW = size + kNameUnits + formUnits;
    std::vector<BYTE> w(sizeW + extra, 0);
    ansiFieldToWide(a, kNameUnits, w.data());
    std::memcpy(w.data() + kMidW, a + kMidA, std::min<size_t>(kMidBytes, size - kMidA));
    if (formUnits == kNameUnits) ansiFieldToWide(a + kFormA, kNameUnits, w.data() + kFormW);
    if (size > kTailA) std::memcpy(w.data() + kTailW, a + kTailA, size - kTailA);
    std::memcpy(w.data() + sizeW, a + size, extra);
    putWord(w.data(), kDmSizeAt, WORD(sizeW));
    return w;
}

// The W answer of a call that takes (buffer, size, needed), fetched whole.
template <typename Call>
std::optional<std::vector<BYTE>> fetchWide(Call call) {
    DWORD needed = 0;
    if (call(nullptr, 0, &needed)) return std::vector<BYTE>();
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
    std::vector<BYTE> buf(needed);
    if (!call(buf.data(), needed, &needed)) return std::nullopt;
    return buf;
}

// Lays out a fixed structure, then ANSI texts (a null one stays null), then a device mode.
class AnsiPacker {
public:
    explicit AnsiPacker(size_t fixed) : fixed_(fixed) {}
    void add(std::optional<std::string> text) { texts_.push_back(std::move(text)); }
    DWORD textsEnd() const {
        size_t n = fixed_;
        for (const auto& t : texts_)
            if (t) n += t->size() + 1;
        return DWORD(n);
    }
    DWORD devmodeAt() const { return (textsEnd() + 7) & ~DWORD(7); }
    DWORD needed(const std::vector<BYTE>& devmode) const {
        return devmode.empty() ? textsEnd() : devmodeAt() + DWORD(devmode.size());
    }
    std::vector<LPSTR> write(BYTE* buffer) const {
        std::vector<LPSTR> out;
        BYTE* at = buffer + fixed_;
        for (const auto& t : texts_) {
            if (!t) {
                out.push_back(nullptr);
                continue;
            }
            std::memcpy(at, t->c_str(), t->size() + 1);
            out.push_back(reinterpret_cast<LPSTR>(at));
            at += t->size() + 1;
        }
        return out;
    }

private:
    size_t fixed_;
    std::vector<std::optional<std::string>> texts_;
};

std::optional<std::string> maybeAnsi(LPCWSTR s) {
    if (!s) return std::nullopt;
    return ansi(s);
}

}  // namespace

}  // namespace plat::spool

using namespace plat::spool;

extern "C" {

WINBASEAPI BOOL WINAPI OpenPrinterA(LPSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSA pDefault) {
    Wide name = wide(pPrinterName);
    if (!pDefault) return OpenPrinterW(name.get(), phPrinter, nullptr);
    Wide datatype = wide(pDefault->pDatatype);
    // The W form takes no device mode from the defaults either.
    PRINTER_DEFAULTSW defaults{datatype.get(), nullptr, pDefault->DesiredAccess};
    return OpenPrinterW(name.get(), phPrinter, &defaults);
}

WINBASEAPI BOOL WINAPI GetPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
    if (Level != 2) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    if (!pcbNeeded) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto w = fetchWide([&](BYTE* b, DWORD n, LPDWORD need) { return GetPrinterW(hPrinter, 2, b, n, need); });
    if (!w) return FALSE;
    const auto& info = *reinterpret_cast<const PRINTER_INFO_2W*>(w->data());
    AnsiPacker packer(sizeof(PRINTER_INFO_2A));
    for (LPCWSTR s : {info.pServerName, info.pPrinterName, info.pShareName, info.pPortName, info.pDriverName,
                      info.pComment, info.pLocation, info.pSepFile, info.pPrintProcessor, info.pDatatype,
                      info.pParameters})
        packer.add(maybeAnsi(s));
    std::vector<BYTE> devmode =
        info.pDevMode ? devmodeToAnsi(reinterpret_cast<const BYTE*>(info.pDevMode)) : std::vector<BYTE>();
    if (!fitsOrFail(packer.needed(devmode), pPrinter, cbBuf, pcbNeeded)) return FALSE;
    std::vector<LPSTR> at = packer.write(pPrinter);
    PRINTER_INFO_2A out{};
    out.pServerName = at[0];
    out.pPrinterName = at[1];
    out.pShareName = at[2];
    out.pPortName = at[3];
    out.pDriverName = at[4];
    out.pComment = at[5];
    out.pLocation = at[6];
    out.pSepFile = at[7];
    out.pPrintProcessor = at[8];
    out.pDatatype = at[9];
    out.pParameters = at[10];
    if (!devmode.empty()) {
        std::memcpy(pPrinter + packer.devmodeAt(), devmode.data(), devmode.size());
        out.pDevMode = reinterpret_cast<LPDEVMODEA>(pPrinter + packer.devmodeAt());
    }
    out.Attributes = info.Attributes;
    out.Priority = info.Priority;
    out.DefaultPriority = info.DefaultPriority;
    out.StartTime = info.StartTime;
    out.UntilTime = info.UntilTime;
    out.Status = info.Status;
    out.cJobs = info.cJobs;
    out.AveragePPM = info.AveragePPM;
    std::memcpy(pPrinter, &out, sizeof(out));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

WINBASEAPI BOOL WINAPI SetPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command) {
    if (Level != 2) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(pPrinter);
    if (!info) return SetPrinterW(hPrinter, 2, nullptr, Command);
    std::vector<BYTE> devmode;
    if (info->pDevMode) {
        devmode = devmodeToWide(reinterpret_cast<const BYTE*>(info->pDevMode));
        if (devmode.empty()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    Wide server = wide(info->pServerName), name = wide(info->pPrinterName), share = wide(info->pShareName),
         port = wide(info->pPortName), driver = wide(info->pDriverName), comment = wide(info->pComment),
         location = wide(info->pLocation), sepFile = wide(info->pSepFile), processor = wide(info->pPrintProcessor),
         datatype = wide(info->pDatatype), parameters = wide(info->pParameters);
    PRINTER_INFO_2W w{};
    w.pServerName = server.get();
    w.pPrinterName = name.get();
    w.pShareName = share.get();
    w.pPortName = port.get();
    w.pDriverName = driver.get();
    w.pComment = comment.get();
    w.pLocation = location.get();
    w.pDevMode = devmode.empty() ? nullptr : reinterpret_cast<LPDEVMODEW>(devmode.data());
    w.pSepFile = sepFile.get();
    w.pPrintProcessor = processor.get();
    w.pDatatype = datatype.get();
    w.pParameters = parameters.get();
    w.pSecurityDescriptor = info->pSecurityDescriptor;
    w.Attributes = info->Attributes;
    w.Priority = info->Priority;
    w.DefaultPriority = info->DefaultPriority;
    w.StartTime = info->StartTime;
    w.UntilTime = info->UntilTime;
    w.Status = info->Status;
    w.cJobs = info->cJobs;
    w.AveragePPM = info->AveragePPM;
    return SetPrinterW(hPrinter, 2, reinterpret_cast<LPBYTE>(&w), Command);
}

WINBASEAPI BOOL WINAPI GetPrinterDriverA(HANDLE hPrinter, LPSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                                         DWORD cbBuf, LPDWORD pcbNeeded) {
    if (Level != 3) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    if (!pcbNeeded) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Wide environment = wide(pEnvironment);
    auto w = fetchWide(
        [&](BYTE* b, DWORD n, LPDWORD need) { return GetPrinterDriverW(hPrinter, environment.get(), 3, b, n, need); });
    if (!w) return FALSE;
    const auto& info = *reinterpret_cast<const DRIVER_INFO_3W*>(w->data());
    // The dependent files: each name with its terminator, the packer adding the list's end.
    std::optional<std::string> dependents;
    if (info.pDependentFiles) {
        dependents.emplace();
        for (const WCHAR* p = info.pDependentFiles; *p; p += plat::wlen(p) + 1) {
            *dependents += ansi(p);
            dependents->push_back('\0');
        }
    }
    AnsiPacker packer(sizeof(DRIVER_INFO_3A));
    for (LPCWSTR s : {info.pName, info.pEnvironment, info.pDriverPath, info.pDataFile, info.pConfigFile,
                      info.pHelpFile})
        packer.add(maybeAnsi(s));
    packer.add(dependents);
    packer.add(maybeAnsi(info.pMonitorName));
    packer.add(maybeAnsi(info.pDefaultDataType));
    if (!fitsOrFail(packer.needed({}), pDriverInfo, cbBuf, pcbNeeded)) return FALSE;
    std::vector<LPSTR> at = packer.write(pDriverInfo);
    DRIVER_INFO_3A out{info.cVersion, at[0], at[1], at[2], at[3], at[4], at[5], at[6], at[7], at[8]};
    std::memcpy(pDriverInfo, &out, sizeof(out));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

WINBASEAPI BOOL WINAPI GetPrinterDriverDirectoryA(LPSTR pName, LPSTR pEnvironment, DWORD Level,
                                                  LPBYTE pDriverDirectory, DWORD cbBuf, LPDWORD pcbNeeded) {
    if (!pcbNeeded) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Wide server = wide(pName), environment = wide(pEnvironment);
    auto w = fetchWide([&](BYTE* b, DWORD n, LPDWORD need) {
        return GetPrinterDriverDirectoryW(server.get(), environment.get(), Level, b, n, need);
    });
    if (!w) return FALSE;
    const std::string folder = ansi(reinterpret_cast<LPCWSTR>(w->data()));
    if (!fitsOrFail(DWORD(folder.size() + 1), pDriverDirectory, cbBuf, pcbNeeded)) return FALSE;
    std::memcpy(pDriverDirectory, folder.c_str(), folder.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

WINBASEAPI LONG WINAPI DocumentPropertiesA(HWND hWnd, HANDLE hPrinter, LPSTR pDeviceName, PDEVMODEA pDevModeOutput,
                                           PDEVMODEA pDevModeInput, DWORD fMode) {
    Wide name = wide(pDeviceName);
    if ((fMode & DM_OUT_BUFFER) && !pDevModeOutput) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    std::vector<BYTE> input;
    if ((fMode & DM_IN_BUFFER) && pDevModeInput) {
        input = devmodeToWide(reinterpret_cast<const BYTE*>(pDevModeInput));
        if (input.empty()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return -1;
        }
    }
    // The result is always made in the W layout, then laid out again for the caller: the size
    // answered is the ANSI one.
    const LONG sizeW = DocumentPropertiesW(hWnd, hPrinter, name.get(), nullptr, nullptr, 0);
    if (sizeW < 0) return -1;
    std::vector<BYTE> result(size_t(sizeW) + kDmLargestPublicSize);  // room for any layout it lays over
    const DWORD modeW = fMode == 0 ? DWORD(DM_OUT_BUFFER) : fMode | DM_OUT_BUFFER;
    const LONG rc = DocumentPropertiesW(hWnd, hPrinter, name.get(), reinterpret_cast<PDEVMODEW>(result.data()),
                                        input.empty() ? nullptr : reinterpret_cast<PDEVMODEW>(input.data()), modeW);
    if (rc < 0) return -1;
    if (!plausibleDmSize(result.data()) || devmodeBytes(result.data()) > result.size()) {
        SetLastError(ERROR_INVALID_DATA);
        return -1;
    }
    std::vector<BYTE> out = devmodeToAnsi(result.data());
    if (fMode == 0) {
        SetLastError(ERROR_SUCCESS);
        return LONG(out.size());
    }
    if (fMode & DM_OUT_BUFFER) {
        std::memcpy(pDevModeOutput, out.data(), out.size());
    }
    SetLastError(ERROR_SUCCESS);
    return rc;
}

}  // extern "C"
