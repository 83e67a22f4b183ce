// A tag-message answer over arbitrary datagrams: every tag found stays within its record's
// fields, and nothing is read past the datagram (an exact copy, so that a read past it leaves
// the allocation).
#include <cstdint>
#include <vector>

#include "XMLTransaction.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > size_t(kMaxDatagram)) return 0;
    std::vector<char> datagram(data, data + size);
    TagValuePair request{};
    CXMLBase message(&request);
    RecvFromInfo answer;
    answer.SetData(datagram.data(), int(datagram.size()));
    if (message.ParseResponse(&answer) != int(size)) __builtin_trap();
    for (size_t i = 0; i < message.Response().List.GetSize(); ++i) {
        const TagValue* t = message.Response().List.GetItem(i);
        for (const WCHAR* field : {t->Tag, t->Value}) {
            size_t n = 0;
            while (n < CommunicationsLibrary::kTextUnits && field[n]) ++n;
            if (n >= CommunicationsLibrary::kTextUnits) __builtin_trap();
        }
    }
    return 0;
}
