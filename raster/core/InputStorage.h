// The input side of the raster byte streams: InputStream (forward source), MovableInputStream
// (with a position) and InputStorage (known size, absolute positioning), which every reader
// takes. Positions, sizes and counts are signed 32-bit; ends and failures show in the results.
#pragma once

class InputStream {
public:
    virtual ~InputStream() = default;
    virtual bool is_closed() = 0;
    virtual void close() {}
    // The next byte (0..255), or -1 at the end or on failure (the position then stays).
    [[nodiscard]] virtual int get() = 0;
    // Copies up to length bytes and returns how many; fewer means the end was reached.
    [[nodiscard]] virtual int read(void* buffer, int length) = 0;
    virtual int skip(int count) = 0;
};

class Ungettable {
public:
    virtual ~Ungettable() = default;
    // Steps back one byte; false at position 0.
    [[nodiscard]] virtual bool unget() = 0;
};

class MovableInputStream : public InputStream, public Ungettable {
public:
    // move(count): stops at the end, the result is the displacement made.
    int skip(int count) override { return move(count); }
    virtual int tell() = 0;
    // Moves by delta and returns the displacement made, clamped to the storage.
    virtual int move(int delta) = 0;
    bool unget() override { return move(-1) == -1; }
};

class InputStorage : public MovableInputStream {
public:
    virtual int size() = 0;
    [[nodiscard]] virtual bool rewind() = 0;
    [[nodiscard]] virtual bool seek_end() = 0;
    // rewind, then move(position); when rewind fails, tell without moving.
    virtual int seek(int position);
    // seek_end, then move(offset), an offset of 0 or less giving position - size; when
    // seek_end fails, tell - size without moving.
    virtual int seek_from_end(int offset);
    // True when size is 0 or the position is at the size.
    virtual bool eof();
};
