// Whole-file reads and writes for tests that check the bytes a call left on disk, and the
// modes of what a program left under a folder.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace m714e::test {

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Writes data as the whole file, creating its folders.
inline void put(const std::filesystem::path& p, const std::string& data) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << data;
}

// Everything below root that its group or others may use, with its mode (octal);
// symbolic links, whose own mode means nothing, are left out.
inline std::vector<std::string> notOwnerOnly(const std::filesystem::path& root) {
    std::vector<std::string> out;
    auto check = [&](const std::filesystem::path& p) {
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0 || S_ISLNK(st.st_mode) || !(st.st_mode & 077)) return;
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
        out.push_back(p.string() + " " + mode);
    };
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        check(it->path());
    return out;
}

}  // namespace m714e::test
