// The values of the job header's attribute items: the generic formatter by setting type, the
// items with rules of their own, and the built-in block (booklet, N-up, host address, owner,
// host name, fax lines) whose owner texts come from the job-owner library. Texts that come
// from the application or the user are cleaned so that they cannot end their line or value.
#include <algorithm>
#include <initializer_list>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ddd_access.h"
#include "dmatable.h"
#include "drvdma.h"
#include "ddd_facts.h"
#include "drvhelpers.h"
#include "module_paths.h"
#include "res_strings.h"
#include "drvmem.h"
#include "drvservices.h"
#include "faxlines.h"
#include "jobitems.h"
#include "ownerstamp.h"
#include "paper_checks.h"
#include "setting_ids.h"

#include <winreg.h>

#include "wtext.h"
#include "setting_names.h"

namespace {

constexpr WORD kModuleOwnerLibrary = 3;
constexpr char kUnknownUser[] = "UnknownUser";

WString cleanWide(const WCHAR* text) {
    WString out;
    for (const WCHAR* p = text; p && *p; ++p)
        if (*p >= 0x20 && *p != 0x7F && *p != WTEXT('"')) out += *p;
    return out;
}

std::string ansiOf(const WString& text) {
    char* ansi = nullptr;
    int n = 0;
    if (!Text_ToAnsi(text.c_str(), &ansi, &n, CP_ACP)) return std::string();
    std::string out(ansi, size_t(n));
    Mem_Free(ansi);
    return out;
}

// One piece of an item: a wide text or an ANSI one.
struct Piece {
    LPCWSTR wide;
    const char* ansi;
    Piece(LPCWSTR w) : wide(w), ansi(nullptr) {}
    Piece(const std::string& a) : wide(nullptr), ansi(a.c_str()) {}
    Piece(const WString& w) : wide(w.c_str()), ansi(nullptr) {}
};

// The pieces of one item in order: on any failure nothing of it stays in the buffer.
int writeAll(JobCtx& c, std::initializer_list<Piece> pieces) {
    const DWORD start = c.pos;
    int total = 0;
    for (const Piece& p : pieces) {
        int r = p.wide ? Job_Put(c, p.wide) : Job_PutAnsi(c, p.ansi);
        if (r < 0) {
            c.pos = start;
            c.buffer[start] = 0;
            return r;
        }
        total += r;
    }
    return total;
}

int writeItem(JobCtx& c, LPCWSTR prefix, const std::string& ansiValue) { return writeAll(c, {prefix, ansiValue}); }

int writeItemWide(JobCtx& c, LPCWSTR prefix, const WString& value) { return writeAll(c, {prefix, value}); }

// Cuts an ANSI text to at most n bytes without splitting a double-byte character.
void cutAnsi(std::string* text, size_t n) {
    size_t i = 0;
    while (i < text->size()) {
        size_t size = (IsDBCSLeadByte(BYTE((*text)[i])) && i + 1 < text->size()) ? 2 : 1;
        if (i + size > n) break;
        i += size;
    }
    text->resize(i);
}

INT64 effective(JobCtx& c, WORD id) { return Setting_GetEffective(c.input->devmode, c.input->printerData, id); }

// A text setting read in place; empty when it cannot be read.
WString textSetting(JobCtx& c, WORD id) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 raw = 0;
    if (Job_Read(c, id, &kind, &size, &raw) || kind != kDmaKindText || !raw) return WString();
    // Read unit by unit: a field may start at an odd offset of its block (setting 329 does).
    const BYTE* p = reinterpret_cast<const BYTE*>(raw);
    const size_t units = size > 0 ? size_t(size) / 2 : 0;
    WString out;
    for (size_t i = 0; i < units; ++i) {
        WCHAR unit;
        std::memcpy(&unit, p + 2 * i, sizeof unit);
        if (!unit) break;
        out += unit;
    }
    return out;
}

