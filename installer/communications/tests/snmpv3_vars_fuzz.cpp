// The SNMPv3 client's reading of net-snmp's variable lists: lists built from the input with any
// type, name and value length are turned into records, which must stay within their fields.
#include <cstdint>
#include <cstring>
#include <vector>

#include "ZtoSNMPV3Convert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t i = 0;
    while (i + 3 <= size) {
        const uint8_t type = data[i++];
        const size_t nameLength = data[i++] % (MAX_OID_LEN + 1);
        size_t valueLength = size_t(data[i++]) * 3;
        std::vector<oid> name(nameLength ? nameLength : 1);
        for (size_t k = 0; k < nameLength; ++k) name[k] = i + k < size ? oid(data[i + k]) * 40503u : 0;
        if (i + valueLength > size) valueLength = size - i;
        std::vector<u_char> value(data + i, data + i + valueLength);
        i += valueLength;
        netsnmp_variable_list v{};
        v.name = name.data();
        v.name_length = nameLength;
        v.type = type;
        // An OID value is whole sub-identifiers, as net-snmp hands them out.
        std::vector<oid> objid(value.size() / sizeof(oid) + 1);
        if (type == ASN_OBJECT_ID) {
            if (value.size() >= sizeof(oid)) std::memcpy(objid.data(), value.data(), value.size() / sizeof(oid) * sizeof(oid));
            v.val.objid = objid.data();
            v.val_len = value.size() / sizeof(oid) * sizeof(oid);
        } else {
            v.val.string = value.empty() ? nullptr : value.data();
            v.val_len = value.size();
        }
        SimpleOID item;
        StoreV3Variable(&v, item);
    }
    return 0;
}
