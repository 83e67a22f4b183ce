// The trace log: configuration from "pelmor.cfg" in the driver's folder, lines to the fixed
// log file under C:\DEBUG_LOG\WIN2000 or to the debugger.
#include "drvtrace.h"

#include <cstdarg>
#include <cstring>

#include <windows.h>
#include <sddl.h>

#include <dmatable.h>

#include "drvdma.h"
#include "drvhelpers.h"
#include "wtext.h"

namespace {

constexpr int kMaxLine = 514;    // lines this long or longer are dropped
constexpr int kMaxEntry = 513;   // room for an entry or exit line
constexpr int kMaxAnsi = 1027;
constexpr WORD kMaxFilter = 256;
constexpr WCHAR kSeparator[] = WTEXT("---------------------------------------------------------------------");

// Process-wide and unlocked: lines of concurrent threads may interleave, which the process and
// thread IDs in entry and exit lines let a reader untangle.
struct TraceState {
    bool loaded = false;
    DWORD flags = 0;
    WORD ids[kMaxFilter] = {};
    WORD idCount = 0;
    WCHAR logPath[MAX_PATH] = {};
    HANDLE log = INVALID_HANDLE_VALUE;
    int openCount = 0;
} g;

void append(WCHAR* line, size_t* used, const WCHAR* s) {
    size_t n = wcslen(s);
    std::memcpy(line + *used, s, n * sizeof(WCHAR));
    *used += n;
    line[*used] = 0;
}

// Texts in place may sit at odd offsets of the blocks: read them a unit at a time.
void copyText(UINT64 address, WCHAR* out, size_t maximum) {
    const BYTE* p = reinterpret_cast<const BYTE*>(address);
    size_t n = 0;
    for (; p && n + 1 < maximum; ++n, p += 2) {
        WCHAR c;
        std::memcpy(&c, p, 2);
        if (!c) break;
        out[n] = c;
    }
    out[n] = 0;
}

bool startsWithNoCase(const WCHAR* s, const WCHAR* prefix) {
    for (; *prefix; ++s, ++prefix) {
        WCHAR a = *s, b = *prefix;
        if (a >= WTEXT('a') && a <= WTEXT('z')) a = WCHAR(a - 32);
        if (b >= WTEXT('a') && b <= WTEXT('z')) b = WCHAR(b - 32);
        if (a != b) return false;
    }
    return true;
}

void loadConfig() {
    g.loaded = true;
    g.flags = 0;
    g.idCount = 0;
    WCHAR path[261];
    if (!Module_GetDirectory(path, sizeof path)) return;
    static constexpr WCHAR kName[] = WTEXT("pelmor.cfg");
    size_t dir = wcslen(path);
    if (dir + wcslen(kName) >= 261) return;
    std::memcpy(path + dir, kName, sizeof kName);

    WCHAR text[261];
    GetPrivateProfileStringW(WTEXT("LOG"), WTEXT("Log"), WTEXT("0"), text, 261, path);
    DWORD flags = 0;
    if (wcslen(text) > 10 || !Text_ParseNumber(text, &flags)) return;
    g.flags = flags;

    static constexpr WCHAR kKey[] = WTEXT("LOGOUT.DDMID=");
    const size_t keyLength = wcslen(kKey);
    constexpr DWORD kSectionUnits = 32768;
    auto* section = static_cast<WCHAR*>(GlobalAlloc(GPTR, kSectionUnits * sizeof(WCHAR)));
    if (!section) return;
    DWORD got = GetPrivateProfileSectionW(WTEXT("LOG"), section, kSectionUnits, path);
    for (const WCHAR* line = section; got && *line && g.idCount < kMaxFilter; line += wcslen(line) + 1) {
        if (!startsWithNoCase(line, kKey) || wcslen(line) <= keyLength) continue;
        DWORD id = 0;
        if (!Text_ParseNumber(line + keyLength, &id) || id > 0xFFFF) continue;
        bool known = false;
        for (WORD i = 0; i < g.idCount && !known; ++i) known = g.ids[i] == id;
        if (!known) g.ids[g.idCount++] = WORD(id);
    }
    GlobalFree(section);
}

DWORD flags() {
    if (!g.loaded) loadConfig();
    return g.flags;
}

bool on(DWORD bit) {
    DWORD f = flags();
    return (f & kTraceOn) && (f & bit) == bit;
}

bool ensureDirectory(const WCHAR* path) {
    if (CreateDirectoryW(path, nullptr)) return true;
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool openLog() {
    if (!(flags() & kTraceOn) || (g.flags & kTraceToDebugger)) return true;
    if (g.log != INVALID_HANDLE_VALUE) {
        ++g.openCount;
        return true;
    }
    // The folders are made at every opening: someone may have removed them since the last.
    static constexpr WCHAR kDir[] = WTEXT("c:\\DEBUG_LOG"), kSub[] = WTEXT("\\WIN2000"), kFile[] = WTEXT("\\DDI_FAXUI_TRACE_LOG.txt");
    size_t used = 0;
    g.logPath[0] = 0;
    append(g.logPath, &used, kDir);
    if (!ensureDirectory(g.logPath)) return false;
    append(g.logPath, &used, kSub);
    if (!ensureDirectory(g.logPath)) return false;
    append(g.logPath, &used, kFile);
    // The log tells what the driver did for the user: only its owner may read it.
    PSECURITY_DESCRIPTOR ownerOnly = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(WTEXT("D:P(A;;GA;;;OW)"), SDDL_REVISION_1, &ownerOnly,
                                                              nullptr))
        return false;
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), ownerOnly, FALSE};
    g.log = CreateFileW(g.logPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &security,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    LocalFree(ownerOnly);
    if (g.log == INVALID_HANDLE_VALUE) return false;
    SetFilePointer(g.log, 0, nullptr, FILE_END);
    return true;
}

