// PflDisk: a Pagefolio data file, either a named work file or a memory file of 8192-byte
// chunks. A named work file is always made afresh and exclusively (an existing file or link of
// that name is never opened), readable and writable by its owner only; a work name picks the
// first free number, so two documents sharing a folder never share a file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <windows.h>

class MemoryOutputStorage;
class MemoryInputStorage;

class PflDisk {
public:
    static constexpr int kMaxName = 1024;

    PflDisk();
    virtual ~PflDisk();
    PflDisk(const PflDisk&) = delete;
    PflDisk& operator=(const PflDisk&) = delete;

    // The exact file name, or none for memory mode. -2 for a name over 1024 characters.
    [[nodiscard]] int set_name(const char* name);
    // directory/stem<number>.tmp, with number counted up from number until a name is free when
    // the file is made. -2 when the name would be over 1024 characters.
    [[nodiscard]] int set_work_name(const char* directory, const char* stem, int number);
    // Closes, then makes the memory storages or creates the file (removing this disk's own
    // earlier file first). 0 or -1; a failed open leaves it closed.
    [[nodiscard]] int open();
    void close();
    // Closes and opens again, emptied.
    [[nodiscard]] int reopen() { return open(); }
    // Closes and deletes a file this disk made.
    void remove();

    // A position of -1 continues where the last read (or write) ended. read gives at most
    // size - position bytes, 0 at the end; both give -1 when closed or for a bad argument.
    [[nodiscard]] int read(void* buffer, int n, int64_t position);
    [[nodiscard]] int write(const void* buffer, int n, int64_t position);
    void rewind() { read_position_ = 0; }
    // Memory mode: a position past the end first extends the data with zero bytes.
    [[nodiscard]] int seek(int64_t position);

    bool is_open() const { return memory_ ? output_ != nullptr : handle_ != INVALID_HANDLE_VALUE; }
    bool is_memory() const { return memory_; }
    int32_t size() const { return size_; }
    // The name of the file made (empty in memory mode).
    const std::string& name() const { return name_; }

private:
    [[nodiscard]] bool create_file();
    [[nodiscard]] bool place(int64_t position);

    int32_t size_ = 0;
    int32_t read_position_ = 0;
    int32_t write_position_ = 0;
    bool memory_ = true;
    std::string name_;
    // Work names: the parts of the name and the next number to try.
    std::string directory_, stem_;
    int number_ = -1;
    bool created_ = false;  // name_ is a file this disk made and has not deleted
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    std::unique_ptr<MemoryOutputStorage> output_;
    std::unique_ptr<MemoryInputStorage> input_;
};
