// libFuzzer entry of the XML wrapper: arbitrary bytes parsed plainly and validating; a parse
// either succeeds, and the document can be walked, counted and written out, or fails with the
// parser's own exception and nothing else.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "MicrosoftXmlParser.h"
#include "ZantoException.h"

namespace {

class Discard : public XmlOutputCallback {
public:
    void handleOutput(const unsigned char*, DWORD) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<unsigned char> bytes(data, data + size);
    for (bool validate : {false, true}) {
        MicrosoftXmlParser parser(WTEXT("C:\\fuzz\\input.xml"), validate);
        try {
            parser.parse(bytes.data(), DWORD(bytes.size()));
        } catch (const ZpifParseException&) {
            continue;
        } catch (...) {
            __builtin_trap();  // every parse failure is the parser's exception
        }
        try {
            auto document = parser.getDocument();
            auto root = document->getDocumentElement();
            if (*root) {
                auto node = root->getAsDomNode();
                (void)node->GetNumberOfElementNodesRecursive(nullptr);
                (void)node->FindNamedChildElementNodeRecursive(WTEXT("a"), 1);
                (void)node->GetLongValue();
            }
            Discard out;
            parser.convertToXmlStream(out);
        } catch (const ZpifParseException&) {
        } catch (const _com_error&) {
        }
    }
    return 0;
}
