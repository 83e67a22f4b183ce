// ConsecutiveInputStorage: reads and moves that run over part boundaries.
#include "ConsecutiveInputStorage.h"

ConsecutiveInputStorage::ConsecutiveInputStorage(const std::vector<InputStorage*>& parts)
    : parts_(parts) {
    parts_.push_back(&end_);
}

int ConsecutiveInputStorage::get() {
    if (is_closed()) return -1;
    int byte = current()->get();
    while (byte == -1) {
        if (at_end_marker()) return -1;
        ++cursor_;
        // A part that cannot rewind answers the read that follows with what it has.
        (void)current()->rewind();
        byte = current()->get();
    }
    return byte;
}

int ConsecutiveInputStorage::read(void* buffer, int length) {
    if (is_closed()) return 0;
    int r = current()->read(buffer, length);
    if (r == length || (r <= 0 && at_end_marker())) return r;
    if (at_end_marker()) return r;
    if (r < 0) r = 0;
    ++cursor_;
    (void)current()->rewind();  // as in get: the read that follows answers for the part
    return r + read(static_cast<unsigned char*>(buffer) + r, length - r);
}

int ConsecutiveInputStorage::tell() {
    if (is_closed()) return size();
    int position = 0;
    for (std::size_t i = 0; i < cursor_; ++i) position += parts_[i]->size();
    return position + current()->tell();
}

int ConsecutiveInputStorage::move(int delta) {
    if (is_closed()) return 0;
    int r = current()->move(delta);
    if (r == delta) return r;
    if (delta == 0 || (delta > 0 && at_end_marker()) || (delta < 0 && cursor_ == 0)) return r;
    if (delta < 0) {
        --cursor_;
        // The move that follows reports how far a part that cannot be placed lets it go.
        (void)current()->seek_end();
    } else {
        ++cursor_;
        (void)current()->rewind();
    }
    return r + move(delta - r);
}

int ConsecutiveInputStorage::size() {
    int total = 0;
    for (InputStorage* part : parts_) total += part->size();
    return total;
}

bool ConsecutiveInputStorage::rewind() {
    if (is_closed()) return false;
    bool ok = true;
    for (;;) {
        ok = current()->rewind() && ok;
        if (cursor_ == 0) break;
        --cursor_;
    }
    return ok;
}

bool ConsecutiveInputStorage::seek_end() {
    if (is_closed()) return false;
    bool ok = true;
    for (std::size_t i = 0; i + 1 < parts_.size(); ++i) ok = parts_[i]->seek_end() && ok;
    cursor_ = parts_.size() - 1;
    return ok;
}
