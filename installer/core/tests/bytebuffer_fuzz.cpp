// libFuzzer entry of the ByteBuffer walkers: the input is read as a stream of records, each
// picked by its first byte, until the walk fails; a failed walk must leave cursor and count
// where they were, and a successful one must move both by the same amount within the input.
#include <cstddef>
#include <cstdint>

#include "ByteBuffer.h"
#include "ZantoException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const unsigned char* cursor = data;
    DWORD remaining = DWORD(size);
    while (remaining > 0) {
        const unsigned char kind = *cursor++;
        --remaining;
        const unsigned char* before = cursor;
        const DWORD left = remaining;
        try {
            switch (kind % 8) {
                case 0: (void)ByteBuffer::WalkBufferToGetLong(cursor, remaining); break;
                case 1: (void)ByteBuffer::WalkBufferToGetShort(cursor, remaining); break;
                case 2: (void)ByteBuffer::WalkBufferToGetWord(cursor, remaining); break;
                case 3: (void)ByteBuffer::WalkBufferToGetBool(cursor, remaining); break;
                case 4: (void)ByteBuffer::WalkBufferToGetCountedString(cursor, remaining).GetLength(); break;
                case 5: (void)ByteBuffer::WalkBufferToGetCountedBytes(cursor, remaining).size(); break;
                case 6: {
                    ByteBuffer b;
                    b.initializeFromByteStream(cursor, remaining);
                    break;
                }
                default: (void)ByteBuffer::WalkBufferToGetByte(cursor, remaining); break;
            }
        } catch (const ExceptionNotEnoughBytesForDesiredDataType&) {
            if (cursor != before || remaining != left) __builtin_trap();
            break;
        }
        if (cursor < before || DWORD(cursor - before) != left - remaining || cursor > data + size) __builtin_trap();
    }
    return 0;
}
