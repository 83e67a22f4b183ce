// The job account record and its stored form: a REG_MULTI_SZ of "Key=value" strings. The four
// password fields are coded in the store as passcodes are when the model codes passcodes.
#include "ps_pdvalue.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "ps_memory.h"

namespace {

struct Field {
    const WCHAR* key;
    size_t offset;
    size_t chars;
    bool secret;
};

const Field kFields[] = {
    {WTEXT("UserId"), offsetof(JobAccountInfo, userId), 33, false},
    {WTEXT("AccountId"), offsetof(JobAccountInfo, accountId), 33, false},
    {WTEXT("Password"), offsetof(JobAccountInfo, password), 17, true},
    {WTEXT("ChargeUserId"), offsetof(JobAccountInfo, chargeUserId), 33, false},
    {WTEXT("ChargePassword"), offsetof(JobAccountInfo, chargePassword), 17, true},
    {WTEXT("PopupUserId"), offsetof(JobAccountInfo, popupUserId), 33, false},
    {WTEXT("PopupAccountId"), offsetof(JobAccountInfo, popupAccountId), 33, false},
    {WTEXT("PopupPassword"), offsetof(JobAccountInfo, popupPassword), 17, true},
    {WTEXT("PopupChargeUserId"), offsetof(JobAccountInfo, popupChargeUserId), 33, false},
    {WTEXT("PopupChargePassword"), offsetof(JobAccountInfo, popupChargePassword), 17, true},
};

WCHAR* fieldOf(JobAccountInfo* record, const Field& f) {
    return reinterpret_cast<WCHAR*>(reinterpret_cast<BYTE*>(record) + f.offset);
}
const WCHAR* fieldOf(const JobAccountInfo* record, const Field& f) {
    return reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(record) + f.offset);
}

// Whether `text` (of `length` characters) starts with key=; the value's start then.
const WCHAR* valueAfter(const WCHAR* text, size_t length, const WCHAR* key) {
    const size_t k = wcslen(key);
    if (length <= k || std::memcmp(text, key, k * sizeof(WCHAR)) != 0 || text[k] != '=') return nullptr;
    return text + k + 1;
}

}  // namespace

void DefaultJobAccountInfo(JobAccountInfo* record) {
    std::memset(record, 0, sizeof *record);
    record->flags = kJobAccountDefaultFlags;
}

void ParseJobAccountInfo(const BYTE* data, DWORD bytes, JobAccountInfo* record, BOOL codedSecrets) {
    DefaultJobAccountInfo(record);
    if (!data) return;
    const size_t units = bytes / sizeof(WCHAR);
    size_t at = 0;
    while (at < units) {
        WCHAR unit = 0;
        std::memcpy(&unit, data + at * sizeof(WCHAR), sizeof unit);
        if (unit == 0) break;
        // One string, within the bytes, terminated or not.
        size_t end = at;
        WCHAR text[128] = {};
        size_t length = 0;
        for (; end < units; ++end) {
            std::memcpy(&unit, data + end * sizeof(WCHAR), sizeof unit);
            if (unit == 0) break;
            if (length < 127) text[length++] = unit;
        }
        if (const WCHAR* v = valueAfter(text, length, WTEXT("Flags"))) {
            char digits[16] = {};
            for (size_t i = 0; i < 15 && v[i]; ++i) digits[i] = char(v[i] < 128 ? v[i] : '?');
            record->flags = DWORD(std::strtoul(digits, nullptr, 10));
        }
        for (const Field& f : kFields)
            if (const WCHAR* v = valueAfter(text, length, f.key)) {
                WCHAR plain[128] = {};
                // A coded passcode is decoded whole before it is cut to its field; one that does
                // not decode reads as empty.
                if (codedSecrets && f.secret && !DecodeStoredText(v, plain, 128)) plain[0] = 0;
                const WCHAR* from = codedSecrets && f.secret ? plain : v;
                WCHAR* into = fieldOf(record, f);
                size_t n = 0;
                for (; n + 1 < f.chars && from[n]; ++n) into[n] = from[n];
                into[n] = 0;
                SecureZeroMemory(plain, sizeof plain);
            }
        SecureZeroMemory(text, sizeof text);
        at = end + 1;
    }
}

BOOL PrinterDataValue::ReadJobAccountInfo(JobAccountInfo* record, DWORD source) {
    if (!record) return FALSE;
    DefaultJobAccountInfo(record);
    if (source == kPdDefault) return TRUE;
    void* block = nullptr;
    if (!MemAllocZero(&block, kJobAccountReadBytes)) return FALSE;
    DWORD type = 0, got = 0;
    if (Read(WTEXT("OEMJobAccountInfo"), block, kJobAccountReadBytes, source, &type, &got) && type == REG_MULTI_SZ)
        ParseJobAccountInfo(static_cast<const BYTE*>(block), got, record, HasCapability(kCapCodedPasscodes));
    SecureZeroMemory(block, kJobAccountReadBytes);
    MemFree(block);
    return TRUE;
}

BOOL PrinterDataValue::WriteJobAccountInfo(const JobAccountInfo* record, DWORD source) {
    if (!record) return FALSE;
    const BOOL coded = HasCapability(kCapCodedPasscodes);
    // Eleven strings of at most 20 + 1 + 88 characters each, and the final NUL.
    constexpr size_t kUnits = 11 * 112 + 1;
    void* block = nullptr;
    if (!MemAllocZero(&block, DWORD(kUnits * sizeof(WCHAR)))) return FALSE;
    WCHAR* out = static_cast<WCHAR*>(block);
    size_t at = 0;
    auto put = [&](const WCHAR* key, const WCHAR* value) {
        for (const WCHAR* p = key; *p; ++p) out[at++] = *p;
        out[at++] = '=';
        for (const WCHAR* p = value; *p; ++p) out[at++] = *p;
        out[at++] = 0;
    };
    char digits[16] = {};
    WCHAR flags[16] = {};
    (void)_snprintf(digits, sizeof digits - 1, "%d", int(record->flags));
    for (size_t i = 0; digits[i]; ++i) flags[i] = WCHAR(digits[i]);
    put(WTEXT("Flags"), flags);
    BOOL ok = TRUE;
    for (const Field& f : kFields) {
        WCHAR value[96] = {};
        const WCHAR* given = fieldOf(record, f);
        size_t n = 0;
        while (n + 1 < f.chars && given[n]) ++n;
        std::memcpy(value, given, n * sizeof(WCHAR));
        if (coded && f.secret) {
            WCHAR codedText[96] = {};
            ok = ok && EncodeStoredText(value, codedText, 96);
            std::memcpy(value, codedText, sizeof value);
            SecureZeroMemory(codedText, sizeof codedText);
        }
        put(f.key, value);
        SecureZeroMemory(value, sizeof value);
    }
    out[at++] = 0;
    ok = ok && Write(WTEXT("OEMJobAccountInfo"), REG_MULTI_SZ, out, DWORD(at * sizeof(WCHAR)), source);
    SecureZeroMemory(block, kUnits * sizeof(WCHAR));
    MemFree(block);
    return ok;
}
