// The fax address line of one recipient and the helpers around the DFAX001 fax list. Every
// text of a recipient comes from a user, so control characters and double quotes are dropped
// before it is placed in the line: nothing in it can end the line or its quoted value.
#include "faxlines.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "drvhelpers.h"
#include "drvmem.h"
#include "job_writer.h"
#include "jobtext.h"
#include "wtext.h"

namespace {

constexpr size_t kAddressLimit = 128;
constexpr size_t kNamesLimit = 46;
constexpr size_t kGroupsLimit = 80;
constexpr char kAttributePrefix[] = "@PJL SET JOBATTR=";

// A UTF-16 field of `units` code units (not necessarily terminated) in a terminated copy.
WString field(const WCHAR* text, size_t units) {
    size_t n = 0;
    while (n < units && text[n]) ++n;
    return WString(text, n);
}

bool toAnsi(const WString& text, std::string* out) {
    char* ansi = nullptr;
    int length = 0;
    if (!Text_ToAnsiAcp(text.c_str(), &ansi, &length)) return false;
    out->assign(ansi, size_t(length));
    Mem_Free(ansi);
    JobText_CleanLine(out);
    return true;
}

// A text of item 4 or 6: as it is, or through the stored-text codec for form 2. `counted` is
// the length of the plain text.
bool itemText(const WString& text, bool encode, bool stored, std::string* out, size_t* counted) {
    if (text.empty()) {
        out->clear();
        *counted = 0;
        return true;
    }
    if (!encode) {
        if (!toAnsi(text, out)) return false;
        *counted = out->size();
        return true;
    }
    WCHAR* other = nullptr;
    if (stored) {
        if (!toAnsi(text, out)) return false;
        if (!Text_ScrambleCodec(0, text.c_str(), &other)) return false;
        std::string plain;
        bool ok = toAnsi(other, &plain);
        Mem_Free(other);
        *counted = plain.size();
        return ok;
    }
    if (!Text_ScrambleCodec(1, text.c_str(), &other)) return false;
    bool ok = toAnsi(other, out);
    Mem_Free(other);
    std::string plain;
    ok = ok && toAnsi(text, &plain);
    *counted = plain.size();
    return ok;
}

// "1,12" becomes "00010012": every group of one or two characters padded to four.
bool convertGroups(const std::string& list, std::string* out) {
    out->clear();
    size_t at = 0;
    while (at < list.size()) {
        size_t comma = list.find(',', at);
        const size_t end = comma == std::string::npos ? list.size() : comma;
        const size_t n = end - at;
        if (n < 1 || n > 2) return false;
        out->append(4 - n, '0');
        out->append(list, at, n);
        if (comma == std::string::npos) break;
        at = comma + 1;  // a trailing comma ends the list
    }
    return out->size() <= kGroupsLimit;
}

std::string printed(const char* format, int a, int b, int c = -1) {
    char text[32];
    if (c < 0) std::snprintf(text, sizeof text, format, a, b);
    else std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

}  // namespace

int Zjcl_BuildFaxLines(WORD form, const FaxAddressRecord* record, const FaxDialSettings* settings, DWORD bufferSize,
                       int asJobAttribute, int textsEncoded, char* line, DWORD* length) {
    if (!record || !settings || !length) return 0;
    *length = 0;
    const bool encode = form == 2;
    std::string number, address, names;
    size_t counted = 0, namesCounted = 0;
    if (!toAnsi(field(record->number, 129), &number)) return 0;
    if (record->form == 1) {
        address = "'" + number + "'";
        counted = address.size();
    } else {
        const WCHAR* prefix = nullptr;
        WORD flag = settings->flagC;
        if (record->prefixSelector == 2) {
            prefix = settings->prefixA;
            flag = settings->flagA;
        } else if (record->prefixSelector == 1) {
            prefix = settings->prefixB;
            flag = settings->flagB;
        }
        std::string prefixText;
        if (prefix && !toAnsi(field(prefix, 6), &prefixText)) return 0;
        address = prefixText + number;
        size_t hidden = 0;  // encoded bytes beyond the plain text's length
        if (record->itemChoice == 2) {
            std::string groups, converted;
            if (!toAnsi(field(record->item1Groups, 60), &groups) || !convertGroups(groups, &converted)) return 0;
            address += "{" + printed("%d%04d%d", 1, record->item1Number, record->item1Flag == 1 ? 1 : 0) +
                       converted + "}";
        } else if (record->itemChoice == 1) {
            std::string text;
            size_t plain = 0;
            if (!itemText(field(record->item4Text, 9), encode, textsEncoded != 0, &text, &plain)) return 0;
            address += "{" + printed("%d%04d", 4, record->item4Number) + text + "}";
            hidden += text.size() - plain;
        }
        address += "{" + printed("%d%d", 2, flag ? 1 : 0) + "}";
        static const char kItem3[] = {'0', '2', '4'};
        if (record->item3Selector > 2) return 0;
        address += std::string("{3") + kItem3[record->item3Selector] + "}";
        counted = address.size() - hidden;

        std::string five, six;
        size_t sixPlain = 0;
        if (!toAnsi(field(record->item5Text, 21), &five)) return 0;
        if (!itemText(field(record->item6Text, 21), encode, textsEncoded != 0, &six, &sixPlain)) return 0;
        if (!five.empty()) {
            names += "{5" + five + "}";
            namesCounted += five.size() + 3;
        }
        if (!six.empty()) {
            names += "{6" + six + "}";
            namesCounted += sixPlain + 3;
        }
    }
    if (counted > kAddressLimit || namesCounted > kNamesLimit) {
        *length = kFaxLengthTooLong;
        return 0;
    }
    if (!line) {
        *length = DWORD(counted);
        return 1;
    }
    const std::string text = address + names;
    const char* keyword = encode ? "@FAEN=" : "@FANU=";
    const size_t wrap = asJobAttribute ? sizeof kAttributePrefix - 1 + 2 : 0;
    const size_t total = 6 + text.size() + 2 + wrap;
    if (size_t(bufferSize) < total + 1) return 0;
    std::string out;
    if (asJobAttribute) out = std::string(kAttributePrefix) + "\"";
    out += keyword + text;
    if (asJobAttribute) out += "\"";
    out += "\r\n";
    std::memcpy(line, out.c_str(), out.size() + 1);
    *length = DWORD(total);
    return 1;
}

WORD DfaxBlock_Count(const BYTE* block) {
    WORD count = 0;
    if (block) std::memcpy(&count, block + kDfaxCountOffset, 2);
    return count;
}

namespace {

bool isDfaxBlock(const BYTE* block, DWORD size) {
    if (!block || size < kDfaxHeadBytes) return false;
    WCHAR tag[8];
    std::memcpy(tag, block, sizeof tag);
    tag[7] = 0;
    if (WString(tag) != WTEXT("DFAX001")) return false;
    const WORD count = DfaxBlock_Count(block);
    return count <= kDfaxMaxEntries && size >= kDfaxHeadBytes + DWORD(count) * kDfaxEntryBytes;
}

}  // namespace

BYTE* FaxSendList_Get(HANDLE printer, DWORD blockSize, const BYTE* block, WORD* count) {
    BYTE* copy = nullptr;
    if (block) {
        copy = static_cast<BYTE*>(Mem_Alloc(blockSize));
        if (!copy) return nullptr;
        std::memcpy(copy, block, blockSize);
    } else {
        void* stored = nullptr;
        if (!FaxSendList_Load(printer, &stored, &blockSize)) return nullptr;
        copy = static_cast<BYTE*>(stored);
    }
    if (!isDfaxBlock(copy, blockSize)) {
        Mem_Free(copy);
        return nullptr;
    }
    if (count) *count = DfaxBlock_Count(copy);
    return copy;
}

int Mem_FreeIf(void* block) {
    if (block) Mem_Free(block);
    return 1;
}

int FaxSendList_Write(HANDLE printer, LPCWSTR fileName, const BYTE* buffer, WORD length) {
    if (!buffer) return 0;
    if (!fileName) return FaxSendList_Save(printer, buffer, length) ? 1 : 0;
    HANDLE file = CreateFileW(fileName, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    DWORD written = 0;
    BOOL ok = WriteFile(file, buffer, length, &written, nullptr);
    CloseHandle(file);
    return ok && written == length ? 1 : 0;
}

int DfaxBlock_CopyHeader(const BYTE* block, BYTE* destination) {
    if (!block || !destination) return 0;
    std::memcpy(destination, block, kDfaxHeadBytes);
    return 1;
}

int DfaxBlock_CopyAddress(const BYTE* block, WORD index, BYTE* destination) {
    if (!block || !destination) return 0;
    const WORD count = DfaxBlock_Count(block);
    if (index >= count || index >= kDfaxMaxEntries) return 0;
    const SIZE_T size = Mem_GetSize(const_cast<BYTE*>(block));
    const SIZE_T end = kDfaxHeadBytes + (SIZE_T(index) + 1) * kDfaxEntryBytes;
    if (size && size < end) return 0;
    std::memcpy(destination, block + kDfaxHeadBytes + SIZE_T(index) * kDfaxEntryBytes, kDfaxEntryBytes);
    return 1;
}

int Text_ToAnsiAcp(LPCWSTR text, char** out, int* length) {
    if (!out || !length) return 0;
    return Text_ToAnsi(text, out, length, CP_ACP);
}

int Text_FromAnsiAcp(LPCSTR text, WCHAR** out, int* count) {
    if (!out || !count) return 0;
    return Text_FromAnsi(text, out, count, CP_ACP);
}
