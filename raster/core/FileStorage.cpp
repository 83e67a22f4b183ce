// FileOutputStorage and FileInputStorage.
#include <algorithm>
#include <new>

#include "FileInputStorage.h"
#include "FileOutputStorage.h"

FileOutputStorage::FileOutputStorage(const char* name)
    : FileOutputStorage(std::string(name ? name : "")) {}

FileOutputStorage::FileOutputStorage(const std::string& name) : name_(name) {
    if (name_.empty() || !part_.create(name_))
        throw FileBase::file_open_error("FileOutputStorage::FileOutputStorage()");
}

InputStorage* FileOutputStorage::input_storage() {
    FileInputStorage* input = new (std::nothrow) FileInputStorage;
    if (input) input->open(name_);
    return input;
}

bool FileInputStorage::open(const std::string& name) {
    part_.close();
    name_ = name;
    return !name.empty() && part_.open_read(name);
}

// A negative position is raised to 0, as every other storage does, rather than failing and
// leaving the position where it was.
int FileInputStorage::seek(int position) {
    int s = part_.size();
    long long now = part_.seek(std::clamp(position, 0, std::max(s, 0)), FILE_BEGIN);
    return now < 0 ? 0 : static_cast<int>(now);
}

// The stored behaviour let a positive offset leave the position past the end, where tell
// exceeds size and eof never turns true; it is clamped to the end like every other storage.
int FileInputStorage::seek_from_end(int offset) {
    int s = part_.size();
    long long target = std::clamp<long long>(static_cast<long long>(s) + offset, 0, s);
    long long now = part_.seek(target, FILE_BEGIN);
    return now < 0 ? 0 : static_cast<int>(now - s);
}
