// The encoder builds each element front to back into a growing byte string (lengths are known
// because the content is built first); the decoder walks the message with every element held
// inside its enclosing one, so that no read leaves the datagram.
#include "SNMPWrapper.h"

#include <cstring>

namespace snmp {
namespace {

using Bytes = std::vector<uint8_t>;

void PutLength(Bytes& out, size_t n) {
    if (n < 0x80) {
        out.push_back(uint8_t(n));
        return;
    }
    uint8_t digits[sizeof(size_t)];
    int count = 0;
    while (n) digits[count++] = uint8_t(n & 0xFF), n >>= 8;
    out.push_back(uint8_t(0x80 + count));
    while (count) out.push_back(digits[--count]);
}

void PutElement(Bytes& out, uint8_t tag, const Bytes& content) {
    out.push_back(tag);
    PutLength(out, content.size());
    out.insert(out.end(), content.begin(), content.end());
}

Bytes IntegerContent(int32_t v) {
    Bytes out;
    // The shortest two's-complement form: drop leading bytes that only repeat the sign.
    int bytes = 4;
    while (bytes > 1) {
        const int top = (v >> ((bytes - 1) * 8)) & 0xFF;
        const int next = (v >> ((bytes - 2) * 8)) & 0x80;
        if ((top == 0x00 && !next) || (top == 0xFF && next)) --bytes;
        else break;
    }
    for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(v >> (i * 8)));
    return out;
}

void PutInteger(Bytes& out, int32_t v) { PutElement(out, kInteger, IntegerContent(v)); }

// A read cursor over [p, end).
struct Reader {
    const uint8_t* p;
    const uint8_t* end;

    // One element: its tag (the last byte of a high tag number is returned in its low form) and
    // its content, which lies wholly inside this reader's range.
    bool Element(uint32_t& tag, Reader& content) {
        if (p >= end) return false;
        tag = *p++;
        if ((tag & 0x1F) == 0x1F) {
            uint32_t number = 0;
            for (int i = 0;; ++i) {
                if (p >= end || i >= 4) return false;
                const uint8_t b = *p++;
                number = number << 7 | (b & 0x7F);
                if (!(b & 0x80)) break;
            }
            tag = (tag << 24) | number;
        }
        if (p >= end) return false;
        size_t length = *p++;
        if (length == 0x80) return false;  // indefinite form
        if (length > 0x80) {
            const size_t count = length - 0x80;
            if (count > 4 || size_t(end - p) < count) return false;
            length = 0;
            for (size_t i = 0; i < count; ++i) length = length << 8 | *p++;
        }
        if (size_t(end - p) < length) return false;
        content = {p, p + length};
        p += length;
        return true;
    }
    bool Expect(uint32_t wanted, Reader& content) {
        uint32_t tag = 0;
        return Element(tag, content) && tag == wanted;
    }
    bool Empty() const { return p >= end; }
};

bool Integer(const Reader& content, int32_t& out) {
    const size_t n = size_t(content.end - content.p);
    if (n == 0 || n > 4) return false;
    return CSNMPWrapper::ParseBase256(content.p, int(n), &out) == int(n);
}

// Counter32, Gauge32 and TimeTicks: up to 32 bits, with one leading zero byte allowed.
bool Unsigned(const Reader& content, int32_t& out) {
    size_t n = size_t(content.end - content.p);
    const uint8_t* p = content.p;
    if (n == 5 && p[0] == 0) ++p, --n;
    if (n == 0 || n > 4) return false;
    uint32_t v = (p[0] & 0x80) ? 0xFFFFFFFFu : 0;
    for (size_t i = 0; i < n; ++i) v = v << 8 | p[i];
    out = int32_t(v);
    return true;
}

bool IsIntegerTag(uint32_t tag) { return tag == kInteger || tag == kCounter32 || tag == kGauge32 || tag == kTimeTicks; }

// The header of a GetResponse up to its variable list.
bool OpenResponse(const uint8_t* message, size_t length, int32_t& requestId, Reader& list) {
    if (!message) return false;
    Reader whole{message, message + length}, msg, version, community, pdu, id, status, index;
    uint32_t tag = 0;
    int32_t v = 0;
    if (!whole.Expect(kSequence, msg)) return false;
    if (!msg.Expect(kInteger, version) || !Integer(version, v) || v != 0) return false;
    if (!msg.Element(tag, community)) return false;  // skipped whatever its tag
    if (!msg.Expect(kGetResponse, pdu)) return false;
    if (!pdu.Expect(kInteger, id) || !Integer(id, requestId)) return false;
    if (!pdu.Expect(kInteger, status) || !Integer(status, v) || v != 0) return false;
    if (!pdu.Expect(kInteger, index) || !Integer(index, v) || v != 0) return false;
    return pdu.Expect(kSequence, list);
}

// Variable `index` of the list: its name and value element; `ended` when the list ends just
// before it.
bool VariableAt(Reader list, int index, std::string& name, uint32_t& tag, Reader& value, bool& ended) {
    ended = false;
    for (int i = 0;; ++i) {
        if (list.Empty()) {
            ended = i == index;
            return false;
        }
        Reader binding, oid;
        if (!list.Expect(kSequence, binding)) return false;
        if (i < index) continue;
        if (!binding.Expect(kObjectId, oid) || !binding.Element(tag, value)) return false;
        return DecodeOid(oid.p, size_t(oid.end - oid.p), name);
    }
}

bool ReadValue(uint32_t tag, const Reader& value, Variable& out) {
    out.tag = uint8_t(tag);
    if (tag == kInteger) return Integer(value, out.integer);
    if (IsIntegerTag(tag)) return Unsigned(value, out.integer);
    if (tag == kOctetString) {
        out.bytes.assign(value.p, value.end);
        return true;
    }
    if (tag == kObjectId) {
        std::string text;
        if (!DecodeOid(value.p, size_t(value.end - value.p), text)) return false;
        out.bytes.assign(text.begin(), text.end());
        return true;
    }
    return false;
}

}  // namespace

