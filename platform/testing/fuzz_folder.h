// A folder a fuzz body may write its inputs into: one a process, named for the body and the
// process, removed when the process ends.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace m714e::test {

inline const std::filesystem::path& fuzzFolder(const char* body) {
    struct Folder {
        std::filesystem::path path;
        explicit Folder(const char* name)
            : path(std::filesystem::temp_directory_path() / (std::string(name) + "." + std::to_string(getpid()))) {
            std::filesystem::create_directories(path);
        }
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder f(body);
    return f.path;
}

}  // namespace m714e::test
