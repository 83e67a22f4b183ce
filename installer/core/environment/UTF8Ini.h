// UTF8Ini reads and writes profile files whose section names, keys and values are UTF-8 text,
// with the argument lists of the wide profile calls: every text is the UTF-8 form of the
// caller's wide text, and the file is read and written through the narrow profile calls. Every
// operation names its file; a path must be expressible in the ANSI code page.
#pragma once

#include "CXString.h"

class SETUPCORE_API UTF8Ini {
public:
    UTF8Ini();
    UTF8Ini(const UTF8Ini& other);
    UTF8Ini& operator=(const UTF8Ini& other);
    virtual ~UTF8Ini();

    // The default when a text is missing or does not convert.
    UINT GetPrivateProfileIntW(const WCHAR* section, const WCHAR* key, int defaultValue, const WCHAR* file);
    // Characters copied without the null, at most size - 1; 0 with the buffer zeroed when the
    // key is missing and there is no default, and 0 with the buffer untouched for missing
    // arguments.
    DWORD GetPrivateProfileStringW(const WCHAR* section, const WCHAR* key, const WCHAR* defaultValue, WCHAR* buffer,
                                   DWORD size, const WCHAR* file);
    // The section's "key=value" entries, each ended by a null and the list by a second one;
    // entries that do not fit are left out. Characters copied without the final null.
    DWORD GetPrivateProfileSectionW(const WCHAR* section, WCHAR* buffer, DWORD size, const WCHAR* file);
    DWORD GetPrivateProfileSectionNamesW(WCHAR* buffer, DWORD size, const WCHAR* file);
    // The caller's bytes are zeroed first; true when the stored structure filled them.
    bool GetPrivateProfileStructW(const WCHAR* section, const WCHAR* key, void* data, UINT size, const WCHAR* file);
    bool WritePrivateProfileStructW(const WCHAR* section, const WCHAR* key, void* data, UINT size, const WCHAR* file);
    // A null key removes the section, a null value the key.
    bool WritePrivateProfileStringW(const WCHAR* section, const WCHAR* key, const WCHAR* value, const WCHAR* file);
    // Replaces the section with the null-ended entries, the list ended by a second null; a null
    // list removes it.
    bool WritePrivateProfileSectionW(const WCHAR* section, const WCHAR* entries, const WCHAR* file);
    bool WritePrivateProfileInt(const WCHAR* section, const WCHAR* key, int value, const WCHAR* file);
};
