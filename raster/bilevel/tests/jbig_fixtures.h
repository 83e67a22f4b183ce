// Test helpers of the JBIG tests: the codec over byte vectors, PBM files, a temporary folder
// that goes with the test, and the jbigkit tools.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "InputStorage.h"
#include "MemoryOutputStorage.h"
#include "bilevel_fixtures.h"
#include "jbig_codec.h"
#include "test_python.h"

using Bytes = std::vector<uint8_t>;

struct CodecBytes {
    Bytes out;
    Bytes in;
    size_t pos = 0;
    static void sink(JbigCodec*, int b, void* user) { static_cast<CodecBytes*>(user)->out.push_back(uint8_t(b)); }
    static int source(JbigCodec* c, void* user) {
        auto* self = static_cast<CodecBytes*>(user);
        if (self->pos >= self->in.size()) {
            jbig_fail(c, JBIG_ERR_IO);
            return 0;
        }
        return self->in[self->pos++];
    }
};

inline std::unique_ptr<JbigCodec> new_codec() { return std::make_unique<JbigCodec>(); }

inline void init_encoder(JbigCodec* c, int32_t mode = JBIG_MODE_T85) {
    ASSERT_EQ(jbig_init_encoder(c, mode, JBIG_CHECK_VERSION, JBIG_CHECK_KIND, sizeof *c), 0);
}

inline void init_decoder(JbigCodec* c, int32_t mode = JBIG_MODE_T85) {
    ASSERT_EQ(jbig_init_decoder(c, mode, JBIG_CHECK_VERSION, JBIG_CHECK_KIND, sizeof *c), 0);
}

// T.85 through the codec alone.
inline Bytes codec_encode(const BitImage& img, uint32_t l0 = 128, uint32_t options = 0, uint32_t mx = 0) {
    auto c = new_codec();
    CodecBytes io;
    init_encoder(c.get());
    jbig_set_size(c.get(), img.width, img.height);
    jbig_set_l0(c.get(), l0);
    jbig_set_options(c.get(), options);
    jbig_set_mx(c.get(), mx);
    jbig_set_output(c.get(), &CodecBytes::sink, &io);
    EXPECT_EQ(jbig_write_header(c.get()), 0);
    EXPECT_EQ(jbig_start(c.get()), 0);
    for (uint32_t y = 0; y < img.height; ++y) EXPECT_EQ(jbig_encode_line(c.get(), img.row(y)), 0);
    EXPECT_EQ(jbig_finish(c.get()), 0);
    return io.out;
}

struct Decoded {
    BitImage img;
    int32_t error = 0;
    uint32_t lines = 0;  // delivered
};

// Decodes until the codec has no line left or fails.
inline Decoded codec_decode(const Bytes& data) {
    auto c = new_codec();
    CodecBytes io;
    io.in = data;
    init_decoder(c.get());
    jbig_set_input(c.get(), &CodecBytes::source, &io);
    Decoded d;
    if ((d.error = jbig_read_header(c.get())) != 0) return d;
    if ((d.error = jbig_start(c.get())) != 0) return d;
    d.img = make_image(c->xd, c->yd);
    std::vector<uint8_t> line(d.img.stride());
    while (jbig_line(c.get()) < jbig_height(c.get())) {
        if ((d.error = jbig_decode_line(c.get(), line.data())) != 0) return d;
        std::memcpy(d.img.bits.data() + size_t(d.lines) * d.img.stride(), line.data(), line.size());
        ++d.lines;
    }
    d.img.height = d.lines;
    d.img.bits.resize(size_t(d.lines) * d.img.stride());
    d.error = jbig_finish(c.get());
    return d;
}

inline bool same_pixels(const BitImage& a, const BitImage& b) {
    return a.width == b.width && a.height == b.height && a.bits == b.bits;
}

// Offsets of the stripe end markers (0xFF 0x02 outside stuffing) after the 20-byte BIH.
inline std::vector<size_t> sdnorm_offsets(const Bytes& s, size_t from = 20) {
    std::vector<size_t> at;
    for (size_t i = from; i + 1 < s.size(); ++i)
        if (s[i] == 0xFF) {
            if (s[i + 1] == 0x02) at.push_back(i);
            ++i;
        }
    return at;
}

class TempDir {
public:
    TempDir() {
        const char* root = std::getenv("M714E_HOST_ROOT");
        std::string pattern = std::string(root && *root ? root : "/tmp") + "/jbigXXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back(0);
        path_ = mkdtemp(buf.data());
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline void write_file(const std::string& path, const Bytes& data) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

inline Bytes read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

inline void write_pbm(const std::string& path, const BitImage& img) {
    std::string head = "P4\n" + std::to_string(img.width) + " " + std::to_string(img.height) + "\n";
    Bytes data(head.begin(), head.end());
    data.insert(data.end(), img.bits.begin(), img.bits.end());
    write_file(path, data);
}

// A raw PBM (P4) as written by netpbm or jbigkit: magic, width, height, one whitespace, rows.
inline BitImage read_pbm(const std::string& path) {
    Bytes d = read_file(path);
    size_t i = 2;
    auto number = [&]() {
        while (i < d.size() && (std::isspace(d[i]) || d[i] == '#')) {
            if (d[i] == '#')
                while (i < d.size() && d[i] != '\n') ++i;
            ++i;
        }
        uint32_t v = 0;
        while (i < d.size() && std::isdigit(d[i])) v = v * 10 + uint32_t(d[i++] - '0');
        return v;
    };
    BitImage img;
    if (d.size() < 2 || d[0] != 'P' || d[1] != '4') return img;
    const uint32_t w = number(), h = number();
    ++i;
    img = make_image(w, h);
    if (i + img.bits.size() <= d.size()) std::memcpy(img.bits.data(), d.data() + i, img.bits.size());
    return img;
}

inline int run(const std::string& command) { return m714e::test::shell(command + " >/dev/null 2>&1"); }

// All bytes a memory output storage holds.
inline Bytes bytes_of(OutputStorage& storage) {
    std::unique_ptr<InputStorage> in(storage.input_storage());
    Bytes out(size_t(in->size()));
    // A memory storage's own view starts at its beginning and holds all of it: neither can fall
    // short.
    (void)in->rewind();
    if (!out.empty()) (void)in->read(out.data(), int(out.size()));
    return out;
}
