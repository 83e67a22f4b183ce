// BufferedFileOutputStorage and BufferedFileInputStorage.
#include <memory>
#include <new>

#include "BufferedFileInputStorage.h"
#include "BufferedFileOutputStorage.h"

BufferedFileOutputStorage::BufferedFileOutputStorage(FILE* file) { part_.adopt(file); }

InputStorage* BufferedFileOutputStorage::input_storage() {
    BufferedFileInputStorage* input = new (std::nothrow) BufferedFileInputStorage(buffer_size());
    if (input && !name_.empty()) input->open(name_);
    return input;
}

bool BufferedFileInputStorage::open(const std::string& name) {
    part_.close();
    name_ = name;
    if (!part_.open_read(name)) return false;
    if (wanted_buffer_size_ > 0) part_.set_buffer_size(wanted_buffer_size_);
    return true;
}

bool BufferedFileInputStorage::flush() {
    int size = part_.buffer_size();
    if (size <= 0) return true;
    std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[size]);
    if (!block) return false;
    int got = read(block.get(), size);
    block.reset();
    int back = move(-got);
    return got > 0 && back == -got;
}
