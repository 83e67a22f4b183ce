// The job header and trailer: UEL, comment lines, the description's header command records
// (their conditions and repeat filter) with the built-in block at the marker record, and the
// end-of-job trailer. Every byte goes through the two text primitives, which never write past
// the buffer's bound; texts of the user (the document name) cannot end a line.
#include <cstdio>
#include <cstring>
#include <string>

#include "ddd_access.h"
#include "ddd_settings.h"
#include "dmatable.h"
#include "drvdma.h"
#include "ddd_facts.h"
#include "drvhelpers.h"
#include "drvmem.h"
#include "drvservices.h"
#include "job_writer.h"
#include "jobitems.h"
#include "wtext.h"
#include "setting_names.h"

namespace {

constexpr char kUel[] = "\x1b%-12345X";
constexpr WCHAR kJobModeCommand[] = WTEXT("@PJL JOB MODE=");
constexpr WCHAR kJobAttribute[] = WTEXT("@PJL SET JOBATTR=");
constexpr WORD kEntrySizeExtra = 2, kEntryFaxLines = 24, kEntryFaxWidth = 25;
constexpr WORD kKindCommand = kDddKindCommand;

const char* eojWord(bool pjl) { return pjl ? "@PJL EOJ" : "@EOJO"; }

bool pjlDialect(DddHandle* description) { return Ddd_HasCapability(description, CapBit(kCapPjlDialect)) == 1; }

}  // namespace

// --- fixed pieces ---

int Pjl_UelSize() { return 14; }

int Pjl_WriteUel(char* buffer) { return JobText_PutAnsi(kUel, buffer, DWORD(Pjl_UelSize())); }

int Pjl_LineEnd(char* buffer) { return JobText_LineEnd(buffer); }

int Pjl_EojSize(DddHandle* description, DddReader*) { return 1 + int(std::strlen(eojWord(pjlDialect(description)))) + 5; }

int Pjl_WriteEoj(DddHandle* description, DddReader* other, char* buffer) {
    const DWORD size = DWORD(Pjl_EojSize(description, other));
    int r = JobText_PutAnsi(eojWord(pjlDialect(description)), buffer, size);
    if (r < 0) return r;
    int e = Pjl_LineEnd(buffer + r);
    return e < 0 ? e : r + e;
}

int Pjl_TrailerSize(DddHandle* description, DddReader*) {
    return 1 + 1 + 8 + int(std::strlen(eojWord(pjlDialect(description)))) + 5;
}

int Pjl_WriteTrailer(DddHandle* description, DddReader* other, char* buffer) {
    const DWORD size = DWORD(Pjl_TrailerSize(description, other));
    int u = JobText_PutAnsi(kUel, buffer, size);
    if (u < 0) return u;
    int e = JobText_PutAnsi(eojWord(pjlDialect(description)), buffer + u, size - DWORD(u));
    if (e < 0) return e;
    int l = Pjl_LineEnd(buffer + u + e);
    return l < 0 ? l : u + e + l;
}

int Pjl_HeaderSize(DddHandle* description, DddReader*) {
    if (!description) return kJobBadDescription;
    const LONG n = LONG(Ddd_GetNumber(description->main, kEntrySizeExtra, 4, 0));
    if (n <= 0) return kJobBadDescription;
    DWORD caps[2] = {};
    (void)Ddd_GetCapabilityBits(description, caps);  // unreadable: no capability, both words zero
    auto bit = [&](DWORD b) { return CapBits_Test(caps, CapBit(b)) == 1; };
    const bool p = bit(18);
    long long size = n + 9 + (p ? 20 : 0) + 84;
    if (bit(26)) size += p ? 41 : 23;
    if (bit(2)) size += p ? 37 : 18;
    if (bit(3)) size += p ? 47 : 28;
    if (bit(21)) size += p ? 66 : 47;
    size += (p ? 66 : 47) + 178 + 10318;
    const WORD kind = Ddd_GetJobLanguageKind(description);
    if (kind == 2 || kind == 4) {
        const DWORD lines = Ddd_GetNumber(description->main, kEntryFaxLines, 2, 0);
        const DWORD width = Ddd_GetNumber(description->main, kEntryFaxWidth, 2, 0);
        if (!lines || !width) return kJobBadDescription;
        size += (long long)lines * width + 61 + (p ? 19 : 0);
    }
    return size > 0x7FFFFFFF ? kJobBadDescription : int(size);
}

