// The driver's description reader beside libcups' reader: the M714e's own description read
// alike by both (features, options, translations, invocation code, defaults, constraints, paper
// sizes, custom size limits) and passed by cupstestppd, its invocation code run by Ghostscript,
// and broken descriptions refused statement by statement with their line named, what is kept of
// them read by libcups as the reader reads it, and nothing read past the file's bytes.
#include "psdriver/ppd_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cups_reading.h"
#include "test_command.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

fs::path caseFile(const std::string& name) { return fs::path(std::getenv("M714E_HOST_ROOT")) / name; }

// The reader over an exactly sized copy of the bytes, so that a read past them is seen by the
// sanitizers.
std::optional<plat::ppd::PpdFile> readExact(const std::string& bytes) {
    std::vector<char> exact(bytes.begin(), bytes.end());
    return plat::ppd::readPpd(std::string_view(exact.data(), exact.size()));
}

std::string withoutCr(std::string s) {
    std::string out;
    for (char c : s)
        if (c != '\r') out.push_back(c);
    return out;
}

// Every feature the reader kept is one libcups read with the same kind, group, translation,
// default and options (keyword, translation, code) in the same order; with `all`, libcups read
// no feature the reader left out.
void expectCupsReadsTheSame(const plat::ppd::PpdFile& ours, const ppdtest::CupsReading& cups, bool all) {
    std::map<std::string, const ppdtest::CupsFeature*> theirs;
    for (const auto& f : cups.features) theirs[f.keyword] = &f;
    for (const plat::ppd::Feature& f : ours.features) {
        SCOPED_TRACE(f.keyword);
        auto it = theirs.find(f.keyword);
        ASSERT_NE(it, theirs.end()) << "libcups has no such feature";
        const ppdtest::CupsFeature& c = *it->second;
        EXPECT_EQ(f.uiType, c.ui);
        EXPECT_EQ(f.translation, c.text);
        EXPECT_EQ(f.group.empty() ? std::string("General") : f.group, c.group);
        EXPECT_EQ(f.defaultOption, c.defaultOption);
        // libcups lists the custom size as an option of the paper features; the driver keeps it apart.
        std::vector<ppdtest::CupsOption> listed;
        for (const auto& o : c.options)
            if (!((f.keyword == "PageSize" || f.keyword == "PageRegion") && o.keyword == "Custom")) listed.push_back(o);
        ASSERT_EQ(f.options.size(), listed.size());
        for (size_t i = 0; i < f.options.size(); ++i) {
            EXPECT_EQ(f.options[i].keyword, listed[i].keyword);
            EXPECT_EQ(f.options[i].translation, listed[i].text);
            EXPECT_EQ(withoutCr(f.options[i].invocation), withoutCr(listed[i].code)) << f.options[i].keyword;
        }
    }
    if (!all) return;
    for (const auto& c : cups.features) EXPECT_NE(ours.feature(c.keyword), nullptr) << c.keyword;
}

}  // namespace