namespace {

void PutArc(std::vector<uint8_t>& content, uint32_t arc) {
    uint8_t groups[5];
    int n = 0;
    do groups[n++] = uint8_t(arc & 0x7F), arc >>= 7;
    while (arc);
    while (n > 1) content.push_back(uint8_t(groups[--n] | 0x80));
    content.push_back(groups[0]);
}

// The next arc of a dotted text at p; false for anything but digits ending at a dot or the end,
// or a value above 32 bits.
bool NextArc(const char*& p, uint32_t& arc) {
    if (*p < '0' || *p > '9') return false;
    uint64_t v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + uint64_t(*p++ - '0');
        if (v > 0xFFFFFFFFull) return false;
    }
    if (*p == '.') {
        if (!*++p) return false;
    } else if (*p) {
        return false;
    }
    arc = uint32_t(v);
    return true;
}

void AppendDecimal(std::string& out, uint64_t v) {
    char digits[24];
    int n = 0;
    do digits[n++] = char('0' + v % 10), v /= 10;
    while (v);
    while (n) out.push_back(digits[--n]);
}

}  // namespace

bool EncodeOid(const char* dotted, std::vector<uint8_t>& content) {
    content.clear();
    if (!dotted) return false;
    if (*dotted == '.') ++dotted;
    const char* p = dotted;
    uint32_t first = 0, second = 0;
    if (!NextArc(p, first) || !*p || !NextArc(p, second)) return false;
    if (first > 2 || (first < 2 && second >= 40)) return false;
    const uint64_t combined = uint64_t(first) * 40 + second;
    if (combined > 0xFFFFFFFFull) return false;
    PutArc(content, uint32_t(combined));
    while (*p) {
        uint32_t arc = 0;
        if (!NextArc(p, arc)) return false;
        PutArc(content, arc);
    }
    return true;
}

