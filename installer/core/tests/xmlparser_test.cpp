// The XML wrapper over the platform's DOM document: searches, texts, numbers, building and
// writing, the parse codes, the fence around external references, and agreement with xmllint
// on every fixture.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "MicrosoftXmlParser.h"
#include "ZantoException.h"
#include "test_command.h"
#include "test_files.h"
#include "win/plat.h"

namespace {

namespace fs = std::filesystem;

WString text(const CXString& s) { return WString(static_cast<const WCHAR*>(s), size_t(s.GetLength())); }

const fs::path kFixtures = M714E_XML_FIXTURES;
const WCHAR* const kFolder = WTEXT("C:\\xml\\");

CXString fixture(const char* name) { return CXString(kFolder) + CXString(name); }

// Every case parses its own copies of the fixtures, beside a file outside their folder.
class Xml : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path folder = plat::hostPath(kFolder);
        fs::create_directories(folder);
        for (const auto& e : fs::directory_iterator(kFixtures)) fs::copy_file(e.path(), folder / e.path().filename());
        m714e::test::put(folder.parent_path().parent_path() / "secret.txt", "SECRET-OUTSIDE");
    }
};

// Collects the bytes a serialisation hands over.
class Collect : public XmlOutputCallback {
public:
    void handleOutput(const unsigned char* data, DWORD length) override {
        bytes.assign(reinterpret_cast<const char*>(data), length);
        ++calls;
    }
    std::string bytes;
    int calls = 0;
};

std::unique_ptr<XmlDomNode> rootOf(MicrosoftXmlParser& parser) {
    return parser.getDocument()->getDocumentElement()->getAsDomNode();
}

TEST_F(Xml, RecursiveSearchCountsMatchesAndNeverEntersThem) {
    MicrosoftXmlParser parser(fixture("search.xml"), false);
    ASSERT_TRUE(parser.parse(fixture("search.xml")));
    const auto root = rootOf(parser);
    const WCHAR* expected[] = {WTEXT("x"), WTEXT("y"), WTEXT("z")};
    for (int i = 0; i < 3; ++i) {
        const auto b = root->FindNamedChildElementNodeRecursive(WTEXT("b"), i);
        ASSERT_TRUE(*b) << i;
        EXPECT_EQ(text(b->GetTextValue()), WString(expected[i]));
    }
    EXPECT_FALSE(*root->FindNamedChildElementNodeRecursive(WTEXT("b"), 3));
    EXPECT_FALSE(*root->FindNamedChildElementNodeRecursive(WTEXT("b "), 0));
    EXPECT_EQ(root->GetNumberOfElementNodes(WTEXT("b")), 2);
    EXPECT_EQ(root->GetNumberOfElementNodes(nullptr), 3);
    EXPECT_EQ(text(root->FindNamedChildElementNode(WTEXT("c"))->getNodeName()), WString(WTEXT("c")));

    MicrosoftXmlParser nestedParser(fixture("nested.xml"), false);
    ASSERT_TRUE(nestedParser.parse(fixture("nested.xml")));
    const auto nested = rootOf(nestedParser);
    EXPECT_TRUE(*nested->FindNamedChildElementNodeRecursive(WTEXT("b"), 0));
    EXPECT_FALSE(*nested->FindNamedChildElementNodeRecursive(WTEXT("b"), 1));
    EXPECT_EQ(nested->GetNumberOfElementNodesRecursive(WTEXT("b")), 2);
    EXPECT_EQ(nested->GetNumberOfElementNodesRecursive(nullptr), 3);
}

TEST_F(Xml, TextsNumbersAndAttributes) {
    MicrosoftXmlParser parser(fixture("text.xml"), false);
    ASSERT_TRUE(parser.parse(fixture("text.xml")));
    const auto root = rootOf(parser);
    const auto t = root->FindNamedChildElementNode(WTEXT("t"));
    EXPECT_EQ(text(t->GetTextValue()), WString(WTEXT("12")));
    EXPECT_EQ(t->GetLongValue(), 12);
    EXPECT_EQ(t->getNumChildNodes(), 4u);  // the comment, two texts and the element
    EXPECT_EQ(t->GetNumberOfElementNodes(nullptr), 1);
    EXPECT_TRUE(root->FindNamedChildElementNode(WTEXT("cd"))->GetTextValue().IsEmpty());
    EXPECT_EQ(root->FindNamedChildElementNode(WTEXT("n"))->GetLongValue(), -42);
    EXPECT_EQ(root->FindNamedChildElementNode(WTEXT("l"))->GetLongValue(), 0);
    EXPECT_TRUE(root->getNodeValue().IsEmpty());

    const auto attrs = root->FindNamedChildElementNode(WTEXT("attrs"))->getAttributes();
    ASSERT_TRUE(*attrs);
    EXPECT_EQ(text(attrs->getNamedItem(WTEXT("two"))->getNodeValue()), WString(WTEXT("2")));
    EXPECT_FALSE(*attrs->getNamedItem(WTEXT("three")));
    EXPECT_FALSE(*root->FindNamedChildElementNode(WTEXT("l"))->getAttributes());
    EXPECT_FALSE(*t->getFirstChild()->getAttributes());  // a comment has none
}

