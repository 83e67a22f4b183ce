// The DOM wrappers over the platform's XML DOM objects.
#include "MicrosoftDom.h"

#include <comdef.h>

#include "XmlCharacters.h"
#include "ZantoException.h"
#include "ZantoUtilities.h"

namespace {

// The document class the installer creates: the platform's XML DOM document.
const CLSID kDomDocumentClass = {0xF6D90F11, 0x9C73, 0x11D3, {0xB3, 0x2E, 0x00, 0xC0, 0x4F, 0x99, 0x0B, 0xB4}};

void check(HRESULT hr) {
    if (FAILED(hr)) _com_issue_error(hr);
}

// The parse code of a node the wrapper does not make: written, it would make a file that no
// reader, the wrapper's own parser included, takes back.
const short kNodeCreationRefused = 6;

[[noreturn]] void refuse(const char* function, const CXString& why) {
    ZantoThrow<ZpifParseException>("ZpifParseException", why, __FILE__, __LINE__, function, kNodeCreationRefused);
}

void requireName(const CXString& name, const char* function) {
    if (!XmlCharacters::IsName(name))
        refuse(function, ZantoUtilities::formatString(WTEXT("\"%s\" is not an XML name"), static_cast<const WCHAR*>(name)));
}

void requireText(const CXString& text, const char* function) {
    const int at = XmlCharacters::FirstForbidden(text);
    if (at >= 0)
        refuse(function, ZantoUtilities::formatString(WTEXT("U+%04X at %d is not a character XML 1.0 allows"),
                                                      unsigned(static_cast<unsigned short>(text[at])), at));
}

// A BSTR owned for the length of a call.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(const CXString& text) : m_b(SysAllocStringLen(text, UINT(text.GetLength()))) {
        if (m_b == nullptr) _com_issue_error(E_OUTOFMEMORY);
    }
    ~Bstr() { SysFreeString(m_b); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR get() const { return m_b; }
    BSTR* out() { return &m_b; }
    CXString text() const { return CXString(m_b, int(SysStringLen(m_b))); }

private:
    BSTR m_b = nullptr;
};

// A VARIANT cleared when it goes.
class Variant {
public:
    Variant() { VariantInit(&v); }
    ~Variant() { (void)VariantClear(&v); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    VARIANT v;
};

CXString textOf(const VARIANT& value) {
    if (value.vt == VT_NULL || value.vt == VT_EMPTY) return CXString();
    Variant text;
    VARIANT source = value;  // a shallow view: some headers take the source as not const
    check(VariantChangeType(&text.v, &source, 0, VT_BSTR));
    return CXString(text.v.bstrVal, int(SysStringLen(text.v.bstrVal)));
}

LONG longOf(IXMLDOMParseError* e, HRESULT (STDMETHODCALLTYPE IXMLDOMParseError::*get)(LONG*)) {
    LONG value = 0;
    check((e->*get)(&value));
    return value;
}

CXString textOf(IXMLDOMParseError* e, HRESULT (STDMETHODCALLTYPE IXMLDOMParseError::*get)(BSTR*)) {
    Bstr value;
    check((e->*get)(value.out()));
    return value.text();
}

}  // namespace

// --- node ---

MicrosoftDomNode::MicrosoftDomNode(ComRef<IXMLDOMNode> node) : m_node(std::move(node)) {}
MicrosoftDomNode::~MicrosoftDomNode() = default;

IXMLDOMNode* MicrosoftDomNode::reach() const {
    if (!m_node) _com_issue_error(E_POINTER);
    return m_node.get();
}

DOMNodeType MicrosoftDomNode::type() const {
    DOMNodeType t = NODE_INVALID;
    check(reach()->get_nodeType(&t));
    return t;
}

unsigned MicrosoftDomNode::getNumChildNodes() const {
    ComRef<IXMLDOMNodeList> children;
    check(reach()->get_childNodes(children.out()));
    if (!children) return 0;
    LONG length = 0;
    check(children->get_length(&length));
    return unsigned(length);
}

CXString MicrosoftDomNode::getNodeName() const {
    Bstr name;
    check(reach()->get_nodeName(name.out()));
    return name.text();
}

CXString MicrosoftDomNode::getNodeValue() const {
    Variant value;
    check(reach()->get_nodeValue(&value.v));
    return textOf(value.v);
}

std::unique_ptr<XmlDomNode> MicrosoftDomNode::getFirstChild() const {
    ComRef<IXMLDOMNode> child;
    check(reach()->get_firstChild(child.out()));
    return std::make_unique<MicrosoftDomNode>(child);
}

std::unique_ptr<XmlDomNode> MicrosoftDomNode::getNextSibling() const {
    ComRef<IXMLDOMNode> sibling;
    check(reach()->get_nextSibling(sibling.out()));
    return std::make_unique<MicrosoftDomNode>(sibling);
}

