// The output byte stream record's entries: writes go to the storage, reads answer nothing.
#include "RstOutputByteStream.h"

#include <climits>
#include <new>

#include "OutputStorage.h"
#include "RstContext.h"
#include "RstStatus.h"

namespace {

OutputStorage* out(void* storage) { return static_cast<OutputStorage*>(storage); }

int read_nothing(void*, int, int, void*) { return 0; }
int no_byte(void*) { return -1; }

int write_items(const void* buffer, int item_size, int item_count, void* storage) {
    if (item_size <= 0 || item_count <= 0) return 0;
    const long long bytes = static_cast<long long>(item_size) * item_count;
    if (bytes > INT_MAX) return 0;
    return out(storage)->write(buffer, static_cast<int>(bytes)) == bytes ? item_count : 0;
}

int put_byte(int byte, void* storage) { return out(storage)->put(byte); }

template <int Bytes, bool Little>
int write_value(int value, void* storage) {
    unsigned char b[Bytes];
    const unsigned v = static_cast<unsigned>(value);
    for (int i = 0; i < Bytes; ++i) b[Little ? i : Bytes - 1 - i] = static_cast<unsigned char>(v >> (8 * i));
    return out(storage)->write(b, Bytes) == Bytes ? value : -1;
}

int seek(int offset, int origin, void* storage) {
    OutputStorage* s = out(storage);
    switch (origin) {
    case 0: return s->seek(offset) == offset ? 0 : -1;
    case 1: return s->move(offset) == offset ? 0 : -1;
    case 2: return s->seek_from_end(offset) == offset ? 0 : -1;
    default: return -1;
    }
}

int tell(void* storage) { return out(storage)->tell(); }

int close(RstByteStream* stream) {
    delete stream;
    return 0;
}

int set_byte_order(RstByteStream* stream, int little_endian) {
    if (little_endian) {
        stream->write16 = &write_value<2, true>;
        stream->write32 = &write_value<4, true>;
    } else {
        stream->write16 = &write_value<2, false>;
        stream->write32 = &write_value<4, false>;
    }
    return 0;
}

int answer0(RstByteStream*) { return 0; }
int answer1(RstByteStream*) { return 1; }

}  // namespace

RstByteStream* rstCreateStreamByDovrelOutputStorage(OutputStorage* storage) {
    if (!storage) return nullptr;
    RstByteStream* stream = new (std::nothrow) RstByteStream{};
    if (!stream) {
        rst_report(RST_ERROR_MEMORY, "rstCreateStreamByDovrelOutputStorage()");
        return nullptr;
    }
    stream->storage = storage;
    stream->read = &read_nothing;
    stream->write = &write_items;
    stream->get_byte = &no_byte;
    stream->put_byte = &put_byte;
    stream->read16 = &no_byte;
    stream->read32 = &no_byte;
    stream->seek = &seek;
    stream->tell = &tell;
    stream->close = &close;
    stream->set_byte_order = &set_byte_order;
    stream->reserved14 = &answer0;
    stream->is_little_endian = &answer0;  // an output stream answers 0 whatever it writes
    stream->reserved16 = &answer0;
    stream->reserved17 = &answer1;
    stream->reserved18 = &answer0;
    set_byte_order(stream, 0);
    return stream;
}
