// Little-endian resource data as it is being written, with the DWORD alignment the templates
// keep relative to the start of the resource.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rc_model.h"

namespace rc {

class Bytes {
public:
    void byte(uint32_t v) { data_.push_back(static_cast<uint8_t>(v)); }
    void word(uint32_t v) {
        byte(v);
        byte(v >> 8);
    }
    void dword(uint32_t v) {
        word(v);
        word(v >> 16);
    }
    void align4() {
        while (data_.size() % 4) data_.push_back(0);
    }
    // UTF-16 units and a terminator.
    void text(const std::u16string& s) {
        for (char16_t c : s) word(c);
        word(0);
    }
    // An ordinal as 0xFFFF and the id, a name as its text.
    void nameOrOrdinal(const ResourceName& n) {
        if (n.isId) {
            word(0xFFFF);
            word(n.id);
        } else {
            text(n.name);
        }
    }
    size_t size() const { return data_.size(); }
    // Overwrites the WORD at `at`, for a length known only once what it covers is written.
    void patchWord(size_t at, uint32_t v) {
        data_[at] = static_cast<uint8_t>(v);
        data_[at + 1] = static_cast<uint8_t>(v >> 8);
    }
    std::vector<uint8_t>& data() { return data_; }

private:
    std::vector<uint8_t> data_;
};

}  // namespace rc