bool DecodeOid(const uint8_t* content, size_t length, std::string& dotted) {
    dotted.clear();
    if (!content || length == 0) return false;
    bool first = true;
    size_t i = 0;
    while (i < length) {
        uint64_t v = 0;
        for (;;) {
            if (i >= length) return false;  // a sub-identifier cut off
            const uint8_t b = content[i++];
            v = v << 7 | (b & 0x7F);
            if (v > 0xFFFFFFFFull) return false;
            if (!(b & 0x80)) break;
        }
        if (first) {
            // The first sub-identifier holds the first two arcs.
            const uint64_t a = v < 80 ? v / 40 : 2;
            AppendDecimal(dotted, a);
            dotted.push_back('.');
            AppendDecimal(dotted, v - a * 40);
            first = false;
        } else {
            dotted.push_back('.');
            AppendDecimal(dotted, v);
        }
    }
    return true;
}

bool DecodeResponse(const uint8_t* message, size_t length, Response& out) {
    out = Response();
    Reader list;
    if (!OpenResponse(message, length, out.requestId, list)) return false;
    while (!list.Empty()) {
        Reader binding, oid, value;
        uint32_t tag = 0;
        Variable v;
        if (!list.Expect(kSequence, binding) || !binding.Expect(kObjectId, oid) || !binding.Element(tag, value))
            return false;
        if (!DecodeOid(oid.p, size_t(oid.end - oid.p), v.name)) return false;
        // Values this codec does not read keep their tag and no content.
        if (!ReadValue(tag, value, v) && (tag == kInteger || IsIntegerTag(tag) || tag == kObjectId)) return false;
        v.tag = uint8_t(tag);
        out.variables.push_back(std::move(v));
    }
    return true;
}

std::vector<uint8_t> BuildV3Discovery(int32_t messageId, int32_t requestId) {
    Bytes header, security, usm, scoped, pdu, message, body;
    PutInteger(header, messageId);
    PutInteger(header, 65507);                    // msgMaxSize
    PutElement(header, kOctetString, {0x04});     // msgFlags: reportable, no authentication
    PutInteger(header, 3);                        // the user-based security model
    PutElement(usm, kOctetString, {});            // authoritative engine id
    PutInteger(usm, 0);                           // boots
    PutInteger(usm, 0);                           // time
    PutElement(usm, kOctetString, {});            // user name
    PutElement(usm, kOctetString, {});            // authentication parameters
    PutElement(usm, kOctetString, {});            // privacy parameters
    PutElement(security, kSequence, usm);
    PutInteger(pdu, requestId);
    PutInteger(pdu, 0);
    PutInteger(pdu, 0);
    PutElement(pdu, kSequence, {});
    PutElement(scoped, kOctetString, {});         // context engine id
    PutElement(scoped, kOctetString, {});         // context name
    PutElement(scoped, kGetRequest, pdu);
    PutInteger(body, 3);
    PutElement(body, kSequence, header);
    PutElement(body, kOctetString, security);
    PutElement(body, kSequence, scoped);
    PutElement(message, kSequence, body);
    return message;
}

bool ReadV3Engine(const uint8_t* message, size_t length, V3Engine& out) {
    out = V3Engine();
    if (!message) return false;
    Reader whole{message, message + length}, msg, version, header, id, security;
    int32_t v = 0;
    if (!whole.Expect(kSequence, msg) || !msg.Expect(kInteger, version) || !Integer(version, v) || v != 3) return false;
    if (!msg.Expect(kSequence, header) || !header.Expect(kInteger, id) || !Integer(id, out.messageId)) return false;
    if (!msg.Expect(kOctetString, security)) return false;
    Reader usm, engine, boots, time;
    if (!security.Expect(kSequence, usm) || !usm.Expect(kOctetString, engine)) return false;
    int32_t b = 0, t = 0;
    if (!usm.Expect(kInteger, boots) || !Integer(boots, b) || b < 0) return false;
    if (!usm.Expect(kInteger, time) || !Integer(time, t) || t < 0) return false;
    const size_t n = size_t(engine.end - engine.p);
    if (n < 5 || n > 32) return false;  // RFC 3411: an engine id of 5 to 32 octets
    out.id.assign(engine.p, engine.end);
    out.boots = uint32_t(b);
    out.time = uint32_t(t);
    return true;
}

}  // namespace snmp

using namespace snmp;