struct PaperName {
    WORD code;
    const char* text;
};
constexpr PaperName kPaperNames[] = {
    {8, "A3"},          {9, "A4"},          {11, "A5"},        {70, "A6"},        {12, "B4"},
    {13, "B5"},         {1, "INCH85_11"},   {14, "INCH85_13"}, {5, "INCH85_14"},  {3, "INCH11_17"},
    {6, "INCH55_85"},   {259, "INCH8_10"},  {260, "INCH12_18"}, {261, "SRA3"},    {257, "8KAI"},
    {258, "16KAI"},     {43, "HAGAKI"},
};

// Thousandths of a millimetre to whole millimetres, through tenths as the forms' sizes are
// shown everywhere else.
unsigned short millimetres(LONG thousandths) { return static_cast<unsigned short>(((thousandths + 50) / 100 + 5) / 10); }

// A user-defined size: the printer's form of that paper, its sides in the order of the feed.
int itemCustomPaper(JobCtx& c, LPCWSTR prefix, WORD paper) {
    const INT64 tray = Job_NumberOr(c, kFidInsertTray, -1);
    const WORD feedId = tray == 4 ? 412 : tray == 264 ? 413 : 0;
    WCHAR name[kCustomPaperNameUnits] = {};
    if (!feedId || !c.input->printer || !ResString_CustomPaperName(Setting_PaperIdIndex(paper), name))
        return kJobNoTableEntry;
    FORM_INFO_1W* form = nullptr;
    if (Forms_GetByName(c.input->printer, name, &form) != 1) return kJobNoTableEntry;
    const unsigned short width = millimetres(form->Size.cx), height = millimetres(form->Size.cy);
    Mem_Free(form);
    const bool shortEdge = Job_NumberOr(c, feedId, 0) == 2;
    char text[32];
    std::snprintf(text, sizeof text, "UNFIXED:%hu:%hu", shortEdge ? width : height, shortEdge ? height : width);
    return writeItem(c, prefix, text);
}

int itemPaper(JobCtx& c, LPCWSTR prefix, WORD id) {
    INT64 v = 0;
    if (int r = Job_Number(c, id, &v)) return r;
    // The job's paper is the one it prints on, which is the document's own unless the user
    // chose another to fit it to.
    if (id == kFidPaperSize) {
        INT64 output = 0;
        if (Job_Number(c, kFidOutputPaper, &output) == 0 && output != 0 && WORD(output) != kPaperSameAsPublic)
            v = output;
    }
    const WORD paper = WORD(v);
    if (Setting_IsPaperSizeId(paper)) return itemCustomPaper(c, prefix, paper);
    for (const PaperName& p : kPaperNames)
        if (p.code == paper) return writeItem(c, prefix, p.text);
    return kJobNoTableEntry;
}

int itemFeedEdge(JobCtx& c, LPCWSTR prefix, WORD id) {
    WORD decide = 438;
    if (id == 412) {
        const WORD pairs[3][2] = {{404, 407}, {405, 408}, {406, 409}};
        for (const auto& p : pairs)
            if (Job_NumberOr(c, p[0], 0) == 1 && Job_NumberOr(c, p[1], 0) == 4) {
                decide = 412;
                break;
            }
    }
    INT64 v = 0;
    if (int r = Job_Number(c, decide, &v)) return r;
    return writeItem(c, prefix, v == 2 ? "SEF" : "LEF");
}

int itemNumberList(JobCtx& c, LPCWSTR prefix) {
    std::vector<int> values;
    for (WORD id = 1834; id <= 1853; ++id) {
        INT64 v = 0;
        if (int r = Job_Number(c, id, &v)) return r;
        if (v > 1 && v < 9999) values.push_back(int(v));
    }
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    std::string text;
    for (int v : values) text += (text.empty() ? "" : ":") + std::to_string(v);
    return writeItem(c, prefix, text);
}

