// The input byte stream record's entries.
#include "RstByteStream.h"

#include <climits>
#include <cstdint>
#include <new>

#include "DataInput.h"
#include "RstContext.h"
#include "RstStatus.h"

namespace {

InputStorage* in(void* storage) { return static_cast<InputStorage*>(storage); }

int read_items(void* buffer, int item_size, int item_count, void* storage) {
    if (item_size <= 0 || item_count <= 0) return 0;
    long long bytes = static_cast<long long>(item_size) * item_count;
    if (bytes > INT_MAX) return 0;
    return in(storage)->read(buffer, static_cast<int>(bytes)) / item_size;
}

int write_nothing(const void*, int, int, void*) { return 0; }
int get_byte(void* storage) { return in(storage)->get(); }
int put_nothing(int, void*) { return -1; }

template <int Order>
int read16(void* storage) {
    DataInput<InputStorage> data(in(storage), Order);
    uint16_t value = 0;
    return data.read_value(&value, 2) ? value : -1;
}

template <int Order>
int read32(void* storage) {
    DataInput<InputStorage> data(in(storage), Order);
    int32_t value = 0;
    return data.read_value(&value, 4) ? value : -1;
}

int seek(int offset, int origin, void* storage) {
    InputStorage* s = in(storage);
    switch (origin) {
    case 0: return s->seek(offset) == offset ? 0 : -1;
    case 1: return s->move(offset) == offset ? 0 : -1;
    case 2: return s->seek_from_end(offset) == offset ? 0 : -1;
    default: return -1;
    }
}

int tell(void* storage) { return in(storage)->tell(); }

int close(RstByteStream* stream) {
    delete stream;
    return 0;
}

int is_little_endian(RstByteStream* stream) { return stream->read16 == &read16<1> ? 1 : 0; }

int set_byte_order(RstByteStream* stream, int little_endian) {
    bool installed = stream->read16 != nullptr;
    int previous = installed ? is_little_endian(stream) : little_endian;
    if (little_endian == 0) {
        stream->read16 = &read16<0>;
        stream->read32 = &read32<0>;
    } else {
        stream->read16 = &read16<1>;
        stream->read32 = &read32<1>;
    }
    return previous;
}

int answer0(RstByteStream*) { return 0; }
int answer1(RstByteStream*) { return 1; }

}  // namespace

RstByteStream* rstCreateStreamByDovrelInputStorage(InputStorage* storage) {
    if (!storage) return nullptr;
    RstByteStream* stream = new (std::nothrow) RstByteStream{};
    if (!stream) {
        rst_report(RST_ERROR_MEMORY, "rstCreateStreamByDovrelInputStorage()");
        return nullptr;
    }
    stream->storage = storage;
    stream->read = &read_items;
    stream->write = &write_nothing;
    stream->get_byte = &get_byte;
    stream->put_byte = &put_nothing;
    stream->write16 = &put_nothing;
    stream->write32 = &put_nothing;
    stream->seek = &seek;
    stream->tell = &tell;
    stream->close = &close;
    stream->set_byte_order = &set_byte_order;
    stream->reserved14 = &answer0;
    stream->is_little_endian = &is_little_endian;
    stream->reserved16 = &answer0;
    stream->reserved17 = &answer1;
    stream->reserved18 = &answer0;
    set_byte_order(stream, 0);
    return stream;
}
