// libFuzzer entry of the core's interface over a description read from any bytes: every
// feature listed, its options, its current option and its constrained options asked after the
// size question, each answer whole and inside the size the core gave.
#include "psdriver/core_ui.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A list answer: the size question, then a buffer of exactly that size; the answer must be a
// closed list that fills it.
std::vector<char> ask(auto call) {
    DWORD needed = 0;
    if (call(nullptr, 0, &needed) != E_OUTOFMEMORY) return {};
    std::vector<char> buffer(needed);
    DWORD again = 0;
    if (call(buffer.data(), needed, &again) != S_OK) std::abort();
    if (again != needed || needed == 0 || buffer.back() != 0) std::abort();
    return buffer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> exact(data, data + size);
    const auto ppd = plat::ppd::readPpd(std::string_view(exact.data(), exact.size()));
    if (!ppd) return 0;
    IPrintCoreUI2* core = plat::ppd::createCoreUi(*ppd);
    const auto features = ask([&](PSTR out, DWORD n, PDWORD needed) { return core->EnumFeatures(nullptr, 0, out, n, needed); });
    for (size_t at = 0; at < features.size() && features[at];) {
        const char* feature = features.data() + at;
        at += std::strlen(feature) + 1;
        const auto options = ask([&](PSTR out, DWORD n, PDWORD needed) { return core->EnumOptions(nullptr, 0, feature, out, n, needed); });
        (void)ask([&](PSTR out, DWORD n, PDWORD needed) { return core->EnumConstrainedOptions(nullptr, 0, feature, out, n, needed); });
        std::vector<char> request(feature, feature + std::strlen(feature) + 1);
        request.push_back(0);
        (void)ask([&](PSTR out, DWORD n, PDWORD needed) {
            return core->GetOptions(nullptr, 0, request.data(), DWORD(request.size()), out, n, needed);
        });
        if (!options.empty() && options[0]) {
            // The first option set back and asked why it would be constrained.
            std::vector<char> pair(request.begin(), request.end() - 1);
            pair.insert(pair.end(), options.data(), options.data() + std::strlen(options.data()) + 1);
            pair.push_back(0);
            DWORD result = 0;
            if (core->SetOptions(nullptr, 2, pair.data(), DWORD(pair.size()), &result) != S_OK) std::abort();
            (void)ask([&](PSTR out, DWORD n, PDWORD needed) {
                return core->WhyConstrained(nullptr, 0, feature, options.data(), out, n, needed);
            });
        }
    }
    core->Release();
    return 0;
}