void releaseLog() {
    if (g.openCount > 0) {
        --g.openCount;
    } else if (g.log != INVALID_HANDLE_VALUE) {
        CloseHandle(g.log);
        g.log = INVALID_HANDLE_VALUE;
    }
}

int writeLine(const WCHAR* text) {
    size_t n = wcslen(text);
    if (n >= size_t(kMaxLine)) return 0;
    if (g.flags & kTraceToDebugger) {
        WCHAR line[kMaxLine + 3];
        std::memcpy(line, text, n * sizeof(WCHAR));
        std::memcpy(line + n, WTEXT("\r\n"), 3 * sizeof(WCHAR));
        OutputDebugStringW(line);
        return 1;
    }
    char bytes[kMaxAnsi + 3];
    int size = n ? WideCharToMultiByte(CP_ACP, 0, text, int(n), bytes, kMaxAnsi, nullptr, nullptr) : 0;
    if (n && size <= 0) return 0;
    bytes[size++] = '\r';
    bytes[size++] = '\n';
    bool opened = g.log != INVALID_HANDLE_VALUE;
    if (!opened && (!openLog() || g.log == INVALID_HANDLE_VALUE)) return 0;
    DWORD written = 0;
    BOOL ok = WriteFile(g.log, bytes, DWORD(size), &written, nullptr);
    if (!opened) releaseLog();
    return ok && written == DWORD(size) ? 1 : 0;
}

int printfV(LPCWSTR format, va_list args) {
    if (!format) return 0;
    WCHAR line[1025];
    int n = wvsprintfW(line, format, args);
    if (n < 0 || n >= kMaxLine) return 0;
    return writeLine(line);
}

int emit(LPCWSTR format, ...) {
    va_list args;
    va_start(args, format);
    int r = printfV(format, args);
    va_end(args);
    return r;
}

// An entry or exit line: time stamp and IDs when they fit, then the marker and the text.
int entryLine(const WCHAR* marker, const WCHAR* text, bool blankAfter) {
    WCHAR line[kMaxLine + 8];
    size_t used = 0;
    line[0] = 0;
    SYSTEMTIME t;
    GetLocalTime(&t);
    WCHAR part[64];
    // The layout of "%m-%d-%Y %H:%M:%S ".
    wsprintfW(part, WTEXT("%02d-%02d-%04d %02d:%02d:%02d "), t.wMonth, t.wDay, t.wYear, t.wHour, t.wMinute, t.wSecond);
    if (used + wcslen(part) < size_t(kMaxLine)) append(line, &used, part);
    wsprintfW(part, WTEXT("P[%08x] T[%08x] "), GetCurrentProcessId(), GetCurrentThreadId());
    if (used + wcslen(part) < size_t(kMaxLine)) append(line, &used, part);
    if (used + wcslen(marker) + wcslen(text) > size_t(kMaxEntry)) return 0;
    append(line, &used, marker);
    append(line, &used, text);
    if (blankAfter) append(line, &used, WTEXT("\r\n"));
    if (wcslen(line) >= size_t(kMaxLine)) {
        // The exit line's extra line break may not push it past the limit.
        line[used - 2] = 0;
        if (!writeLine(line)) return 0;
        return writeLine(WTEXT(""));
    }
    return writeLine(line);
}

