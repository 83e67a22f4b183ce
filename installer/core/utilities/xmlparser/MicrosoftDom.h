// The DOM classes over the platform's XML DOM document reached through COM. Each wrapper holds
// one counted reference; a wrapper without one is the null node, and reaching the document
// through it raises _com_error E_POINTER. Failed DOM calls raise _com_error with their result.
#pragma once

#include <msxml2.h>

#include "ComRef.h"
#include "ZantoXmlParser.h"

class SETUPCORE_API MicrosoftDomNode : public XmlDomNode {
public:
    explicit MicrosoftDomNode(ComRef<IXMLDOMNode> node = ComRef<IXMLDOMNode>());
    ~MicrosoftDomNode() override;
    unsigned getNumChildNodes() const override;
    CXString getNodeName() const override;
    CXString getNodeValue() const override;
    std::unique_ptr<XmlDomNode> getFirstChild() const override;
    std::unique_ptr<XmlDomNode> getNextSibling() const override;
    std::unique_ptr<XmlDomNamedNodeMap> getAttributes() const override;
    bool isElementNode() const override;
    explicit operator bool() const override;
    CXString getDomNodeTypeDebugDisplayString() const override;
    bool isTextNode() const override;
    std::unique_ptr<XmlDomNode> appendChild(XmlDomNode& child) override;
    std::unique_ptr<XmlDomNode> removeChild(XmlDomNode& child) override;
    const ComRef<IXMLDOMNode>& getNativeObject() const;

protected:
    std::unique_ptr<XmlDomNode> getNullNode() const override;

private:
    IXMLDOMNode* reach() const;
    DOMNodeType type() const;
    ComRef<IXMLDOMNode> m_node;
};

class SETUPCORE_API MicrosoftDomNamedNodeMap : public XmlDomNamedNodeMap {
public:
    explicit MicrosoftDomNamedNodeMap(ComRef<IXMLDOMNamedNodeMap> map = ComRef<IXMLDOMNamedNodeMap>());
    ~MicrosoftDomNamedNodeMap() override;
    std::unique_ptr<XmlDomNode> getNamedItem(const CXString& name) const override;
    explicit operator bool() const override;

private:
    ComRef<IXMLDOMNamedNodeMap> m_map;
};

class SETUPCORE_API MicrosoftDomText : public XmlDomText {
public:
    explicit MicrosoftDomText(ComRef<IXMLDOMText> text = ComRef<IXMLDOMText>());
    ~MicrosoftDomText() override;
    const ComRef<IXMLDOMText>& getNativeObject() const;

private:
    ComRef<IXMLDOMText> m_text;
};

class SETUPCORE_API MicrosoftDomElement : public XmlDomElement {
public:
    explicit MicrosoftDomElement(ComRef<IXMLDOMElement> element = ComRef<IXMLDOMElement>());
    ~MicrosoftDomElement() override;
    explicit operator bool() const override;
    std::unique_ptr<XmlDomNode> getAsDomNode() const override;
    void setAttribute(const CXString& name, const CXString& value) override;
    // A text of another implementation is left out silently.
    void appendChild(XmlDomText& text) override;
    // A null element, and no change, for a child of another implementation.
    std::unique_ptr<XmlDomElement> appendChild(XmlDomElement& child) override;

private:
    IXMLDOMElement* reach() const;
    ComRef<IXMLDOMElement> m_element;
};

class SETUPCORE_API MicrosoftDomDocument : public XmlDomDocument {
public:
    // Creates an empty document; _com_error when it cannot be created.
    MicrosoftDomDocument();
    MicrosoftDomDocument(const MicrosoftDomDocument& other);
    ~MicrosoftDomDocument() override;
    std::unique_ptr<XmlDomElement> getDocumentElement() const override;
    std::unique_ptr<XmlDomElement> createElement(const CXString& name) override;
    std::unique_ptr<XmlDomText> createTextNode(const CXString& text) override;

    void setValidateOnParse(bool validate);
    // The folder whose files a validating load may read for the DTD and external entities.
    void setSourceFolder(const CXString& folder);
    // MSXML's success flag: -1 loaded, 0 not.
    short load(IStream* stream);
    HRESULT save(IStream* stream);
    ComRef<IXMLDOMParseError> getParseError() const;
    bool validate(ComRef<IXMLDOMParseError>& parseErrorOut);
    static CXString formatParseErrorDisplayString(IXMLDOMParseError* parseError);

private:
    IXMLDOMDocument2* reach() const;
    ComRef<IXMLDOMDocument2> m_document;
};
