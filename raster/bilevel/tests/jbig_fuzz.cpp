// libFuzzer entry for the JBIG readers: the first byte chooses T.85 or T.43 and how many lines
// to read; the rest is the stream. Regression inputs live in jbig_fuzz_corpus and are rerun by
// raster_bilevel_jbig_fuzz_regression_test.
#include <cstdint>
#include <vector>

#include "ByteArrayInputStorage.h"
#include "RstReadJBIG.h"
#include "RstStatus.h"
#include "jbig_fuzz_body.h"

int jbig_fuzz_one(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool t43 = data[0] & 1;
    const uint32_t max_lines = 1 + (data[0] >> 1) % 16 * 4;
    ByteArrayInputStorage in(data + 1, int(size - 1));
    try {
        RstRead* reader = t43 ? static_cast<RstRead*>(RstReadJBIGT43::create(&in, nullptr))
                              : static_cast<RstRead*>(RstReadJBIGT85::create(&in, nullptr));
        if (!reader) return 0;
        std::vector<unsigned char> line(size_t(reader->read_size()));
        for (uint32_t y = 0; y < max_lines && reader->read(line.data()) > 0; ++y) {
        }
        reader->reset();
        // Only that a read after a reset stays inside its buffers matters here, not what it gives.
        (void)reader->read(line.data());
        reader->release();
    } catch (const RstStatus&) {
    }
    return 0;
}
