// Test-only helpers for the colour stages.
#include "color_fixtures.h"

#include <cstring>

#include "RstStatus.h"

RstHeader make_header(uint32_t width, int bits, int samples, const RstColorType* type, int kind, uint32_t height) {
    RstHeader h = rst_test_header(width, height, bits, samples);
    h.component_kind = kind;
    h.color_type = type;
    return h;
}

LineSource* make_source(const RstHeader& h, const std::vector<unsigned char>& bytes) {
    return new LineSource(h, {bytes});
}

LineSource* make_source16(const RstHeader& h, const std::vector<uint16_t>& words) {
    std::vector<unsigned char> bytes(words.size() * 2);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return new LineSource(h, {bytes});
}

std::vector<unsigned char> read_all(RstRead* stage) {
    std::vector<unsigned char> out, line(static_cast<size_t>(stage->read_size()) + 16);
    for (int n; (n = stage->read(line.data())) > 0;) out.insert(out.end(), line.begin(), line.begin() + n);
    return out;
}

std::vector<uint16_t> as_words(const std::vector<unsigned char>& bytes) {
    std::vector<uint16_t> w(bytes.size() / 2);
    std::memcpy(w.data(), bytes.data(), w.size() * 2);
    return w;
}