void WipeSecret(void* memory, size_t bytes) {
    volatile uint8_t* p = static_cast<volatile uint8_t*>(memory);
    while (bytes--) *p++ = 0;
}

CSNMPAttributes::CSNMPAttributes(uint8_t type, const void* value, int length, const char* oid)
    : m_type(type), m_value(value), m_length(length), m_oid{}, m_copy(nullptr) {
    if (oid) std::strncpy(m_oid, oid, sizeof m_oid - 1);
    if (type == kOctetString) {
        if (length < 0) m_length = value ? int(std::strlen(static_cast<const char*>(value))) : 0;
        m_copy = new uint8_t[size_t(m_length) + 1]();
        if (value && m_length) std::memcpy(m_copy, value, size_t(m_length));
        m_value = m_copy;
    }
}

CSNMPAttributes::~CSNMPAttributes() { delete[] m_copy; }

CSNMPAttributesArray::CSNMPAttributesArray(int count) : m_count(count < 0 ? 0 : count) {
    m_types = new uint8_t[size_t(m_count) + 1]();
    m_values = new const void*[size_t(m_count) + 1]();
    m_lengths = new int[size_t(m_count) + 1]();
    m_oids = new char*[size_t(m_count) + 1]();
}

CSNMPAttributesArray::~CSNMPAttributesArray() {
    for (int i = 0; i < m_count; ++i) delete[] m_oids[i];
    delete[] m_types;
    delete[] m_values;
    delete[] m_lengths;
    delete[] m_oids;
}

bool CSNMPAttributesArray::Set(int i, uint8_t type, const void* value, int length, const char* oid) {
    if (i < 0 || i >= m_count || !oid) return false;
    const size_t n = std::strlen(oid);
    delete[] m_oids[i];
    m_oids[i] = new char[n + 1];
    std::memcpy(m_oids[i], oid, n + 1);
    m_types[i] = type;
    m_values[i] = value;
    m_lengths[i] = length;
    return true;
}

CSNMPWrapper::CSNMPWrapper() : m_read{}, m_write{}, m_namesSet(false) {}

CSNMPWrapper::CSNMPWrapper(const char* readCommunity, const char* writeCommunity) : CSNMPWrapper() {
    setCommunityNames(readCommunity, writeCommunity);
}

CSNMPWrapper::CSNMPWrapper(const CSNMPWrapper& other) : CSNMPWrapper() { *this = other; }

CSNMPWrapper& CSNMPWrapper::operator=(const CSNMPWrapper& other) {
    if (&other != this) {
        std::memcpy(m_read, other.m_read, sizeof m_read);
        std::memcpy(m_write, other.m_write, sizeof m_write);
        m_namesSet = other.m_namesSet;
    }
    return *this;
}

CSNMPWrapper::~CSNMPWrapper() {
    WipeSecret(m_read, sizeof m_read);
    WipeSecret(m_write, sizeof m_write);
}

namespace {
void CopyName(char* out, const char* name) {
    WipeSecret(out, kCommunityBytes);
    if (name) std::strncpy(out, name, kCommunityBytes - 1);
}
}  // namespace

void CSNMPWrapper::setPublicCommunityName(const char* name) {
    CopyName(m_read, name);
    m_namesSet = true;
}

void CSNMPWrapper::setPrivateCommunityName(const char* name) {
    CopyName(m_write, name);
    m_namesSet = true;
}

void CSNMPWrapper::setCommunityNames(const char* readName, const char* writeName) {
    CopyName(m_read, readName);
    CopyName(m_write, writeName);
    m_namesSet = true;
}

namespace {

// Writes a message back to front into the caller's buffer, each element's content before its
// length before its tag, so that every length is known when it is written; `ok` turns false
// when the buffer runs out.
struct BackWriter {
    uint8_t* base;
    size_t pos;
    bool ok = true;