// The text of a setting for the dump; false when it cannot be read.
bool settingLine(WORD id, DrvDevmode* devmode, PrinterDataBlock* printerData, WCHAR* line) {
    UINT64 value = 0;
    WORD kind = 0;
    INT32 size = 0;
    if (DrvDmaGetValue(id, devmode, printerData, &kind, &size, &value) != kDmaOk) return false;
    if (Trace_IsSecretSetting(id)) {
        WCHAR first[2];
        copyText(value, first, 2);
        bool empty = kind == kDmaKindText ? !first[0] : value == 0;
        wsprintfW(line, WTEXT("[0x%04x] = [%s]"), id, empty ? WTEXT("not set") : WTEXT("set"));
        return true;
    }
    switch (kind) {
        case kDmaKindBit: case kDmaKindLONG: wsprintfW(line, WTEXT("[0x%04x] = [%d]"), id, INT32(value)); break;
        case kDmaKindLong: wsprintfW(line, WTEXT("[0x%04x] = [%ld]"), id, INT32(value)); break;
        case kDmaKindShort: wsprintfW(line, WTEXT("[0x%04x] = [%d]"), id, int(INT16(value))); break;
        case kDmaKindWord: wsprintfW(line, WTEXT("[0x%04x] = [0x%02x]"), id, unsigned(UINT16(value))); break;
        case kDmaKindDword: wsprintfW(line, WTEXT("[0x%04x] = [0x%04x]"), id, UINT32(value)); break;
        case kDmaKindText: {
            // A stored text longer than a line is cut so that its line still goes out.
            WCHAR cut[400];
            copyText(value, cut, 400);
            wsprintfW(line, WTEXT("[0x%04x] = [%s]"), id, cut);
            break;
        }
        case kDmaKindByte: wsprintfW(line, WTEXT("[0x%04x] = [0x%x]"), id, unsigned(UINT8(value))); break;
        default: std::memcpy(line, WTEXT("???"), 4 * sizeof(WCHAR)); break;
    }
    return true;
}

}  // namespace

bool Trace_IsSecretSetting(WORD id) {
    switch (id) {
        case 0x152:                                   // account text
        case 0x742:                                   // scrambled texts
        case 0x1427: case 0x1428: case 0x1429: case 0x1437: case 0x143D: case 0x143E: case 0x1441:
            return true;
        default: return id >= 0x9001 && id <= 0x9008;
    }
}

int Trace_IsOn() { return int(flags() & kTraceOn); }

void Trace_Reload() { loadConfig(); }

DWORD Trace_Flags() { return flags(); }

WORD Trace_FilterIds(const WORD** ids) {
    flags();
    if (ids) *ids = g.ids;
    return g.idCount;
}

int Trace_Enter(LPCWSTR name) {
    if (!on(kTraceEntryExit)) return 1;
    return entryLine(WTEXT("IN <<"), name ? name : WTEXT(""), false);
}

int Trace_Leave(LPCWSTR format, ...) {
    if (!on(kTraceEntryExit)) return 1;
    if (!format) return 0;
    WCHAR text[1025];
    va_list args;
    va_start(args, format);
    int n = wvsprintfW(text, format, args);
    va_end(args);
    if (n < 0 || n >= kMaxLine) return 0;
    return entryLine(WTEXT("OUT>>"), text, true);
}

int Trace_Printf(LPCWSTR format, ...) {
    if (!on(kTraceOn)) return 1;
    va_list args;
    va_start(args, format);
    int r = printfV(format, args);
    va_end(args);
    return r;
}

void DrvTrace_Printf(LPCWSTR format, ...) {
    if (!format || !on(kTraceOn)) return;
    va_list args;
    va_start(args, format);
    (void)printfV(format, args);
    va_end(args);
}

