// The XML wrapper over the platform's DOM document: searches, texts, numbers, building and
// writing, the parse codes, the fence around external references, and agreement with xmllint
// on every fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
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

// The documents whose external entity lies outside their folder (a parent's file, an address):
// a plain parse leaves the entity unread, a validating one fails with its reason.
const char* const kFencedOut[] = {"outside_entity.xml", "url_entity.xml"};

TEST_F(Xml, ExternalReferencesStayInTheSourceFolder) {
    for (const char* name : kFencedOut) {
        EXPECT_EQ(outcome(name, false), "parsed:") << name;
        EXPECT_EQ(outcome(name, true), "code 2") << name;
        MicrosoftXmlParser parser(fixture(name), true);
        EXPECT_THROW((void)parser.parse(fixture(name)), ZpifParseException);
        const std::unique_ptr<XmlDomDocument> held = parser.getDocument();
        const WString shown = text(MicrosoftDomDocument::formatParseErrorDisplayString(
            static_cast<MicrosoftDomDocument&>(*held).getParseError().get()));
        EXPECT_NE(shown.find(WTEXT("lies outside the folder of the document")), WString::npos)
            << std::string(shown.begin(), shown.end());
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
        // xmllint reads an entity it cannot load as nothing, with a warning; the wrapper refuses
        // the document instead (ExternalReferencesStayInTheSourceFolder).
        if (std::find(std::begin(kFencedOut), std::end(kFencedOut), name) != std::end(kFencedOut)) continue;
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

// A name that is none, or a character XML 1.0 does not allow, is refused by the call that brings
// it (code 6, the document unchanged), so the wrapper never writes what no reader takes back.
TEST_F(Xml, NamesAndCharactersXmlForbidsAreRefusedAtTheirCall) {
    enum Where { ElementName, AttributeName, AttributeValue, Text };
    const struct {
        Where where;
        CXString value;
    } cases[] = {
        {ElementName, CXString()},
        {ElementName, WTEXT("1a")},
        {ElementName, WTEXT("a b")},
        {ElementName, WTEXT("a<b")},
        {AttributeName, CXString()},
        {AttributeName, WTEXT("-a")},
        {AttributeName, WTEXT("a=b")},
        {AttributeName, WTEXT("p:a")},
        {AttributeName, WTEXT("a\"")},
        {AttributeValue, CXString(WTEXT("a\x01")) + WTEXT("b")},
        {AttributeValue, CXString(WTEXT("\x1F"))},
        {Text, CXString(WTEXT("x\xFFFE"))},
        {Text, CXString(WTEXT("\xFFFF"))},
        {Text, CXString(WTEXT("lone \xD800 high"))},
        {Text, CXString(WTEXT("lone \xDC00 low"))},
        {Text, CXString(WTEXT("x\x08"))},
    };
    for (const auto& c : cases) {
        const WString wide = text(c.value);
        const std::string shown(wide.begin(), wide.end());
        MicrosoftXmlParser parser(WTEXT("C:\\xml\\refused.xml"), false);
        std::string skeleton = "<settings version=\"1\"/>";
        parser.parse(reinterpret_cast<unsigned char*>(skeleton.data()), DWORD(skeleton.size()));
        auto document = parser.getDocument();
        auto root = document->getDocumentElement();
        Collect before;
        parser.convertToXmlStream(before);
        try {
            switch (c.where) {
                case ElementName: (void)document->createElement(c.value); break;
                case AttributeName: root->setAttribute(c.value, WTEXT("v")); break;
                case AttributeValue: root->setAttribute(WTEXT("name"), c.value); break;
                case Text: (void)document->createTextNode(c.value); break;
            }
            ADD_FAILURE() << "accepted: " << int(c.where) << " " << shown;
        } catch (const ZpifParseException& e) {
            EXPECT_EQ(e.GetCode(), 6) << shown;
            EXPECT_FALSE(e.GetExceptionMesage().IsEmpty());
        }
        Collect after;
        parser.convertToXmlStream(after);
        EXPECT_EQ(after.bytes, before.bytes) << shown;
    }

    // The platform's DOM document refuses them as well, whoever calls it.
    MicrosoftXmlParser com(WTEXT("C:\\xml\\com.xml"), false);
    IXMLDOMDocument2* dom = nullptr;
    const CLSID document = {0xF6D90F11, 0x9C73, 0x11D3, {0xB3, 0x2E, 0x00, 0xC0, 0x4F, 0x99, 0x0B, 0xB4}};
    ASSERT_EQ(CoCreateInstance(document, nullptr, CLSCTX_ALL, IID_IXMLDOMDocument2, reinterpret_cast<void**>(&dom)),
              S_OK);
    BSTR good = SysAllocString(WTEXT("item")), bad = SysAllocString(WTEXT("1item")), control = SysAllocString(WTEXT("\x01"));
    IXMLDOMElement* element = nullptr;
    IXMLDOMText* node = nullptr;
    EXPECT_EQ(dom->createElement(bad, &element), E_INVALIDARG);
    EXPECT_EQ(dom->createTextNode(control, &node), E_INVALIDARG);
    ASSERT_EQ(dom->createElement(good, &element), S_OK);
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = control;
    EXPECT_EQ(element->setAttribute(bad, value), E_INVALIDARG);
    EXPECT_EQ(element->setAttribute(good, value), E_INVALIDARG);
    element->Release();
    dom->Release();
    for (BSTR b : {good, bad, control}) SysFreeString(b);
}

// Documents built from random names, values and texts of every kind of character XML allows
// (markup characters, line ends, tabs, letters of other scripts, a character outside the
// first plane): each one xmllint reads, and the wrapper reads back to the same tree.
TEST_F(Xml, RandomValidDocumentsPassXmllintAndReadBackEqual) {
    const std::u16string nameStart = u"abcXYZ_\u00e9\u0416\u4e2d", nameRest = u"09-.\u00b7";
    const std::u16string chars = u"aZ9 <>&\"'\t\n\r\u00e9\u0416\u4e2d\ufffd\ue000]";
    std::mt19937 random(714);
    auto pick = [&](const std::u16string& from) { return from[random() % from.size()]; };
    auto name = [&] {
        std::u16string n(1, pick(nameStart));
        for (int i = int(random() % 6); i > 0; --i) n += pick(random() % 2 ? nameStart : nameRest);
        return n;
    };
    auto value = [&](bool text) {
        // A text has a letter first: white space alone between elements is not kept.
        std::u16string v = text ? u"t" : u"";
        for (int i = int(random() % 12); i > 0; --i) v += random() % 9 ? std::u16string(1, pick(chars)) : u"\U00010400";
        return v;
    };
    auto cx = [](const std::u16string& u) { return CXString(reinterpret_cast<const WCHAR*>(u.c_str()), int(u.size())); };
    struct Item {
        std::u16string element, attribute, value, text;
    };
    std::string files;
    for (int d = 0; d < 12; ++d) {
        std::vector<Item> items(random() % 5);
        MicrosoftXmlParser parser(WTEXT("C:\\xml\\random.xml"), false);
        std::string skeleton = "<root/>";
        parser.parse(reinterpret_cast<unsigned char*>(skeleton.data()), DWORD(skeleton.size()));
        auto document = parser.getDocument();
        auto root = document->getDocumentElement();
        for (Item& it : items) {
            it = {name(), name(), value(false), value(true)};
            auto element = document->createElement(cx(it.element));
            element->setAttribute(cx(it.attribute), cx(it.value));
            auto t = document->createTextNode(cx(it.text));
            element->appendChild(*t);
            ASSERT_TRUE(*root->appendChild(*element));
        }
        Collect out;
        parser.convertToXmlStream(out);
        const std::string file = "random" + std::to_string(d) + ".xml";
        m714e::test::put(plat::hostPath(kFolder) / file, out.bytes);
        files += " " + (plat::hostPath(kFolder) / file).string();

        MicrosoftXmlParser again(fixture(file.c_str()), false);
        ASSERT_TRUE(again.parse(fixture(file.c_str())));
        auto child = rootOf(again)->getFirstChild();
        for (const Item& it : items) {
            ASSERT_TRUE(*child) << file;
            EXPECT_EQ(text(child->getNodeName()), WString(text(cx(it.element)))) << file;
            EXPECT_EQ(text(child->getAttributes()->getNamedItem(cx(it.attribute))->getNodeValue()), text(cx(it.value)))
                << file;
            EXPECT_EQ(text(child->GetTextValue()), text(cx(it.text))) << file;
            child = child->getNextSibling();
        }
        EXPECT_FALSE(*child) << file;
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
