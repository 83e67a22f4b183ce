// InputStorageBuffer: turns many small reads of an input storage into few reads of one
// capacity each; requests of at least one capacity go straight through. The decorated storage
// stands at the buffered end, not at the user's position, until close re-synchronises it.
#pragma once

#include "Bufferable.h"
#include "StreamBuffer.h"
#include "StreamDecorator.h"

class InputStorageBuffer : public StreamDecorator<InputStorage>, public StreamBuffer, public Bufferable {
public:
    // An empty buffer at the decorated storage's current position.
    InputStorageBuffer(InputStorage* storage, int capacity);

    // Moves the decorated storage to the user's position, so it can be read on from there,
    // and lets it go.
    void close() override;
    int get() override;
    int read(void* buffer, int length) override;
    int skip(int count) override { return read_or_skip(nullptr, count); }
    int tell() override { return position_; }
    int move(int delta) override;
    bool rewind() override;
    bool seek_end() override;
    int seek(int position) override;
    int seek_from_end(int offset) override;
    bool eof() override { return InputStorage::eof(); }
    bool unget() override { return MovableInputStream::unget(); }

    int buffer_size() override { return capacity_; }
    // Keeps every buffered byte when the new size holds them, else the unread ones, else
    // drops the buffer after moving the decorated storage back to the position. 0 (nothing
    // changed) for a size below 1, no memory, or a storage that cannot be moved back.
    int set_buffer_size(int size) override;
    // Moves the unread bytes to the front and reads the rest of the capacity behind them;
    // true when the buffer was full already or at least one byte came.
    bool flush() override;

private:
    int read_or_skip(unsigned char* destination, int n);
    int refill(unsigned char* destination, int n);
    // Moves to an absolute target before the buffer start by moving the decorated storage
    // from the buffered end; returns the new position.
    int move_outside(long long target);
};
