// BitReverseInput and BitReverseOutput: decorators that reverse the bit order of every byte,
// stacked by the data readers and writers when bit reversal is asked for (fill order 2).
#pragma once

#include "StreamDecorator.h"

// Maps every byte value to the value with its 8 bits in reverse order.
extern const unsigned char kRstBitReverse[256];

template <class Storage>
class BitReverseInput;

template <>
class BitReverseInput<InputStorage> : public StreamDecorator<InputStorage> {
public:
    explicit BitReverseInput(InputStorage* storage) : StreamDecorator(storage) {}

    int get() override {
        int byte = StreamDecorator::get();
        return byte == -1 ? -1 : kRstBitReverse[byte & 0xFF];
    }
    int read(void* buffer, int length) override {
        int n = StreamDecorator::read(buffer, length);
        unsigned char* b = static_cast<unsigned char*>(buffer);
        for (int i = 0; i < n; ++i) b[i] = kRstBitReverse[b[i]];
        return n;
    }
};

template <class Storage>
class BitReverseOutput;

template <>
class BitReverseOutput<OutputStorage> : public StreamDecorator<OutputStorage> {
public:
    explicit BitReverseOutput(OutputStorage* storage) : StreamDecorator(storage) {}

    // The decorated storage's result: the reversed byte, or -1.
    int put(int byte) override { return StreamDecorator::put(kRstBitReverse[byte & 0xFF]); }
    // Byte by byte through put, stopping at the first refusal.
    int write(const void* buffer, int length) override {
        const unsigned char* b = static_cast<const unsigned char*>(buffer);
        int n = 0;
        while (n < length && put(b[n]) != -1) ++n;
        return n;
    }
};
