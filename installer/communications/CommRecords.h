// The plain records netcomm hands across its border: fixed arrays of UTF-16 text copied whole,
// so that a record holds no memory of its own and may be block-copied between modules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "NetCommApi.h"

namespace CommunicationsLibrary {

// Every text field of the records is this wide: 63 characters and the terminator.
inline constexpr size_t kTextUnits = 64;
inline constexpr size_t kUsbIdUnits = 16;

struct NETCOMM_API Printer {
    WCHAR IPAddress[kTextUnits];
    WCHAR MACAddress[kTextUnits];
    WCHAR DNSName[kTextUnits];
    WCHAR SubnetMask[kTextUnits];
    WCHAR DefaultGateway[kTextUnits];
    WCHAR Name[kTextUnits];
    WCHAR ServerName[kTextUnits];
    WCHAR Model[kTextUnits];
    WCHAR Manufacturer[kTextUnits];
    WCHAR ShareName[kTextUnits];
    WCHAR ConnectionType[kTextUnits];
    WCHAR Port[kTextUnits];
    WCHAR Parameters[kTextUnits];
    WCHAR PortName[kTextUnits];
    WCHAR MonitorName[kTextUnits];
    WCHAR DriverName[kTextUnits];
    WCHAR Reserved17[kTextUnits];
    WCHAR SysObjectID[kTextUnits];
    uint32_t Reserved1, Reserved2, Reserved3, Reserved4, Reserved5, Reserved6;
    uint32_t HasHardDrive;

    // Clears the first unit of every text and every number; the rest of each text array is
    // left as it was (producers always write a field whole before it is read).
    Printer();
    void Reset();
};
static_assert(sizeof(Printer) == 18 * 64 * 2 + 7 * 4);
static_assert(offsetof(Printer, SysObjectID) == 17 * 64 * 2);

struct NETCOMM_API PrinterToInstall {
    WCHAR Model[kTextUnits];
    WCHAR Reserved1[kTextUnits];
    WCHAR SysObjectID[kTextUnits];
    WCHAR Reserved2[kTextUnits];
    WCHAR USBVendor[kUsbIdUnits];
    WCHAR USBProductID[kUsbIdUnits];
    WCHAR USBSecondaryName[kTextUnits];
    PrinterToInstall();
};
static_assert(sizeof(PrinterToInstall) == (5 * 64 + 2 * 16) * 2);

}  // namespace CommunicationsLibrary

struct NETCOMM_API HostAttributes {
    WCHAR IPAddress[CommunicationsLibrary::kTextUnits];
    WCHAR SubnetMask[CommunicationsLibrary::kTextUnits];
    HostAttributes();
};
static_assert(sizeof(HostAttributes) == 2 * 64 * 2);

inline constexpr size_t kErrorTextUnits = 260;
struct NETCOMM_API SXError {
    uint32_t Code;
    WCHAR Text[kErrorTextUnits];
    SXError();
};
static_assert(sizeof(SXError) == 4 + 260 * 2);

struct NETCOMM_API TagValue {
    WCHAR Tag[CommunicationsLibrary::kTextUnits];
    WCHAR Value[CommunicationsLibrary::kTextUnits];
    TagValue();
};
static_assert(sizeof(TagValue) == 2 * 64 * 2);

// One SNMP variable as text.
inline constexpr size_t kOidTextUnits = 512;
inline constexpr size_t kValueTextUnits = 256;
struct NETCOMM_API SimpleOID {
    WCHAR OID[kOidTextUnits];
    WCHAR Value[kValueTextUnits];
    uint32_t Type;
    uint32_t IntegerValue;
    uint32_t ValueLength;
    SimpleOID();
};
static_assert(sizeof(SimpleOID) == (512 + 256) * 2 + 3 * 4);

// One item of a multi-variable request: where the caller wants the value of one OID.
struct OIDValueItem {
    uint32_t ValueUnits;   // room of Value in units
    const WCHAR* OID;
    WCHAR* Value;
    int32_t* Integer;
};
struct OIDMultiValuePair {
    OIDValueItem* Items;
    int32_t Count;
};

// Copies text into a field of N units, cut to N-1 characters; a null source empties the field.
NETCOMM_API void CopyField(WCHAR* field, size_t units, const WCHAR* text);
template <size_t N> inline void CopyField(WCHAR (&field)[N], const WCHAR* text) { CopyField(field, N, text); }
// The same from 8-bit text (each byte one unit: the sources are ASCII addresses and names).
NETCOMM_API void CopyFieldA(WCHAR* field, size_t units, const char* text);
template <size_t N> inline void CopyFieldA(WCHAR (&field)[N], const char* text) { CopyFieldA(field, N, text); }
// Exact equality of two zero-terminated texts.
NETCOMM_API bool SameText(const WCHAR* a, const WCHAR* b);

// The key order of every text-keyed map: unit by unit as unsigned 16-bit numbers, so capitals
// come before small letters and a text before any longer text it begins; no locale.
struct CompareTCHAR {
    bool operator()(const WCHAR* a, const WCHAR* b) const {
        size_t i = 0;
        while (a[i] && uint16_t(a[i]) == uint16_t(b[i])) ++i;
        return uint16_t(a[i]) < uint16_t(b[i]);
    }
};

template <class T> struct CompareObj {
    bool operator()(const T& a, const T& b) const { return a < b; }
};
