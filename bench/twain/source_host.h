// Benchmark helper: a host root of its own with the scanner's source and profiles laid out as
// the installer lays them, and the source's module loaded so that its steps read its strings.
// Removed with everything in it at the end.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <filesystem>

#include "m714e_install.h"
#include "source_session.h"
#include "win/plat.h"
#include "wtext.h"

namespace twainsource::bench {

struct SourceHost {
    HMODULE source = nullptr;
    std::filesystem::path root;
    SourceHost() {
        char dir[] = "/tmp/m714e-bench-XXXXXX";
        if (!mkdtemp(dir)) return;
        root = dir;
        setenv("M714E_HOST_ROOT", dir, 1);
        if (!m714e::hosts::stageScanner()) return;
        const auto folder = plat::hostPath(WTEXT("C:\\Windows")) / "twain_32" / "Corvane M714e";
        source = LoadLibraryW(plat::windowsPath(folder / "twainsource.ds").c_str());
        Session().instance = source;
    }
    ~SourceHost() {
        Session().instance = nullptr;
        if (source) FreeLibrary(source);
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }
    SourceHost(const SourceHost&) = delete;
    SourceHost& operator=(const SourceHost&) = delete;
};

}  // namespace twainsource::bench
