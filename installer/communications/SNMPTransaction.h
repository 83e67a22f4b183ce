// CSNMPTransaction: the installer's SNMP entry point. It runs a get, get-next or set with the
// version a device answers (SNMPv1 through netcomm's codec and transport, SNMPv3 with SHA or MD5
// through the SNMPv3 client), remembers per device address in the current user's registry which
// version answered, and starts with that one next time.
#pragma once

#include "SNMPMediator.h"
#include "SnmpVersion.h"
#include "ZantoContainers.h"
#include "ZtoSNMPV3.h"

class NETCOMM_API CSNMPTransaction {
public:
    enum UtilityObjectID { SIMPLE_GET = 0, MULTI_GET = 1, SET_MULTI = 4 };

    CSNMPTransaction();
    explicit CSNMPTransaction(CSNMPMediator* transport);
    CSNMPTransaction(const char* readCommunity, const char* writeCommunity);
    virtual ~CSNMPTransaction();
    CSNMPTransaction(const CSNMPTransaction&) = delete;
    CSNMPTransaction& operator=(const CSNMPTransaction&) = delete;

    // The SNMPv3 protocol tried first after SNMPv1: 2 MD5, 1 SHA; other values change nothing.
    static void SetSNMPV3AuthProtocolDefault(int version);
    // The process's try order (three versions).
    static const SNMP_VERSION_SUPPORTED* TryOrder();

    bool initialize(const char* address, const char* readCommunity, const char* writeCommunity);
    bool initialize(const char* readCommunity, const char* writeCommunity);
    void setCommunityNames(const char* readCommunity, const char* writeCommunity);
    // Records "no version" for the address, so that its next request starts from the try order.
    void ClearSnmpVersion(const char* address);

    // 1 on success, 0 otherwise; the reason is the thread's code in the error map.
    int ExecuteOneOID(const char* address, SimpleOID* item);
    int ExecuteMultOID(const char* address, CSimpleOIDList* list);
    int ExecuteMultOID(const char* address, OIDMultiValuePair* pair);
    int ExecuteGetNextOID(const char* address, const char* start, SimpleOID* item);
    int ExecuteGetMultiNextOID(const char* address, const char* start, CSimpleOIDList* list);
    int ExecuteSetMultiOID(const char* address, CSimpleOIDList* list);
    int ExecuteSetOneOID(const char* address, SimpleOID* item);
    void GetLastError(SXError& error);

    // The version the registry holds for the address (SNMP_VERSION_NONE when none).
    static SNMP_VERSION_SUPPORTED RecordedVersion(const char* address);

protected:
    enum Kind { kGet, kGetNext, kSet };
    // 1 success, -2 an answer that ends the attempts, -1 try the next version.
    int Run(SNMP_VERSION_SUPPORTED version, Kind kind, const char* address, CSimpleOIDList* list, const char* start);
    int RunV1(Kind kind, const char* address, CSimpleOIDList* list, const char* start);
    int RunV3(SNMP_VERSION_SUPPORTED version, Kind kind, const char* address, CSimpleOIDList* list);
    int Choose(Kind kind, const char* address, CSimpleOIDList* list, const char* start = nullptr);
    void Record(const char* address, SNMP_VERSION_SUPPORTED version);
    CSNMPUtilBase* RequestObject(UtilityObjectID id);

    CZtoSNMPV3* m_v3;
    CSNMPMediator* m_transport;
    bool m_ownsTransport;
    CZantoMap<int, CSNMPUtilBase, CompareObj<int>> m_requests;
    SNMP_VERSION_SUPPORTED m_cachedVersion;
    char m_read[snmp::kCommunityBytes];
    char m_write[snmp::kCommunityBytes];
    bool m_namesSet;
};