TEST_F(Xml, NullNodesAndMissingFiles) {
    MicrosoftXmlParser parser(fixture("none.xml"), false);
    EXPECT_FALSE(parser.parse(fixture("none.xml")));
    m714e::test::put(plat::hostPath(kFolder) / "empty.xml", "");
    EXPECT_TRUE(parser.parse(fixture("empty.xml")));
    EXPECT_FALSE(*parser.getDocument()->getDocumentElement());
    MicrosoftDomNode null;
    EXPECT_FALSE(null);
    try {
        (void)null.getNumChildNodes();
        ADD_FAILURE() << "a null node reached the document";
    } catch (_com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
        EXPECT_EQ(text(MicrosoftXmlParser::formatCOMExceptionDisplayString(e)).rfind(WTEXT("_com_error - Code=0x80004003."), 0),
                  0u);
    }
    EXPECT_TRUE(null.getDomNodeTypeDebugDisplayString().IsEmpty());
}

TEST_F(Xml, ParseFailuresCarryTheirCodes) {
    MicrosoftXmlParser parser(fixture("broken.xml"), false);
    try {
        (void)parser.parse(fixture("broken.xml"));
        ADD_FAILURE() << "a broken file parsed";
    } catch (const ZpifParseException& e) {
        EXPECT_EQ(e.GetCode(), 2);
        EXPECT_EQ(text(e.GetExceptionTypeByNumericCode()), WString(WTEXT("001:002")));
    }
    const std::unique_ptr<XmlDomDocument> held = parser.getDocument();
    auto& document = static_cast<MicrosoftDomDocument&>(*held);
    const WString shown = text(MicrosoftDomDocument::formatParseErrorDisplayString(document.getParseError().get()));
    EXPECT_EQ(shown.rfind(WTEXT("MSXML Parse Error in '"), 0), 0u) << std::string(shown.begin(), shown.end());
    EXPECT_NE(shown.find(WTEXT("on line 2")), WString::npos) << std::string(shown.begin(), shown.end());
    EXPECT_NE(shown.find(WTEXT("<a><b>unclosed</a>")), WString::npos);

    MicrosoftXmlParser validating(fixture("invalid.xml"), true);
    EXPECT_THROW((void)validating.parse(fixture("invalid.xml")), ZpifParseException);
    MicrosoftXmlParser lenient(fixture("invalid.xml"), false);
    EXPECT_TRUE(lenient.parse(fixture("invalid.xml")));
    MicrosoftXmlParser valid(fixture("valid.xml"), true);
    EXPECT_TRUE(valid.parse(fixture("valid.xml")));
    EXPECT_EQ(rootOf(valid)->GetNumberOfElementNodes(WTEXT("item")), 2);
}

// Everything a parse of the fixture reads as the document's text, or why it failed.
std::string outcome(const char* name, bool validate) {
    MicrosoftXmlParser parser(fixture(name), validate);
    try {
        (void)parser.parse(fixture(name));
        const auto root = rootOf(parser);
        const CXString value = root->GetTextValue();
        return "parsed:" + std::string(value.GetAsMultiByte().data());
    } catch (const ZpifParseException& e) {
        return "code " + std::to_string(e.GetCode());
    }
}

TEST_F(Xml, ExternalReferencesStayInTheSourceFolder) {
    for (bool validate : {false, true}) {
        EXPECT_EQ(outcome("outside_entity.xml", validate).find("SECRET"), std::string::npos) << validate;
        EXPECT_EQ(outcome("url_entity.xml", validate).find("SECRET"), std::string::npos) << validate;
    }
    // Beside the source, a validating parse reads what the document names; a plain one does not.
    EXPECT_EQ(outcome("inside_entity.xml", true), "parsed:beside the source");
    EXPECT_EQ(outcome("inside_entity.xml", false).find("beside"), std::string::npos);
    // Entity expansion stays within the parser's limits.
    EXPECT_EQ(outcome("laughs.xml", false), "code 2");
}

// xmllint's verdicts on every fixture, from one run of each form over all of them.
struct Verdicts {
    std::set<std::string> malformed, invalid;
};

const Verdicts& xmllintVerdicts() {
    static const Verdicts v = [] {
        Verdicts out;
        std::string files;
        for (const auto& e : fs::directory_iterator(kFixtures))
            if (e.path().extension() == ".xml") files += " " + e.path().string();
        auto failing = [&](const std::string& options, std::set<std::string>& into) {
            const m714e::test::Outcome r = m714e::test::runCommand("xmllint --noout " + options + files);
            for (const auto& e : fs::directory_iterator(kFixtures))
                if (r.err.find(e.path().string() + ":") != std::string::npos) into.insert(e.path().filename().string());
        };
        failing("", out.malformed);
        failing("--valid", out.invalid);
        return out;
    }();
    return v;
}

