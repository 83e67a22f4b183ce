// Bufferable (storages with a buffer of adjustable size) and Namable (storages backed by a
// named file).
#pragma once

#include <string>

class Bufferable {
public:
    virtual ~Bufferable() = default;
    // The buffer size in effect; 0 when unbuffered.
    virtual int buffer_size() = 0;
    // Changes the buffer size; returns the size in effect afterwards, 0 when the change failed.
    virtual int set_buffer_size(int size) = 0;
    // Writes out pending bytes (or primes an input buffer); true on success.
    virtual bool flush() = 0;
};

class Namable {
public:
    virtual ~Namable() = default;
    // The file's name; empty when the storage was made over an already open file.
    virtual std::string name() = 0;
};
