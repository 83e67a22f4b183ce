// The abstract DOM's lookup helpers, which work on any implementation through its virtuals.
#include "ZantoXmlParser.h"

#include <cwctype>

XmlDomNamedNodeMap::~XmlDomNamedNodeMap() = default;
XmlDomNode::~XmlDomNode() = default;
XmlDomText::~XmlDomText() = default;
XmlDomElement::~XmlDomElement() = default;
XmlDomDocument::XmlDomDocument() = default;
XmlDomDocument::XmlDomDocument(const XmlDomDocument&) = default;
XmlDomDocument::~XmlDomDocument() = default;

XmlOutputCallback::XmlOutputCallback() : m_legible(true) {}
XmlOutputCallback::~XmlOutputCallback() = default;
bool XmlOutputCallback::ExpectingEnhancedLegibilityXml() const { return m_legible; }
void XmlOutputCallback::SetXmlStreamLegibility(bool legible) { m_legible = legible; }

ZantoXmlParser::ZantoXmlParser(const CXString& systemId, bool validateOnParse)
    : m_systemId(systemId), m_validateOnParse(validateOnParse) {}
ZantoXmlParser::~ZantoXmlParser() = default;
CXString ZantoXmlParser::getSystemId() const { return m_systemId; }
bool ZantoXmlParser::doValidationOnParse() const { return m_validateOnParse; }

namespace {

// Names compare exactly after trimming the node's own name; the searched name is taken as given.
bool nameIs(const XmlDomNode& node, const CXString& name) {
    CXString own = node.getNodeName();
    own.TrimLeft();
    own.TrimRight();
    return own.Compare(name) == 0;
}

}  // namespace

std::unique_ptr<XmlDomNode> XmlDomNode::FindNamedChildElementNode(const CXString& name) const {
    for (std::unique_ptr<XmlDomNode> child = getFirstChild(); child && *child; child = child->getNextSibling())
        if (child->isElementNode() && nameIs(*child, name)) return child;
    return getNullNode();
}

std::unique_ptr<XmlDomNode> XmlDomNode::findRecursive(const CXString& name, int& counter) const {
    for (std::unique_ptr<XmlDomNode> child = getFirstChild(); child && *child; child = child->getNextSibling()) {
        if (!child->isElementNode()) continue;
        if (nameIs(*child, name)) {
            if (counter == 0) return child;
            --counter;
        } else if (child->getNumChildNodes() > 0) {
            std::unique_ptr<XmlDomNode> found = child->findRecursive(name, counter);
            if (found && *found) return found;
        }
    }
    return nullptr;
}

std::unique_ptr<XmlDomNode> XmlDomNode::FindNamedChildElementNodeRecursive(const CXString& name, int index) const {
    int counter = index;
    std::unique_ptr<XmlDomNode> found = findRecursive(name, counter);
    return found ? std::move(found) : getNullNode();
}

CXString XmlDomNode::GetTextValue() const {
    for (std::unique_ptr<XmlDomNode> child = getFirstChild(); child && *child; child = child->getNextSibling())
        if (child->isTextNode()) return child->getNodeValue();
    return CXString();
}

LONG XmlDomNode::GetLongValue() const {
    const CXString text = GetTextValue();
    const WCHAR* p = text;
    while (*p != 0 && iswspace(static_cast<wint_t>(*p))) ++p;
    bool negative = false;
    if (*p == WCHAR('-') || *p == WCHAR('+')) negative = *p++ == WCHAR('-');
    long long value = 0;
    for (; *p >= WCHAR('0') && *p <= WCHAR('9'); ++p) {
        value = value * 10 + (*p - WCHAR('0'));
        if (value > 0x80000000LL) value = 0x80000000LL;  // held at the 32-bit limit, as the runtime reads it
    }
    if (negative) value = -value;
    if (value > 0x7FFFFFFFLL) value = 0x7FFFFFFFLL;
    return LONG(value);
}

LONG XmlDomNode::GetNumberOfElementNodes(const WCHAR* name) const {
    LONG count = 0;
    for (std::unique_ptr<XmlDomNode> child = getFirstChild(); child && *child; child = child->getNextSibling())
        if (child->isElementNode() && (name == nullptr || nameIs(*child, name))) ++count;
    return count;
}

LONG XmlDomNode::GetNumberOfElementNodesRecursive(const WCHAR* name) const {
    LONG count = 0;
    for (std::unique_ptr<XmlDomNode> child = getFirstChild(); child && *child; child = child->getNextSibling()) {
        if (!child->isElementNode()) continue;
        if (name == nullptr || nameIs(*child, name)) ++count;
        if (child->getNumChildNodes() > 0) count += child->GetNumberOfElementNodesRecursive(name);
    }
    return count;
}

void XmlDomNode::insertNodeBetweenThisAndItsChildren(XmlDomNode& newNode) {
    for (std::unique_ptr<XmlDomNode> child = getFirstChild(); child && *child; child = getFirstChild()) {
        std::unique_ptr<XmlDomNode> removed = removeChild(*child);
        if (!removed || !*removed) break;  // a child of another implementation cannot move
        (void)newNode.appendChild(*removed);
    }
    (void)appendChild(newNode);
}
