// Compressing and restoring a 1 MiB settings-like buffer (encoded attribute lists, as a store's
// name-space state holds them) through CabCompressedBuffer, beside zlib's compress2 and
// uncompress at level 6 on the same bytes. The peer runs in this process: each round runs ours
// once, then zlib once, both timed in CPU time; the rounds and the ratio peer / ours print as
// bench_pair.h does.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include "AttributeBytes.h"
#include "AttributeBytesRawList.h"
#include "CabCompressedBuffer.h"
#include "bench_pair.h"

namespace {

const size_t kBufferSize = 1 << 20;

// Attribute lists of numbered features with integer, string, length and option values, the
// names and numbers varying as a device's settings do.
const ByteBuffer& settingsBuffer() {
    static const ByteBuffer buffer = [] {
        AttributeBytesRawList list;
        ByteBuffer state;
        for (LONG i = 0; state.size() < kBufferSize; ++i) {
            list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(1000 + i % 700), AttributeBytesIntegerValue(i * 37 % 5000)));
            CXString name;
            name.Format(WTEXT("Tray%ld-Letter-%ld"), i % 9, i % 31);
            list.AddAttributeBytes(AttributeBytes(AttributeBytesNewFeatureId(name), AttributeBytesStringValue(name)));
            list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(172),
                                                  AttributeBytesDimensionValue(Dimension(210 + i % 90, Dimension::Millimeters))));
            list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(2000 + i % 50),
                                                  AttributeBytesOptionValue(AttributeBytesValueId(5000 + i % 400))));
            if (i % 256 == 0) state = list.GetAttributeBytesRawListState();
        }
        state.resize(kBufferSize);
        return state;
    }();
    return buffer;
}

void ours() {
    const ByteBuffer& input = settingsBuffer();
    CabCompressedBuffer stored;
    stored.Store(input);
    const auto restored = CabCompressedBuffer::CreateWithBufferState(stored.GetCompressedBufferState());
    ByteBuffer out;
    restored->GetOriginalData(out);
    if (out != input) std::abort();
}

void zlibLevel6() {
    const ByteBuffer& input = settingsBuffer();
    uLongf packedSize = compressBound(uLong(input.size()));
    std::vector<Bytef> packed(packedSize);
    if (compress2(packed.data(), &packedSize, input.data(), uLong(input.size()), 6) != Z_OK) std::abort();
    std::vector<Bytef> out(input.size());
    uLongf outSize = uLongf(out.size());
    if (uncompress(out.data(), &outSize, packed.data(), packedSize) != Z_OK || outSize != input.size()) std::abort();
}

void BM_SettingsCompressAndRestore(benchmark::State& state) {
    bench_pair::Record r{"1 MiB settings: cabinet store+restore / zlib level 6", {}, {}};
    ours();
    zlibLevel6();
    for (auto _ : state) {
        double t = bench_pair::cpu_seconds();
        ours();
        const double mine = bench_pair::cpu_seconds() - t;
        t = bench_pair::cpu_seconds();
        zlibLevel6();
        const double theirs = bench_pair::cpu_seconds() - t;
        state.SetIterationTime(mine);
        r.ours.push_back(mine);
        r.peer.push_back(theirs);
    }
    state.counters["peer_ms"] = bench_pair::median(r.peer) * 1e3;
    state.counters["ratio"] = bench_pair::median(r.peer) / bench_pair::median(r.ours);
    state.SetLabel(r.label);
    bench_pair::records().push_back(std::move(r));
}
BENCHMARK(BM_SettingsCompressAndRestore)->Iterations(bench_pair::kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench_pair::main(argc, argv); }
