// The request objects' ParseResponse over arbitrary datagrams, raw and as GetResponses built
// from the input with each object's own request identifier (so that the per-variable reading is
// reached): the first byte chooses.
#include <cstdint>
#include <cstring>
#include <vector>

#include "SNMPRequests.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put(Bytes& out, uint8_t tag, const Bytes& content) {
    out.push_back(tag);
    const size_t n = content.size();
    if (n < 0x80) out.push_back(uint8_t(n));
    else out.push_back(0x82), out.push_back(uint8_t(n >> 8)), out.push_back(uint8_t(n));
    out.insert(out.end(), content.begin(), content.end());
}

Bytes Integer(int32_t v) {
    Bytes b;
    for (int i = 3; i >= 0; --i) b.push_back(uint8_t(v >> (i * 8)));
    return b;
}

// Variables from the input: each a tag byte, a name length, name bytes, a value length, value.
Bytes Response(int32_t id, const uint8_t* p, size_t n) {
    Bytes list;
    size_t i = 0;
    while (i + 2 <= n) {
        const uint8_t tag = p[i++];
        size_t nameLength = p[i++] % 16;
        if (i + nameLength > n) nameLength = n - i;
        Bytes binding, name(p + i, p + i + nameLength);
        i += nameLength;
        size_t valueLength = i < n ? p[i++] : 0;
        if (i + valueLength > n) valueLength = n - i;
        Put(binding, snmp::kObjectId, name);
        Put(binding, tag, Bytes(p + i, p + i + valueLength));
        i += valueLength;
        Put(list, snmp::kSequence, binding);
    }
    Bytes pdu, body, message;
    Put(pdu, snmp::kInteger, Integer(id));
    Put(pdu, snmp::kInteger, {0});
    Put(pdu, snmp::kInteger, {0});
    Put(pdu, snmp::kSequence, list);
    Put(body, snmp::kInteger, {0});
    Put(body, snmp::kOctetString, {'p'});
    Put(body, snmp::kGetResponse, pdu);
    Put(message, snmp::kSequence, body);
    return message;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool structured = data[0] & 1;
    ++data, --size;
    CSimpleSNMP single;
    CSimpleMultiSNMP multi;
    CSimpleGetNextSNMP next;
    CSetMultiSNMP set;
    CSNMPUtilBase* objects[] = {&single, &multi, &next, &set};
    for (CSNMPUtilBase* object : objects) {
        CSimpleOIDList list(1);
        list.AddOID("1.3.6.1.2.1.1.5.0");
        if (object != &single) list.AddOID("1.3.6.1.2.1.2.2.1.6.1");
        object->SetList(&list);
        const Bytes datagram = structured ? Response(object->RequestId(), data, size) : Bytes(data, data + size);
        RecvFromInfo info;
        info.SetData(reinterpret_cast<const char*>(datagram.data()), int(datagram.size()));
        object->ParseResponse(&info);
        object->SetList(nullptr);
    }
    return 0;
}
