// libFuzzer target: the Exif probe over arbitrary bytes in both forms: the bytes as a whole
// file (a JPEG or a TIFF), and the bytes as the TIFF structure of an Exif segment in a small
// fixed JPEG stream, so that the fuzzer works on the structure itself. Each header found is
// walked: the private tags, the raw directories, the thumbnail pages and the lines of the main
// image and of each JPEG thumbnail. Built and run by scripts/fuzz-exif.sh under ASan+UBSan;
// the regression test runs the same body over the seeds and the inputs found.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ByteArrayInputStorage.h"
#include "RstOwnerPtr.h"
#include "RstReadExif.h"
#include "RstReadTIFF.h"
#include "RstStatus.h"

namespace {

constexpr uint64_t kMaxSamples = uint64_t(1) << 22;
constexpr size_t kMaxPayload = 65533 - 6;
constexpr int kMaxPages = 8;

// An 8 × 8 gray baseline stream (cjpeg -optimize), without its JFIF segment.
const uint8_t kSmallJpeg[] = {
    0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x10, 0x0B, 0x0C, 0x0E, 0x0C, 0x0A, 0x10, 0x0E, 0x0D,
    0x0E, 0x12, 0x11, 0x10, 0x13, 0x18, 0x28, 0x1A, 0x18, 0x16, 0x16, 0x18, 0x31, 0x23, 0x25, 0x1D,
    0x28, 0x3A, 0x33, 0x3D, 0x3C, 0x39, 0x33, 0x38, 0x37, 0x40, 0x48, 0x5C, 0x4E, 0x40, 0x44, 0x57,
    0x45, 0x37, 0x38, 0x50, 0x6D, 0x51, 0x57, 0x5F, 0x62, 0x67, 0x68, 0x67, 0x3E, 0x4D, 0x71, 0x79,
    0x70, 0x64, 0x78, 0x5C, 0x65, 0x67, 0x63, 0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x08, 0x00, 0x08,
    0x01, 0x01, 0x11, 0x00, 0xFF, 0xC4, 0x00, 0x14, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0xFF, 0xC4, 0x00, 0x18, 0x10, 0x00,
    0x02, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x04, 0x06, 0x21, 0x33, 0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x10, 0xD5,
    0xF3, 0xA3, 0xFF, 0xD9
};

void read_lines(RstRead* stage) {
    RstOwnerPtr<RstRead> owned(stage);
    if (!stage) return;
    std::vector<unsigned char> line(size_t(stage->read_size()) + 1);
    while (stage->read(line.data()) > 0) {
    }
}

bool small_enough(const RstHeader& h) { return uint64_t(h.width) * h.height * uint64_t(h.samples_per_pixel) <= kMaxSamples; }

void walk(RstReadExifHeader& exif, InputStorage& file) {
    (void)exif.status();
    (void)exif.is_tiff();
    (void)exif.x_resolution();
    (void)exif.y_resolution();
    RstReadExifTIFFHeader* tiff = exif.exif_tiff_header();
    uint64_t seen = tiff->private_tags.interoperability.directory().entry_count() +
                    tiff->gps_info.directory().entry_count() + tiff->private_tags.maker_note.size();
    (void)seen;
    try {
        if (small_enough(exif.header())) {
            file.seek(0);
            read_lines(exif.create_reader(&file));
        }
    } catch (const RstStatus&) {
    }
    int pages = 0;
    for (RstReadExifTIFFHeader* page = tiff->thumbnail(); page && pages < kMaxPages; page = page->thumbnail(), ++pages) {
        try {
            if (page->strip_offsets.empty() || !small_enough(page->header()) || !tiff->storage()) continue;
            read_lines(RstReadTIFF::create(tiff->storage(), page));
        } catch (const RstStatus&) {
        }
    }
}

void probe(const uint8_t* data, size_t size) {
    ByteArrayInputStorage in(data, int(size));
    try {
        RstOwnerPtr<RstReadExifHeader> exif(RstReadExif::private_header(&in));
        if (exif) walk(*exif, in);
    } catch (const RstStatus&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (size_t(1) << 20)) return 0;
    probe(data, size);
    if (size > kMaxPayload) return 0;
    std::vector<uint8_t> file(kSmallJpeg, kSmallJpeg + 2);
    const size_t length = size + 6 + 2;
    const uint8_t head[] = {0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length), 'E', 'x', 'i', 'f', 0, 0};
    file.insert(file.end(), head, head + sizeof head);
    file.insert(file.end(), data, data + size);
    file.insert(file.end(), kSmallJpeg + 2, kSmallJpeg + sizeof kSmallJpeg);
    probe(file.data(), file.size());
    return 0;
}
