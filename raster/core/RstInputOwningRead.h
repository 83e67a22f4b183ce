// RstInputOwningRead<Reader>: a forwarding wrapper over a reader that also owns the input
// storage the reader reads, deleting it after the reader is gone; read through it like the
// reader itself.
#pragma once

#include "InputStorage.h"
#include "RstRead.h"

template <class Reader>
class RstInputOwningRead : public RstReadDecorator {
public:
    RstInputOwningRead(Reader* reader, InputStorage* storage) : RstReadDecorator(reader), storage_(storage) {}

    // The storage becomes the stage's only once the creation has succeeded, so a failed
    // creation leaves it to the create function that made it.
    bool initiate() override {
        owns_ = true;
        return true;
    }

    // The reader has let go of the storage by now: a stage deletes itself only after its
    // inputs went.
    ~RstInputOwningRead() override {
        if (owns_) delete storage_;
    }

    InputStorage* storage() const { return storage_; }

private:
    InputStorage* storage_;
    bool owns_ = false;
};