TEST(PpdReader, TheM714eDescriptionReadsAsLibcupsReadsIt) {
    const std::string bytes = m714e::test::slurp(M714E_PS_PPD);
    ASSERT_FALSE(bytes.empty());
    const auto ours = readExact(bytes);
    ASSERT_TRUE(ours);
    for (const auto& p : ours->problems) ADD_FAILURE() << "line " << p.line << ": " << p.reason;
    const ppdtest::CupsReading cups = ppdtest::readWithCups(M714E_PS_PPD);
    ASSERT_TRUE(cups.opened) << cups.error << " at line " << cups.errorLine;
    expectCupsReadsTheSame(*ours, cups, true);

    ASSERT_NE(ours->attribute("Product"), nullptr);
    EXPECT_EQ(ours->attribute("Product")->value, cups.product);
    EXPECT_EQ(ours->attribute("Product")->value, "(M714e)");
    EXPECT_EQ(ours->attribute("NickName")->value, cups.nickName);
    EXPECT_EQ(ours->attribute("ShortNickName")->value, cups.shortNickName);
    EXPECT_EQ(ours->attribute("ColorDevice")->value == "True", cups.colorDevice);

    std::vector<std::string> a, b;
    for (const auto& c : ours->constraints) a.push_back(c.feature1 + " " + c.option1 + " " + c.feature2 + " " + c.option2);
    for (const auto& c : cups.constraints) b.push_back(c.feature1 + " " + c.option1 + " " + c.feature2 + " " + c.option2);
    EXPECT_EQ(a, b);

    // Paper sizes: each dimension and imageable area as libcups pairs them.
    size_t sizes = 0;
    for (const auto& s : cups.sizes) {
        if (s.name == "Custom") continue;
        ++sizes;
        SCOPED_TRACE(s.name);
        const plat::ppd::PaperDimension* d = nullptr;
        const plat::ppd::ImageableArea* i = nullptr;
        for (const auto& x : ours->paperDimensions)
            if (x.size == s.name) d = &x;
        for (const auto& x : ours->imageableAreas)
            if (x.size == s.name) i = &x;
        ASSERT_TRUE(d && i);
        EXPECT_DOUBLE_EQ(d->width, s.width);
        EXPECT_DOUBLE_EQ(d->height, s.length);
        EXPECT_DOUBLE_EQ(i->left, s.left);
        EXPECT_DOUBLE_EQ(i->bottom, s.bottom);
        EXPECT_DOUBLE_EQ(i->right, s.right);
        EXPECT_DOUBLE_EQ(i->top, s.top);
    }
    EXPECT_EQ(sizes, ours->paperDimensions.size());
    EXPECT_EQ(sizes, 7u) << "A3, A4, B4, Letter, Legal, Tabloid and the 8K size";
    ASSERT_TRUE(cups.variableSizes);
    std::map<std::string, plat::ppd::CustomParameter> params;
    for (const auto& p : ours->customParameters) params[p.name] = p;
    EXPECT_DOUBLE_EQ(params["Width"].minimum, cups.customMin[0]);
    EXPECT_DOUBLE_EQ(params["Height"].minimum, cups.customMin[1]);
    EXPECT_DOUBLE_EQ(params["Width"].maximum, cups.customMax[0]);
    EXPECT_DOUBLE_EQ(params["Height"].maximum, cups.customMax[1]);

    // The installable options, which the driver writes to a new printer's data.
    std::vector<std::string> installable;
    for (const auto& f : ours->features)
        if (f.group == "InstallableOptions") installable.push_back(f.keyword + "=" + f.defaultOption);
    EXPECT_EQ(installable, (std::vector<std::string>{"CVDuplexOption=True", "CVPaperTrayConfiguration=None",
                                                      "CVHardDisk=True", "InstalledMemory=256Meg"}));
}

TEST(PpdReader, CupstestppdFindsNoFailure) {
    const auto r = m714e::test::runCommand(std::string("cupstestppd -v ") + M714E_PS_PPD);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("FAIL"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("NO ERRORS FOUND"), std::string::npos) << r.out;
}

// Every option's code, run by Ghostscript the way a job's setup runs it, raises no error and
// leaves nothing on the stack; the custom size code takes its five operands.
TEST(PpdReader, GhostscriptRunsEveryInvocation) {
    const auto ppd = readExact(m714e::test::slurp(M714E_PS_PPD));
    ASSERT_TRUE(ppd);
    std::string program;
    size_t runs = 0;
    auto run = [&](const std::string& operands, const std::string& code, const std::string& name) {
        program += "{ " + operands + " " + code + " } stopped { (FAIL " + name + "\\n) print } if\n";
        program += "count 0 ne { (STACK " + name + "\\n) print clear } if\n";
        ++runs;
    };
    for (const auto& f : ppd->features)
        for (const auto& o : f.options) run("", o.invocation, f.keyword + " " + o.keyword);
    const auto* custom = ppd->attribute("CustomPageSize", "True");
    ASSERT_NE(custom, nullptr);
    run("400 500 0 0 0", custom->value, "CustomPageSize");
    program += "(done\\n) print\n";
    const fs::path file = caseFile("invocations.ps");
    m714e::test::put(file, program);
    const auto r = m714e::test::runCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage " + file.string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "done\n");
    EXPECT_GT(runs, 60u);
}

