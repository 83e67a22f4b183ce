// bookport's file readers beside python3: ReadCsvAll on 100,000 rows and on lines of 1 MB beside
// the csv module reading the same files, and the PC-fax book reader on 500 entries beside a
// struct reader of the format. Each row pairs ours with the peer round by round (bench_pair.h).
#include <benchmark/benchmark.h>

#include "bench_pair.h"
#include "csv_file.h"
#include "gad_file.h"

#include "win/plat.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#ifndef BOOK_PEERS_SCRIPT
#error "BOOK_PEERS_SCRIPT names the peer runner"
#endif

namespace {

namespace fs = std::filesystem;

constexpr char16_t kRows[] = u"C:\\bench\\rows.csv";
constexpr char16_t kLines[] = u"C:\\bench\\lines.csv";
constexpr char16_t kBook[] = u"C:\\bench\\book.qad";
constexpr int kRowCount = 100000;
constexpr int kLongLines = 8;
constexpr int kAllFour[abif::kCsvSlots] = {0, 1, 2, 3, -1};

LPCWSTR w(const char16_t* s) { return reinterpret_cast<LPCWSTR>(s); }

void makeFiles() {
    fs::create_directories(plat::hostPath(u"C:\\bench"));
    {
        std::ofstream f(plat::hostPath(kRows), std::ios::binary);
        f << "Name,Fax,Company,Note\r\n";
        for (int i = 0; i < kRowCount; ++i)
            f << "Person " << i << ",0123-" << i << ",\"Company, " << i % 97 << "\",\"note " << i
              << " with \"\"quotes\"\"\"\r\n";
    }
    {
        std::ofstream f(plat::hostPath(kLines), std::ios::binary);
        for (int i = 0; i < kLongLines; ++i)
            f << "Long " << i << ",0123," << std::string(1 << 20, char('a' + i)) << ",\"" << std::string(1000, 'n')
              << "\"\r\n";
    }
    abif::CAbifData book;
    book.myFax.limit = abif::kNoLimit;
    for (int i = 0; i < 500; ++i) {
        CAbifMyFaxData r{};
        r.Id = WORD(i + 1);
        const std::string name = "Entry " + std::to_string(i), number = "0123-" + std::to_string(i);
        for (size_t k = 0; k < name.size(); ++k) r.Name[k] = WCHAR(name[k]);
        for (size_t k = 0; k < number.size(); ++k) r.FaxNumber[k] = WCHAR(number[k]);
        for (size_t k = 0; k < 40; ++k) r.Note[k] = WCHAR('n');
        (void)book.myFax.Add(r);
    }
    const std::vector<BYTE> bytes = abif::CGADFile::BookBytes(book);
    std::ofstream(plat::hostPath(kBook), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                  std::streamsize(bytes.size()));
}

bench_pair::Peer& peer() {
    static bench_pair::Peer p([] {
        makeFiles();
        return bench_pair::python(BOOK_PEERS_SCRIPT, {plat::hostPath(kRows).string(), plat::hostPath(kLines).string(),
                                                      plat::hostPath(kBook).string()});
    }());
    return p;
}

void BM_ReadCsvAllRows(benchmark::State& state) {
    bench_pair::rounds(state, "ReadCsvAll 100,000 rows vs python3 csv", peer(), "rows", [] {
        abif::CAbifData d;
        if (abif::ReadCsvAll(w(kRows), abif::CsvToPcFax, d, kAllFour, TRUE) != ABIF_OK || d.myFax.count() != kRowCount)
            std::abort();
    });
}
BENCHMARK(BM_ReadCsvAllRows)->Iterations(bench_pair::kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ReadCsvAllLongLines(benchmark::State& state) {
    bench_pair::rounds(state, "ReadCsvAll 8 lines of 1 MB vs python3 csv", peer(), "lines", [] {
        abif::CAbifData d;
        if (abif::ReadCsvAll(w(kLines), abif::CsvToPcFax, d, kAllFour, FALSE) != ABIF_OK || d.myFax.count() != kLongLines)
            std::abort();
    });
}
BENCHMARK(BM_ReadCsvAllLongLines)->Iterations(bench_pair::kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ReadQad500(benchmark::State& state) {
    bench_pair::rounds(state, "PC-fax book of 500 entries vs python3 struct", peer(), "qad", [] {
        abif::CAbifData d;
        if (abif::CGADUtil::Read(w(kBook), d) != ABIF_OK || d.myFax.count() != 500) std::abort();
    });
}
BENCHMARK(BM_ReadQad500)->Iterations(bench_pair::kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The files live in a host root of the benchmark's own unless one is given.
    std::string root;
    if (!std::getenv("M714E_HOST_ROOT")) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp ? tmp : "/tmp") + "/m714e-book-bench-XXXXXX";
        if (mkdtemp(pattern.data())) {
            root = pattern;
            setenv("M714E_HOST_ROOT", root.c_str(), 1);
        }
    }
    const int rc = bench_pair::main(argc, argv);
    if (!root.empty()) fs::remove_all(root);
    return rc;
}
