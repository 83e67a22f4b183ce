// The PDF maker's work folder of one test case. The maker names its files only in a folder of
// at most 64 characters, so the folder is "work" under the case's host root when that name fits
// (with room for a trailing slash) and otherwise, under a long TMPDIR, a folder of the case's
// own made owner-only under /tmp and removed with this object.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "FmtLibPdfDisk.h"

namespace maker_test {

class WorkFolder {
public:
    WorkFolder() = default;
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    ~WorkFolder() {
        std::error_code ignored;
        if (own_) std::filesystem::remove_all(path_, ignored);
    }

    // Makes the folder (once) and gives its path; empty when none could be made.
    const std::filesystem::path& make() {
        if (!path_.empty()) return path_;
        const std::filesystem::path under = std::filesystem::path(std::getenv("M714E_HOST_ROOT")) / "work";
        if (under.string().size() < size_t(kFmtLibPdfDiskMaxDir)) {
            std::filesystem::create_directories(under);
            path_ = under;
            return path_;
        }
        std::string pattern = "/tmp/m714e-work-XXXXXX";
        if (mkdtemp(pattern.data())) {
            path_ = pattern;
            own_ = true;
        }
        return path_;
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    bool own_ = false;
};

}  // namespace maker_test