TEST_F(Xml, XmllintAgreesOnEveryFixture) {
    const Verdicts& lint = xmllintVerdicts();
    ASSERT_TRUE(lint.malformed.count("broken.xml"));  // the tool ran and read the files
    for (const auto& e : fs::directory_iterator(kFixtures)) {
        if (e.path().extension() != ".xml") continue;
        const std::string name = e.path().filename().string();
        const bool wellFormed = outcome(name.c_str(), false).rfind("parsed:", 0) == 0;
        EXPECT_EQ(wellFormed, !lint.malformed.count(name)) << name;
        // Validity is judged only against a DTD: xmllint calls a document without one invalid.
        if (m714e::test::slurp(e.path()).find("<!DOCTYPE") == std::string::npos) continue;
        const bool valid = outcome(name.c_str(), true).rfind("parsed:", 0) == 0;
        EXPECT_EQ(valid, !lint.invalid.count(name)) << name;
    }
}

TEST_F(Xml, WrittenConfigurationFilesPassXmllint) {
    // Configuration files start from a skeleton and grow: elements, attributes and texts with
    // the characters XML must escape.
    const int itemCounts[] = {0, 1, 3};
    std::string files;
    for (int items : itemCounts) {
        MicrosoftXmlParser parser(WTEXT("C:\\xml\\built.xml"), false);
        // An empty document hands nothing to the output.
        Collect none;
        parser.convertToXmlStream(none);
        EXPECT_EQ(none.calls, 0);
        std::string skeleton = "<settings version=\"1\"/>";
        parser.parse(reinterpret_cast<unsigned char*>(skeleton.data()), DWORD(skeleton.size()));
        auto document = parser.getDocument();
        auto root = document->getDocumentElement();
        for (int i = 0; i < items; ++i) {
            auto item = document->createElement(WTEXT("item"));
            item->setAttribute(WTEXT("name"), CXString(WTEXT("n&<\"")) + WCHAR('0' + i));
            auto value = document->createTextNode(WTEXT("a < b & c"));
            item->appendChild(*value);
            EXPECT_TRUE(*root->appendChild(*item));
        }
        EXPECT_EQ(root->getAsDomNode()->GetNumberOfElementNodes(WTEXT("item")), items);
        Collect out;
        parser.convertToXmlStream(out);
        ASSERT_EQ(out.calls, 1);
        EXPECT_NE(out.bytes.back(), '\n');
        const std::string name = "built" + std::to_string(items) + ".xml";
        m714e::test::put(plat::hostPath(kFolder) / name, out.bytes);
        files += " " + (plat::hostPath(kFolder) / name).string();
        // What was written reads back the same.
        MicrosoftXmlParser again(fixture(name.c_str()), false);
        ASSERT_TRUE(again.parse(fixture(name.c_str())));
        EXPECT_EQ(rootOf(again)->GetNumberOfElementNodes(WTEXT("item")), items);
        if (items > 0) {
            EXPECT_EQ(text(rootOf(again)->FindNamedChildElementNode(WTEXT("item"))->GetTextValue()),
                      WString(WTEXT("a < b & c")));
        }
    }
    const m714e::test::Outcome lint = m714e::test::runCommand("xmllint --noout" + files);
    EXPECT_EQ(lint.status, 0) << lint.err;
}

TEST_F(Xml, OutputFailuresBecomeCodeThree) {
    MicrosoftXmlParser parser(fixture("search.xml"), false);
    ASSERT_TRUE(parser.parse(fixture("search.xml")));
    Collect out;
    parser.convertToXmlStream(out);
    EXPECT_EQ(out.calls, 1);
    EXPECT_EQ(out.bytes.rfind("<?xml", 0), 0u);
    EXPECT_NE(out.bytes.substr(out.bytes.size() - 4), std::string("</a>\r\n").substr(2));
    EXPECT_EQ(out.bytes.substr(out.bytes.size() - 4), "</a>");

    struct Throws : XmlOutputCallback {
        void handleOutput(const unsigned char*, DWORD) override { throw std::runtime_error("receiver full"); }
    } throwing;
    try {
        parser.convertToXmlStream(throwing);
        ADD_FAILURE() << "the receiver's failure was lost";
    } catch (const ZpifParseException& e) {
        EXPECT_EQ(e.GetCode(), 3);
    }
    struct ThrowsParse : XmlOutputCallback {
        void handleOutput(const unsigned char*, DWORD) override {
            throw ZpifParseException(WTEXT(""), WTEXT("f"), 1, WTEXT("r"), 9);
        }
    } throwingParse;
    try {
        parser.convertToXmlStream(throwingParse);
        ADD_FAILURE() << "the receiver's failure was lost";
    } catch (const ZpifParseException& e) {
        EXPECT_EQ(e.GetCode(), 9);
    }
}

}  // namespace