// --- conditions ---

namespace {

// The bytes and size of value element i of a condition's typed value.
void elementOf(const DddTypedValue& v, WORD i, const void** bytes, INT32* size) {
    if ((v.kind == 1 || v.kind == 10) && !v.data) {
        *bytes = &v.number;
        *size = 4;
        return;
    }
    if (v.kind == 1 || v.kind == 10) {  // an array's elements, widened to 4 bytes
        *bytes = static_cast<const BYTE*>(v.data) + size_t(i) * 4;
        *size = 4;
        return;
    }
    if (v.kind == 6) {
        *bytes = v.data;
        *size = -1;
        return;
    }
    *bytes = static_cast<const BYTE*>(v.data) + size_t(i) * v.length;
    *size = v.length;
}

int typeWidth(WORD type) {
    switch (type) {
        case kDmaKindBit: case kDmaKindLong: case kDmaKindDword: case kDmaKindLONG: return 4;
        case kDmaKindShort: case kDmaKindWord: return 2;
        case kDmaKindByte: return 1;
        default: return 0;
    }
}

INT64 numberOf(WORD type, const void* bytes) {
    BYTE b[4] = {};
    std::memcpy(b, bytes, size_t(typeWidth(type)));
    const DWORD u = DWORD(b[0]) | DWORD(b[1]) << 8 | DWORD(b[2]) << 16 | DWORD(b[3]) << 24;
    switch (type) {
        case kDmaKindShort: return INT16(u & 0xFFFF);
        case kDmaKindWord: return u & 0xFFFF;
        case kDmaKindByte: return u & 0xFF;
        case kDmaKindLong: case kDmaKindLONG: case kDmaKindBit: return INT32(u);
        default: return u;
    }
}

}  // namespace

// 1 true, 0 false, or a negative code. The setting's value is on the left.
int Condition_Compare(WORD expectedType, const void* value, INT32 size, BYTE op, WORD actualType,
                      const void* actual, INT32 actualSize) {
    if (expectedType != actualType) return kJobTypeMismatch;
    if (expectedType == kDmaKindText) {
        if (op != 1 && op != 2) return kJobBadTextOperator;
        const WString a = actual ? static_cast<const WCHAR*>(actual) : WTEXT("");
        const WString e = value ? static_cast<const WCHAR*>(value) : WTEXT("");
        return (a == e) == (op == 1) ? 1 : 0;
    }
    const int width = typeWidth(expectedType);
    if (!width) return kJobBadType;
    if (size != width || actualSize != width) return kJobBadSize;
    if (expectedType == kDmaKindBit && op != 1 && op != 2) return kJobBadTextOperator;
    const INT64 a = numberOf(actualType, actual), e = numberOf(expectedType, value);
    switch (op) {
        case 1: case 7: case 8: case 10: case 11: case 12: return a == e;
        case 2: return a != e;
        case 3: return a < e;
        case 4: return a <= e;
        case 5: return a > e;
        case 6: return a >= e;
        default: return kJobBadOperator;
    }
}

namespace {

// The outcome of one condition: 1, 0 or a negative code.
int conditionOutcome(JobCtx& c, DddCondition& cond, int previous) {
    DddTypedValue& v = cond.item.value;
    if (v.count == 0 && v.kind != 128) return 0;
    WORD kind = 0;
    INT32 size = 0;
    UINT64 raw = 0;
    int r = Job_Read(c, cond.item.functionId, &kind, &size, &raw);
    if (r) return r;
    if (v.kind == 128 && Ddd_ReadArrayRecord(c.description->main, c.other, &v)) return previous;
    const void* actual = &raw;
    if (kind == kDmaKindText) {
        actual = reinterpret_cast<const void*>(raw);
        size = -1;
    } else {
        size = typeWidth(kind);
    }
    const BYTE op = cond.item.op;
    if (v.count == 0) return op == 2 ? 1 : 0;
    int outcome = op == 2 ? 1 : 0;
    for (WORD i = 0; i < v.count; ++i) {
        const void* bytes;
        INT32 vsize;
        elementOf(v, i, &bytes, &vsize);
        if (v.kind == kDmaKindText) vsize = -1;
        int t = Condition_Compare(v.kind, bytes, v.kind == kDmaKindText ? -1 : vsize, op, kind, actual,
                                  kind == kDmaKindText ? -1 : size);
        if (t < 0) return t;
        if (op == 2 && t == 0) return 0;
        if (op != 2 && t == 1) return 1;
    }
    return outcome;
}

// Skips ahead from condition `at` for a failed AND (wanted 0) or a satisfied OR (wanted 1).
int conditionSkip(const DddConditionList& list, WORD* at, int wanted, bool b) {
    for (WORD i = WORD(*at + 1); i < list.count; ++i) {
        const BYTE k = list.items[i].connector;
        *at = i;
        if (k == 3 || k == 4) return b ? 1 : 0;
        if (k == 5) {
            if (b)
                for (WORD j = WORD(i + 1); j < list.count; ++j) {
                    const BYTE n = list.items[j].connector;
                    if (n == 3 || n == 4 || n == 6) {
                        *at = j;
                        break;
                    }
                }
            return 0;
        }
        if (k == 6) return b ? 0 : 1;
        if (k == wanted) return 0;
    }
    *at = list.count;
    return b ? 1 : 0;
}

}  // namespace