std::unique_ptr<XmlDomNamedNodeMap> MicrosoftDomNode::getAttributes() const {
    ComRef<IXMLDOMNamedNodeMap> map;
    check(reach()->get_attributes(map.out()));
    return std::make_unique<MicrosoftDomNamedNodeMap>(map);
}

bool MicrosoftDomNode::isElementNode() const { return type() == NODE_ELEMENT; }
bool MicrosoftDomNode::isTextNode() const { return type() == NODE_TEXT; }
MicrosoftDomNode::operator bool() const { return bool(m_node); }
CXString MicrosoftDomNode::getDomNodeTypeDebugDisplayString() const { return CXString(); }

std::unique_ptr<XmlDomNode> MicrosoftDomNode::appendChild(XmlDomNode& child) {
    auto* other = dynamic_cast<MicrosoftDomNode*>(&child);
    if (other == nullptr) return getNullNode();
    ComRef<IXMLDOMNode> appended;
    check(reach()->appendChild(other->reach(), appended.out()));
    return std::make_unique<MicrosoftDomNode>(appended);
}

std::unique_ptr<XmlDomNode> MicrosoftDomNode::removeChild(XmlDomNode& child) {
    auto* other = dynamic_cast<MicrosoftDomNode*>(&child);
    if (other == nullptr) return getNullNode();
    ComRef<IXMLDOMNode> removed;
    check(reach()->removeChild(other->reach(), removed.out()));
    return std::make_unique<MicrosoftDomNode>(removed);
}

const ComRef<IXMLDOMNode>& MicrosoftDomNode::getNativeObject() const { return m_node; }

std::unique_ptr<XmlDomNode> MicrosoftDomNode::getNullNode() const { return std::make_unique<MicrosoftDomNode>(); }

// --- attribute map ---

MicrosoftDomNamedNodeMap::MicrosoftDomNamedNodeMap(ComRef<IXMLDOMNamedNodeMap> map) : m_map(std::move(map)) {}
MicrosoftDomNamedNodeMap::~MicrosoftDomNamedNodeMap() = default;

std::unique_ptr<XmlDomNode> MicrosoftDomNamedNodeMap::getNamedItem(const CXString& name) const {
    if (!m_map) _com_issue_error(E_POINTER);
    const Bstr b(name);
    ComRef<IXMLDOMNode> item;
    check(m_map->getNamedItem(b.get(), item.out()));
    return std::make_unique<MicrosoftDomNode>(item);
}

MicrosoftDomNamedNodeMap::operator bool() const {
    if (!m_map) return false;
    LONG length = 0;
    return SUCCEEDED(m_map->get_length(&length)) && length > 0;
}

// --- text ---

MicrosoftDomText::MicrosoftDomText(ComRef<IXMLDOMText> text) : m_text(std::move(text)) {}
MicrosoftDomText::~MicrosoftDomText() = default;
const ComRef<IXMLDOMText>& MicrosoftDomText::getNativeObject() const { return m_text; }

// --- element ---

MicrosoftDomElement::MicrosoftDomElement(ComRef<IXMLDOMElement> element) : m_element(std::move(element)) {}
MicrosoftDomElement::~MicrosoftDomElement() = default;

IXMLDOMElement* MicrosoftDomElement::reach() const {
    if (!m_element) _com_issue_error(E_POINTER);
    return m_element.get();
}

MicrosoftDomElement::operator bool() const { return bool(m_element); }

std::unique_ptr<XmlDomNode> MicrosoftDomElement::getAsDomNode() const {
    return std::make_unique<MicrosoftDomNode>(m_element.as<IXMLDOMNode>(IID_IXMLDOMNode));
}

void MicrosoftDomElement::setAttribute(const CXString& name, const CXString& value) {
    requireName(name, "MicrosoftDomElement::setAttribute");
    requireText(value, "MicrosoftDomElement::setAttribute");
    const Bstr n(name);
    Variant v;
    v.v.vt = VT_BSTR;
    v.v.bstrVal = SysAllocStringLen(value, UINT(value.GetLength()));
    if (v.v.bstrVal == nullptr) _com_issue_error(E_OUTOFMEMORY);
    check(reach()->setAttribute(n.get(), v.v));
}

void MicrosoftDomElement::appendChild(XmlDomText& text) {
    auto* other = dynamic_cast<MicrosoftDomText*>(&text);
    if (other == nullptr || !other->getNativeObject()) return;
    ComRef<IXMLDOMNode> appended;
    check(reach()->appendChild(other->getNativeObject().get(), appended.out()));
}

std::unique_ptr<XmlDomElement> MicrosoftDomElement::appendChild(XmlDomElement& child) {
    auto* other = dynamic_cast<MicrosoftDomElement*>(&child);
    if (other == nullptr) return std::make_unique<MicrosoftDomElement>();
    ComRef<IXMLDOMNode> appended;
    check(reach()->appendChild(other->reach(), appended.out()));
    return std::make_unique<MicrosoftDomElement>(appended.as<IXMLDOMElement>(IID_IXMLDOMElement));
}

