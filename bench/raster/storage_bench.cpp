// Buffered small reads and writes through the raster storages against plain stdio with the
// same buffer size, the peer they replace. Run: raster_storage_bench (compare the rows of one
// size; the ratio is the number to quote).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FileInputStorage.h"
#include "FileOutputStorage.h"
#include "InputStorageBuffer.h"
#include "OutputStorageBuffer.h"

namespace {

constexpr int kFileBytes = 1 << 20;

std::string bench_path(const char* name) {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp ? tmp : "/tmp") + "/m714e-raster-bench-" + name;
}

const std::string& input_file() {
    static std::string path = [] {
        std::string p = bench_path("input.bin");
        FILE* f = std::fopen(p.c_str(), "wb");
        std::vector<unsigned char> d(kFileBytes);
        for (int i = 0; i < kFileBytes; ++i) d[i] = static_cast<unsigned char>(i * 31);
        std::fwrite(d.data(), 1, d.size(), f);
        std::fclose(f);
        return p;
    }();
    return path;
}

// state.range(0): bytes per call; state.range(1): buffer size.
void BM_StorageBufferWrite(benchmark::State& state) {
    std::vector<unsigned char> piece(static_cast<size_t>(state.range(0)), 0x5A);
    std::string path = bench_path("out-storage.bin");
    for (auto _ : state) {
        FileOutputStorage file(path);
        OutputStorageBuffer buffer(&file, static_cast<int>(state.range(1)));
        for (int done = 0; done < kFileBytes; done += static_cast<int>(piece.size()))
            buffer.write(piece.data(), static_cast<int>(piece.size()));
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}

void BM_StdioWrite(benchmark::State& state) {
    std::vector<unsigned char> piece(static_cast<size_t>(state.range(0)), 0x5A);
    std::vector<char> stdio_buffer(static_cast<size_t>(state.range(1)));
    std::string path = bench_path("out-stdio.bin");
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "wb");
        std::setvbuf(f, stdio_buffer.data(), _IOFBF, stdio_buffer.size());
        for (int done = 0; done < kFileBytes; done += static_cast<int>(piece.size()))
            std::fwrite(piece.data(), 1, piece.size(), f);
        std::fclose(f);
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}

void BM_StorageBufferRead(benchmark::State& state) {
    std::vector<unsigned char> piece(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        FileInputStorage file;
        file.open(input_file());
        InputStorageBuffer buffer(&file, static_cast<int>(state.range(1)));
        long sum = 0;
        while (buffer.read(piece.data(), static_cast<int>(piece.size())) > 0) sum += piece[0];
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}

void BM_StdioRead(benchmark::State& state) {
    std::vector<unsigned char> piece(static_cast<size_t>(state.range(0)));
    std::vector<char> stdio_buffer(static_cast<size_t>(state.range(1)));
    for (auto _ : state) {
        FILE* f = std::fopen(input_file().c_str(), "rb");
        std::setvbuf(f, stdio_buffer.data(), _IOFBF, stdio_buffer.size());
        long sum = 0;
        while (std::fread(piece.data(), 1, piece.size(), f) > 0) sum += piece[0];
        benchmark::DoNotOptimize(sum);
        std::fclose(f);
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}

void BM_StorageBufferGet(benchmark::State& state) {
    for (auto _ : state) {
        FileInputStorage file;
        file.open(input_file());
        InputStorageBuffer buffer(&file, static_cast<int>(state.range(1)));
        long sum = 0;
        for (int b; (b = buffer.get()) != -1;) sum += b;
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}

void BM_StdioGetc(benchmark::State& state) {
    std::vector<char> stdio_buffer(static_cast<size_t>(state.range(1)));
    for (auto _ : state) {
        FILE* f = std::fopen(input_file().c_str(), "rb");
        std::setvbuf(f, stdio_buffer.data(), _IOFBF, stdio_buffer.size());
        long sum = 0;
        for (int b; (b = std::fgetc(f)) != EOF;) sum += b;
        benchmark::DoNotOptimize(sum);
        std::fclose(f);
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int piece : {2, 4, 16, 100})
        for (int buffer : {4096, 65536}) b->Args({piece, buffer});
}

BENCHMARK(BM_StorageBufferWrite)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdioWrite)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StorageBufferRead)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdioRead)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StorageBufferGet)->Args({1, 4096})->Args({1, 65536})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdioGetc)->Args({1, 4096})->Args({1, 65536})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
