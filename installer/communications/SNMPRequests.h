// The request objects an SNMP exchange runs with: each builds its datagram into the transport's
// buffer and reads the one answer it accepts, the one that carries its own request identifier.
#pragma once

#include "XSocket.h"  // Winsock 2 before the records' windows.h
#include "SNMPWrapper.h"
#include "SimpleOIDList.h"

class NETCOMM_API CUtilBase {
public:
    virtual ~CUtilBase();
    // The message length written into buffer[0..size), 0 when none could be built.
    virtual int BuildRequest(uint8_t* buffer, size_t size) = 0;
    // The result of the exchange from the answer.
    virtual int ParseResponse(RecvFromInfo* answer) = 0;
};

class NETCOMM_API CSNMPUtilBase : public CUtilBase {
public:
    CSNMPUtilBase();
    CSNMPUtilBase(const char* readCommunity, const char* writeCommunity);
    // The names are wiped; an owned list is freed.
    ~CSNMPUtilBase() override;
    int BuildRequest(uint8_t*, size_t) override { return 0; }
    int ParseResponse(RecvFromInfo*) override { return 0; }
    virtual CSNMPWrapper* CreateWrapper();

    // Binds the variables of the next exchange.
    void SetList(CSimpleOIDList* list, bool owns = false);
    CSimpleOIDList* GetList() const { return m_list; }
    void setCommunityNames(const char* readCommunity, const char* writeCommunity);
    // This object's request identifier: random, and unlike that of any other live object.
    int32_t RequestId() const { return m_requestId; }

protected:
    CSNMPWrapper& Codec();
    const char* ReadCommunity() const;
    const char* WriteCommunity() const;
    // The answer decoded and matched to this object: 1 ours, 0 another object's (nothing
    // changes), -1 unreadable (error 14000).
    int Accept(RecvFromInfo* answer, snmp::Response& response);

    CSimpleOIDList* m_list;
    bool m_ownsList;
    CSNMPWrapper* m_codec;
    char m_read[snmp::kCommunityBytes];
    char m_write[snmp::kCommunityBytes];
    bool m_namesSet;

private:
    int32_t m_requestId;
};

class NETCOMM_API CSimpleSNMP : public CSNMPUtilBase {
public:
    using CSNMPUtilBase::CSNMPUtilBase;
    int BuildRequest(uint8_t* buffer, size_t size) override;
    // The tag of the last variable, or -1 when a variable did not fit; 0 for another object's
    // answer or an empty datagram.
    int ParseResponse(RecvFromInfo* answer) override;
};

class NETCOMM_API CSimpleMultiSNMP : public CSimpleSNMP {
public:
    using CSimpleSNMP::CSimpleSNMP;
    int BuildRequest(uint8_t* buffer, size_t size) override;
};

class NETCOMM_API CSimpleGetNextSNMP : public CSimpleSNMP {
public:
    CSimpleGetNextSNMP();
    CSimpleGetNextSNMP(const char* readCommunity, const char* writeCommunity);
    void SetStartOID(const WCHAR* oid);
    int BuildRequest(uint8_t* buffer, size_t size) override;
    int ParseResponse(RecvFromInfo* answer) override;

private:
    WCHAR m_startOID[kOidTextUnits];
};

class NETCOMM_API CSetMultiSNMP : public CSimpleSNMP {
public:
    using CSimpleSNMP::CSimpleSNMP;
    int BuildRequest(uint8_t* buffer, size_t size) override;
    // 1 when every requested OID is named by the answer's variable at its index, else 0.
    int ParseResponse(RecvFromInfo* answer) override;
};

// A record's OID as narrow text; false when it is not ASCII or does not fit.
NETCOMM_API bool NarrowOid(const WCHAR* oid, char (&out)[snmp::kOidTextBytes]);
