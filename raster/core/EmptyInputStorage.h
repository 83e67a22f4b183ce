// EmptyInputStorage: a storage with no bytes; also the end marker of a joined storage.
#pragma once

#include "InputStorage.h"

class EmptyInputStorage : public InputStorage {
public:
    bool is_closed() override { return false; }
    int get() override { return -1; }
    int read(void*, int) override { return 0; }
    int skip(int) override { return 0; }
    int tell() override { return 0; }
    int move(int) override { return 0; }
    int size() override { return 0; }
    bool rewind() override { return true; }
    bool seek_end() override { return true; }
    int seek(int) override { return 0; }
    int seek_from_end(int) override { return 0; }
};
