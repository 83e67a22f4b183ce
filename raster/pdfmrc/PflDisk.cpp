// PflDisk: named work files through exclusive creation, memory files over the memory storages.
#include "PflDisk.h"

#include <sddl.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "MemoryInputStorage.h"
#include "MemoryOutputStorage.h"
#include "wtext.h"

namespace {

WString widen(const std::string& name) {
    int n = MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, nullptr, 0);
    if (n <= 0) return {};
    WString wide(static_cast<size_t>(n), WTEXT('\0'));
    MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, wide.data(), n);
    wide.resize(static_cast<size_t>(n - 1));
    return wide;
}

// How many numbers a work name tries before it gives up: enough for any folder of documents,
// few enough that a folder that refuses every name fails quickly.
constexpr int kWorkNameTries = 1000;

}  // namespace

PflDisk::PflDisk() = default;

PflDisk::~PflDisk() { close(); }

int PflDisk::set_name(const char* name) {
    if (name && std::strlen(name) > static_cast<size_t>(kMaxName)) return -2;
    close();
    directory_.clear();
    stem_.clear();
    number_ = -1;
    memory_ = name == nullptr;
    if (created_) remove();
    name_ = name ? name : "";
    return 0;
}

int PflDisk::set_work_name(const char* directory, const char* stem, int number) {
    if (!directory || !stem || number < 0) return -1;
    // The longest name it may make: the number can grow by a few digits.
    if (std::strlen(directory) + std::strlen(stem) + 1 + 10 + 4 > static_cast<size_t>(kMaxName)) return -2;
    int r = set_name("");
    if (r != 0) return r;
    directory_ = directory;
    stem_ = stem;
    number_ = number;
    return 0;
}

bool PflDisk::create_file() {
    // Owner-only also where the folder would hand the file wider access.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(WTEXT("D:P(A;;GA;;;OW)"), SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        return false;
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    const int tries = number_ >= 0 ? kWorkNameTries : 1;
    for (int i = 0; i < tries && handle_ == INVALID_HANDLE_VALUE; ++i) {
        if (number_ >= 0) {
            if (number_ == INT_MAX) break;
            name_ = directory_ + "/" + stem_ + std::to_string(number_) + ".tmp";
        }
        const WString wide = widen(name_);
        if (wide.empty()) break;
        handle_ = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, &attributes, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ != INVALID_HANDLE_VALUE) break;
        const DWORD error = GetLastError();
        // A folder that is missing or closed to us fails at once; any other refusal is taken for
        // a name in use (a dangling link, for one, need not read as an existing file).
        if (number_ < 0 || error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND ||
            error == ERROR_ACCESS_DENIED || error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH)
            break;
        ++number_;
    }
    LocalFree(descriptor);
    created_ = handle_ != INVALID_HANDLE_VALUE;
    return created_;
}

int PflDisk::open() {
    close();
    size_ = read_position_ = write_position_ = 0;
    if (memory_) {
        output_.reset(new (std::nothrow) MemoryOutputStorage(8192));
        if (output_) input_.reset(new (std::nothrow) MemoryInputStorage(*output_));
        if (!output_ || !input_) {
            close();
            return -1;
        }
        return 0;
    }
    // Emptying our own file means making it again: it is never opened as it stands.
    if (created_) remove();
    if (name_.empty() && number_ < 0) return -1;
    return create_file() ? 0 : -1;
}

void PflDisk::close() {
    input_.reset();
    output_.reset();
    if (handle_ != INVALID_HANDLE_VALUE) {
        CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }
}

void PflDisk::remove() {
    close();
    if (created_ && !name_.empty()) {
        const WString wide = widen(name_);
        if (!wide.empty()) (void)DeleteFileW(wide.c_str());  // gone already is as good
    }
    created_ = false;
}

bool PflDisk::place(int64_t position) {
    LARGE_INTEGER to;
    to.QuadPart = position;
    return SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN) != 0;
}

int PflDisk::read(void* buffer, int n, int64_t position) {
    if (!is_open() || !buffer || n < 0 || position < -1 || position > INT32_MAX) return -1;
    if (position >= 0) read_position_ = static_cast<int32_t>(position);
    const int count = std::min(n, std::max(0, size_ - read_position_));
    if (count == 0) return 0;
    int got = 0;
    if (memory_) {
        if (input_->rewind() && input_->move(read_position_) == read_position_) got = input_->read(buffer, count);
    } else if (place(read_position_)) {
        DWORD done = 0;
        if (ReadFile(handle_, buffer, static_cast<DWORD>(count), &done, nullptr)) got = static_cast<int>(done);
        else return -1;
    } else {
        return -1;
    }
    read_position_ += got;
    return got;
}

int PflDisk::write(const void* buffer, int n, int64_t position) {
    if (!is_open() || !buffer || n < 0 || position < -1 || position > INT32_MAX) return -1;
    if (position >= 0) write_position_ = static_cast<int32_t>(position);
    if (static_cast<int64_t>(write_position_) + n > INT32_MAX) return -1;
    if (n == 0) return 0;
    int put = 0;
    if (memory_) {
        // Positioned here, not by seek: a write leaves the read position where it was.
        output_->rewind();
        const int within = output_->move(std::min(write_position_, static_cast<int32_t>(output_->size())));
        if (write_position_ > within && output_->skip(write_position_ - within) != write_position_ - within) return -1;
        put = output_->write(buffer, n);
    } else {
        if (!place(write_position_)) return -1;
        DWORD done = 0;
        if (!WriteFile(handle_, buffer, static_cast<DWORD>(n), &done, nullptr)) return -1;
        put = static_cast<int>(done);
    }
    write_position_ += put;
    size_ = std::max(size_, write_position_);
    return put;
}

int PflDisk::seek(int64_t position) {
    if (!is_open() || position < 0 || position > INT32_MAX) return -1;
    if (memory_) {
        output_->rewind();
        const int within = output_->move(static_cast<int>(std::min<int64_t>(position, output_->size())));
        if (position > within && output_->skip(static_cast<int>(position - within)) != position - within) return -1;
        size_ = std::max(size_, static_cast<int32_t>(position));
    }
    read_position_ = write_position_ = static_cast<int32_t>(position);
    return 0;
}
