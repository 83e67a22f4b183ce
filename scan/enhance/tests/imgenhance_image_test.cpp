// Purpose-made previews (clarix_model.py draws them with PIL) fed through the exports: the
// statistics, the scene decision, every table and the corrected image against the script's
// reference model, which was written from the description independently of the library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "enhance_fixture.h"
#include "test_files.h"
#include "test_python.h"

namespace {

namespace fs = std::filesystem;
using enhance_test::Enhance;

struct ImageCase {
    const char* kind;
    int mode;
    int result;      // what the image is meant to show, checked beside the model
    int colourFlag;  // after the finish
};

const ImageCase kImageCases[] = {
    {"photo", 0, 0, kClarixFullSaturation},        // natural, saturation table
    {"photo", 1, 0, kClarixFullSaturation},
    {"photo", 2, 0, kClarixFullSaturation},
    {"photo", 3, 0, kClarixFullSaturation},
    {"photo-small", 0, 0, kClarixFullSaturation},  // saturation per pixel
    {"photo-lifted", 0, 0, kClarixPartialSaturation},
    {"photo-lifted", 2, 0, kClarixPartialSaturation},
    {"gray", 0, 0, kClarixNoSaturation},            // natural, nothing to saturate
    {"graphic", 0, 1, kClarixNoSaturation},         // flat: not natural
    {"bright", 0, 1, kClarixFullSaturation},        // ends at the brightness test
    {"washed", 0, 1, kClarixNoSaturation},          // full-range channels: no curve
};

void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.kind << " in mode " << c.mode; }

// "name v1 v2 ..." lines of the model's expect.txt.
using Expect = std::map<std::string, std::vector<std::string>>;

Expect read_expect(const fs::path& p) {
    Expect out;
    std::ifstream in(p);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ss(line);
        std::string key, v;
        ss >> key;
        while (ss >> v) out[key].push_back(v);
    }
    return out;
}

template <class T>
std::vector<long long> as_ints(const T* values, size_t n) {
    return std::vector<long long>(values, values + n);
}

std::vector<long long> ints(const Expect& e, const std::string& key) {
    std::vector<long long> out;
    for (const std::string& v : e.at(key)) out.push_back(std::stoll(v));
    return out;
}

float f32(const Expect& e, const std::string& key) { return static_cast<float>(std::strtod(e.at(key)[0].c_str(), nullptr)); }

class ImageModel : public Enhance, public ::testing::WithParamInterface<ImageCase> {
protected:
    void SetUp() override {
        Enhance::SetUp();
        dir = fs::path(std::getenv("M714E_HOST_ROOT")) / "model";
        fs::create_directories(dir);
        const std::string cmd = std::string("/usr/bin/python3 " M714E_ENHANCE_TEST_DIR "/clarix_model.py ") +
                                GetParam().kind + " " + std::to_string(GetParam().mode) + " '" + dir.string() + "'";
        ASSERT_EQ(m714e::test::shell(cmd), 0) << cmd;
        expect = read_expect(dir / "expect.txt");
        const std::string px = m714e::test::slurp(dir / "image.bgr");
        pixels.assign(px.begin(), px.end());
        width = static_cast<WORD>(ints(expect, "size")[0]);
        lines = static_cast<WORD>(ints(expect, "size")[1]);
        ASSERT_EQ(pixels.size(), size_t{width} * lines * 3);
    }
    fs::path dir;
    Expect expect;
    std::vector<BYTE> pixels;
    WORD width = 0, lines = 0;
};

TEST_P(ImageModel, StatisticsDecisionTablesAndCorrectionMatchTheModel) {
    const ImageCase& c = GetParam();
    ClarixHandle* h = fresh(c.mode);
    ASSERT_EQ(param(h, pixels.data(), width, lines), 0);

    // Statistics, before the finish normalises them.
    EXPECT_EQ(h->sampledCount, ints(expect, "sampled")[0]);
    EXPECT_EQ(as_ints(h->lightHist, 256), ints(expect, "raw_light"));
    EXPECT_EQ(as_ints(h->satHist, 256), ints(expect, "raw_sat"));
    EXPECT_EQ(as_ints(h->hueHist, 256), ints(expect, "raw_hue"));
    EXPECT_EQ(as_ints(h->redHist, 256), ints(expect, "raw_red"));
    EXPECT_EQ(as_ints(h->greenHist, 256), ints(expect, "raw_green"));
    EXPECT_EQ(as_ints(h->blueHist, 256), ints(expect, "raw_blue"));
    EXPECT_EQ(h->colourCount, ints(expect, "colours")[0]);
    const std::vector<long long> list = ints(expect, "colour_list");
    EXPECT_EQ(as_ints(h->colourList, list.size()), list);
    const DWORD pairs[5] = {h->pairsCompared, h->pairsLightChanged, h->pairsLightEqual, h->pairsHueChanged,
                            h->pairsHueEqual};
    EXPECT_EQ(as_ints(pairs, 5), ints(expect, "pairs"));

    // Decision and tables.
    const int result = finish(h);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(h->colourFlag, c.colourFlag);
    EXPECT_EQ(result, ints(expect, "result")[0]);
    EXPECT_EQ(h->applyFlag, ints(expect, "apply")[0]);
    EXPECT_EQ(h->curveFlag, ints(expect, "curve_flag")[0]);
    EXPECT_EQ(h->colourFlag, ints(expect, "colour_flag")[0]);
    const char* names[3] = {"red", "green", "blue"};
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_EQ(as_ints(h->levels[ch], 256), ints(expect, std::string("levels_") + names[ch])) << names[ch];
        EXPECT_EQ(as_ints(h->finalTables[ch], 256), ints(expect, std::string("final_") + names[ch])) << names[ch];
    }
    EXPECT_EQ(as_ints(h->lightCurve, 256), ints(expect, "light_curve"));
    EXPECT_EQ(as_ints(h->shadowCurve, 256), ints(expect, "shadow_curve"));
    EXPECT_EQ(as_ints(h->satCurve, 256), ints(expect, "sat_curve"));
    EXPECT_EQ(h->satGain, f32(expect, "sat_gain"));
    EXPECT_EQ(h->satBase, f32(expect, "sat_base"));
    ASSERT_EQ(h->satTable != nullptr, ints(expect, "sat_table")[0] == 1);
    if (h->satTable) {
        const std::string table = m714e::test::slurp(dir / "sat_table.bin");
        ASSERT_EQ(table.size(), size_t{kClarixSaturationTableSize});
        EXPECT_EQ(std::memcmp(table.data(), h->satTable, table.size()), 0);
    }

    // The whole preview corrected as one band.
    std::vector<BYTE> out(pixels.size());
    ASSERT_EQ(correct(h, pixels.data(), out.data(), width, lines), 0);
    const std::string want = m714e::test::slurp(dir / "corrected.bgr");
    EXPECT_TRUE(out == std::vector<BYTE>(want.begin(), want.end()));
    if (result == 1) {
        EXPECT_EQ(out, pixels);
    }
}

INSTANTIATE_TEST_SUITE_P(Previews, ImageModel, ::testing::ValuesIn(kImageCases), [](const auto& info) {
    std::string name = std::string(info.param.kind) + "_mode" + std::to_string(info.param.mode);
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

}  // namespace
