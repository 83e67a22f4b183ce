// The byte stream record through which the library's C-style codecs (GIF and LZW decoders,
// the device codec streams) read an input storage, in a byte order the codec chooses.
#pragma once

class InputStorage;

struct RstByteStream {
    void* storage;  // not owned; must outlive the record
    // Entries 2-11 take the storage as their last or only argument.
    int (*read)(void* buffer, int item_size, int item_count, void* storage);  // items read
    int (*write)(const void* buffer, int item_size, int item_count, void* storage);
    int (*get_byte)(void* storage);                    // 0..255, or -1
    int (*put_byte)(int byte, void* storage);
    int (*read16)(void* storage);                      // the value, or -1 when short
    int (*write16)(int value, void* storage);
    int (*read32)(void* storage);                      // the value, or -1 when short
    int (*write32)(int value, void* storage);
    int (*seek)(int offset, int origin, void* storage);  // 0 or -1; origin 0 start, 1 here, 2 end
    int (*tell)(void* storage);
    // Entries 12-18 take the record.
    int (*close)(RstByteStream* stream);                 // frees the record, not the storage
    int (*set_byte_order)(RstByteStream* stream, int little_endian);  // the previous setting
    int (*reserved14)(RstByteStream* stream);            // answers 0
    int (*is_little_endian)(RstByteStream* stream);
    int (*reserved16)(RstByteStream* stream);            // answers 0
    int (*reserved17)(RstByteStream* stream);            // answers 1
    int (*reserved18)(RstByteStream* stream);            // answers 0
};

// A new record over storage, big-endian, owned by the caller (freed through close). None,
// silently, without a storage; none after reporting -1 "rstCreateStreamByDovrelInputStorage()"
// when it cannot be allocated.
RstByteStream* rstCreateStreamByDovrelInputStorage(InputStorage* storage);
