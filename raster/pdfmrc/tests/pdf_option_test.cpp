// The page options and the document information entries.
#include <gtest/gtest.h>

#include <cstdlib>

#include "RstContext.h"
#include "RstWritePDFOption.h"

namespace {

// The process code page for one test.
class CodePage {
public:
    explicit CodePage(const char* cp) {
        if (const char* v = std::getenv("M714E_ACP")) saved_ = v, had_ = true;
        setenv("M714E_ACP", cp, 1);
    }
    ~CodePage() {
        if (had_) setenv("M714E_ACP", saved_.c_str(), 1);
        else unsetenv("M714E_ACP");
    }

private:
    std::string saved_;
    bool had_ = false;
};

std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += static_cast<char>(c);
    return s;
}

TEST(PdfOption, RotationIsReducedOnlyBySetRotation) {
    for (auto [in, out] : {std::pair{450u, 90u}, {359u, 359u}, {720u, 0u}, {90u, 90u}}) {
        RstWritePDFOption o(0, 200, false, 75, 0, 0);
        o.set_rotation(in);
        EXPECT_EQ(o.rotation, out) << in;
    }
    const RstWritePDFOption kept(4, 300, true, 75, 3, 450);
    EXPECT_EQ(kept.rotation, 450u);
    EXPECT_EQ(kept.paper_width, 0);
}

TEST(PdfInfo, EmptyInformationStillNamesCreatorAndDate) {
    RstPDFInfo info;
    const std::string e = info.entries();
    const std::string creator = std::string("RST") + rst_version();
    EXPECT_EQ(info.creator_text(), creator);
    std::string expect = "/Creator (\xFE\xFF";
    for (char c : creator) {
        expect += '\0';
        if (c == '(' || c == ')') expect += '\\';
        expect += c;
    }
    EXPECT_EQ(e.rfind(expect + ") \n", 0), 0u) << e;
    const size_t d = e.find("\n/CreationDate (D:");
    ASSERT_NE(d, std::string::npos) << e;
    const std::string digits = e.substr(d + 18);
    ASSERT_EQ(digits.size(), 14u + 3);
    EXPECT_EQ(digits.find_first_not_of("0123456789"), 14u) << e;
    EXPECT_EQ(digits.substr(14), ") \n");
    info.application = "Corvane M714e Scanner";
    EXPECT_EQ(info.creator_text(), creator + " - Corvane M714e Scanner");
}

TEST(PdfInfo, TextEntriesAreEscapedUtf16) {
    CodePage utf8("65001");
    struct Case {
        std::string text, expect;
    } cases[] = {
        {"A(b", bytes({0xFE, 0xFF, 0, 'A', 0, '\\', '(', 0, 'b'})},
        {")\\", bytes({0xFE, 0xFF, 0, '\\', ')', 0, '\\', '\\'})},
        {"\r\n", bytes({0xFE, 0xFF, 0, '\\', 'r', 0, '\\', 'n'})},
        // U+0D28 and U+0A29: high bytes CR and LF are escaped too, else a reader changes them.
        {"\xE0\xB4\xA8\xE0\xA8\xA9", bytes({0xFE, 0xFF, '\\', 'r', '\\', '(', '\\', 'n', '\\', ')'})},
        // U+1F600 as a surrogate pair.
        {"\xF0\x9F\x98\x80", bytes({0xFE, 0xFF, 0xD8, 0x3D, 0xDE, 0x00})},
    };
    for (const Case& c : cases) EXPECT_EQ(RstPDFInfo::text_entry("/Title", c.text), "/Title (" + c.expect + ") \n") << c.text;
    EXPECT_EQ(RstPDFInfo::text_entry("/Title", ""), "");
    EXPECT_EQ(RstPDFInfo::text_entry(nullptr, "x"), "");
}

TEST(PdfInfo, LongTextsAreCutAt128UnitsOnACharacterBoundary) {
    CodePage utf8("65001");
    const std::string t = RstPDFInfo::text_entry("/Title", std::string(200, 'x'));
    EXPECT_EQ(t.size(), 8 + 2 + 128 * 2 + 3u);
    // 127 units and a pair: the pair does not fit and is left out whole.
    const std::string pair = RstPDFInfo::text_entry("/Title", std::string(127, 'x') + "\xF0\x9F\x98\x80");
    EXPECT_EQ(pair.size(), 8 + 2 + 127 * 2 + 3u);
}

TEST(PdfInfo, SigningIsOnlyWhatItsFlagSays) {
    RstWritePDFSigOption off;
    off.verify_mode = 2;
    const RstPDFInfo a(&off);
    EXPECT_FALSE(a.signing.enabled);
    EXPECT_EQ(a.signing.verify_mode, 2);
    RstWritePDFSigOption on;
    on.enabled = true;
    EXPECT_TRUE(RstPDFInfo(&on).signing.enabled);
    const RstPDFInfo none;
    EXPECT_EQ(none.version, 130);
    EXPECT_TRUE(none.fit_window);
}

}  // namespace
