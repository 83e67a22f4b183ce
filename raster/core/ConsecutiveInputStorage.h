// ConsecutiveInputStorage: several input storages read one after another as one storage. The
// parts are not owned, must outlive it, and have their positions moved by it.
#pragma once

#include <cstddef>
#include <vector>

#include "EmptyInputStorage.h"
#include "InputStorage.h"

class ConsecutiveInputStorage : public InputStorage {
public:
    // Parts are read from their current positions; a part entered later is rewound first.
    explicit ConsecutiveInputStorage(const std::vector<InputStorage*>& parts);
    ConsecutiveInputStorage(const ConsecutiveInputStorage&) = delete;
    ConsecutiveInputStorage& operator=(const ConsecutiveInputStorage&) = delete;

    bool is_closed() override { return cursor_ >= parts_.size(); }
    // Moves the cursor past the end; the data operations then find nothing.
    void close() override { cursor_ = parts_.size(); }
    int get() override;
    int read(void* buffer, int length) override;
    int tell() override;
    int move(int delta) override;
    int size() override;
    bool rewind() override;
    bool seek_end() override;

private:
    bool at_end_marker() const { return cursor_ + 1 == parts_.size(); }
    InputStorage* current() const { return parts_[cursor_]; }

    std::size_t cursor_ = 0;
    std::vector<InputStorage*> parts_;  // the caller's parts, then &end_
    EmptyInputStorage end_;
};