// 1 write the record, 0 skip it, or a negative code.
int HeaderRecord_Test(JobCtx& c, DddCommand* record) {
    DddConditionList& list = record->conditions;
    if (list.count == 0) return 1;
    int r = 0;
    for (WORD i = 0; i < list.count; ++i) {
        DddCondition& cond = list.items[i];
        r = conditionOutcome(c, cond, r);
        if (r < 0) return r;
        bool b = r == 1;
        const BYTE k = cond.connector;
        if (k == 5 || k == 6) b = !b;
        int v = 0;
        switch (k) {
            case 4: case 6: v = b ? 1 : 0; if (!v) return 0; break;
            case 1: if (!b) v = conditionSkip(list, &i, 0, b); break;
            case 2: if (b) v = conditionSkip(list, &i, 1, b); break;
            case 3: if (b) v = 1; break;
            case 5:
                if (!b) {
                    WORD j = WORD(i + 1);
                    while (j < list.count && list.items[j].connector != 3 && list.items[j].connector != 4 &&
                           list.items[j].connector != 6)
                        ++j;
                    i = WORD(j - 1);  // the loop continues at that condition
                }
                break;
            default: return kJobBadConnective;
        }
        if (v) return v;
    }
    return 0;
}

// --- records ---

namespace {

WString textOf(const WCHAR* s) { return s ? WString(s) : WString(); }

}  // namespace

// True when the repeat filter skips the record.
bool HeaderRecord_IsRepeat(JobCtx& c, DddCommand* record) {
    const WString command = textOf(record->command);
    const WString fixed = textOf(record->fixed);
    WString key = command;
    bool itemKey = false, contains = false;
    if (c.pjl && record->fixed) {
        if (record->functionId) {
            key = fixed;
            itemKey = true;
        } else if (command == kJobAttribute) {
            const size_t eq = fixed.find(WTEXT('='));
            if (eq == WString::npos) return false;
            key = fixed.substr(0, eq + 1);
            if (!key.empty() && key[0] == WTEXT('"')) key.erase(0, 1);
            itemKey = true;
            contains = true;
        }
    }
    const WString& remembered = itemKey ? c.lastItemKey : c.lastCommand;
    const bool match = contains ? (!key.empty() && remembered.find(key) != WString::npos) : key == remembered;
    if (match && c.written) return true;
    if (!c.filter) return false;
    WORD flags = 0;
    if (DddValue_GetFixedText(&record->head, &flags) == kDddOk && (flags & 1)) return false;
    (itemKey ? c.lastItemKey : c.lastCommand) = key;
    c.written = 1;
    return true;
}