bool onlyBlanks(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        if (s[i] == ' ') {
            ++i;
        } else if (BYTE(s[i]) == 0x81 && i + 1 < s.size() && BYTE(s[i + 1]) == 0x40) {
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

WString logonName() {
    WCHAR name[257] = {};
    DWORD size = 257;
    if (GetUserNameW(name, &size) && WString(name) != WTEXT("System") && WString(name) != WTEXT("SYSTEM"))
        return name;
    HKEY key = nullptr;
    WString out;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, WTEXT("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\"), 0, KEY_READ,
                      &key) == ERROR_SUCCESS) {
        WCHAR value[257] = {};
        DWORD type = 0, bytes = sizeof value - sizeof(WCHAR);
        if (RegQueryValueExW(key, WTEXT("DefaultUserName"), nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes) ==
                ERROR_SUCCESS &&
            type == REG_SZ)
            out = value;
        RegCloseKey(key);
    }
    return out;
}

int itemUserName(JobCtx& c, LPCWSTR prefix) {
    if (Job_NumberOr(c, kFidOwnerOn, 0) != 1 && Job_NumberOr(c, kFidJournalOn, 0) == 1) return 0;
    const WString name = logonName();
    if (name.empty()) return writeItem(c, prefix, kUnknownUser);
    std::string ansi = ansiOf(name);
    bool ok = !ansi.empty();
    for (size_t i = 0; ok && i < ansi.size();) {
        const BYTE b = BYTE(ansi[i]);
        if (IsDBCSLeadByte(b) && i + 1 < ansi.size()) {
            const BYTE t = BYTE(ansi[i + 1]);
            ok = b >= 0x81 && b <= 0xFC && t >= 0x40 && t <= 0xFC;
            i += 2;
        } else {
            ok = (b >= 0x20 && b <= 0x7E && b != '"') || (b >= 0xA1 && b <= 0xDF);
            ++i;
        }
    }
    if (ok) cutAnsi(&ansi, 255);
    if (!ok || onlyBlanks(ansi)) ansi = kUnknownUser;
    return writeItem(c, prefix, ansi);
}

int itemStartTime(JobCtx& c, LPCWSTR prefix) {
    INT64 hour = 0, minute = 0;
    if (int r = Job_Number(c, kFidJobStartHour, &hour)) return r;
    if (int r = Job_Number(c, kFidJobStartMinute, &minute)) return r;
    SYSTEMTIME now;
    GetLocalTime(&now);
    SYSTEMTIME day = now;
    if (hour * 100 + minute < now.wHour * 100 + now.wMinute) {
        FILETIME ft;
        if (!SystemTimeToFileTime(&now, &ft)) return 0;
        UINT64 t = (UINT64(ft.dwHighDateTime) << 32 | ft.dwLowDateTime) + 864000000000ULL;  // one day
        ft.dwLowDateTime = DWORD(t);
        ft.dwHighDateTime = DWORD(t >> 32);
        if (!FileTimeToSystemTime(&ft, &day)) return 0;
    }
    char text[40];
    std::snprintf(text, sizeof text, "%04d:%02d:%02d:%02d:%02d", day.wYear, day.wMonth, day.wDay, int(hour),
                  int(minute));
    return writeItem(c, prefix, text);
}

int itemDocumentName(JobCtx& c, LPCWSTR prefix) {
    if (!c.input->documentName) return 0;
    const bool wide = Job_Cap(c, kCapWideDocumentName);
    std::string ansi = ansiOf(c.input->documentName);
    for (size_t i = 0; i < ansi.size();) {
        const BYTE b = BYTE(ansi[i]);
        if (IsDBCSLeadByte(b) && i + 1 < ansi.size()) {
            const WORD code = WORD(b << 8 | BYTE(ansi[i + 1]));
            if (!wide || code < 0x8140 || code > 0xFCFC) return 0;
            i += 2;
        } else {
            if (!((b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF))) return 0;
            ++i;
        }
    }
    if (ansi.empty() || onlyBlanks(ansi)) return 0;
    if (ansi.size() > (wide ? 24u : 12u)) {
        if (!wide) return 0;
        cutAnsi(&ansi, 24);
    }
    JobText_CleanLine(&ansi);  // a double quote would end the quoted value
    return ansi.empty() ? 0 : writeItem(c, prefix, ansi);
}

int itemOneTimeText(JobCtx& c, LPCWSTR prefix) {
    if (Job_NumberOr(c, kFidItemTextOn, 1) != 0) return 0;
    std::string text = ansiOf(textSetting(c, kFidOneTimeText));
    cutAnsi(&text, 48);
    JobText_CleanLine(&text);
    if (text.empty()) return 0;
    int r = writeItem(c, prefix, text);
    if (r > 0) {
        const WCHAR* empty = WTEXT("");
        (void)DrvDmaSetValue(kFidOneTimeText, c.input->devmode, c.input->printerData, kDmaKindText, 2, &empty);
    }
    return r;
}

// --- the job-owner library ---

void* OwnerLib_Bind(JobCtx& c, const char* name) {
    if (!c.ownerLib) {
        WCHAR directory[MAX_PATH] = {};
        if (!Module_GetDirectory(directory, sizeof directory)) return nullptr;
        WCHAR* module = nullptr;
        if (Ddd_GetModuleName(c.description->main, kModuleOwnerLibrary, &module) || !module || !*module) {
            Mem_Free(module);
            return nullptr;
        }
        WString path = WString(directory) + module;
        Mem_Free(module);
        c.ownerLib = LoadLibraryW(path.c_str());
        if (!c.ownerLib) return nullptr;
    }
    return reinterpret_cast<void*>(GetProcAddress(c.ownerLib, name));
}

// An item the library built, standing alone or in its own "@PJL SET JOBATTR" line.
int writeLibraryItem(JobCtx& c, const char* item) {
    std::string text = item;
    // Base-85 owner texts are an encoding and stay as they are; plain owner and host names
    // come from the user and the machine.
    if (text.rfind("@JOAU=$", 0) != 0 && text.rfind("@JOAU=#", 0) != 0) JobText_CleanLine(&text);
    return c.pjl ? writeAll(c, {WTEXT("@PJL SET JOBATTR=\""), text, WTEXT("\"")}) : writeItem(c, WTEXT(""), text);
}

int itemNup(JobCtx& c) {
    const INT64 posterTiles = Job_NumberOr(c, kFidPosterTiles, 0), layoutKind = Job_NumberOr(c, kFidLayoutKind, 0);
    int kind = -1;
    if (layoutKind == 2 && !Item_BookletSuppressed(c)) {
        kind = 1;
    } else if (layoutKind == 1) {
        const INT64 table[][2] = {{258, 7}, {259, 13}, {260, 8}, {514, 8}, {771, 10}, {1028, 11}};
        for (const auto& e : table)
            if (e[0] == posterTiles) kind = int(e[1]);
    }
    if (kind < 0) {
        const INT64 pagesPerSheet = Job_NumberOr(c, kFidPagesPerSheet, 0);
        const INT64 table[][2] = {{1, 0}, {2, 1}, {4, 2}, {8, 4}, {16, 6}, {32, 12}};
        for (const auto& e : table)
            if (e[0] == pagesPerSheet) kind = int(e[1]);
    }
    if (kind < 0) return 0;
    auto fn = reinterpret_cast<PFN_DHGetZJCLStringOfNup>(OwnerLib_Bind(c, "DHGetZJCLStringOfNup"));
    char out[80] = {};
    WORD len = 18;
    SHORT code = 0;
    if (!fn || !fn(WORD(kind), out, &len, &code)) return kJobOwnerLibrary;
    return writeLibraryItem(c, out);
}

bool hostItemsWanted(JobCtx& c) {
    return !(Job_NumberOr(c, kFidOwnerOn, 0) != 1 && Job_NumberOr(c, kFidJournalOn, 0) == 1);
}

int itemHostAddress(JobCtx& c) {
    if (!hostItemsWanted(c)) return 0;
    auto fn = reinterpret_cast<PFN_DHGetZJCLStringOfHostAddress>(OwnerLib_Bind(c, "DHGetZJCLStringOfHostAddress"));
    char out[80] = {};
    WORD len = 28;
    SHORT code = 0;
    if (!fn || !fn(out, &len, &code)) return kJobOwnerLibrary;
    return writeLibraryItem(c, out);
}

int itemHostName(JobCtx& c) {
    if (!hostItemsWanted(c)) return 0;
    auto fn = reinterpret_cast<PFN_DHGetZJCLStringOfHostNameEx>(OwnerLib_Bind(c, "DHGetZJCLStringOfHostNameEx"));
    char out[80] = {};
    WORD len = 47;
    SHORT code = 0;
    if (!fn || !fn(32, out, &len, 0, &code)) return kJobOwnerLibrary;
    return writeLibraryItem(c, out);
}

WORD rowSelector(JobCtx& c) {
    const INT64 v = Job_NumberOr(c, kFidSourcePrivate, 0), w = Job_NumberOr(c, 13, 0);
    const INT64 r = Job_Cap(c, kCapRowFromDefaultSource) ? (w != 15 ? w : v) : (v != 258 ? v : w);
    if (r == 4 || r == 260) {
        const INT64 s = Job_NumberOr(c, kFidMediaPrivate, 0);
        if (s == 3) return 9;
        if (s == 1 || s == 2 || s == 7 || s == 8) return 10;
        return 8;
    }
    const INT64 table[][2] = {{7, 0}, {1, 1}, {3, 2}, {265, 3}, {266, 4}, {267, 5}, {2, 6}, {257, 7}};
    for (const auto& e : table)
        if (e[0] == r) return WORD(e[1]);
    return 11;
}

int itemOwner(JobCtx& c) {
    if (Job_NumberOr(c, kFidOwnerOn, 0) != 1) return 0;
    const INT64 a = Job_NumberOr(c, kFidAccountMode, 0);
    const INT64 source = Job_NumberOr(c, a ? kFidAccountOwnerSource : kFidOwnerSource, 0);
    bool haveText = false;
    std::string ownerText;
    if (Job_Cap(c, kCapOwnerFromSetting) && Job_NumberOr(c, a ? kFidPopupUser : kFidPopupAdmin, 0) == 1) {
        haveText = true;
        ownerText = Job_NumberOr(c, kFidPopupUnknownUser, 0) == 1 ? kUnknownUser
                                                                  : ansiOf(textSetting(c, kFidPopupOwnerName));
    }
    WORD kind, column = 0, row = 0;
    if (Job_Cap(c, kCapNupItem) || Job_Cap(c, kCapHostAddressItem)) {
        kind = Job_Cap(c, kCapHostNameItem) ? 5 : 1;
    } else {
        INT64 col = Job_NumberOr(c, kFidPagesPerSheet, 0);
        const INT64 layoutKind = Job_NumberOr(c, kFidLayoutKind, 0);
        if (col == 1 && layoutKind == 1) col = 100;
        else if (col == 1 && layoutKind == 2 && !Item_BookletSuppressed(c)) col = 2;
        column = WORD(col);
        row = rowSelector(c);
        if (source == 0 || source == 1 || source == 5 || source == 7) kind = 3;
        else if (source == 3 || source == 4 || source == 6) kind = 4;
        else if (!haveText) return 0;
        else kind = 3;
    }
    if (!haveText && (source == 2 || source > 7)) return 0;
    char out[80] = {};
    WORD len = 47;
    SHORT code = 0;
    if (!haveText && (source == 0 || source == 3)) {
        auto fn = reinterpret_cast<PFN_DHGetZJCLStringOfJobOwnerStringFromUserHostName>(
            OwnerLib_Bind(c, "DHGetZJCLStringOfJobOwnerStringFromUserHostName"));
        if (!fn || !fn(kind, column, row, out, &len, &code)) return kJobOwnerLibrary;
    } else {
        if (!haveText) ownerText = ansiOf(textSetting(c, a ? kFidAccountOwnerName : kFidOwnerName));
        auto fn = reinterpret_cast<PFN_DHGetZJCLStringOfJobOwnerFromInputA>(
            OwnerLib_Bind(c, "DHGetZJCLStringOfJobOwnerFromInputA"));
        if (!fn || !fn(kind, ownerText.c_str(), column, row, out, &len, &code)) return kJobOwnerLibrary;
    }
    return writeLibraryItem(c, out);
}

}  // namespace