int Trace_DumpPublic(LPCWSTR title, const DrvDevmode* devmode) {
    if (!on(kTraceDevmode)) return 1;
    if (!devmode) return emit(WTEXT("lpdevmode = NULL")), 0;
    openLog();
    const DrvPublicMode& d = devmode->pub;
    WCHAR name[33], form[33];
    std::memcpy(name, d.dmDeviceName, 64);
    std::memcpy(form, d.dmFormName, 64);
    name[32] = form[32] = 0;
    auto u = [](SHORT v) { return unsigned(WORD(v)); };
    emit(WTEXT("%s"), title ? title : WTEXT("\r\n<PublicDevmode>"));
    emit(WTEXT("dmDeviceName       =%s"), name);
    emit(WTEXT("dmSpecVersion      =%d"), unsigned(d.dmSpecVersion));
    emit(WTEXT("dmDriverVersion    =%d"), unsigned(d.dmDriverVersion));
    emit(WTEXT("dmSize             =%d"), unsigned(d.dmSize));
    emit(WTEXT("dmDriverExtra      =%d"), unsigned(d.dmDriverExtra));
    emit(WTEXT("dmFields           =%X"), d.dmFields);
    emit(WTEXT("dmOrientation      =%d"), u(d.dmOrientation));
    emit(WTEXT("dmPaperSize        =%d"), u(d.dmPaperSize));
    emit(WTEXT("dmPaperLength      =%d"), u(d.dmPaperLength));
    emit(WTEXT("dmPaperWidth       =%d"), u(d.dmPaperWidth));
    emit(WTEXT("dmScale            =%d"), u(d.dmScale));
    emit(WTEXT("dmCopies           =%d"), u(d.dmCopies));
    emit(WTEXT("dmDefaultSource    =%d"), u(d.dmDefaultSource));
    emit(WTEXT("dmPrintQuality     =%d"), u(d.dmPrintQuality));
    emit(WTEXT("dmColor            =%d"), u(d.dmColor));
    emit(WTEXT("dmDuplex           =%d"), u(d.dmDuplex));
    emit(WTEXT("dmYResolution      =%d"), u(d.dmYResolution));
    emit(WTEXT("dmTTOption         =%d"), u(d.dmTTOption));
    emit(WTEXT("dmCollate          =%d"), u(d.dmCollate));
    emit(WTEXT("dmFormName         =%s"), form);
    emit(WTEXT("dmLogPixels        =%d"), unsigned(d.dmLogPixels));
    emit(WTEXT("dmBitsPerPel       =%d"), d.dmBitsPerPel);
    emit(WTEXT("dmPelsWidth        =%d"), d.dmPelsWidth);
    emit(WTEXT("dmPelsHeight       =%d"), d.dmPelsHeight);
    emit(WTEXT("dmDisplayFlags     =%d"), d.dmNup);
    emit(WTEXT("dmDisplayFrequency =%d"), d.dmDisplayFrequency);
    emit(WTEXT("dmICMMethod        =%d"), d.dmICMMethod);
    emit(WTEXT("dmICMIntent        =%d"), d.dmICMIntent);
    emit(WTEXT("dmMediaType        =%d"), d.dmMediaType);
    emit(WTEXT("dmDitherType       =%d"), d.dmDitherType);
    emit(WTEXT("dmReserved1        =%d"), d.dmReserved1);
    emit(WTEXT("dmReserved2        =%d"), d.dmReserved2);
    emit(WTEXT("dmPanningWidth     =%d"), d.dmPanningWidth);
    emit(WTEXT("dmPanningHeight    =%d"), d.dmPanningHeight);
    releaseLog();
    return 1;
}

