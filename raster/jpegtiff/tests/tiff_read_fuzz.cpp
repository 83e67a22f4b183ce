// libFuzzer target: TIFF page headers read from arbitrary bytes at the validation level of the
// last byte, then every line of every page of the chain and of its sub-IFDs read. Built and run
// by scripts/fuzz-tiff.sh under ASan+UBSan; the regression test runs the same body over the
// seeds and the inputs found. Lines and line sizes are bounded so that a page claiming
// gigapixels only costs its first lines.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ByteArrayInputStorage.h"
#include "RstOwnerPtr.h"
#include "RstReadTIFF.h"
#include "RstStatus.h"

namespace {

constexpr int kMaxLineBytes = 1 << 20;
constexpr int kMaxLines = 4096;

void read_page(InputStorage* storage, RstReadTIFFFXHeader* page) {
    // A page wider than the line bound is left unread before its stages exist: their buffers
    // scale with the width (a CCITT decoder's reference line takes 4 bytes a pixel), and a
    // width of 2^31 would only measure the allocator.
    if (page->bytes_per_row() > uint64_t{kMaxLineBytes} || page->image_width > uint64_t{kMaxLineBytes} * 8) return;
    try {
        RstOwnerPtr<RstRead> stage(RstReadTIFF::create(storage, page));
        if (!stage) return;
        const int size = stage->read_size();
        if (size <= 0 || size > kMaxLineBytes) return;
        std::vector<unsigned char> line(static_cast<size_t>(size));
        for (int i = 0; i < kMaxLines && stage->read(line.data()) > 0; ++i) {
        }
        stage->reset();
        (void)stage->read(line.data());
    } catch (const RstStatus&) {
    }
}

void read_tree(InputStorage* storage, RstReadTIFFFXHeader* page, int depth) {
    read_page(storage, page);
    if (depth > 4) return;
    for (size_t i = 0; i < page->children().size(); ++i)
        if (page->child(i)) read_tree(storage, page->child(i), depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int8_t level = static_cast<int8_t>(data[size - 1] % 5) - 1;
    ByteArrayInputStorage storage(data, static_cast<int>(size - 1));
    std::unique_ptr<RstReadTIFFHeader> header;
    try {
        header.reset(RstReadTIFF::private_header(&storage, 0, level));
    } catch (const RstStatus&) {
        return 0;
    }
    int pages = 0;
    for (RstReadTIFFFXHeader* page = header.get(); page && pages < 64; page = page->next(), ++pages)
        read_tree(&storage, page, 0);
    return 0;
}
