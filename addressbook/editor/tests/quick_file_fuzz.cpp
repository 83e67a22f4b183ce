// libFuzzer body over the quick-setting file's reader: arbitrary bytes as the file, and the same
// bytes after a well-formed header block that announces records, so the record reader is
// reached too. Nothing may be read outside the bytes; a defect loads nothing.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cbk_quick_file.h"

namespace {

const CCbkQuickCipher& Cipher() {
    static CCbkQuickCipher* cipher = [] {
        auto* c = new CCbkQuickCipher;
        if (!c->Load()) std::abort();
        return c;
    }();
    return *cipher;
}

// A header block announcing `count` records, as the program writes it.
std::vector<uint8_t> HeaderBlock(WORD count) {
    std::vector<uint8_t> plain = {9, 0, 0, 0};
    const char version[] = "Ver1.0.0";
    plain.insert(plain.end(), version, version + 9);
    plain.push_back(1);
    for (int i = 0; i < 2; ++i) plain.insert(plain.end(), {1, 0, 0, 0, 0});
    plain.push_back(uint8_t(count));
    plain.push_back(uint8_t(count >> 8));
    std::vector<uint8_t> out(8 + ((plain.size() + 7) & ~size_t(7)) + 8, 0);
    uint8_t length[8] = {uint8_t(plain.size())};
    Cipher().Encode(out.data(), length, 4);
    plain.resize((plain.size() + 7) & ~size_t(7), 0);
    Cipher().Encode(out.data() + 8, plain.data(), LONG(plain.size()));
    out.resize(8 + plain.size());
    return out;
}

void Check(const uint8_t* data, size_t size) {
    // A block of exactly the input's size, so a read past it is caught.
    std::vector<uint8_t> copy(data, data + size);
    CCbkQuickSettings settings;
    const CbkQuickRead result = ParseQuickSettingBytes(copy.data(), copy.size(), Cipher(), settings);
    if (result != CbkQuickRead::Loaded && (!settings.m_records.empty() || !settings.m_strScanUser.IsEmpty()))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Check(data, size);
    if (size > 0) {
        std::vector<uint8_t> framed = HeaderBlock(WORD(data[0] % 40));
        framed.insert(framed.end(), data + 1, data + size);
        Check(framed.data(), framed.size());
    }
    return 0;
}
