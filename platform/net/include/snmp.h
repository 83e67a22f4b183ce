// The Windows SNMP extension-agent interface as the suite binds it: the ASN.1 value records,
// variable bindings, and the entry points of the extension agent ("inetmib1") and the SNMP
// utility library ("snmpapi"), both loaded by name from the system folder. Memory inside the
// records comes from SnmpUtilMemAlloc and goes back through the SnmpUtil*Free calls.
#pragma once

#include <windows.h>

#define ASN_INTEGER 0x02
#define ASN_OCTETSTRING 0x04
#define ASN_NULL 0x05
#define ASN_OBJECTIDENTIFIER 0x06
#define ASN_SEQUENCE 0x30
#define ASN_IPADDRESS 0x40
#define ASN_COUNTER32 0x41
#define ASN_GAUGE32 0x42
#define ASN_TIMETICKS 0x43
#define ASN_OPAQUE 0x44

#define SNMP_PDU_GET 0xA0
#define SNMP_PDU_GETNEXT 0xA1
#define SNMP_PDU_SET 0xA3

#define SNMP_ERRORSTATUS_NOERROR 0
#define SNMP_ERRORSTATUS_TOOBIG 1
#define SNMP_ERRORSTATUS_NOSUCHNAME 2
#define SNMP_ERRORSTATUS_BADVALUE 3
#define SNMP_ERRORSTATUS_READONLY 4
#define SNMP_ERRORSTATUS_GENERR 5

typedef INT SNMPAPI;
#define SNMPAPI_NOERROR TRUE
#define SNMPAPI_ERROR FALSE

typedef LONG AsnInteger32;
typedef ULONG AsnUnsigned32;
typedef ULONG AsnCounter32;
typedef ULONG AsnGauge32;
typedef ULONG AsnTimeticks;
typedef ULARGE_INTEGER AsnCounter64;

typedef struct {
    BYTE* stream;
    UINT length;
    BOOL dynamic;  // the stream was allocated and is freed with the record
} AsnOctetString;

typedef struct {
    UINT idLength;
    UINT* ids;
} AsnObjectIdentifier;

typedef AsnOctetString AsnBits;
typedef AsnOctetString AsnSequence;
typedef AsnOctetString AsnIPAddress;
typedef AsnOctetString AsnOpaque;
typedef AsnObjectIdentifier AsnObjectName;

typedef struct {
    BYTE asnType;
    union {
        AsnInteger32 number;
        AsnUnsigned32 unsigned32;
        AsnCounter64 counter64;
        AsnOctetString string;
        AsnBits bits;
        AsnObjectIdentifier object;
        AsnSequence sequence;
        AsnIPAddress address;
        AsnCounter32 counter;
        AsnGauge32 gauge;
        AsnTimeticks ticks;
        AsnOpaque arbitrary;
    } asnValue;
} AsnAny;
typedef AsnAny AsnObjectSyntax;

typedef struct {
    AsnObjectName name;
    AsnObjectSyntax value;
} SnmpVarBind;

typedef struct {
    SnmpVarBind* list;
    UINT len;
} SnmpVarBindList;

// The extension agent answers the MIB-II tables ifTable, ipAddrTable, ipRouteTable and atTable
// of this PC from its network settings (net/host_network.h). A get of a name it does not hold,
// or a get-next past its last object, answers SNMP_ERRORSTATUS_NOSUCHNAME with the binding's
// 1-based index; a set answers SNMP_ERRORSTATUS_READONLY.
typedef BOOL(WINAPI* PFNSNMPEXTENSIONINIT)(DWORD dwUptimeReference, HANDLE* phSubagentTrapEvent,
                                           AsnObjectIdentifier* pFirstSupportedRegion);
typedef BOOL(WINAPI* PFNSNMPEXTENSIONINITEX)(AsnObjectIdentifier* pNextSupportedRegion);
typedef BOOL(WINAPI* PFNSNMPEXTENSIONQUERY)(BYTE bPduType, SnmpVarBindList* pVarBindList, AsnInteger32* pErrorStatus,
                                            AsnInteger32* pErrorIndex);
typedef BOOL(WINAPI* PFNSNMPEXTENSIONTRAP)(AsnObjectIdentifier* pEnterpriseOid, AsnInteger32* pGenericTrapId,
                                           AsnInteger32* pSpecificTrapId, AsnTimeticks* pTimeStamp,
                                           SnmpVarBindList* pVarBindList);

typedef SNMPAPI(WINAPI* PFNSNMPUTILOIDCPY)(AsnObjectIdentifier* pOidDst, AsnObjectIdentifier* pOidSrc);
typedef SNMPAPI(WINAPI* PFNSNMPUTILOIDAPPEND)(AsnObjectIdentifier* pOidDst, AsnObjectIdentifier* pOidSrc);
typedef SNMPAPI(WINAPI* PFNSNMPUTILOIDNCMP)(AsnObjectIdentifier* pOid1, AsnObjectIdentifier* pOid2, UINT nSubIds);
typedef VOID(WINAPI* PFNSNMPUTILVARBINDFREE)(SnmpVarBind* pVb);
typedef VOID(WINAPI* PFNSNMPUTILOIDFREE)(AsnObjectIdentifier* pOid);
typedef VOID(WINAPI* PFNSNMPUTILMEMFREE)(LPVOID pMem);
typedef LPVOID(WINAPI* PFNSNMPUTILMEMALLOC)(UINT nBytes);
