// The installer's own small XML DOM: abstract parser, document, element, node, attribute map,
// text and output classes, and the lookup helpers every configuration reader uses. Every call
// that hands out a node gives the caller a new wrapper of its own; a wrapper over nothing is the
// null node, false in a test, and anything that has to reach the document through it fails.
#pragma once

#include <memory>

#include "ByteBuffer.h"

class XmlDomNode;
class XmlDomText;

class SETUPCORE_API XmlDomNamedNodeMap {
public:
    virtual ~XmlDomNamedNodeMap();
    virtual std::unique_ptr<XmlDomNode> getNamedItem(const CXString& name) const = 0;
    // True only for a map that holds at least one attribute.
    virtual explicit operator bool() const = 0;
};

class SETUPCORE_API XmlDomNode {
public:
    virtual ~XmlDomNode();
    virtual unsigned getNumChildNodes() const = 0;
    virtual CXString getNodeName() const = 0;
    // The value as text; empty for nodes without one (elements, documents).
    virtual CXString getNodeValue() const = 0;
    virtual std::unique_ptr<XmlDomNode> getFirstChild() const = 0;
    virtual std::unique_ptr<XmlDomNode> getNextSibling() const = 0;
    virtual std::unique_ptr<XmlDomNamedNodeMap> getAttributes() const = 0;
    virtual bool isElementNode() const = 0;
    virtual explicit operator bool() const = 0;
    virtual CXString getDomNodeTypeDebugDisplayString() const = 0;
    // Text nodes only: a CDATA section is not one.
    virtual bool isTextNode() const = 0;
    virtual std::unique_ptr<XmlDomNode> appendChild(XmlDomNode& child) = 0;
    virtual std::unique_ptr<XmlDomNode> removeChild(XmlDomNode& child) = 0;

    // The first direct child element whose trimmed name is name, else the null node.
    std::unique_ptr<XmlDomNode> FindNamedChildElementNode(const CXString& name) const;
    // The index-th element of that name below this node in document order; an element of the
    // name is counted and not searched inside.
    std::unique_ptr<XmlDomNode> FindNamedChildElementNodeRecursive(const CXString& name, int index) const;
    // The value of the first text child, untrimmed; empty when there is none.
    CXString GetTextValue() const;
    // GetTextValue as a signed decimal number: blanks, a sign, digits up to anything else; else 0.
    LONG GetLongValue() const;
    // Child elements of that trimmed name (every child element for a null name).
    LONG GetNumberOfElementNodes(const WCHAR* name) const;
    // The same over all descendants, entering matching elements too.
    LONG GetNumberOfElementNodesRecursive(const WCHAR* name) const;
    void insertNodeBetweenThisAndItsChildren(XmlDomNode& newNode);

protected:
    virtual std::unique_ptr<XmlDomNode> getNullNode() const = 0;

private:
    std::unique_ptr<XmlDomNode> findRecursive(const CXString& name, int& counter) const;
};

class SETUPCORE_API XmlDomText {
public:
    virtual ~XmlDomText();
};

class SETUPCORE_API XmlDomElement {
public:
    virtual ~XmlDomElement();
    virtual explicit operator bool() const = 0;
    virtual std::unique_ptr<XmlDomNode> getAsDomNode() const = 0;
    // A name that is no XML name, or a value holding a character XML 1.0 does not allow, is
    // refused with ZpifParseException code 6 before anything changes; so are such element names
    // and texts at the document's create calls.
    virtual void setAttribute(const CXString& name, const CXString& value) = 0;
    virtual void appendChild(XmlDomText& text) = 0;
    virtual std::unique_ptr<XmlDomElement> appendChild(XmlDomElement& child) = 0;
};

class SETUPCORE_API XmlDomDocument {
public:
    XmlDomDocument();
    virtual ~XmlDomDocument();
    virtual std::unique_ptr<XmlDomElement> getDocumentElement() const = 0;
    virtual std::unique_ptr<XmlDomElement> createElement(const CXString& name) = 0;
    virtual std::unique_ptr<XmlDomText> createTextNode(const CXString& text) = 0;

protected:
    XmlDomDocument(const XmlDomDocument&);
};

// Receives a serialised document in one call.
class SETUPCORE_API XmlOutputCallback {
public:
    XmlOutputCallback();
    ~XmlOutputCallback();
    virtual void handleOutput(const unsigned char* data, DWORD length) = 0;
    bool ExpectingEnhancedLegibilityXml() const;
    void SetXmlStreamLegibility(bool legible);

private:
    bool m_legible;
};

class SETUPCORE_API ZantoXmlParser {
public:
    ZantoXmlParser(const CXString& systemId, bool validateOnParse);
    virtual ~ZantoXmlParser();
    virtual bool parse(const CXString& path) = 0;
    virtual void parse(unsigned char* const buffer, DWORD length) = 0;
    virtual void convertToXmlStream(XmlOutputCallback& output) = 0;
    virtual std::unique_ptr<XmlDomDocument> getDocument() = 0;

protected:
    CXString getSystemId() const;
    bool doValidationOnParse() const;

private:
    CXString m_systemId;
    bool m_validateOnParse;
};