    void Byte(uint8_t b) {
        if (pos == 0) {
            ok = false;
            return;
        }
        base[--pos] = b;
    }
    void Bytes(const uint8_t* p, size_t n) {
        if (n > pos) {
            ok = false;
            pos = 0;
            return;
        }
        pos -= n;
        if (n) std::memcpy(base + pos, p, n);
    }
    void Length(size_t n) {
        if (n < 0x80) return Byte(uint8_t(n));
        int count = 0;
        while (n) Byte(uint8_t(n & 0xFF)), n >>= 8, ++count;
        Byte(uint8_t(0x80 + count));
    }
    // Closes an element whose content was written since `end` (the position before it).
    void Close(uint8_t tag, size_t end) {
        if (!ok) return;
        Length(end - pos);
        Byte(tag);
    }
    void Integer(int32_t v) {
        const size_t end = pos;
        int bytes = 4;
        while (bytes > 1) {
            const int top = (v >> ((bytes - 1) * 8)) & 0xFF;
            const int next = (v >> ((bytes - 2) * 8)) & 0x80;
            if ((top == 0x00 && !next) || (top == 0xFF && next)) --bytes;
            else break;
        }
        for (int i = 0; i < bytes; ++i) Byte(uint8_t(v >> (i * 8)));
        Close(kInteger, end);
    }
    void Octets(uint8_t tag, const uint8_t* p, size_t n) {
        const size_t end = pos;
        Bytes(p, n);
        Close(tag, end);
    }
};

}  // namespace

int CSNMPWrapper::Build(uint8_t* buffer, size_t size, const char* community, uint8_t pdu, const char* const* oids,
                        const uint8_t* types, const void* const* values, const int* lengths, int32_t requestId) {
    if (!buffer || !oids) return -1;
    size_t count = 0;
    while (oids[count]) ++count;
    BackWriter w{buffer, size};
    std::vector<uint8_t> oid;
    const size_t messageEnd = w.pos;
    const size_t listEnd = w.pos;
    // Variables last to first.
    for (size_t k = count; k-- > 0 && w.ok;) {
        const size_t bindingEnd = w.pos;
        const uint8_t type = types ? types[k] : uint8_t(kNull);
        const void* v = values ? values[k] : nullptr;
        int length = lengths ? lengths[k] : 0;
        switch (type) {
        case kInteger: w.Integer(int32_t(reinterpret_cast<intptr_t>(v))); break;
        case kOctetString:
            if (length < 0) length = v ? int(std::strlen(static_cast<const char*>(v))) : 0;
            w.Octets(kOctetString, static_cast<const uint8_t*>(v), v && length > 0 ? size_t(length) : 0);
            break;
        case kNull: w.Octets(kNull, nullptr, 0); break;
        case kObjectId:
            if (!EncodeOid(static_cast<const char*>(v), oid)) return -1;
            w.Octets(kObjectId, oid.data(), oid.size());
            break;
        default: return -1;
        }
        if (!EncodeOid(oids[k], oid)) return -1;
        w.Octets(kObjectId, oid.data(), oid.size());
        w.Close(kSequence, bindingEnd);
    }
    w.Close(kSequence, listEnd);
    w.Integer(0);  // error index
    w.Integer(0);  // error status
    w.Integer(requestId);
    w.Close(pdu, listEnd);
    const size_t communityLength = community ? std::strlen(community) : 0;
    w.Octets(kOctetString, reinterpret_cast<const uint8_t*>(community), communityLength);
    w.Integer(0);  // version 1
    w.Close(kSequence, messageEnd);
    if (!w.ok || size - w.pos > 0x7FFFFFFF) {
        WipeSecret(buffer, size);
        return -1;
    }
    const size_t n = size - w.pos;
    std::memmove(buffer, buffer + w.pos, n);
    return int(n);
}

int CSNMPWrapper::BuildGetRequest(uint8_t* buffer, size_t size, const char* community, const char* oid,
                                  int32_t requestId) {
    const char* oids[] = {oid, nullptr};
    return oid ? Build(buffer, size, community, kGetRequest, oids, nullptr, nullptr, nullptr, requestId) : -1;
}

int CSNMPWrapper::BuildGetRequestMulti(uint8_t* buffer, size_t size, const char* community, const char* const* oids,
                                       int32_t requestId) {
    return Build(buffer, size, community, kGetRequest, oids, nullptr, nullptr, nullptr, requestId);
}

