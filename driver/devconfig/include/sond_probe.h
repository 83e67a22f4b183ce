// The device-probe library (devprobe) as devoptions calls it: three factories, the result-table
// factory exported by ordinal 8 and the log writer, and the interfaces they hand out, each
// operation in its slot order. Every object handed out is released exactly once by its taker.
#pragma once

#include <stdint.h>

#ifdef _WIN32
#define SONDAPI __declspec(dllimport)
#elif !defined(SONDAPI)
#define SONDAPI
#endif

namespace NSondResult {
// 0 success; anything else names the failing operation's cause.
enum ECode : int32_t {
    eOk = 0,
    eFailed = 0x5001,              // an unspecified failure inside the library
    eNoMemory = 0x5002,
    eBadArgument = 0x5003,
    eNotInitialized = 0x5004,      // a request before init, or without an identifier
    eTimeout = 0x5005,             // no answer within the time-out and its retries
    eNoSuchObject = 0x5006,        // the agent has no value there, or the cell holds none
    eWrongType = 0x5007,           // the value is not of the kind asked for
    eSocket = 0x5008,              // no socket could be opened
    eUnsupportedProtocol = 0x5009,
    eAgentError = 0x500A,          // the agent answered with an error status
    eEndOfTable = 0x500B,          // a row has no more cells
};
}  // namespace NSondResult

namespace NSondNetAddress {
// The socket factory's protocol numbers.
enum EProtocol : int32_t { eTcpIp = 1, eIpx = 3 };
}  // namespace NSondNetAddress

namespace NSondLogging {
enum ELogLevel : int32_t { eError = 1, eWarning = 2, eInformation = 3 };
}  // namespace NSondLogging

// A responder's address.
class ISondNetworkAddress {
public:
    // The request objects' protocol numbers.
    enum EProtocol : int32_t { eTcpIp = 1, eIpx = 2 };
    virtual void release() = 0;
    virtual const char* text() const = 0;

protected:
    ~ISondNetworkAddress() = default;
};

// A value's text or octets (not necessarily ended by a zero of its own: length() counts them).
class ISondString {
public:
    virtual void release() = 0;
    virtual const char* text() const = 0;
    virtual uint32_t length() const = 0;

protected:
    ~ISondString() = default;
};

// One value of a row, with the object identifier it was read from.
class ISondCell {
public:
    virtual void release() = 0;
    virtual NSondResult::ECode get_int(int32_t* value) = 0;
    virtual NSondResult::ECode get_uint(uint32_t* value) = 0;
    virtual NSondResult::ECode get_string(ISondString** value) = 0;
    virtual NSondResult::ECode get_oid(ISondString** oid) = 0;

protected:
    ~ISondCell() = default;
};

// A row of a result table (or an answer of a broadcast); it belongs to its table.
class ISondRow {
public:
    virtual NSondResult::ECode next_cell(ISondCell** cell) = 0;
    virtual NSondResult::ECode get_address(ISondNetworkAddress** address) = 0;

protected:
    ~ISondRow() = default;
};

typedef uint32_t SondPosition;

class ISondResultTable {
public:
    virtual NSondResult::ECode start_walk(SondPosition* position) = 0;
    virtual void end_walk(SondPosition position) = 0;
    virtual ISondRow* get_row(SondPosition position) = 0;  // null at the end
    virtual void advance(SondPosition* position) = 0;
    virtual void release() = 0;

protected:
    ~ISondResultTable() = default;
};

class ISondGetData {
public:
    virtual void release() = 0;
    virtual NSondResult::ECode set_community(const char* community) = 0;
    virtual NSondResult::ECode init(const char* address, ISondNetworkAddress::EProtocol protocol, uint16_t port,
                                    uint32_t timeout, uint32_t retries, uint32_t third) = 0;
    virtual NSondResult::ECode add_oid_string(const char* oid, bool scalar) = 0;
    virtual NSondResult::ECode get_data(ISondResultTable* table, const char* firstColumn) = 0;
    // The first value as text, cut to fit and ended by a zero; size at least 256.
    virtual NSondResult::ECode get_string(char* buffer, uint32_t size) = 0;
    virtual NSondResult::ECode get_integers(int32_t* values, uint32_t count) = 0;
    virtual NSondResult::ECode get_int(int32_t* value) = 0;

protected:
    ~ISondGetData() = default;
};

class ISondFindDeviceSnmp {
public:
    virtual void release() = 0;
    virtual NSondResult::ECode set_community(const char* community) = 0;
    virtual NSondResult::ECode init(const char* address, ISondNetworkAddress::EProtocol protocol, uint16_t port,
                                    uint32_t timeout, uint32_t retries, uint32_t third) = 0;
    virtual NSondResult::ECode add_oid_string(const char* oid, bool scalar) = 0;
    virtual NSondResult::ECode send_broad_cast(ISondResultTable** answers) = 0;

protected:
    ~ISondFindDeviceSnmp() = default;
};

class ISondDataGramSocket {
public:
    virtual void release() = 0;

protected:
    ~ISondDataGramSocket() = default;
};

extern "C" {
SONDAPI ISondGetData* sond_create_get_data(NSondResult::ECode* result);
SONDAPI ISondFindDeviceSnmp* sond_create_find_device_snmp(NSondResult::ECode* result);
SONDAPI NSondResult::ECode sond_create_data_gram_socket(NSondNetAddress::EProtocol protocol,
                                                        ISondDataGramSocket** socket);
// Exported by ordinal 8.
SONDAPI ISondResultTable* sond_create_result_table(NSondResult::ECode* result);
SONDAPI void sond_log_write(const char* module, NSondLogging::ELogLevel level, const char* text, int32_t value);
}