// --- document ---

MicrosoftDomDocument::MicrosoftDomDocument() {
    ComRef<IUnknown> object;
    check(CoCreateInstance(kDomDocumentClass, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(object.out())));
    const HRESULT hr = object->QueryInterface(IID_IXMLDOMDocument2, reinterpret_cast<void**>(m_document.out()));
    if (FAILED(hr) && hr != E_NOINTERFACE) _com_issue_error(hr);
}

MicrosoftDomDocument::MicrosoftDomDocument(const MicrosoftDomDocument& other)
    : XmlDomDocument(other), m_document(other.m_document) {}
MicrosoftDomDocument::~MicrosoftDomDocument() = default;

IXMLDOMDocument2* MicrosoftDomDocument::reach() const {
    if (!m_document) _com_issue_error(E_POINTER);
    return m_document.get();
}

std::unique_ptr<XmlDomElement> MicrosoftDomDocument::getDocumentElement() const {
    ComRef<IXMLDOMElement> root;
    check(reach()->get_documentElement(root.out()));
    return std::make_unique<MicrosoftDomElement>(root);
}

std::unique_ptr<XmlDomElement> MicrosoftDomDocument::createElement(const CXString& name) {
    requireName(name, "MicrosoftDomDocument::createElement");
    const Bstr n(name);
    ComRef<IXMLDOMElement> element;
    check(reach()->createElement(n.get(), element.out()));
    return std::make_unique<MicrosoftDomElement>(element);
}

std::unique_ptr<XmlDomText> MicrosoftDomDocument::createTextNode(const CXString& text) {
    requireText(text, "MicrosoftDomDocument::createTextNode");
    const Bstr t(text);
    ComRef<IXMLDOMText> node;
    check(reach()->createTextNode(t.get(), node.out()));
    return std::make_unique<MicrosoftDomText>(node);
}

void MicrosoftDomDocument::setValidateOnParse(bool validate) {
    check(reach()->put_async(VARIANT_FALSE));
    check(reach()->put_resolveExternals(validate ? VARIANT_TRUE : VARIANT_FALSE));
    check(reach()->put_validateOnParse(validate ? VARIANT_TRUE : VARIANT_FALSE));
}

void MicrosoftDomDocument::setSourceFolder(const CXString& folder) {
    const Bstr name(CXString(WTEXT("BaseFolder")));
    Variant value;
    value.v.vt = VT_BSTR;
    value.v.bstrVal = SysAllocStringLen(folder, UINT(folder.GetLength()));
    // A document without the property resolves against the process's folder instead.
    (void)reach()->setProperty(name.get(), value.v);
}

short MicrosoftDomDocument::load(IStream* stream) {
    Variant source;
    source.v.vt = VT_UNKNOWN;
    source.v.punkVal = stream;
    stream->AddRef();
    VARIANT_BOOL loaded = VARIANT_FALSE;
    check(reach()->load(source.v, &loaded));
    return loaded;
}

HRESULT MicrosoftDomDocument::save(IStream* stream) {
    Variant target;
    target.v.vt = VT_UNKNOWN;
    target.v.punkVal = stream;
    stream->AddRef();
    const HRESULT hr = reach()->save(target.v);
    check(hr);
    return hr;
}

ComRef<IXMLDOMParseError> MicrosoftDomDocument::getParseError() const {
    ComRef<IXMLDOMParseError> error;
    check(reach()->get_parseError(error.out()));
    return error;
}

bool MicrosoftDomDocument::validate(ComRef<IXMLDOMParseError>& parseErrorOut) {
    check(reach()->validate(parseErrorOut.out()));
    return parseErrorOut && longOf(parseErrorOut.get(), &IXMLDOMParseError::get_errorCode) == 0;
}

CXString MicrosoftDomDocument::formatParseErrorDisplayString(IXMLDOMParseError* e) {
    const LONG code = longOf(e, &IXMLDOMParseError::get_errorCode);
    if (code == 0) return CXString(WTEXT("No MSXML Parse Error reported (error code = 0)"));
    const CXString url = textOf(e, &IXMLDOMParseError::get_url);
    const CXString source = textOf(e, &IXMLDOMParseError::get_srcText);
    const CXString reason = textOf(e, &IXMLDOMParseError::get_reason);
    return ZantoUtilities::formatString(
        "MSXML Parse Error in '%s' on line %ld and column %ld (%ld from start of file)\r\n\t%s\r\n"
        "Error Code %ld/0x%lx: Reason=%s",
        static_cast<const WCHAR*>(url), longOf(e, &IXMLDOMParseError::get_line),
        longOf(e, &IXMLDOMParseError::get_linepos), longOf(e, &IXMLDOMParseError::get_filepos),
        static_cast<const WCHAR*>(source), code, code, static_cast<const WCHAR*>(reason));
}
