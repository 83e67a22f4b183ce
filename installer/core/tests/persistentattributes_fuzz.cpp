// libFuzzer entry of the stored settings: arbitrary bytes built into a persistent store, taken
// as stored and checked, and read as a compressed buffer state restored through the cabinet
// library (so cabinet images from arbitrary bytes reach libmspack through the memory files).
// Bad input may only end in an installer exception.
#include <cstddef>
#include <cstdint>

#include "CabCompressedBuffer.h"
#include "PersistentAttributes.h"
#include "ZantoException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ByteBuffer input(data, DWORD(size));
    for (bool takenAsStored : {false, true}) {
        try {
            DriverVersion version;
            const PersistentAttributes store(input, takenAsStored, &version);
            (void)store.GetAttributeBytesNameSpaces().GetNumberOfNameSpaces();
        } catch (const ZantoException&) {
        }
    }
    try {
        const std::unique_ptr<CabCompressedBuffer> buffer = CabCompressedBuffer::CreateWithBufferState(input);
        ByteBuffer original;
        buffer->GetOriginalData(original);
        if (original.size() != size_t(buffer->GetOriginalDataSize())) __builtin_trap();
    } catch (const ZantoException&) {
    }
    return 0;
}
