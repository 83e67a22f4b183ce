// FileBase::file_open_error: thrown when a file storage cannot create or open its file.
#pragma once

#include <stdexcept>
#include <string>

namespace FileBase {
class file_open_error : public std::runtime_error {
public:
    explicit file_open_error(const std::string& message) : std::runtime_error(message) {}
};
}  // namespace FileBase
