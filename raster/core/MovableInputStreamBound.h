// MovableInputStreamBound: a window of a larger storage, from a start to an end position; reads
// stop at the window end and positions count from the window start. Over the plain decorator
// it moves the decorated storage (nobody else may move it meanwhile); over a
// MoveInMoveOutInputStorage it keeps its own position, so several windows can read one storage
// in any interleaving. NestedInputStorage runs from the current position to the end.
#pragma once

#include <algorithm>
#include <type_traits>

#include "MoveInMoveOutInputStorage.h"
#include "StreamDecorator.h"

template <class Base = StreamDecorator<InputStorage>>
class MovableInputStreamBound : public Base {
public:
    // A window of length bytes from the decorated storage's current position.
    MovableInputStreamBound(InputStorage* storage, int length)
        requires std::is_same_v<Base, StreamDecorator<InputStorage>>
        : Base(storage), start_(storage->tell()), end_(start_ + length), remaining_(length) {}

    // A window over absolute positions start..end of the decorated storage, with its own
    // position.
    MovableInputStreamBound(InputStorage* storage, int start, int end)
        requires std::is_same_v<Base, MoveInMoveOutInputStorage>
        : Base(storage), start_(start), end_(end), remaining_(end - start) {
        Base::move(start - Base::tell());
    }

    bool is_closed() override { return remaining_ == -1; }
    void close() override { remaining_ = -1; }

    int get() override {
        if (remaining_ <= 0) return -1;
        int byte = Base::get();
        if (byte != -1) --remaining_;
        return byte;
    }

    int read(void* buffer, int length) override {
        if (remaining_ <= 0 || length <= 0) return 0;
        int n = Base::read(buffer, std::min(remaining_, length));
        remaining_ -= n;
        return n;
    }

    int skip(int count) override {
        if (remaining_ <= 0 || count <= 0) return 0;
        int n = Base::skip(std::min(remaining_, count));
        remaining_ -= n;
        return n;
    }

    int tell() override { return window_size() - remaining_; }

    int move(int delta) override {
        if (remaining_ < 0) return 0;
        long long target_remaining = static_cast<long long>(remaining_) - delta;
        int step;
        if (target_remaining >= 0)
            step = target_remaining > window_size() ? remaining_ - window_size() : delta;
        else
            step = remaining_;
        int moved = Base::move(step);
        remaining_ -= moved;
        return moved;
    }

    int size() override { return window_size(); }

    bool rewind() override {
        if (remaining_ < 0) return false;
        int moved = Base::move(-(window_size() - remaining_));
        remaining_ -= moved;
        return tell() == 0;
    }

    bool seek_end() override {
        if (remaining_ < 0) return false;
        int distance = remaining_;
        int moved = Base::move(distance);
        remaining_ -= moved;
        return moved == distance;
    }

    int seek(int position) override {
        if (!rewind()) return 0;
        return move(position);
    }

    int seek_from_end(int offset) override {
        if (!seek_end()) return 0;
        return move(std::clamp(offset, -window_size(), 0));
    }

    bool eof() override { return window_size() == 0 || remaining_ == 0; }

    bool unget() override {
        if (remaining_ < 0) return false;
        int moved = Base::move(tell() >= 1 ? -1 : 0);
        if (moved != -1) return false;
        ++remaining_;
        return true;
    }

protected:
    int window_size() const { return end_ - start_; }

    int start_;
    int end_;
    int remaining_;
};

class NestedInputStorage : public MovableInputStreamBound<> {
public:
    // The window from the decorated storage's current position to its end.
    explicit NestedInputStorage(InputStorage* storage)
        : MovableInputStreamBound(storage, storage->size() - storage->tell()) {}
};
