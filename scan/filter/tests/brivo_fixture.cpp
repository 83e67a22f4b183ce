// The chain tests' images, pulls and the one run of the numpy model.
#include "brivo_fixture.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <random>

namespace brivo_test {

Bytes photo(uint32_t width, uint32_t height, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-6, 6);
    Bytes b(size_t(width) * height * 3);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            unsigned char* p = &b[(size_t(y) * width + x) * 3];
            const double fx = double(x) / std::max(1u, width - 1), fy = double(y) / std::max(1u, height - 1);
            // A bright band at the top, darker ground, a few vertical edges.
            double luma = 60 + 140 * (1 - fy) + 30 * std::sin(6.3 * fx + seed);
            if ((x / 37 + y / 53) % 7 == 0) luma -= 50;
            p[0] = static_cast<unsigned char>(std::clamp(luma + noise(rng), 0.0, 255.0));
            p[1] = static_cast<unsigned char>(std::clamp(128 + 30 * (1 - fy) - 15 * fx + noise(rng), 0.0, 255.0));
            p[2] = static_cast<unsigned char>(std::clamp(128 - 20 * (1 - fy) + 25 * fx * fy + noise(rng), 0.0, 255.0));
        }
    return b;
}

Bytes landscape(uint32_t width, uint32_t height, uint32_t seed) {
    Bytes b = photo(width, height, seed);
    for (uint32_t y = 0; y < height / 3; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            unsigned char* p = &b[(size_t(y) * width + x) * 3];
            p[0] = static_cast<unsigned char>(128 + (x * 7 + y * 3) % 5);
            p[1] = static_cast<unsigned char>(170 + (x + y) % 3);
            p[2] = static_cast<unsigned char>(108 + (x * 5) % 3);
        }
    return b;
}

Bytes flat(uint32_t width, uint32_t height, unsigned char y, unsigned char cb, unsigned char cr) {
    Bytes b(size_t(width) * height * 3);
    for (size_t i = 0; i < b.size(); i += 3) {
        b[i] = y;
        b[i + 1] = cb;
        b[i + 2] = cr;
    }
    return b;
}

Bytes pull(RstRead* stage) {
    Released r(stage);
    Bytes all;
    if (!stage) return all;
    Bytes line(size_t(std::max(1, stage->read_size())));
    for (;;) {
        const int n = stage->read(line.data());
        if (n <= 0) break;
        all.insert(all.end(), line.begin(), line.begin() + n);
    }
    return all;
}

namespace {

std::map<std::string, ModelCase>& cases() {
    static std::map<std::string, ModelCase> all;
    return all;
}

}  // namespace

bool register_model_case(const std::string& name, ModelCase c) {
    cases().emplace(name, std::move(c));
    return true;
}

Bytes model_output(const std::string& name) {
    // Read back at once: the batch's folder lies in the root of the case that ran it, which
    // goes with that case.
    static std::once_flag once;
    static std::map<std::string, Bytes> outputs;
    std::call_once(once, [] {
        filter_test::ModelBatch batch("brivo", "brivo_model.py");
        for (const auto& [n, c] : cases()) batch.add(n, c.kind, c.arguments, c.input());
        if (!batch.run()) return;
        for (const auto& entry : cases()) outputs[entry.first] = batch.out(entry.first);
    });
    EXPECT_TRUE(outputs.count(name)) << name << " has no model output";
    return outputs[name];
}

}  // namespace brivo_test
