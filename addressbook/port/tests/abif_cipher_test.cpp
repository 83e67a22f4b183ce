// The library's Blowfish against the openssl command's Blowfish on the same key and data.
#include "abif_cipher.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "test_python.h"

namespace {

using abif::BlockOrder;

std::vector<BYTE> bytes(size_t n, int seed) {
    std::vector<BYTE> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = BYTE(seed + i * 37 + (i >> 3));
    return v;
}

std::string hex(const std::vector<BYTE>& v) {
    std::string s;
    char b[3];
    for (BYTE c : v) std::snprintf(b, sizeof b, "%02x", c), s += b;
    return s;
}

// openssl's bf-ecb reads each half most significant byte first.
std::vector<BYTE> opensslEncrypt(const std::vector<BYTE>& key, const std::vector<BYTE>& plain) {
    auto dir = std::filesystem::path(std::getenv("M714E_HOST_ROOT"));
    auto in = dir / "plain.bin", out = dir / "cipher.bin";
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(plain.data()), std::streamsize(plain.size()));
    std::string cmd = "openssl enc -bf-ecb -nopad -provider legacy -provider default -e -K " + hex(key) + " -in " +
                      in.string() + " -out " + out.string() + " 2>/dev/null";
    EXPECT_EQ(m714e::test::shell(cmd), 0) << cmd;
    std::ifstream f(out, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void swapHalves(std::vector<BYTE>& v) {
    for (size_t i = 0; i + 4 <= v.size(); i += 4) std::swap(v[i], v[i + 3]), std::swap(v[i + 1], v[i + 2]);
}

TEST(Cipher, EqualsOpensslInBothHalfOrders) {
    const auto key = bytes(16, 5);  // the openssl command's Blowfish key length
    struct Case { size_t length; BlockOrder order; };
    for (Case c : {Case{8, BlockOrder::BigEndian}, Case{40, BlockOrder::BigEndian}, Case{13, BlockOrder::LittleEndian},
                   Case{64, BlockOrder::LittleEndian}}) {
        auto plain = bytes(c.length, 11);
        std::vector<BYTE> padded = plain;
        padded.resize((c.length + 7) / 8 * 8, 0);
        std::vector<BYTE> mine(padded.size());
        ASSERT_EQ(abif::blowfishEncrypt(key.data(), LONG(key.size()), mine.data(), plain.data(), LONG(c.length), c.order),
                  LONG(padded.size()));
        std::vector<BYTE> ref = padded;
        if (c.order == BlockOrder::LittleEndian) swapHalves(ref);
        ref = opensslEncrypt(key, ref);
        if (c.order == BlockOrder::LittleEndian) swapHalves(ref);
        EXPECT_EQ(mine, ref) << c.length;
    }
}

TEST(Cipher, PartialBlockIsZeroFilledAndRoundTripsInPlace) {
    const auto key = bytes(7, 1);
    for (size_t n : {size_t(4), size_t(13)}) {
        auto plain = bytes(n, 3);
        std::vector<BYTE> buf = plain;
        buf.resize((n + 7) / 8 * 8, 0xEE);  // bytes past the length must not be read
        const LONG outLen = abif::blowfishEncrypt(key.data(), 7, buf.data(), buf.data(), LONG(n), BlockOrder::LittleEndian);
        EXPECT_EQ(outLen, LONG((n + 7) / 8 * 8));
        abif::blowfishDecrypt(key.data(), 7, buf.data(), buf.data(), LONG(n), BlockOrder::LittleEndian);
        std::vector<BYTE> expect = plain;
        expect.resize(buf.size(), 0);
        EXPECT_EQ(buf, expect);
    }
}

TEST(Cipher, KeyBeyond72BytesActsAsItsFirst72AndEmptyInputGivesZero) {
    const auto longKey = bytes(100, 9);
    const auto plain = bytes(16, 2);
    std::vector<BYTE> a(16), b(16);
    abif::blowfishEncrypt(longKey.data(), 100, a.data(), plain.data(), 16, BlockOrder::LittleEndian);
    abif::blowfishEncrypt(longKey.data(), 72, b.data(), plain.data(), 16, BlockOrder::LittleEndian);
    EXPECT_EQ(a, b);
    abif::blowfishEncrypt(longKey.data(), 71, b.data(), plain.data(), 16, BlockOrder::LittleEndian);
    EXPECT_NE(a, b);
    EXPECT_EQ(abif::blowfishEncrypt(longKey.data(), 8, a.data(), plain.data(), 0, BlockOrder::LittleEndian), 0);
}

}  // namespace
