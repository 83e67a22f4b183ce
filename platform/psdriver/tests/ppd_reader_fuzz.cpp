// libFuzzer entry of the driver's description reader: any bytes, read from an exactly sized
// copy so that a read past them is seen; whatever is kept must be whole (every kept feature's
// options named, every problem on a line of the file).
#include "psdriver/ppd_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> exact(data, data + size);
    const auto ppd = plat::ppd::readPpd(std::string_view(exact.data(), exact.size()));
    if (!ppd) return 0;
    size_t lines = 1;
    for (char c : exact) lines += c == '\n' || c == '\r';
    for (const auto& p : ppd->problems)
        if (p.line < 1 || size_t(p.line) > lines) std::abort();
    for (const auto& f : ppd->features) {
        if (f.keyword.empty() || f.keyword.size() > plat::ppd::kMaxKeywordBytes) std::abort();
        for (const auto& o : f.options)
            if (o.keyword.empty() || o.translation.size() > plat::ppd::kMaxTranslationBytes) std::abort();
    }
    return 0;
}
