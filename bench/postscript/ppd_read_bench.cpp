// The core stand-in's PPD reader against libcups' ppdOpenFile + ppdMarkDefaults, each reading
// the whole file from disk, on the M714e's PPD and on a large PPD of the same grammar (the
// M714e's features repeated under new keywords). The ratio is read off one run.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <benchmark/benchmark.h>
#include <cups/ppd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "psdriver/ppd_reader.h"

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The M714e's file with every *OpenUI ... *CloseUI block copied 60 more times under renamed
// keywords, before its last line.
const std::string& largePath() {
    static const std::string path = [] {
        const std::string m714e = slurp(BENCH_M714E_PPD);
        std::string blocks;
        size_t at = 0;
        while ((at = m714e.find("*OpenUI *", at)) != std::string::npos) {
            const size_t end = m714e.find("*CloseUI:", at);
            if (end == std::string::npos) break;
            const size_t lineEnd = m714e.find('\n', end);
            blocks += m714e.substr(at, lineEnd + 1 - at);
            at = lineEnd + 1;
        }
        std::string extra;
        for (int copy = 0; copy < 60; ++copy) {
            const std::string tag = "X" + std::to_string(copy);
            // Each block's feature keyword renamed wherever it stands: "*K ", "*K:", "*K/",
            // "*DefaultK:" and the order's "*K".
            size_t from = 0;
            while (from < blocks.size()) {
                const size_t open = blocks.find("*OpenUI *", from);
                if (open == std::string::npos) break;
                const size_t start = open + 9;
                const size_t stop = blocks.find_first_of("/:", start);
                const std::string keyword = blocks.substr(start, stop - start);
                const size_t close = blocks.find('\n', blocks.find("*CloseUI:", open)) + 1;
                std::string b = blocks.substr(open, close - open);
                for (const std::string& old : {"*" + keyword, "*Default" + keyword}) {
                    const std::string renamed = old.substr(0, old.size() - keyword.size()) + tag + keyword;
                    size_t p = 0;
                    while ((p = b.find(old, p)) != std::string::npos) {
                        const char next = p + old.size() < b.size() ? b[p + old.size()] : '\n';
                        if (next == ' ' || next == ':' || next == '/' || next == '\r' || next == '\n') {
                            b.replace(p, old.size(), renamed);
                            p += renamed.size();
                        } else {
                            p += old.size();
                        }
                    }
                }
                extra += b;
                from = close;
            }
        }
        std::string whole = m714e;
        whole.insert(whole.rfind("*%"), extra);
        char name[] = "/tmp/ppd_read_bench_XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        std::ofstream(name, std::ios::binary) << whole;
        static std::string made = name;
        std::atexit([] { std::remove(made.c_str()); });
        return std::string(name);
    }();
    return path;
}

void standIn(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        auto ppd = plat::ppd::readPpd(slurp(path));
        benchmark::DoNotOptimize(ppd);
    }
}

void cups(benchmark::State& state, const std::string& path) {
    ppdSetConformance(PPD_CONFORM_RELAXED);
    for (auto _ : state) {
        ppd_file_t* ppd = ppdOpenFile(path.c_str());
        if (!ppd) {
            state.SkipWithError("libcups refused the file");
            return;
        }
        ppdMarkDefaults(ppd);
        benchmark::DoNotOptimize(ppd);
        ppdClose(ppd);
    }
}

void BM_StandIn_M714e(benchmark::State& s) { standIn(s, BENCH_M714E_PPD); }
void BM_Cups_M714e(benchmark::State& s) { cups(s, BENCH_M714E_PPD); }
void BM_StandIn_Large(benchmark::State& s) { standIn(s, largePath()); }
void BM_Cups_Large(benchmark::State& s) { cups(s, largePath()); }

BENCHMARK(BM_StandIn_M714e);
BENCHMARK(BM_Cups_M714e);
BENCHMARK(BM_StandIn_Large);
BENCHMARK(BM_Cups_Large);

}  // namespace

BENCHMARK_MAIN();