// The bytes written for the record (0 for nothing) or a negative code.
int HeaderRecord_Write(JobCtx& c, DddCommand* record) {
    if (!record->command) return kJobNoCommand;
    const DWORD start = c.pos;
    if (!record->functionId) {
        if (!record->fixed) return kJobNoItemOrFixed;
        int a = Job_Put(c, record->command);
        if (a < 0) return a;
        int b = Job_Put(c, record->fixed);
        if (b < 0) return b;
        return a + b;
    }
    if (!c.pjl) return JobItem_Write(c, record->command, record->functionId);
    WString prefix = record->command;
    bool quote = true;
    if (record->fixed) {
        prefix += WTEXT('"');
        prefix += record->fixed;
    } else {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 raw = 0;
        quote = Job_Read(c, record->functionId, &kind, &size, &raw) == 0 && kind == kDmaKindText &&
                record->functionId != 435;
        if (quote) prefix += WTEXT('"');
    }
    int r = JobItem_Write(c, prefix.c_str(), record->functionId);
    if (r <= 0) {
        c.pos = start;
        if (c.pos < c.capacity) c.buffer[c.pos] = 0;
        return r == kJobNoBuffer ? r : 0;
    }
    if (quote) {
        int q = Job_Put(c, WTEXT("\""));
        if (q < 0) return q;
        r += q;
    }
    return r;
}

namespace {

int writeComments(JobCtx& c) {
    int total = 0;
    auto line = [&](const char* text) -> int {
        int a = Job_PutAnsi(c, "@PJL COMMENT ");
        if (a < 0) return a;
        int b = Job_PutAnsi(c, text);
        if (b < 0) return b;
        int e = Job_LineEnd(c);
        if (e < 0) return e;
        total += a + b + e;
        return 0;
    };
    char text[64];
    SYSTEMTIME t;
    GetLocalTime(&t);
    std::snprintf(text, sizeof text, "DATE=%02d/%02d/%04d", t.wMonth, t.wDay, t.wYear);
    if (int r = line(text)) return r;
    GetLocalTime(&t);
    std::snprintf(text, sizeof text, "TIME=%02d:%02d:%02d", t.wHour, t.wMinute, t.wSecond);
    if (int r = line(text)) return r;
    // The document name comes from the application: nothing in it may end the comment line.
    WString name;
    for (const WCHAR* p = c.input->documentName; p && *p; ++p)
        if (*p >= 0x20 && *p != 0x7F) name += *p;
    int a = Job_PutAnsi(c, "@PJL COMMENT DNAME=");
    if (a < 0) return a;
    int b = Job_Put(c, name.c_str());
    if (b < 0) return b;
    int e = Job_LineEnd(c);
    if (e < 0) return e;
    return total + a + b + e;
}

// Walks the records from 1; `visit` returns 1 to stop, 0 to go on, or a negative code.
template <class Visit>
int walkRecords(JobCtx& c, Visit visit) {
    const WORD count = Ddd_GetCount(c.description->main, kKindCommand);
    for (WORD n = 1; n <= count; ++n) {
        DddValue* value = nullptr;
        if (Ddd_GetRecordById(1, c.description->main, c.other, kKindCommand, n, &value) || !value)
            return kJobRecordRead;
        int r = visit(reinterpret_cast<DddCommand*>(value));
        const bool wrote = r == 2;
        if (DddValue_Free(&value, -1) != 0 && wrote) return kJobRecordRead;
        if (r < 0 || r == 1) return r;
    }
    return 0;
}

int writeJobModeFirst(JobCtx& c) {
    int found = walkRecords(c, [&](DddCommand* record) -> int {
        if (HeaderRecord_IsRepeat(c, record)) return 0;
        int t = HeaderRecord_Test(c, record);
        if (t < 0) return t;
        if (!t || textOf(record->command) != kJobModeCommand) return 0;
        int w = HeaderRecord_Write(c, record);
        if (w < 0) return w;
        c.lastCommand = record->command;
        c.written = 1;
        int e = Job_LineEnd(c);
        return e < 0 ? e : 1;
    });
    if (found < 0) return found;
    if (found != 1) return kJobNoTableEntry;
    int a = Job_PutAnsi(c, "@PJL SET STRINGCODESET=");
    if (a < 0) return a;
    int b = Job_PutAnsi(c, "UTF8");
    if (b < 0) return b;
    int e = Job_LineEnd(c);
    return e < 0 ? e : 0;
}

int writeBuiltInBlock(JobCtx& c) {
    INT64 layoutKind = Job_NumberOr(c, kFidLayoutKind, 0), bookletMode = Job_NumberOr(c, kFidBookletMode, 0);
    const bool booklet = layoutKind == 2 && Job_Cap(c, kCapBookletItem) && bookletMode == 1 &&
                         (Job_Cap(c, kCapBookletBySetting) ? Job_NumberOr(c, kFidBookletSetting, 0) == 2
                                                           : Job_NumberOr(c, kFidBookletBit, 0) == 1);
    if (booklet) {
        const DWORD before = c.pos;
        int r = Item_Booklet(c);
        if (r < 0) return r;
        if (r > 0) {
            c.input->bookletOffset = c.input->bookletValue ? 0 : before;
            int e = Job_LineEnd(c);
            if (e < 0) return e;
        }
    }
    if (c.input->ownerBlock) {
        int r = Item_OwnerBlock(c);
        if (r < 0) return r;
    }
    const WORD kind = Ddd_GetJobLanguageKind(c.description);
    const bool faxJob = kind == 2 || (kind == 4 && Job_NumberOr(c, kFidJobType, 0) == 5 && Job_NumberOr(c, kFidOptionFaxKit, 0) != 0);
    if (faxJob && c.input->faxRange) {
        int r = Item_FaxLines(c);
        if (r < 0) return r;
    }
    return 0;
}

}  // namespace

int Zjcl_BuildJobAttributesIn(DddHandle* description, DddReader* other, JobHeaderInput* input, char* buffer,
                              DWORD capacity) {
    if (!buffer || !capacity) return kJobNoBuffer;
    if (!description || !input) return kJobBadDescription;
    JobCtx c{};
    c.description = description;
    c.other = other;
    c.input = input;
    c.buffer = buffer;
    c.capacity = capacity;
    buffer[0] = 0;
    (void)Ddd_GetCapabilityBits(description, c.caps);  // unreadable: no capability, both words zero
    c.pjl = Job_Cap(c, kCapPjlDialect);
    WORD platform = 0;
    if (Os_GetPlatformCode(&platform) != 1 || platform != 257) JobText_ChooseUtf8();
    c.filter = Job_NumberOr(c, kFidAccountOn, 0) == 1;

    int result = Job_PutAnsi(c, kUel);
    if (result >= 0 && JobText_IsUtf8()) result = writeJobModeFirst(c);
    if (result >= 0) result = writeComments(c);
    if (result >= 0) {
        result = walkRecords(c, [&](DddCommand* record) -> int {
            if (HeaderRecord_IsRepeat(c, record)) return 0;
            int t = HeaderRecord_Test(c, record);
            if (t < 0) return t;
            if (!t) return 0;
            if (record->command && record->command[0] == WTEXT('%')) {
                int b = writeBuiltInBlock(c);
                return b < 0 ? b : 0;
            }
            int w = HeaderRecord_Write(c, record);
            if (w < 0) return w;
            if (w > 0) {
                int e = Job_LineEnd(c);
                if (e < 0) return e;
                return 2;
            }
            return 0;
        });
    }
    OwnerLib_Release(c);
    if (result < 0) return result;
    return int(c.pos);
}

int Zjcl_BuildJobAttributes(DddHandle* description, DddReader* other, JobHeaderInput* input, char* buffer) {
    int size = Pjl_HeaderSize(description, other);
    if (size < 0) return size;
    return Zjcl_BuildJobAttributesIn(description, other, input, buffer, DWORD(size));
}

WORD Booklet_SheetCount(DWORD heldPages, int coverAlone) {
    if (heldPages == 0) return 0;
    const DWORD last = heldPages - 1;
    const DWORD sheets = coverAlone ? (last + 6) / 4 * 2 - 1 : (last + 4) / 4 * 2;
    return sheets > 0xFFFF ? 0xFFFF : WORD(sheets);
}

int Zjcl_PatchBookletCount(DddHandle* description, WORD count, DWORD offset, char* header) {
    if (!offset) return 1;
    if (!header) return 0;
    const bool pjl = pjlDialect(description);
    const DWORD room = pjl ? 78 : 42;
    auto* item = static_cast<char*>(Mem_Alloc(room));
    if (!item) return 0;
    char number[8];
    std::snprintf(number, sizeof number, "%u", unsigned(count));
    WString text = pjl ? WTEXT("@PJL SET JOBATTR=\"@BKTP=") : WTEXT("@BKTP=");
    for (const char* p = number; *p; ++p) text += WCHAR(*p);
    if (pjl) text += WTEXT('"');
    int n = JobText_Put(text.c_str(), item, room);
    if (n > 0) std::memcpy(header + offset, item, size_t(n));
    Mem_Free(item);
    return n > 0 ? 1 : 0;
}