void OwnerLib_Release(JobCtx& c) {
    if (c.ownerLib) FreeLibrary(c.ownerLib);
    c.ownerLib = nullptr;
}

bool Item_BookletSuppressed(JobCtx& c) { return Job_Cap(c, kCapBookletSuppressed) && Job_NumberOr(c, kFidJobType, 0) == 3; }

int JobItem_FormatValue(JobCtx& c, LPCWSTR prefix, WORD id) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 raw = 0;
    if (int r = Job_Read(c, id, &kind, &size, &raw)) return r;
    if (kind < 1 || kind > 10 || kind == 9) return kJobBadItemType;
    if (kind == kDmaKindFloat) return kJobBadType;
    const int widths[] = {0, 4, 2, 2, 4, 4, 0, 0, 1, 0, 4};
    if (kind != kDmaKindText && size != widths[kind]) return kJobBadSize;
    char text[32];
    switch (kind) {
        case kDmaKindBit: return writeItem(c, prefix, DWORD(raw) == 1 ? "ON" : "OFF");
        case kDmaKindShort: std::snprintf(text, sizeof text, "%hd", short(raw & 0xFFFF)); break;
        case kDmaKindWord: std::snprintf(text, sizeof text, "%hu", (unsigned short)(raw & 0xFFFF)); break;
        case kDmaKindLong: case kDmaKindLONG: std::snprintf(text, sizeof text, "%d", INT32(raw)); break;
        case kDmaKindDword: std::snprintf(text, sizeof text, "%u", unsigned(DWORD(raw))); break;
        case kDmaKindByte: std::snprintf(text, sizeof text, "%hd", short(raw & 0xFF)); break;
        case kDmaKindText: return writeItemWide(c, prefix, cleanWide(textSetting(c, id).c_str()));
        default: return kJobBadItemType;
    }
    return writeItem(c, prefix, text);
}

