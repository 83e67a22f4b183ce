// MoveInMoveOutInputStorage: the move-in, access, move-out sequence.
#include "MoveInMoveOutInputStorage.h"

MoveInMoveOutMovableInputStream::MoveInMoveOutMovableInputStream(InputStorage* storage)
    : StreamDecorator(storage), position_(storage ? storage->tell() : 0) {}

int MoveInMoveOutMovableInputStream::get() {
    if (!linked_) return -1;
    saved_ = linked_->tell();
    int distance = position_ - saved_;
    if (linked_->move(distance) != distance) return -1;
    int byte = linked_->get();
    if (byte != -1) ++position_;
    linked_->move(saved_ - linked_->tell());
    return byte;
}

int MoveInMoveOutMovableInputStream::read(void* buffer, int length) {
    if (!linked_ || length == 0) return 0;
    saved_ = linked_->tell();
    int distance = position_ - saved_;
    if (linked_->move(distance) != distance) return 0;
    int n = linked_->read(buffer, length);
    position_ += n;
    linked_->move(saved_ - linked_->tell());
    return n;
}

int MoveInMoveOutMovableInputStream::skip(int count) {
    position_ += count;
    return count;
}

int MoveInMoveOutMovableInputStream::move(int delta) {
    position_ += delta;
    return delta;
}