int Trace_DumpSetting(LPCWSTR title, DrvDevmode* devmode, WORD functionId) {
    if (!on(kTraceDevmode)) return 1;
    if (!devmode) return emit(WTEXT("lpdevmode = NULL")), 0;
    UINT64 value = 0;
    WORD kind = 0;
    INT32 size = 0;
    if (DrvDmaGetValue(functionId, devmode, nullptr, &kind, &size, &value) != kDmaOk) return 0;
    openLog();
    emit(WTEXT("%s"), title ? title : WTEXT("\r\n<PrivateDevmode>"));
    if (Trace_IsSecretSetting(functionId)) {
        WCHAR first[2];
        copyText(value, first, 2);
        bool set = kind == kDmaKindText ? first[0] != 0 : value != 0;
        emit(WTEXT("FunctionID:%d(0x%X)       = %s"), functionId, functionId, set ? WTEXT("(set)") : WTEXT("(not set)"));
    } else if (kind == kDmaKindText) {
        WCHAR cut[400];
        copyText(value, cut, 400);
        emit(WTEXT("FunctionID:%d(0x%X)       = %s"), functionId, functionId, cut);
    } else {
        INT32 number = kind == kDmaKindShort ? INT16(value) : (kind == kDmaKindByte ? UINT8(value) : (kind == kDmaKindWord ? UINT16(value) : INT32(value)));
        emit(WTEXT("FunctionID:%d(0x%X)       = %d"), functionId, functionId, number);
    }
    releaseLog();
    return 1;
}

int Trace_DumpFields(LPCWSTR title, const DrvDevmode* devmode) {
    if (!on(kTraceFields)) return 1;
    if (!devmode) return emit(WTEXT("lpDevmode = NULL")), 0;
    static constexpr struct {
        const WCHAR* name;
        DWORD bit;
    } kFields[] = {
        {WTEXT("dmOrientation"), 0x1},         {WTEXT("dmPaperSize"), 0x2},         {WTEXT("dmPaperLength"), 0x4},
        {WTEXT("dmPaperWidth"), 0x8},          {WTEXT("dmScale"), 0x10},            {WTEXT("dmPosition"), 0x20},
        {WTEXT("dmNup"), 0x40},                {WTEXT("dmCopies"), 0x100},          {WTEXT("dmDefaultSource"), 0x200},
        {WTEXT("dmPrintQuality"), 0x400},      {WTEXT("dmColor"), 0x800},           {WTEXT("dmDuplex"), 0x1000},
        {WTEXT("dmYResolution"), 0x2000},      {WTEXT("dmTTOption"), 0x4000},       {WTEXT("dmCollate"), 0x8000},
        {WTEXT("dmFormName"), 0x10000},        {WTEXT("dmLogPixels"), 0x20000},     {WTEXT("dmBitsPerPel"), 0x40000},
        {WTEXT("dmPelsWidth"), 0x80000},       {WTEXT("dmPelsheight"), 0x100000},   {WTEXT("dmDisplayFlags"), 0x200000},
        {WTEXT("dmDisplayFrequen"), 0x400000}, {WTEXT("dmICMMetHod"), 0x800000},    {WTEXT("dmICMintent"), 0x1000000},
        {WTEXT("dmMediaType"), 0x2000000},     {WTEXT("dmDitherType"), 0x4000000},  {WTEXT("dmPanningWidth"), 0x8000000},
        {WTEXT("dmPanningHeight"), 0x10000000},
    };
    openLog();
    emit(WTEXT("%s"), title ? title : WTEXT("\r\n<dmFields>"));
    for (const auto& f : kFields) emit(WTEXT("%s = %s"), f.name, (devmode->pub.dmFields & f.bit) ? WTEXT("ON") : WTEXT("OFF"));
    releaseLog();
    return 1;
}

int Trace_DumpSeparator(DWORD category, LPCWSTR title, DrvDevmode* devmode, PrinterDataBlock* printerData) {
    if ((!devmode && !printerData) || !on(kTraceOn)) return 1;
    DWORD f = g.flags;
    if (!(f & (kTracePublicIds | kTracePrivateIds)) && !g.idCount) return 1;
    if ((f & kTraceCategories) && !(f & category & kTraceCategories)) return 1;
    openLog();
    if (title) emit(WTEXT("%s"), title);
    emit(kSeparator);
    WCHAR line[kMaxLine + 8];
    auto dump = [&](WORD id) {
        if (settingLine(id, devmode, printerData, line)) emit(WTEXT("%s"), line);
    };
    if (f & kTracePublicIds)
        for (WORD id = 1; id <= 25; ++id) dump(id);
    if (f & kTracePrivateIds)
        for (WORD id = 257; id <= 465; ++id) dump(id);
    for (WORD i = 0; i < g.idCount; ++i) dump(g.ids[i]);
    emit(kSeparator);
    releaseLog();
    return 1;
}