int JobItem_Write(JobCtx& c, LPCWSTR prefix, WORD id) {
    switch (id) {
        case 12:
            if (Job_Cap(c, kCapOneCopyItemA) && Job_Cap(c, kCapOneCopyItemB) && effective(c, kFidOptionHardDisk) == 0 &&
                effective(c, kFidOptionDeviceCollate) == 0 && effective(c, kFidStreamVersion) >= 0x01010903 &&
                effective(c, 18) == 1)
                return writeItem(c, prefix, "1");
            return JobItem_FormatValue(c, prefix, id);
        case kFidOneTimeText: return itemOneTimeText(c, prefix);
        case kFidPaperSize: case 410: case 411: return itemPaper(c, prefix, id);
        case 412: case 438: return itemFeedEdge(c, prefix, id);
        case kFidBoxName: {
            WString text = cleanWide(textSetting(c, kFidBoxName).c_str());
            const size_t first = text.find_first_not_of(WTEXT('0'));
            if (text.empty()) return 0;
            // A text of zeros only is the number 0.
            return writeItemWide(c, prefix, first == WString::npos ? WTEXT("0") : text.substr(first));
        }
        case kFidJobText: {
            INT64 mode = 0;
            if (int r = Job_Number(c, kFidJobTextFromDocument, &mode)) return r;
            if (mode == 0) {
                int r = JobItem_FormatValue(c, prefix, kFidJobText);
                return r == kJobUnknownId || r == kJobReadFailed ? kJobNoTableEntry : r;
            }
            if (mode == 1) return itemDocumentName(c, prefix);
            return kJobBad1831;
        }
        case 1834: return itemNumberList(c, prefix);
        case 8193: return itemUserName(c, prefix);
        case 8201: {
            if (c.input->itemTextPresent != 1) return 0;
            std::string text(c.input->itemText, strnlen(c.input->itemText, sizeof c.input->itemText));
            JobText_CleanLine(&text);
            return writeItem(c, prefix, text);
        }
        case 32784: return itemStartTime(c, prefix);
        case 36902: return itemDocumentName(c, prefix);
        default: break;
    }
    const WORD kind = Ddd_GetJobLanguageKind(c.description);
    if (kind == 2 || (kind == 4 && Job_NumberOr(c, kFidJobType, 0) == 5)) {
        if (id == kFidDelayedFax && effective(c, kFidDelayedFax) == 1) {
            char text[16];
            std::snprintf(text, sizeof text, "%02d:%02d", int(effective(c, kFidDelayedFaxHour)),
                          int(effective(c, kFidDelayedFaxMinute)));
            return writeItem(c, prefix, text);
        }
        if (id == kFidDevicePasscode) {
            WCHAR* encoded = nullptr;
            const WString plain = textSetting(c, kFidDevicePasscode);
            if (plain.empty() || !Text_ScrambleCodec(1, plain.c_str(), &encoded)) return 0;
            int r = writeItemWide(c, prefix, cleanWide(encoded));
            Mem_Free(encoded);
            return r;
        }
    }
    return JobItem_FormatValue(c, prefix, id);
}

