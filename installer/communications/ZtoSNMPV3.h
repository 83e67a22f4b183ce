// CZtoSNMPV3: SNMPv3 get, get-next and set with user-based security (SHA or MD5 authentication,
// DES privacy) through net-snmp, over netcomm's own datagram road (V3Datagrams): net-snmp
// builds, secures and reads the messages and opens no socket of its own. Time-outs and retries
// are net-snmp's defaults, counted on the platform clock.
#pragma once

#include "SimpleOIDList.h"
#include "SnmpVersion.h"

enum netSnmpResult { netSnmpSuccess = 0, netSnmpTimeout = 1, netSnmpError = 2 };

struct ZtoV3Session;

class NETCOMM_API CZtoSNMPV3 {
public:
    static constexpr int kArgumentCount = 15;

    CZtoSNMPV3();
    ~CZtoSNMPV3();
    CZtoSNMPV3(const CZtoSNMPV3&) = delete;
    CZtoSNMPV3& operator=(const CZtoSNMPV3&) = delete;

    // The arguments for the version (MD5 for 2, SHA otherwise) parsed into the session
    // template; false with status 2 when net-snmp refuses them.
    bool initialize(SNMP_VERSION_SUPPORTED version);
    // Frees the argument copies (wiped first) and the session template's keys.
    void UnInitialize();
    netSnmpResult getLastStatus() const { return m_status; }
    SNMP_VERSION_SUPPORTED Version() const { return m_version; }

    bool getOneOID(const char* address, SimpleOID* item);
    bool getMultipleOIDs(const char* address, CSimpleOIDList* list);
    bool getMultipleOIDs(const char* address, OIDMultiValuePair* pair);
    bool getNextOID(const char* address, const char* start, SimpleOID* item);
    bool getNextMultipleOIDs(const char* address, const char* start, CSimpleOIDList* list);
    bool setOneOID(const char* address, SimpleOID* item);
    bool setMultipleOIDs(const char* address, CSimpleOIDList* list);
    bool setNextMultipleOIDs() { return false; }

private:
    bool Request(int pdu, const char* address, SimpleOID* const* items, int count);

    SNMP_VERSION_SUPPORTED m_version;
    ZtoV3Session* m_session;  // the session template
    netSnmpResult m_status;
    char* m_arguments[kArgumentCount];
};
