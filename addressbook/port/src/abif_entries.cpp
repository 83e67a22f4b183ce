// Import records and their checks.
#include "abif_entries.h"

#include <cstring>

namespace abif {
namespace {

bool allOf(const WString& s, bool (*ok)(WCHAR)) {
    for (WCHAR c : s) {
        if (!ok(c)) return false;
    }
    return true;
}

bool inText(WCHAR c, const char* set) { return c < 0x80 && c != 0 && std::strchr(set, char(c)); }
bool isDigit(WCHAR c) { return c >= '0' && c <= '9'; }
bool isPrintableAscii(WCHAR c) { return c >= 0x20 && c <= 0x7E; }
bool isNumberChar(WCHAR c) { return isDigit(c) || inText(c, "*#:=-"); }
bool isAddressChar(WCHAR c) {
    return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || inText(c, "@.-_");
}

template <class T> DWORD appended(CArray2<T>& category, const T& r, LONG* added) {
    const DWORD rc = category.Add(r);
    if (rc == ABIF_OK && added) ++*added;
    return rc;
}

}  // namespace

WString fieldText(const void* field, size_t units) {
    WString s(units, WCHAR(0));
    std::memcpy(s.data(), field, units * sizeof(WCHAR));
    s.resize(std::char_traits<WCHAR>::length(s.c_str()));
    return s;
}

void putField(void* field, size_t units, const WString& s) {
    std::memcpy(field, s.data(), std::min(s.size(), units - 1) * sizeof(WCHAR));
}

int64_t nowSeconds() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    const int64_t ticks = int64_t((uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
    return (ticks - 116444736000000000LL) / 10000000;
}

bool IsValidFaxRecord(const CAbifFaxData& r) {
    const WString number = ABIF_TEXT(r, FaxNumber);
    return !number.empty() && allOf(ABIF_TEXT(r, Name), isPrintableAscii) && allOf(number, isNumberChar);
}

bool IsValidEMailRecord(const CAbifEMailData& r) {
    const WString address = ABIF_TEXT(r, Address);
    return !address.empty() && allOf(ABIF_TEXT(r, Name), isPrintableAscii) && allOf(address, isAddressChar);
}

bool IsValidPcFaxNumber(const WString& number) { return !number.empty() && allOf(number, isNumberChar); }

DWORD AddFaxEntry(CAbifData& d, const WString& name, const WString& number, LONG* added) {
    if (name.empty()) return ABIF_OK;
    CAbifFaxData r{};
    r.Id = WORD(d.fax.count() + 1);
    ABIF_PUT(r, Name, name);
    ABIF_PUT(r, FaxNumber, number);
    return IsValidFaxRecord(r) ? appended(d.fax, r, added) : ABIF_OK;
}

DWORD AddPcFaxEntry(CAbifData& d, const WString& name, const WString& number, const WString* company,
                    const WString* note, int64_t now, LONG* added) {
    if (name.empty()) return ABIF_OK;
    CAbifMyFaxData r{};
    r.Id = WORD(d.myFax.count() + 1);
    ABIF_PUT(r, Name, name);
    ABIF_PUT(r, FaxNumber, number);
    if (company) ABIF_PUT(r, Company, *company);
    if (note) ABIF_PUT(r, Note, *note);
    r.CommMode = 0;
    r.UpdatedOn = now;
    return IsValidPcFaxNumber(ABIF_TEXT(r, FaxNumber)) ? appended(d.myFax, r, added) : ABIF_OK;
}

DWORD AddEMailEntry(CAbifData& d, const WString& name, const WString& address, LONG* added) {
    if (name.empty()) return ABIF_OK;
    CAbifEMailData r{};
    r.Id = WORD(d.eMail.count() + 1);
    ABIF_PUT(r, Name, name);
    ABIF_PUT(r, Address, address);
    return IsValidEMailRecord(r) ? appended(d.eMail, r, added) : ABIF_OK;
}

}  // namespace abif