int Item_Booklet(JobCtx& c) {
    if (Item_BookletSuppressed(c)) return 0;
    const WORD n = c.input->bookletValue;
    if (n) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", int(n));
        const std::string count = text;
        return c.pjl ? writeAll(c, {WTEXT("@PJL SET JOBATTR=\"@BKTP="), count, WTEXT("\"")}) : writeItem(c, WTEXT("@BKTP="), count);
    }
    return writeItem(c, WTEXT(""), std::string(c.pjl ? 38 : 20, ' '));
}

int Item_OwnerBlock(JobCtx& c) {
    // A line ends only after an item: an empty line would take a strict reader out of job control.
    if (Job_Cap(c, kCapNupItem)) {
        int r = itemNup(c);
        if (r < 0) return r;
        if (r > 0)
            if (int e = Job_LineEnd(c); e < 0) return e;
    }
    if (Job_Cap(c, kCapHostAddressItem)) {
        int r = itemHostAddress(c);
        if (r > 0)
            if (int e = Job_LineEnd(c); e < 0) return e;
    }
    int r = itemOwner(c);
    if (r < 0) return r;
    if (r > 0)
        if (int e = Job_LineEnd(c); e < 0) return e;
    if (Job_Cap(c, kCapHostNameItem)) {
        r = itemHostName(c);
        if (r < 0) return r;
        if (r > 0)
            if (int e = Job_LineEnd(c); e < 0) return e;
    }
    return 0;
}

