// The records an import adds, as the CSV reader and the contact readers build them: Id one past
// the category's count, texts cut to their fields, and the checks a device or the PC-fax book
// makes of them. A record that fails its checks is dropped without an error.
#pragma once

#include "abif_data.h"
#include "wtext.h"

namespace abif {

// A text field's units up to its terminator, and a text put into one (cut to its room; the
// record was zeroed). Records are packed, so fields are reached through bytes.
WString fieldText(const void* field, size_t units);
void putField(void* field, size_t units, const WString& s);
#define ABIF_FIELD_UNITS(r, f) (sizeof((r).f) / sizeof(WCHAR))
#define ABIF_PUT(r, f, s) ::abif::putField((r).f, ABIF_FIELD_UNITS(r, f), (s))
#define ABIF_TEXT(r, f) ::abif::fieldText((r).f, ABIF_FIELD_UNITS(r, f))

// Seconds since 1 January 1970 on the platform clock.
int64_t nowSeconds();

bool IsValidFaxRecord(const CAbifFaxData& r);
bool IsValidEMailRecord(const CAbifEMailData& r);
// A PC-fax number: not empty, only digits and "*#:=-".
bool IsValidPcFaxNumber(const WString& number);

// Each: 0 when the record was appended (added counting it) or dropped by its checks, else the
// category's ABIF_E_LIMIT or ABIF_E_MEMORY. Company and note may be null.
[[nodiscard]] DWORD AddFaxEntry(CAbifData& d, const WString& name, const WString& number, LONG* added = nullptr);
[[nodiscard]] DWORD AddPcFaxEntry(CAbifData& d, const WString& name, const WString& number, const WString* company,
                                  const WString* note, int64_t now, LONG* added = nullptr);
[[nodiscard]] DWORD AddEMailEntry(CAbifData& d, const WString& name, const WString& address, LONG* added = nullptr);

}  // namespace abif
