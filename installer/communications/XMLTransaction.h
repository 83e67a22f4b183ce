// Tag messages: the printers' own small datagram protocol beside SNMP, whose payload is a flat
// run of "<tag>value</tag>" elements after a seven-byte header. CXMLBase builds and reads one
// such datagram through the SNMP transport; CXMLTransaction sends one from each of the PC's
// interfaces to a printer on UDP 1202 (its one use: telling the printer which PC address and
// user may print to it).
#pragma once

#include <vector>

#include "SNMPMediator.h"  // Winsock 2 before the records' windows.h
#include "PrinterLists.h"

inline constexpr unsigned short kTagMessagePort = 1202;

class NETCOMM_API CXMLBase : public CUtilBase {
public:
    // The request pair is the caller's; its list's tags go out in key order.
    explicit CXMLBase(TagValuePair* request);
    ~CXMLBase() override;
    // The message length (the header's seven bytes and the elements that fit); 0 for a buffer
    // of 15 bytes or less, and for a tag or value that would forge an element of its own
    // ('<' or '>' in it).
    int BuildRequest(uint8_t* buffer, size_t size) override;
    // Adds the answer's known tags to the response list; the datagram's length.
    int ParseResponse(RecvFromInfo* answer) override;
    TagValuePair& Response() { return m_response; }

private:
    TagValuePair* m_request;
    TagValuePair m_response;
};

class NETCOMM_API CXMLTransaction {
public:
    // One endpoint for each interface of the PC, made now.
    CXMLTransaction();
    // No endpoints until the first exchange; the transport given is not used.
    explicit CXMLTransaction(CSNMPMediator* transport);
    ~CXMLTransaction();
    CXMLTransaction(const CXMLTransaction&) = delete;
    CXMLTransaction& operator=(const CXMLTransaction&) = delete;

    // Sends the request from every endpoint in turn; each answer's tags go to the response
    // pair (when given). 0; the outcome is not reported.
    int Execute(const char* printer, TagValuePair* request, TagValuePair* response);
    // From every endpoint: type 1, the endpoint's own address as "ipaddr", the user and, when
    // given, the password. 1; a failed exchange does not stop the others.
    int SetPrinterAuthorization(const char* printer, const WCHAR* user, const WCHAR* password);

private:
    struct Endpoint {
        WCHAR Address[CommunicationsLibrary::kTextUnits];
        CSNMPMediator Transport;
    };
    bool ExecuteImp(const char* printer, CSNMPMediator* transport, TagValuePair* request, TagValuePair* response);
    void InitializeLocalMediator();

    std::vector<Endpoint*> m_endpoints;
    bool m_owns;
};
