// The XML DOM interfaces: documents, nodes, elements, texts, node lists, attribute maps and
// parse errors, as in-process COM objects.
#pragma once

#include <objbase.h>

typedef enum tagDOMNodeType {
    NODE_INVALID = 0,
    NODE_ELEMENT = 1,
    NODE_ATTRIBUTE = 2,
    NODE_TEXT = 3,
    NODE_CDATA_SECTION = 4,
    NODE_ENTITY_REFERENCE = 5,
    NODE_ENTITY = 6,
    NODE_PROCESSING_INSTRUCTION = 7,
    NODE_COMMENT = 8,
    NODE_DOCUMENT = 9,
    NODE_DOCUMENT_TYPE = 10,
    NODE_DOCUMENT_FRAGMENT = 11,
    NODE_NOTATION = 12,
} DOMNodeType;

struct IXMLDOMNodeList;
struct IXMLDOMNamedNodeMap;
struct IXMLDOMDocument;
struct IXMLDOMParseError;
struct IXMLDOMElement;
struct IXMLDOMText;

struct IXMLDOMNode : IUnknown {
    STDMETHOD(get_nodeName)(BSTR* name) = 0;
    // VT_NULL for nodes without a value (elements, documents).
    STDMETHOD(get_nodeValue)(VARIANT* value) = 0;
    STDMETHOD(get_nodeType)(DOMNodeType* type) = 0;
    STDMETHOD(get_parentNode)(IXMLDOMNode** parent) = 0;
    STDMETHOD(get_childNodes)(IXMLDOMNodeList** children) = 0;
    // S_FALSE and null when there is none.
    STDMETHOD(get_firstChild)(IXMLDOMNode** child) = 0;
    STDMETHOD(get_lastChild)(IXMLDOMNode** child) = 0;
    STDMETHOD(get_previousSibling)(IXMLDOMNode** sibling) = 0;
    STDMETHOD(get_nextSibling)(IXMLDOMNode** sibling) = 0;
    // S_FALSE and null for nodes other than elements.
    STDMETHOD(get_attributes)(IXMLDOMNamedNodeMap** attributes) = 0;
    // Moves newChild (from wherever it is in the same document) to the end of this node's children.
    STDMETHOD(appendChild)(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) = 0;
    STDMETHOD(removeChild)(IXMLDOMNode* childNode, IXMLDOMNode** oldChild) = 0;
    STDMETHOD(hasChildNodes)(VARIANT_BOOL* hasChild) = 0;
    STDMETHOD(get_ownerDocument)(IXMLDOMDocument** document) = 0;
    STDMETHOD(get_text)(BSTR* text) = 0;
    STDMETHOD(get_xml)(BSTR* xml) = 0;
};

struct IXMLDOMNodeList : IUnknown {
    STDMETHOD(get_item)(LONG index, IXMLDOMNode** item) = 0;
    STDMETHOD(get_length)(LONG* length) = 0;
};

struct IXMLDOMNamedNodeMap : IUnknown {
    STDMETHOD(getNamedItem)(BSTR name, IXMLDOMNode** item) = 0;
    STDMETHOD(get_item)(LONG index, IXMLDOMNode** item) = 0;
    STDMETHOD(get_length)(LONG* length) = 0;
};

struct IXMLDOMElement : IXMLDOMNode {
    STDMETHOD(get_tagName)(BSTR* tagName) = 0;
    STDMETHOD(getAttribute)(BSTR name, VARIANT* value) = 0;
    STDMETHOD(setAttribute)(BSTR name, VARIANT value) = 0;
};

struct IXMLDOMCharacterData : IXMLDOMNode {
    STDMETHOD(get_data)(BSTR* data) = 0;
};

struct IXMLDOMText : IXMLDOMCharacterData {};

struct IXMLDOMParseError : IUnknown {
    // 0 when the last load or validation found nothing wrong.
    STDMETHOD(get_errorCode)(LONG* errorCode) = 0;
    STDMETHOD(get_url)(BSTR* url) = 0;
    STDMETHOD(get_reason)(BSTR* reason) = 0;
    STDMETHOD(get_srcText)(BSTR* text) = 0;
    STDMETHOD(get_line)(LONG* line) = 0;
    STDMETHOD(get_linepos)(LONG* linePosition) = 0;
    STDMETHOD(get_filepos)(LONG* filePosition) = 0;
};

struct IXMLDOMDocument : IXMLDOMNode {
    STDMETHOD(get_documentElement)(IXMLDOMElement** element) = 0;
    STDMETHOD(createElement)(BSTR tagName, IXMLDOMElement** element) = 0;
    STDMETHOD(createTextNode)(BSTR data, IXMLDOMText** text) = 0;
    STDMETHOD(get_parseError)(IXMLDOMParseError** errorObj) = 0;
    STDMETHOD(put_async)(VARIANT_BOOL isAsync) = 0;
    STDMETHOD(put_validateOnParse)(VARIANT_BOOL isValidating) = 0;
    STDMETHOD(put_resolveExternals)(VARIANT_BOOL isResolving) = 0;
    STDMETHOD(put_preserveWhiteSpace)(VARIANT_BOOL isPreserving) = 0;
    // From an IStream (VT_UNKNOWN); *isSuccessful VARIANT_FALSE with S_FALSE when the text is
    // not well formed, or not valid when validating; the details are in get_parseError.
    STDMETHOD(load)(VARIANT xmlSource, VARIANT_BOOL* isSuccessful) = 0;
    STDMETHOD(loadXML)(BSTR bstrXML, VARIANT_BOOL* isSuccessful) = 0;
    // To an IStream (VT_UNKNOWN): the declaration and the document, lines ending in CR LF.
    STDMETHOD(save)(VARIANT destination) = 0;
};

struct IXMLDOMDocument2 : IXMLDOMDocument {
    STDMETHOD(validate)(IXMLDOMParseError** errorObj) = 0;
    STDMETHOD(setProperty)(BSTR name, VARIANT value) = 0;
    STDMETHOD(getProperty)(BSTR name, VARIANT* value) = 0;
};

DEFINE_GUID(IID_IXMLDOMNode, 0x2933BF80, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
DEFINE_GUID(IID_IXMLDOMDocument, 0x2933BF81, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
DEFINE_GUID(IID_IXMLDOMNodeList, 0x2933BF82, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
DEFINE_GUID(IID_IXMLDOMNamedNodeMap, 0x2933BF83, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
DEFINE_GUID(IID_IXMLDOMCharacterData, 0x2933BF84, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
DEFINE_GUID(IID_IXMLDOMElement, 0x2933BF86, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
DEFINE_GUID(IID_IXMLDOMText, 0x2933BF87, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
DEFINE_GUID(IID_IXMLDOMDocument2, 0x2933BF95, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
DEFINE_GUID(IID_IXMLDOMParseError, 0x3EFAA426, 0x272F, 0x11D2, 0x83, 0x6F, 0x00, 0x00, 0xF8, 0x7A, 0x77, 0x82);
