// DataInput: a forwarding input decorator that reads multi-byte values in a chosen byte order;
// the header readers (TIFF, Exif, JPEG, EDMICS, IMS) read their fields through it.
#pragma once

#include "EndianConversion.h"
#include "StreamDecorator.h"

template <class Storage>
class DataInput : public StreamDecorator<Storage>, public EndianConversion {
public:
    DataInput(Storage* storage, int order) : StreamDecorator<Storage>(storage), EndianConversion(order) {}

    // Reads n bytes into value, converts all n in place (also when fewer came) and returns
    // true exactly when n came. Named apart from the forwarding `read`, which has the same
    // parameters and returns the count unconverted.
    bool read_value(void* value, int n) {
        int got = this->read(value, n);
        convert(value, n);
        return got == n;
    }
};
