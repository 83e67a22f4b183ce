// libFuzzer entry of the indexed list's import: arbitrary bytes imported as an indexed-list state,
// every attribute walked and every nested list taken out level by level. Bad input may only end
// in an installer exception; an accepted list must serialise to a state that imports equal.
#include <cstddef>
#include <cstdint>

#include "AttributeBytesIndexedList.h"
#include "ZantoException.h"

namespace {

void walkNested(const AttributeBytesList& list) {
    std::unique_ptr<AttributeBytesListIterator> it = list.GetIterator();
    while (list.IsValid(*it)) {
        const AttributeBytes attribute = list.GetNextAttributeBytes(*it);
        (void)attribute.GetDumpDisplayString(true).GetLength();
        if (attribute.GetAttributeBytesValue().IsList())
            walkNested(attribute.GetAttributeBytesValue().GetListValue().GetValue());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ByteBuffer state(data, DWORD(size));
    try {
        const AttributeBytesIndexedList list(state);
        const ByteBuffer again = list.GetAttributeBytesIndexedListState();
        if (AttributeBytesIndexedList(again).GetAttributeBytesIndexedListState() != again) __builtin_trap();
        walkNested(list);
    } catch (const ZantoException&) {
    }
    return 0;
}
