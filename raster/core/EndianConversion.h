// EndianConversion: the byte-order part of DataInput and DataOutput. Byte order code 1 leaves a
// value's bytes as the host holds them (little-endian data here); every other code, 0 in
// practice, reverses them (big-endian data).
#pragma once

class EndianConversion {
public:
    explicit EndianConversion(int order) { select(order); }

    // Selects the routine as the constructor does; returns the previous code (1 when it left
    // bytes as they are, 0 otherwise).
    int set_order(int order);

    // Applies the routine to the n bytes of one value in place.
    void convert(void* value, int n) const { routine_(value, n); }

private:
    using Routine = void (*)(void* value, int n);
    static void keep(void* value, int n);
    static void reverse(void* value, int n);
    void select(int order) { routine_ = order == 1 ? &keep : &reverse; }

    Routine routine_;
};
