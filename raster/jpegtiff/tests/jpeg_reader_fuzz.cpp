// libFuzzer target: the format probe and the JPEG reading front over arbitrary bytes, then
// every line of the decoding reader, in the stream's own colours and as RGB. Built and run by
// scripts/fuzz-jpeg-reader.sh under ASan+UBSan; the regression test runs the same body over
// the seeds and the inputs found.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ByteArrayInputStorage.h"
#include "RstColorType.h"
#include "RstImageInfo.h"
#include "RstOwnerPtr.h"
#include "RstReadJPEG.h"
#include "RstStatus.h"

namespace {

constexpr uint64_t kMaxSamples = uint64_t(1) << 24;

void read_lines(ByteArrayInputStorage& in, const RstJPEGOption* option) {
    try {
        in.seek(0);
        RstOwnerPtr<RstRead> reader(RstReadJPEG::create(&in, nullptr, option));
        if (!reader) return;
        std::vector<unsigned char> line(size_t(reader->read_size()) + 1);
        while (reader->read(line.data()) > 0) {
        }
    } catch (const RstStatus&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    ByteArrayInputStorage in(data, int(size));
    try {
        std::unique_ptr<RstImageInfo> info(RstImageInfo::create(&in, 1));
    } catch (const RstStatus&) {
    }
    std::unique_ptr<RstReadJPEGHeader> header;
    try {
        in.seek(0);
        header.reset(RstReadJPEG::private_header(&in));
    } catch (const RstStatus&) {
    }
    if (!header) return 0;
    const RstHeader& h = header->header();
    if (uint64_t(h.width) * h.height * uint64_t(h.samples_per_pixel) > kMaxSamples) return 0;
    read_lines(in, nullptr);
    const RstJPEGOption rgb(nullptr, RstColorType::rgb(), 0);
    read_lines(in, &rgb);
    return 0;
}
