// CSNMPWrapper: netcomm's own SNMP version 1 codec (ASN.1 BER): it builds GetRequest,
// GetNextRequest and SetRequest messages into a caller's buffer and reads the variables of a
// GetResponse. Every output is bounded by its destination: what does not fit gives -1, never a
// cut, and nothing is read past the given message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "NetCommApi.h"

namespace snmp {

// BER tags of the values and PDUs this codec knows.
enum Tag : uint8_t {
    kInteger = 0x02,
    kOctetString = 0x04,
    kNull = 0x05,
    kObjectId = 0x06,
    kSequence = 0x30,
    kIpAddress = 0x40,
    kCounter32 = 0x41,
    kGauge32 = 0x42,
    kTimeTicks = 0x43,
    kGetRequest = 0xA0,
    kGetNextRequest = 0xA1,
    kGetResponse = 0xA2,
    kSetRequest = 0xA3,
};

// The longest OID text handed out, with its terminator.
inline constexpr size_t kOidTextBytes = 512;
// A community name's room, with its terminator.
inline constexpr size_t kCommunityBytes = 640;

// One variable of a decoded GetResponse.
struct Variable {
    std::string name;            // dotted
    uint8_t tag = 0;
    int32_t integer = 0;         // integer tags
    std::vector<uint8_t> bytes;  // OCTET STRING content, or the OID value's dotted text
};

// The decoded form of a GetResponse: false for anything malformed or unexpected (a PDU other
// than GetResponse, a version other than 0, a non-zero error status or index).
struct Response {
    int32_t requestId = 0;
    std::vector<Variable> variables;
};
NETCOMM_API bool DecodeResponse(const uint8_t* message, size_t length, Response& out);

// An OID's dotted text as BER content; false for a malformed text or an arc above 2^32-1.
NETCOMM_API bool EncodeOid(const char* dotted, std::vector<uint8_t>& content);
// BER OID content as dotted text; false for malformed content or an arc above 2^32-1.
NETCOMM_API bool DecodeOid(const uint8_t* content, size_t length, std::string& dotted);

// SNMPv3 engine discovery (RFC 3414 4): an unauthenticated, reportable GetRequest with no
// variables and an empty engine identifier, and the engine identifier, boots and time that the
// agent's report carries. The read is false for anything but a well-formed v3 message.
NETCOMM_API std::vector<uint8_t> BuildV3Discovery(int32_t messageId, int32_t requestId);
struct V3Engine {
    std::vector<uint8_t> id;
    uint32_t boots = 0, time = 0;
    int32_t messageId = 0;
};
NETCOMM_API bool ReadV3Engine(const uint8_t* message, size_t length, V3Engine& out);

}  // namespace snmp

class NETCOMM_API CSNMPAttributes {
public:
    // Type 4 keeps its own copy of the bytes; the other types keep the caller's pointer.
    CSNMPAttributes(uint8_t type, const void* value, int length, const char* oid);
    ~CSNMPAttributes();
    CSNMPAttributes(const CSNMPAttributes&) = delete;
    CSNMPAttributes& operator=(const CSNMPAttributes&) = delete;

    uint8_t m_type;
    const void* m_value;
    int m_length;
    char m_oid[snmp::kOidTextBytes];

private:
    uint8_t* m_copy;
};

class NETCOMM_API CSNMPAttributesArray {
public:
    explicit CSNMPAttributesArray(int count);
    ~CSNMPAttributesArray();
    CSNMPAttributesArray(const CSNMPAttributesArray&) = delete;
    CSNMPAttributesArray& operator=(const CSNMPAttributesArray&) = delete;
    // Sets entry i (its OID text is copied).
    bool Set(int i, uint8_t type, const void* value, int length, const char* oid);

    uint8_t* m_types;
    const void** m_values;
    int* m_lengths;
    char** m_oids;  // ended by a null entry
    int m_count;
};

class NETCOMM_API CSNMPWrapper {
public:
    CSNMPWrapper();
    CSNMPWrapper(const char* readCommunity, const char* writeCommunity);
    CSNMPWrapper(const CSNMPWrapper& other);
    CSNMPWrapper& operator=(const CSNMPWrapper& other);
    // The names are wiped.
    ~CSNMPWrapper();

    void setPublicCommunityName(const char* name);
    void setPrivateCommunityName(const char* name);
    void setCommunityNames(const char* readName, const char* writeName);
    void getPublicCommunityName() {}

    // Each build writes the whole message into buffer[0..size) and returns its length, or -1
    // when it does not fit, an OID text is malformed or a set names a type other than 2, 4, 5
    // or 6. Values: type 2 carries the integer in the value slot itself; type 4 points at
    // bytes (length -1: a zero-terminated text); type 5 has none; type 6 points at dotted text.
    int BuildGetRequest(uint8_t* buffer, size_t size, const char* community, const char* oid, int32_t requestId);
    int BuildGetRequestMulti(uint8_t* buffer, size_t size, const char* community, const char* const* oids,
                             int32_t requestId);
    int BuildGetNextRequest(uint8_t* buffer, size_t size, const char* community, const char* oid, int32_t requestId);
    int BuildGetNextRequestMulti(uint8_t* buffer, size_t size, const char* community, const char* const* oids,
                                 int32_t requestId);
    int BuildSetRequest(uint8_t* buffer, size_t size, const char* community, const char* oid, uint8_t type,
                        const void* value, int length, int32_t requestId);
    int BuildSetRequestMulti(uint8_t* buffer, size_t size, const char* community, const char* const* oids,
                             const uint8_t* types, const void* const* values, const int* lengths, int32_t requestId);
    int BuildSetRequestMulti(uint8_t* buffer, size_t size, const char* community, const CSNMPAttributesArray* array,
                             int32_t requestId);

    // The tag of variable `index`'s value (0-based); 0 when the list ends just before it; -1
    // for a malformed or unexpected message. The request id and the variable's dotted name
    // (nameSize bytes of room) are written when the pointers are not null.
    int ResponseType(const uint8_t* message, size_t length, int index, int32_t* requestId, char* name,
                     size_t nameSize = snmp::kOidTextBytes);
    // Variable `index`'s value into out[0..outSize): integer tags as a 32-bit integer (also
    // returned), an OCTET STRING's bytes with a terminating zero (its length returned), an OID
    // as dotted text (its length returned); -1 for anything else or what does not fit.
    int ResponseData(const uint8_t* message, size_t length, int index, void* out, size_t outSize);
    // A BER INTEGER's content (1 to 4 bytes) into out; the bytes consumed, or -1.
    static int ParseBase256(const uint8_t* bytes, int length, int32_t* out);
    int PrintBuffer() { return 0; }
    int PrintPacket() { return 0; }

    const char* ReadCommunity() const { return m_read; }
    const char* WriteCommunity() const { return m_write; }
    bool NamesSet() const { return m_namesSet; }

private:
    int Build(uint8_t* buffer, size_t size, const char* community, uint8_t pdu, const char* const* oids,
              const uint8_t* types, const void* const* values, const int* lengths, int32_t requestId);

    char m_read[snmp::kCommunityBytes];
    char m_write[snmp::kCommunityBytes];
    bool m_namesSet;
};

// Overwrites memory that held a secret so that the compiler cannot drop the write.
NETCOMM_API void WipeSecret(void* memory, size_t bytes);
