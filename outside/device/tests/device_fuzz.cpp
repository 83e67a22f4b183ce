// libFuzzer entry of the simulated device's side of the wire. First byte 'S': a stored book
// (book.bin) of the length the next four bytes give (big-endian, as the file's own numbers),
// loaded by an engine over its folder, then the rest fed to that engine eight bytes at a time.
// Any other first byte: the rest is what a host sends, fed to a fresh engine in pieces of
// 1 + (first byte % 32) bytes, as a socket may cut it. The device answers every whole command
// and keeps no more entries in a book than its limits allow (scripts/fuzz-device.sh).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "device_engine.h"
#include "fuzz_folder.h"

namespace {

const std::filesystem::path& folder() { return m714e::test::fuzzFolder("device_fuzz"); }

void withinLimits(const m714e::device::BookState& book) {
    for (int t = 0; t < 5; ++t)
        if (book.slots[t].size() > book.limits[t]) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x40000) return 0;
    if (data[0] == 'S') {
        if (size < 5) return 0;
        size_t stored = size_t(data[1]) << 24 | size_t(data[2]) << 16 | size_t(data[3]) << 8 | data[4];
        if (stored > size - 5) stored = size - 5;
        // Each input starts with no wrong passcode counted: the guard's state is another file.
        std::filesystem::remove(m714e::device::passcodeGuardFile(folder()));
        {
            std::ofstream out(folder() / "book.bin", std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data + 5), std::streamsize(stored));
        }
        m714e::device::Engine engine(folder());
        for (size_t at = 5 + stored; at < size; at += 8) (void)engine.feed(data + at, size - at < 8 ? size - at : 8);
        return 0;
    }
    m714e::device::Engine engine;
    const size_t piece = 1 + data[0] % 32;
    for (size_t at = 1; at < size; at += piece) {
        const size_t n = size - at < piece ? size - at : piece;
        (void)engine.feed(data + at, n);
    }
    withinLimits(engine.book());
    return 0;
}
