// The printer a driver benchmark drives: the M714e's description (and, for a bench that loads
// the driver, its modules) staged into a host root of the bench's own, the driver added and its
// printer made; and the bench's main, which makes that host root.
#pragma once

#include <benchmark/benchmark.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "m714e_install.h"

namespace benchprinter {

// The printer, or the bench ends at once: its figures would mean nothing without it.
inline HANDLE add(bool withModules) {
    if (!m714e::hosts::stageDescription() || (withModules && !m714e::hosts::stageDriverModules()) ||
        !m714e::hosts::addDriver())
        std::abort();
    HANDLE printer = m714e::hosts::addPrinter(m714e::hosts::kPrinterName, u"bench", true);
    if (!printer) std::abort();
    return printer;
}

// The benchmarks on a machine of their own under a fresh host root named `name` in the
// temporary folder, unless one is given.
inline int run(int argc, char** argv, const char* name) {
    if (!std::getenv("M714E_HOST_ROOT")) {
        static std::string root = (std::filesystem::temp_directory_path() / name).string();
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        setenv("M714E_HOST_ROOT", root.c_str(), 1);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchprinter
