// MoveInMoveOutInputStorage: gives a reader its own position on a storage others also read;
// every access moves the decorated storage to that position and back again.
#pragma once

#include "StreamDecorator.h"

class MoveInMoveOutMovableInputStream : public StreamDecorator<InputStorage> {
public:
    explicit MoveInMoveOutMovableInputStream(InputStorage* storage);

    // -1 when the decorated storage cannot reach the own position.
    int get() override;
    // 0 when the decorated storage cannot reach the own position.
    int read(void* buffer, int length) override;
    // Own position only, without any check.
    int skip(int count) override;
    int move(int delta) override;
    int tell() override { return position_; }

protected:
    int position_;
    int saved_ = 0;  // the decorated storage's position during one access
};

class MoveInMoveOutInputStorage : public MoveInMoveOutMovableInputStream {
public:
    explicit MoveInMoveOutInputStorage(InputStorage* storage)
        : MoveInMoveOutMovableInputStream(storage) {}

    bool rewind() override {
        position_ = 0;
        return true;
    }
    bool seek_end() override {
        position_ = linked_ ? linked_->size() : 0;
        return true;
    }
    int seek(int position) override { return InputStorage::seek(position); }
    int seek_from_end(int offset) override { return InputStorage::seek_from_end(offset); }
};
