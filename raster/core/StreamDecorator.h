// StreamDecorator: a storage standing in front of another and forwarding to it (Linkage holds
// the decorated one, never owned). The base of the byte-order, bit-reversal, window and
// buffering decorators.
#pragma once

#include "InputStorage.h"
#include "OutputStorage.h"

template <class Storage>
class Linkage {
public:
    explicit Linkage(Storage* linked) : linked_(linked) {}
    Storage* linked() const { return linked_; }

protected:
    Storage* linked_;
};

template <class Storage>
class StreamDecorator;

// Over an input storage: close forgets the decorated storage (which stays open) and makes the
// decorator closed; a closed decorator answers like an empty storage.
template <>
class StreamDecorator<InputStorage> : public InputStorage, public Linkage<InputStorage> {
public:
    explicit StreamDecorator(InputStorage* storage) : Linkage(storage) {}

    bool is_closed() override { return linked_ == nullptr; }
    void close() override { linked_ = nullptr; }
    int get() override { return linked_ ? linked_->get() : -1; }
    int read(void* buffer, int length) override { return linked_ ? linked_->read(buffer, length) : 0; }
    int skip(int count) override { return linked_ ? linked_->skip(count) : 0; }
    int tell() override { return linked_ ? linked_->tell() : 0; }
    int move(int delta) override { return linked_ ? linked_->move(delta) : 0; }
    int size() override { return linked_ ? linked_->size() : 0; }
    bool rewind() override { return linked_ && linked_->rewind(); }
    bool seek_end() override { return linked_ && linked_->seek_end(); }
    int seek(int position) override { return linked_ ? linked_->seek(position) : 0; }
    int seek_from_end(int offset) override { return linked_ ? linked_->seek_from_end(offset) : 0; }
    bool eof() override { return !linked_ || linked_->eof(); }
    bool unget() override { return linked_ && linked_->unget(); }
};

// Over an output storage: everything forwards, is_closed and input_storage included; close
// does nothing.
template <>
class StreamDecorator<OutputStorage> : public OutputStorage, public Linkage<OutputStorage> {
public:
    explicit StreamDecorator(OutputStorage* storage) : Linkage(storage) {}

    bool is_closed() override { return linked_->is_closed(); }
    void close() override {}
    int put(int byte) override { return linked_->put(byte); }
    int write(const void* buffer, int length) override { return linked_->write(buffer, length); }
    int skip(int count) override { return linked_->skip(count); }
    int tell() override { return linked_->tell(); }
    int size() override { return linked_->size(); }
    bool rewind() override { return linked_->rewind(); }
    bool seek_end() override { return linked_->seek_end(); }
    int move(int delta) override { return linked_->move(delta); }
    int seek(int position) override { return linked_->seek(position); }
    int seek_from_end(int offset) override { return linked_->seek_from_end(offset); }
    InputStorage* input_storage() override { return linked_->input_storage(); }
    bool unput() override { return linked_->unput(); }
};

// Over a forward input stream.
template <>
class StreamDecorator<InputStream> : public InputStream, public Linkage<InputStream> {
public:
    explicit StreamDecorator(InputStream* stream) : Linkage(stream) {}

    bool is_closed() override { return linked_ == nullptr; }
    void close() override { linked_ = nullptr; }
    int get() override { return linked_ ? linked_->get() : -1; }
    int read(void* buffer, int length) override { return linked_ ? linked_->read(buffer, length) : 0; }
    int skip(int count) override { return linked_ ? linked_->skip(count) : 0; }
};
