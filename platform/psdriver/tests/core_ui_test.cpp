// The core's interface for the plug-ins' sheets over the M714e's own description: features and
// options in the description's order with the driver's own, current options set and read back,
// the description's constraints, the attributes, and the size question before every answer.
#include "psdriver/core_ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "wtext.h"

namespace {

plat::ppd::PpdFile shippedPpd() {
    std::ifstream in(M714E_PS_PPD, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    auto ppd = plat::ppd::readPpd(bytes.str());
    EXPECT_TRUE(ppd.has_value());
    return ppd ? *ppd : plat::ppd::PpdFile{};
}

std::vector<std::string> split(const std::string& list) {
    std::vector<std::string> items;
    size_t at = 0;
    while (at < list.size() && list[at]) {
        const size_t end = list.find('\0', at);
        items.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return items;
}

std::string multi(const std::vector<std::string>& items) {
    std::string s;
    for (const std::string& i : items) s += i + '\0';
    return s + '\0';
}

class CoreUi : public ::testing::Test {
protected:
    void SetUp() override { core = plat::ppd::createCoreUi(shippedPpd()); }
    void TearDown() override { core->Release(); }

    // The list answer after the size question, which must fail with the size.
    template <class Call>
    std::vector<std::string> list(Call call) {
        DWORD needed = 0;
        EXPECT_EQ(call(nullptr, 0, &needed), E_OUTOFMEMORY);
        std::string buffer(needed, '\x7f');
        if (needed > 1) {
            DWORD again = 0;
            EXPECT_EQ(call(buffer.data(), needed - 1, &again), E_OUTOFMEMORY);
            EXPECT_EQ(buffer[0], '\x7f') << "a too small buffer is never written";
        }
        EXPECT_EQ(call(buffer.data(), needed, &needed), S_OK);
        return split(buffer);
    }
    std::string option(const char* feature) {
        const std::string request = multi({feature});
        const auto pairs = list([&](PSTR out, DWORD size, PDWORD needed) {
            return core->GetOptions(nullptr, 0, request.data(), DWORD(request.size()), out, size, needed);
        });
        return pairs.size() == 2 ? pairs[1] : "?";
    }
    HRESULT set(const std::vector<std::string>& pairs, DWORD* result = nullptr) {
        const std::string in = multi(pairs);
        DWORD r = 99;
        const HRESULT hr = core->SetOptions(nullptr, plat::ppd::kSetOptionsResolveConflicts, in.data(), DWORD(in.size()), &r);
        if (result) *result = r;
        return hr;
    }
    std::vector<std::string> constrained(const char* feature) {
        return list([&](PSTR out, DWORD size, PDWORD needed) {
            return core->EnumConstrainedOptions(nullptr, 0, feature, out, size, needed);
        });
    }
    IPrintCoreUI2* core = nullptr;
};

TEST_F(CoreUi, FeaturesOptionsAndCurrentOptions) {
    const auto features = list([&](PSTR out, DWORD size, PDWORD needed) { return core->EnumFeatures(nullptr, 0, out, size, needed); });
    ASSERT_GE(features.size(), 20u);
    EXPECT_EQ(features.front(), "CVDuplexOption") << "the description's order first";
    for (const char* f : {"CVStaple", "PageSize", "InstalledMemory", "%Orientation", "%PagePerSheet", "%MetafileSpooling"})
        EXPECT_NE(std::find(features.begin(), features.end(), f), features.end()) << f;

    const auto staple = list([&](PSTR out, DWORD size, PDWORD needed) {
        return core->EnumOptions(nullptr, 0, "CVStaple", out, size, needed);
    });
    EXPECT_EQ(staple, (std::vector<std::string>{"None", "1StapleLeft", "1StapleRight", "2Staples"}));
    DWORD needed = 0;
    EXPECT_EQ(core->EnumOptions(nullptr, 0, "TZStaple", nullptr, 0, &needed), E_INVALIDARG) << "the core knows the description's names only";

    EXPECT_EQ(option("CVStaple"), "None");
    EXPECT_EQ(option("%PagePerSheet"), "1");
    DWORD result = 99;
    EXPECT_EQ(set({"CVStaple", "2Staples", "%PagePerSheet", "4"}, &result), S_OK);
    EXPECT_EQ(result, plat::ppd::kSetOptionsNoConflict);
    EXPECT_EQ(option("CVStaple"), "2Staples");
    EXPECT_EQ(option("%PagePerSheet"), "4");
    EXPECT_EQ(set({"CVStaple", "1StapleLeft", "CVPunch", "NoSuchOption"}), E_INVALIDARG);
    EXPECT_EQ(option("CVStaple"), "2Staples") << "a refused call changes nothing";
    EXPECT_EQ(set({"CVStaple"}), E_INVALIDARG) << "a feature without its option";
    const std::string open("CVStaple\0None", 13);
    EXPECT_EQ(core->SetOptions(nullptr, 2, open.data(), DWORD(open.size()), nullptr), E_INVALIDARG)
        << "a list not closed inside its size is not read";

    const auto all = plat::ppd::currentOptions(core);
    EXPECT_EQ(all.size(), features.size());
}

TEST_F(CoreUi, ConstraintsFromTheDescription) {
    EXPECT_TRUE(constrained("CVStaple").empty());
    ASSERT_EQ(set({"CVOutputOptions", "InnerTray"}), S_OK);
    EXPECT_EQ(constrained("CVStaple"), (std::vector<std::string>{"1StapleLeft", "1StapleRight", "2Staples"}));
    const auto why = list([&](PSTR out, DWORD size, PDWORD needed) {
        return core->WhyConstrained(nullptr, 0, "CVStaple", "2Staples", out, size, needed);
    });
    EXPECT_EQ(why, (std::vector<std::string>{"CVOutputOptions", "InnerTray"}));
    const auto none = list([&](PSTR out, DWORD size, PDWORD needed) {
        return core->WhyConstrained(nullptr, 0, "CVStaple", "None", out, size, needed);
    });
    EXPECT_TRUE(none.empty());
    DWORD result = 99;
    ASSERT_EQ(set({"CVStaple", "2Staples"}, &result), S_OK);
    EXPECT_EQ(result, plat::ppd::kSetOptionsConflictRemained);
    EXPECT_EQ(constrained("CVOutputOptions"), (std::vector<std::string>{"InnerTray"}));
    EXPECT_TRUE(constrained("%PagePerSheet").empty()) << "the driver's own features have no constraints";
}

TEST_F(CoreUi, AttributesAfterTheSizeQuestion) {
    DWORD type = 0, needed = 0;
    EXPECT_EQ(core->GetGlobalAttribute(nullptr, 0, "NickName", &type, nullptr, 0, &needed), E_OUTOFMEMORY);
    std::vector<WCHAR> nick(needed / sizeof(WCHAR));
    ASSERT_EQ(core->GetGlobalAttribute(nullptr, 0, "NickName", &type, reinterpret_cast<PBYTE>(nick.data()), needed, &needed), S_OK);
    EXPECT_EQ(type, plat::ppd::kAttrUnicode);
    EXPECT_EQ(std::basic_string<WCHAR>(nick.data()), std::basic_string<WCHAR>(WTEXT("Corvane M714e PS")));
    BOOL color = FALSE;
    ASSERT_EQ(core->GetGlobalAttribute(nullptr, 0, "ColorDevice", &type, reinterpret_cast<PBYTE>(&color), sizeof color, &needed), S_OK);
    EXPECT_EQ(type, plat::ppd::kAttrBool);
    EXPECT_TRUE(color);

    struct Case {
        const char* feature;
        const char* attribute;
        DWORD type;
        std::string ascii;  // for ASCII answers
    };
    const Case cases[] = {
        {"CVHardDisk", "OpenGroupType", plat::ppd::kAttrAscii, "InstallableOptions"},
        {"CVStaple", "OpenGroupType", plat::ppd::kAttrAscii, ""},
        {"CVStaple", "DefaultOption", plat::ppd::kAttrAscii, "None"},
        {"%PagePerSheet", "DefaultOption", plat::ppd::kAttrAscii, "1"},
    };
    for (const Case& c : cases) {
        char buffer[64] = {};
        ASSERT_EQ(core->GetFeatureAttribute(nullptr, 0, c.feature, c.attribute, &type, reinterpret_cast<PBYTE>(buffer), 64, &needed), S_OK) << c.feature;
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(std::string(buffer), c.ascii) << c.feature << ' ' << c.attribute;
        EXPECT_EQ(needed, c.ascii.size() + 1);
    }
    WCHAR name[64] = {};
    ASSERT_EQ(core->GetFeatureAttribute(nullptr, 0, "CVStaple", "DisplayName", &type, reinterpret_cast<PBYTE>(name), sizeof name, &needed), S_OK);
    EXPECT_EQ(std::basic_string<WCHAR>(name), std::basic_string<WCHAR>(WTEXT("Stapling")));
    ASSERT_EQ(core->GetOptionAttribute(nullptr, 0, "CVStaple", "2Staples", "DisplayName", &type, reinterpret_cast<PBYTE>(name), sizeof name, &needed), S_OK);
    EXPECT_EQ(std::basic_string<WCHAR>(name), std::basic_string<WCHAR>(WTEXT("2 Staples")));

    char code[128] = {};
    ASSERT_EQ(core->GetOptionAttribute(nullptr, 0, "CVStaple", "2Staples", "Invocation", &type, reinterpret_cast<PBYTE>(code), sizeof code, &needed), S_OK);
    EXPECT_EQ(type, plat::ppd::kAttrBinary);
    EXPECT_EQ(std::string(code, needed), "userdict /CVStaple (2Staples) put");
    SIZEL a4{};
    ASSERT_EQ(core->GetOptionAttribute(nullptr, 0, "PageSize", "A4", "PaperDimension", &type, reinterpret_cast<PBYTE>(&a4), sizeof a4, &needed), S_OK);
    EXPECT_EQ(type, plat::ppd::kAttrSize);
    EXPECT_NEAR(a4.cx, 210000, 200);
    EXPECT_NEAR(a4.cy, 297000, 200);
    RECTL area{};
    ASSERT_EQ(core->GetOptionAttribute(nullptr, 0, "PageSize", "A4", "ImageableArea", &type, reinterpret_cast<PBYTE>(&area), sizeof area, &needed), S_OK);
    EXPECT_EQ(type, plat::ppd::kAttrRect);
    EXPECT_GT(area.right, area.left);
    EXPECT_EQ(core->GetOptionAttribute(nullptr, 0, "CVStaple", "Nope", "DisplayName", &type, reinterpret_cast<PBYTE>(name), sizeof name, &needed), E_INVALIDARG);
}

}  // namespace
