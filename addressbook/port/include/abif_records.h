// The address book container's nine record types: packed records that cross bookport's
// interface byte for byte, UTF-16 text in fixed arrays with the terminator counted.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct CAbifMyFaxData {
    WORD Id;
    WCHAR Name[33];
    WCHAR FaxNumber[51];
    WCHAR Company[65];
    WCHAR Note[255];
    BYTE CommMode;
    int64_t UpdatedOn;
    WCHAR Reserved[65];
};

struct CAbifMyFaxGroupData {
    WORD Id;
    WCHAR Name[33];
    int64_t UpdatedOn;
    WORD MemberCount;
    WORD Members[30];
};

struct CAbifFaxData {
    WORD Id;
    WCHAR Name[33];
    WCHAR FaxNumber[51];
};

struct CAbifFaxGroupData {
    WORD Id;
    WCHAR Name[33];
    WORD MemberCount;
    WORD Members[200];
};

struct CAbifEMailData {
    WORD Id;
    WCHAR Name[33];
    WCHAR Address[65];
};

// The count comes before the name here, unlike the two other group records.
struct CAbifEMailGroupData {
    WORD Id;
    WORD MemberCount;
    WCHAR Name[33];
    WORD Members[10];
};

struct CAbifServerAddressData {
    WORD Id;
    BYTE ServerType;
    WCHAR Name[33];
    WCHAR ServerName[65];
    WORD PortNumber;
    WCHAR LoginName[98];
    WCHAR LoginPassword[33];
    WCHAR Path[97];
    WCHAR ShareName[33];
};

struct CAbifEMailSubjectData {
    WCHAR Text[51];
};

struct CAbifEMailBodyData {
    WCHAR Text[201];
};

#pragma pack(pop)

static_assert(sizeof(CAbifMyFaxData) == 949);
static_assert(offsetof(CAbifMyFaxData, FaxNumber) == 68 && offsetof(CAbifMyFaxData, Company) == 170);
static_assert(offsetof(CAbifMyFaxData, Note) == 300 && offsetof(CAbifMyFaxData, CommMode) == 810);
static_assert(offsetof(CAbifMyFaxData, UpdatedOn) == 811 && offsetof(CAbifMyFaxData, Reserved) == 819);
static_assert(sizeof(CAbifMyFaxGroupData) == 138);
static_assert(offsetof(CAbifMyFaxGroupData, UpdatedOn) == 68 && offsetof(CAbifMyFaxGroupData, MemberCount) == 76);
static_assert(offsetof(CAbifMyFaxGroupData, Members) == 78);
static_assert(sizeof(CAbifFaxData) == 170 && offsetof(CAbifFaxData, FaxNumber) == 68);
static_assert(sizeof(CAbifFaxGroupData) == 470);
static_assert(offsetof(CAbifFaxGroupData, MemberCount) == 68 && offsetof(CAbifFaxGroupData, Members) == 70);
static_assert(sizeof(CAbifEMailData) == 198 && offsetof(CAbifEMailData, Address) == 68);
static_assert(sizeof(CAbifEMailGroupData) == 90);
static_assert(offsetof(CAbifEMailGroupData, MemberCount) == 2 && offsetof(CAbifEMailGroupData, Name) == 4);
static_assert(offsetof(CAbifEMailGroupData, Members) == 70);
static_assert(sizeof(CAbifServerAddressData) == 723);
static_assert(offsetof(CAbifServerAddressData, ServerType) == 2 && offsetof(CAbifServerAddressData, Name) == 3);
static_assert(offsetof(CAbifServerAddressData, ServerName) == 69 && offsetof(CAbifServerAddressData, PortNumber) == 199);
static_assert(offsetof(CAbifServerAddressData, LoginName) == 201 &&
              offsetof(CAbifServerAddressData, LoginPassword) == 397);
static_assert(offsetof(CAbifServerAddressData, Path) == 463 && offsetof(CAbifServerAddressData, ShareName) == 657);
static_assert(sizeof(CAbifEMailSubjectData) == 102 && sizeof(CAbifEMailBodyData) == 402);

// Category masks of comparisons and device updates.
enum AbifCategory : DWORD {
    AbifCategoryPcFax = 0x1000,
    AbifCategoryFax = 0x2000,
    AbifCategoryEMail = 0x4000,
    AbifCategoryServer = 0x8000,
    AbifCategorySubject = 0x10000,
    AbifCategoryBody = 0x20000,
};