// Broken descriptions: each refusal names its line, the feature that holds it is left out and
// the rest is read; whatever libcups still opens, it reads as the reader keeps it.
TEST(PpdReader, BrokenStatementsAreRefusedWithTheirLine) {
    const std::string head =
        "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
        "*LanguageEncoding: ISOLatin1\n*PCFileName: \"CASE.PPD\"\n*Manufacturer: \"Corvane\"\n"
        "*Product: \"(M714e)\"\n*PSVersion: \"(3010.000) 0\"\n*ModelName: \"Case\"\n*ShortNickName: \"Case\"\n"
        "*NickName: \"Case\"\n";  // 12 lines
    const std::string good =
        "*OpenUI *Duplex/Two-Sided: PickOne\n*DefaultDuplex: None\n*Duplex None/Off: \"<</Duplex false>>setpagedevice\"\n"
        "*Duplex DuplexNoTumble/Long: \"<</Duplex true>>setpagedevice\"\n*CloseUI: *Duplex\n";
    auto feature = [](const std::string& body) {
        return "*OpenUI *CVStaple/Stapling: PickOne\n*DefaultCVStaple: None\n" + body + "*CloseUI: *CVStaple\n";
    };
    const std::string staple = "*CVStaple None/Off: \"userdict /CVStaple (None) put\"\n";
    const struct {
        const char* name;
        std::string body;  // after the head
        int line;          // of the refusal
        const char* says;
        bool duplexKept;   // the good feature after the broken one is still read
    } cases[] = {
        {"a line that is no statement", feature(staple + "CVStaple Left/Left: \"x\"\n") + good, 16, "no statement", true},
        {"an *OpenUI that never closes", "*OpenUI *CVStaple/Stapling: PickOne\n" + staple, 13, "has no *CloseUI", false},
        {"an *OpenUI closed by another", "*OpenUI *CVStaple/Stapling: PickOne\n" + staple + "*CloseUI: *CVPunch\n" + good,
         13, "is closed as *CVPunch", true},
        {"an *OpenUI opened inside another", "*OpenUI *CVStaple/Stapling: PickOne\n" + staple + good, 13,
         "has no *CloseUI", true},
        {"an option keyword of 41 bytes", feature("*CVStaple " + std::string(41, 'L') + ": \"x\"\n") + good, 15,
         "longer than 40 bytes", true},
        {"a translation of 129 bytes", feature("*CVStaple Left/" + std::string(129, 't') + ": \"x\"\n") + good, 15,
         "longer than 128 bytes", true},
        {"a malformed hex translation", feature("*CVStaple Left/Left <4G>: \"x\"\n") + good, 15, "malformed", true},
        {"a line of 256 bytes", feature("*CVStaple Left/Left: \"" + std::string(233, 'x') + "\"\n") + good, 15,
         "longer than 255 bytes", true},
        {"an option given twice", feature(staple + staple) + good, 16, "given twice", true},
        {"an option without quoted code", feature("*CVStaple Left/Left: userdict\n") + good, 15, "no quoted invocation",
         true},
        {"an invocation that never ends", good + feature("*CVStaple Left/Left: \"userdict\n"), 20,
         "never ends", true},
        {"a malformed constraint", good + "*UIConstraints: Duplex None\n", 18, "constraint is malformed", true},
        {"text after the closing quote", feature("*CVStaple Left/Left: \"x\" y\n") + good, 15, "follows the closing quote",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = head + c.body;
        const auto ppd = readExact(bytes);
        ASSERT_TRUE(ppd);
        bool named = false;
        for (const auto& p : ppd->problems) named = named || (p.line == c.line && p.reason.find(c.says) != std::string::npos);
        EXPECT_TRUE(named) << (ppd->problems.empty() ? std::string("no problem")
                                                     : "line " + std::to_string(ppd->problems[0].line) + ": " +
                                                           ppd->problems[0].reason);
        EXPECT_EQ(ppd->feature("CVStaple"), nullptr) << "the broken feature is left out";
        EXPECT_EQ(ppd->feature("Duplex") != nullptr, c.duplexKept);
        const fs::path file = caseFile("case.ppd");
        m714e::test::put(file, bytes);
        const ppdtest::CupsReading cups = ppdtest::readWithCups(file.string());
        if (cups.opened) expectCupsReadsTheSame(*ppd, cups, false);
    }
}

// A file that is no description is not read at all, by either reader; line ends of every kind
// count lines alike.
TEST(PpdReader, NoDescriptionAndLineEnds) {
    for (const std::string& bytes : {std::string(), std::string("*%comment\n"), std::string("%!PS\n*PPD-Adobe: \"4.3\"\n"),
                                    std::string("*NickName: \"x\"\n*PPD-Adobe: \"4.3\"\n")}) {
        EXPECT_FALSE(readExact(bytes)) << bytes;
        const fs::path file = caseFile("none.ppd");
        m714e::test::put(file, bytes);
        EXPECT_FALSE(ppdtest::readWithCups(file.string()).opened) << bytes;
    }
    for (const char* end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(end)));
        const std::string e = end;
        const std::string bytes = "*PPD-Adobe: \"4.3\"" + e + "*CustomPageSize True: \"pop pop pop" + e + "pop pop\"" + e +
                                  "*End" + e + "oops" + e;
        const auto ppd = readExact(bytes);
        ASSERT_TRUE(ppd);
        ASSERT_EQ(ppd->problems.size(), 1u);
        EXPECT_EQ(ppd->problems[0].line, 5);
        ASSERT_NE(ppd->attribute("CustomPageSize", "True"), nullptr);
        EXPECT_EQ(ppd->attribute("CustomPageSize", "True")->value, "pop pop pop" + e + "pop pop");
    }
}
