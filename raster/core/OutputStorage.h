// The output side of the raster byte streams: OutputStream (forward sink) and OutputStorage
// (size, absolute positioning, and an input storage over what it holds), which every writer
// takes. A move is clamped to 0..size, so only writing or skipping extends a storage.
#pragma once

class InputStorage;

class StreamBase {
public:
    virtual ~StreamBase() = default;
};

class OutputStream : public StreamBase {
public:
    virtual bool is_closed() = 0;
    virtual void close() {}
    // Writes the low 8 bits of byte; returns the byte written (0..255) or -1.
    [[nodiscard]] virtual int put(int byte) = 0;
    // Writes up to length bytes and returns how many.
    [[nodiscard]] virtual int write(const void* buffer, int length) = 0;
    // Advances by up to count bytes; beyond the end file and memory storages extend the data
    // with bytes that read back as zero.
    virtual int skip(int count) = 0;
};

class Unputtable {
public:
    virtual ~Unputtable() = default;
    // Steps back one byte so that the next put overwrites it; false at position 0.
    [[nodiscard]] virtual bool unput() = 0;
};

class OutputStorage : public OutputStream, public Unputtable {
public:
    virtual int tell() = 0;
    // The extent of the written data.
    virtual int size() = 0;
    [[nodiscard]] virtual bool rewind() = 0;
    [[nodiscard]] virtual bool seek_end() = 0;
    // Moves by delta within 0..size; returns the displacement made.
    virtual int move(int delta) = 0;
    // rewind and, whatever it returned, move(position).
    virtual int seek(int position);
    // seek_end and, whatever it returned, move(offset).
    virtual int seek_from_end(int offset);
    // A new input storage over the bytes this storage holds, owned by the caller; none when
    // it cannot be made.
    virtual InputStorage* input_storage() = 0;
    bool unput() override { return move(-1) == -1; }
};