int CSNMPWrapper::BuildGetNextRequest(uint8_t* buffer, size_t size, const char* community, const char* oid,
                                      int32_t requestId) {
    const char* oids[] = {oid, nullptr};
    return oid ? Build(buffer, size, community, kGetNextRequest, oids, nullptr, nullptr, nullptr, requestId) : -1;
}

int CSNMPWrapper::BuildGetNextRequestMulti(uint8_t* buffer, size_t size, const char* community,
                                           const char* const* oids, int32_t requestId) {
    return Build(buffer, size, community, kGetNextRequest, oids, nullptr, nullptr, nullptr, requestId);
}

int CSNMPWrapper::BuildSetRequest(uint8_t* buffer, size_t size, const char* community, const char* oid, uint8_t type,
                                  const void* value, int length, int32_t requestId) {
    const char* oids[] = {oid, nullptr};
    const void* values[] = {value};
    return oid ? Build(buffer, size, community, kSetRequest, oids, &type, values, &length, requestId) : -1;
}

int CSNMPWrapper::BuildSetRequestMulti(uint8_t* buffer, size_t size, const char* community, const char* const* oids,
                                       const uint8_t* types, const void* const* values, const int* lengths,
                                       int32_t requestId) {
    if (!types || !values || !lengths) return -1;
    return Build(buffer, size, community, kSetRequest, oids, types, values, lengths, requestId);
}

int CSNMPWrapper::BuildSetRequestMulti(uint8_t* buffer, size_t size, const char* community,
                                       const CSNMPAttributesArray* array, int32_t requestId) {
    if (!array) return -1;
    return BuildSetRequestMulti(buffer, size, community, array->m_oids, array->m_types, array->m_values,
                                array->m_lengths, requestId);
}

int CSNMPWrapper::ResponseType(const uint8_t* message, size_t length, int index, int32_t* requestId, char* name,
                               size_t nameSize) {
    int32_t id = 0;
    Reader list;
    if (index < 0 || !OpenResponse(message, length, id, list)) return -1;
    std::string oid;
    uint32_t tag = 0;
    Reader value;
    bool ended = false;
    if (!VariableAt(list, index, oid, tag, value, ended)) {
        if (!ended) return -1;
        if (requestId) *requestId = id;
        return 0;
    }
    if (name) {
        if (oid.size() + 1 > nameSize || oid.size() + 1 > kOidTextBytes) return -1;
        std::memcpy(name, oid.c_str(), oid.size() + 1);
    }
    if (requestId) *requestId = id;
    return tag > 0xFF ? -1 : int(tag);
}

int CSNMPWrapper::ResponseData(const uint8_t* message, size_t length, int index, void* out, size_t outSize) {
    int32_t id = 0;
    Reader list;
    if (index < 0 || !out || !OpenResponse(message, length, id, list)) return -1;
    std::string oid;
    uint32_t tag = 0;
    Reader value;
    bool ended = false;
    Variable v;
    if (!VariableAt(list, index, oid, tag, value, ended) || !ReadValue(tag, value, v)) return -1;
    if (tag == kInteger || IsIntegerTag(tag)) {
        if (outSize < sizeof(int32_t)) return -1;
        std::memcpy(out, &v.integer, sizeof v.integer);
        return v.integer;
    }
    if (v.bytes.size() + 1 > outSize || v.bytes.size() > 0x7FFFFFFF) return -1;
    if (!v.bytes.empty()) std::memcpy(out, v.bytes.data(), v.bytes.size());
    static_cast<uint8_t*>(out)[v.bytes.size()] = 0;
    return int(v.bytes.size());
}

int CSNMPWrapper::ParseBase256(const uint8_t* bytes, int length, int32_t* out) {
    if (!bytes || !out || length < 1 || length > 4) return -1;
    uint32_t v = (bytes[0] & 0x80) ? 0xFFFFFFFFu : 0;
    for (int i = 0; i < length; ++i) v = v << 8 | bytes[i];
    *out = int32_t(v);
    return length;
}