int Item_FaxLines(JobCtx& c) {
    const JobFaxRange* range = c.input->faxRange;
    const INT64 n = Job_NumberOr(c, kFidFaxAddressCount, 0);
    // The fax list's length travels as 16 bits: more recipients than it can hold are refused.
    if (!range || n > kDfaxMaxEntries || range->first > range->last || range->last >= n) return kJobNoTableEntry;
    FaxDialSettings dial{};
    dial.setting4111 = WORD(effective(c, kFidFaxDialOption));
    const WString a = textSetting(c, kFidFaxPrefixA), b = textSetting(c, kFidFaxPrefixB);
    std::memcpy(dial.prefixA, a.c_str(), std::min<size_t>(a.size(), 5) * sizeof(WCHAR));
    std::memcpy(dial.prefixB, b.c_str(), std::min<size_t>(b.size(), 5) * sizeof(WCHAR));
    dial.flagA = WORD(effective(c, kFidFaxPrefixAFlag));
    dial.flagB = WORD(effective(c, kFidFaxPrefixBFlag));
    dial.flagC = WORD(effective(c, kFidFaxNoPrefixFlag));
    BYTE header[kDfaxHeadBytes];
    if (!DfaxBlock_CopyHeader(range->recipients, header)) return kJobNoTableEntry;
    if (DfaxBlock_Count(header) != n) return 0;
    int total = 0;
    for (WORD i = range->first; i <= range->last; ++i) {
        FaxAddressRecord record;
        char line[512];
        DWORD length = 0;
        if (!DfaxBlock_CopyAddress(range->recipients, i, reinterpret_cast<BYTE*>(&record)) ||
            !Zjcl_BuildFaxLines(1, &record, &dial, sizeof line, c.pjl ? 1 : 0, 0, line, &length))
            return kJobNoTableEntry;
        int r = Job_PutAnsi(c, line);
        if (r < 0) return r;
        total += r;
    }
    return total;
}
