// DataOutput: a forwarding output decorator that writes multi-byte values in a chosen byte
// order (the TIFF writers' directories and links).
#pragma once

#include "EndianConversion.h"
#include "StreamDecorator.h"

template <class Storage>
class DataOutput : public StreamDecorator<Storage>, public EndianConversion {
public:
    DataOutput(Storage* storage, int order) : StreamDecorator<Storage>(storage), EndianConversion(order) {}

    // Converts the caller's n bytes in place (they are left in stream order), writes them and
    // returns true when all n were written; n of 0 or less writes nothing and is true.
    bool write_value(void* value, int n) {
        if (n <= 0) return true;
        convert(value, n);
        return this->write(value, n) == n;
    }
};
