// The XML DOM document class over libxml2, served in-process (DllGetClassObject).
//
// A document's libxml2 tree lives in a shared Tree that every node object of it holds, so nodes
// outlive their document object; a load gives the document a new Tree. Nodes removed from the
// tree or created but never attached stay owned by their Tree until it goes.
//
// Loading never reaches the network or a file outside the folder the caller names with the
// "BaseFolder" property, and reaches that folder only for a validating load (the DTD and the
// external entities it names): a non-validating load keeps to the bytes it was given. Entity
// expansion stays within libxml2's own limits.
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlerror.h>

#include <msxml2.h>
#include <win/plat.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Text = std::u16string;

// --- text ---

std::string toUtf8(const char16_t* s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string toUtf8(BSTR s) { return toUtf8(s, SysStringLen(s)); }

// libxml2 hands out well-formed UTF-8 only.
Text fromUtf8(const xmlChar* s) {
    Text out;
    if (s == nullptr) return out;
    for (const unsigned char* p = s; *p != 0;) {
        uint32_t c = *p++;
        int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (more) c &= 0x3F >> more;
        for (; more > 0 && *p != 0; --more) c = (c << 6) | (*p++ & 0x3F);
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(char16_t(0xD800 + (c >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(char16_t(c));
        }
    }
    return out;
}

// Whether every character of the text is one XML 1.0 allows (tab, line feed, carriage return and
// the rest from U+0020 on, without lone surrogates, U+FFFE and U+FFFF): a document holding
// another could be written but never read again, by libxml2 or anyone.
bool isXmlText(const char16_t* s, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00) {
            if (i + 1 >= n || s[i + 1] < 0xDC00 || s[i + 1] >= 0xE000) return false;
            ++i;
        } else if ((c < 0x20 && c != 0x9 && c != 0xA && c != 0xD) || (c >= 0xDC00 && c < 0xE000) || c >= 0xFFFE) {
            return false;
        }
    }
    return true;
}
bool isXmlText(BSTR s) { return isXmlText(s, SysStringLen(s)); }

// An element's or attribute's name as XML 1.0 allows it.
bool isXmlName(BSTR s) {
    if (SysStringLen(s) == 0 || !isXmlText(s)) return false;
    const std::string name = toUtf8(s);
    return name.size() == std::strlen(name.c_str()) &&
           xmlValidateName(reinterpret_cast<const xmlChar*>(name.c_str()), 0) == 0;
}

HRESULT putText(const Text& text, BSTR* out) {
    if (out == nullptr) return E_POINTER;
    *out = SysAllocStringLen(text.data(), UINT(text.size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// --- the loader's fence ---

// What the external loader may open on this thread during a load: nothing, or files in one folder.
// A load that reads external references (a validating one) and meets one the fence keeps out
// fails: an entity read as nothing would hand the reader empty values and no reason.
struct Fence {
    bool open = false;
    bool external = false;
    std::filesystem::path folder;
    std::string refused;  // the first reference kept out during an external load
};
thread_local Fence t_fence;

xmlExternalEntityLoader g_defaultLoader = nullptr;

xmlParserInputPtr refuse(const char* url) {
    if (t_fence.external && t_fence.refused.empty()) t_fence.refused = url != nullptr && *url ? url : "(unnamed)";
    return nullptr;
}

xmlParserInputPtr fencedLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt) {
    if (url == nullptr || !t_fence.open) return refuse(url);
    std::string path = url;
    if (path.rfind("file://", 0) == 0) path = path.substr(7);
    if (path.find("://") != std::string::npos) return refuse(url);  // no network, no other scheme
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::weakly_canonical(path, ec);
    if (ec) return refuse(url);
    const std::string folder = t_fence.folder.string() + "/";
    if (real.string().rfind(folder, 0) != 0) return refuse(url);
    return g_defaultLoader(real.c_str(), id, ctxt);
}

// --- the first error of a load ---

// libxml2 goes on after an error and reports what follows from it; a document's parse error is
// the first.
thread_local xmlError t_firstError;
thread_local bool t_haveError = false;

void recordError(void*, xmlErrorPtr error) {
    if (t_haveError || error == nullptr || error->level == XML_ERR_WARNING) return;
    if (xmlCopyError(error, &t_firstError) == 0) t_haveError = true;
}

void forgetError() {
    if (t_haveError) xmlResetError(&t_firstError);
    t_haveError = false;
}

// --- the tree ---

struct Tree {
    std::atomic<long> refs{1};
    xmlDocPtr doc;
    std::vector<xmlNodePtr> loose;  // nodes created or removed here that may have no parent

    explicit Tree(xmlDocPtr d) : doc(d) {}
    void addRef() { ++refs; }
    void release() {
        if (--refs > 0) return;
        // Roots first: a loose node inside another loose node goes with it.
        std::vector<xmlNodePtr> roots;
        for (xmlNodePtr n : loose)
            if (n->parent == nullptr && n->type != XML_DOCUMENT_NODE) roots.push_back(n);
        for (xmlNodePtr n : roots) xmlFreeNode(n);
        xmlFreeDoc(doc);
        delete this;
    }
};

class NodeAccess {
public:
    virtual ~NodeAccess() = default;
    virtual xmlNodePtr xml() const = 0;
    virtual Tree* tree() const = 0;
};

HRESULT wrap(Tree* tree, xmlNodePtr node, REFIID riid, void** out);

DOMNodeType typeOf(xmlNodePtr n) {
    switch (n->type) {
        case XML_ELEMENT_NODE: return NODE_ELEMENT;
        case XML_ATTRIBUTE_NODE: return NODE_ATTRIBUTE;
        case XML_TEXT_NODE: return NODE_TEXT;
        case XML_CDATA_SECTION_NODE: return NODE_CDATA_SECTION;
        case XML_ENTITY_REF_NODE: return NODE_ENTITY_REFERENCE;
        case XML_ENTITY_NODE: return NODE_ENTITY;
        case XML_PI_NODE: return NODE_PROCESSING_INSTRUCTION;
        case XML_COMMENT_NODE: return NODE_COMMENT;
        case XML_DOCUMENT_NODE: return NODE_DOCUMENT;
        case XML_DTD_NODE:
        case XML_DOCUMENT_TYPE_NODE: return NODE_DOCUMENT_TYPE;
        case XML_DOCUMENT_FRAG_NODE: return NODE_DOCUMENT_FRAGMENT;
        case XML_NOTATION_NODE: return NODE_NOTATION;
        default: return NODE_INVALID;
    }
}

Text nameOf(xmlNodePtr n) {
    switch (n->type) {
        case XML_TEXT_NODE: return u"#text";
        case XML_CDATA_SECTION_NODE: return u"#cdata-section";
        case XML_COMMENT_NODE: return u"#comment";
        case XML_DOCUMENT_NODE: return u"#document";
        case XML_DOCUMENT_FRAG_NODE: return u"#document-fragment";
        default: break;
    }
    Text name;
    if ((n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE) && n->ns != nullptr && n->ns->prefix != nullptr)
        name = fromUtf8(n->ns->prefix) + u":";
    return name + fromUtf8(n->name);
}

bool hasValue(xmlNodePtr n) {
    switch (n->type) {
        case XML_ATTRIBUTE_NODE:
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE: return true;
        default: return false;
    }
}

Text contentOf(xmlNodePtr n) {
    xmlChar* c = xmlNodeGetContent(n);
    Text t = fromUtf8(c);
    xmlFree(c);
    return t;
}

template <class Interface>
class NodeObject : public Interface, public NodeAccess {
public:
    NodeObject(Tree* tree, xmlNodePtr node) : m_tree(tree), m_node(node) { m_tree->addRef(); }
    ~NodeObject() override { m_tree->release(); }

    xmlNodePtr xml() const override { return m_node; }
    Tree* tree() const override { return m_tree; }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (ppv == nullptr) return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown || riid == IID_IXMLDOMNode || riid == Interface::kIid()) {
            *ppv = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        return wrap(m_tree, m_node, riid, ppv);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

    STDMETHODIMP get_nodeName(BSTR* name) override { return putText(nameOf(m_node), name); }
    STDMETHODIMP get_nodeValue(VARIANT* value) override {
        if (value == nullptr) return E_POINTER;
        VariantInit(value);
        if (!hasValue(m_node)) {
            value->vt = VT_NULL;
            return S_FALSE;
        }
        value->vt = VT_BSTR;
        return putText(contentOf(m_node), &value->bstrVal);
    }
    STDMETHODIMP get_nodeType(DOMNodeType* type) override {
        if (type == nullptr) return E_POINTER;
        *type = typeOf(m_node);
        return S_OK;
    }
    STDMETHODIMP get_parentNode(IXMLDOMNode** parent) override {
        return related(m_node->type == XML_ATTRIBUTE_NODE ? nullptr : m_node->parent, parent);
    }
    STDMETHODIMP get_childNodes(IXMLDOMNodeList** children) override;
    STDMETHODIMP get_firstChild(IXMLDOMNode** child) override { return related(firstOf(m_node), child); }
    STDMETHODIMP get_lastChild(IXMLDOMNode** child) override {
        return related(m_node->type == XML_ATTRIBUTE_NODE ? nullptr : m_node->last, child);
    }
    STDMETHODIMP get_previousSibling(IXMLDOMNode** sibling) override { return related(m_node->prev, sibling); }
    STDMETHODIMP get_nextSibling(IXMLDOMNode** sibling) override { return related(m_node->next, sibling); }
    STDMETHODIMP get_attributes(IXMLDOMNamedNodeMap** attributes) override;
    STDMETHODIMP appendChild(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) override {
        if (outNewChild != nullptr) *outNewChild = nullptr;
        auto* child = dynamic_cast<NodeAccess*>(newChild);
        if (child == nullptr || child->tree() != m_tree || child->xml()->type == XML_ATTRIBUTE_NODE ||
            child->xml()->type == XML_DOCUMENT_NODE)
            return E_INVALIDARG;
        xmlNodePtr c = child->xml();
        for (xmlNodePtr up = m_node; up != nullptr; up = up->parent)
            if (up == c) return E_INVALIDARG;  // a node cannot hold itself
        xmlUnlinkNode(c);
        // Linked by hand: xmlAddChild merges adjacent texts and frees the one added.
        c->parent = m_node;
        c->prev = m_node->last;
        c->next = nullptr;
        if (m_node->last != nullptr)
            m_node->last->next = c;
        else
            m_node->children = c;
        m_node->last = c;
        return outNewChild != nullptr ? wrap(m_tree, c, IID_IXMLDOMNode, reinterpret_cast<void**>(outNewChild)) : S_OK;
    }
    STDMETHODIMP removeChild(IXMLDOMNode* childNode, IXMLDOMNode** oldChild) override {
        if (oldChild != nullptr) *oldChild = nullptr;
        auto* child = dynamic_cast<NodeAccess*>(childNode);
        if (child == nullptr || child->tree() != m_tree || child->xml()->parent != m_node ||
            child->xml()->type == XML_ATTRIBUTE_NODE)
            return E_INVALIDARG;
        xmlUnlinkNode(child->xml());
        m_tree->loose.push_back(child->xml());
        return oldChild != nullptr ? wrap(m_tree, child->xml(), IID_IXMLDOMNode, reinterpret_cast<void**>(oldChild))
                                   : S_OK;
    }
    STDMETHODIMP hasChildNodes(VARIANT_BOOL* hasChild) override {
        if (hasChild == nullptr) return E_POINTER;
        *hasChild = firstOf(m_node) != nullptr ? VARIANT_TRUE : VARIANT_FALSE;
        return *hasChild ? S_OK : S_FALSE;
    }
    STDMETHODIMP get_ownerDocument(IXMLDOMDocument** document) override;
    STDMETHODIMP get_text(BSTR* text) override { return putText(contentOf(m_node), text); }
    STDMETHODIMP get_xml(BSTR* xml) override {
        xmlBufferPtr buffer = xmlBufferCreate();
        if (buffer == nullptr) return E_OUTOFMEMORY;
        (void)xmlNodeDump(buffer, m_tree->doc, m_node, 0, 0);
        const Text t = fromUtf8(xmlBufferContent(buffer));
        xmlBufferFree(buffer);
        return putText(t, xml);
    }

protected:
    static xmlNodePtr firstOf(xmlNodePtr n) {
        if (n->type == XML_ATTRIBUTE_NODE) return reinterpret_cast<xmlAttrPtr>(n)->children;
        return n->children;
    }
    HRESULT related(xmlNodePtr n, IXMLDOMNode** out) {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (n == nullptr) return S_FALSE;
        return wrap(m_tree, n, IID_IXMLDOMNode, reinterpret_cast<void**>(out));
    }

    std::atomic<ULONG> m_refs{1};
    Tree* m_tree;
    xmlNodePtr m_node;
};

// Each interface's own id, for the template above.
struct PlainNodeInterface : IXMLDOMNode {
    static const IID& kIid() { return IID_IXMLDOMNode; }
};
struct ElementInterface : IXMLDOMElement {
    static const IID& kIid() { return IID_IXMLDOMElement; }
};
struct TextInterface : IXMLDOMText {
    static const IID& kIid() { return IID_IXMLDOMText; }
};
struct DocumentInterface : IXMLDOMDocument2 {
    static const IID& kIid() { return IID_IXMLDOMDocument2; }
};

class PlainNode final : public NodeObject<PlainNodeInterface> {
public:
    using NodeObject::NodeObject;
};

class TextNode final : public NodeObject<TextInterface> {
public:
    using NodeObject::NodeObject;
    STDMETHODIMP get_data(BSTR* data) override { return putText(contentOf(m_node), data); }
};

class ElementNode final : public NodeObject<ElementInterface> {
public:
    using NodeObject::NodeObject;
    STDMETHODIMP get_tagName(BSTR* name) override { return putText(nameOf(m_node), name); }
    STDMETHODIMP getAttribute(BSTR name, VARIANT* value) override {
        if (value == nullptr) return E_POINTER;
        VariantInit(value);
        xmlChar* v = xmlGetProp(m_node, reinterpret_cast<const xmlChar*>(toUtf8(name).c_str()));
        if (v == nullptr) {
            value->vt = VT_NULL;
            return S_FALSE;
        }
        value->vt = VT_BSTR;
        const HRESULT hr = putText(fromUtf8(v), &value->bstrVal);
        xmlFree(v);
        return hr;
    }
    STDMETHODIMP setAttribute(BSTR name, VARIANT value) override {
        if (!isXmlName(name)) return E_INVALIDARG;
        VARIANT text;
        VariantInit(&text);
        HRESULT hr = VariantChangeType(&text, &value, 0, VT_BSTR);
        if (FAILED(hr)) return hr;
        const bool allowed = isXmlText(text.bstrVal);
        const std::string v = toUtf8(text.bstrVal);
        (void)VariantClear(&text);
        if (!allowed) return E_INVALIDARG;
        if (xmlSetProp(m_node, reinterpret_cast<const xmlChar*>(toUtf8(name).c_str()),
                       reinterpret_cast<const xmlChar*>(v.c_str())) == nullptr)
            return E_OUTOFMEMORY;
        return S_OK;
    }
};

// The IUnknown of an object that answers one interface besides IUnknown: one reference count,
// the last Release deleting it.
template <class Interface>
class SingleInterface : public Interface {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (ppv == nullptr) return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != m_iid) return E_NOINTERFACE;
        *ppv = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

protected:
    explicit SingleInterface(const IID& iid) : m_iid(iid) {}
    virtual ~SingleInterface() = default;

private:
    std::atomic<ULONG> m_refs{1};
    const IID& m_iid;
};

class NodeList final : public SingleInterface<IXMLDOMNodeList> {
public:
    NodeList(Tree* tree, std::vector<xmlNodePtr> nodes)
        : SingleInterface(IID_IXMLDOMNodeList), m_tree(tree), m_nodes(std::move(nodes)) {
        tree->addRef();
    }
    STDMETHODIMP get_item(LONG index, IXMLDOMNode** item) override {
        if (item == nullptr) return E_POINTER;
        *item = nullptr;
        if (index < 0 || size_t(index) >= m_nodes.size()) return S_FALSE;
        return wrap(m_tree, m_nodes[size_t(index)], IID_IXMLDOMNode, reinterpret_cast<void**>(item));
    }
    STDMETHODIMP get_length(LONG* length) override {
        if (length == nullptr) return E_POINTER;
        *length = LONG(m_nodes.size());
        return S_OK;
    }

private:
    ~NodeList() override { m_tree->release(); }
    Tree* m_tree;
    std::vector<xmlNodePtr> m_nodes;
};

class AttributeMap final : public SingleInterface<IXMLDOMNamedNodeMap> {
public:
    AttributeMap(Tree* tree, xmlNodePtr element)
        : SingleInterface(IID_IXMLDOMNamedNodeMap), m_tree(tree), m_element(element) {
        tree->addRef();
    }
    STDMETHODIMP getNamedItem(BSTR name, IXMLDOMNode** item) override {
        if (item == nullptr) return E_POINTER;
        *item = nullptr;
        for (xmlAttrPtr a = m_element->properties; a != nullptr; a = a->next)
            if (nameOf(reinterpret_cast<xmlNodePtr>(a)) == Text(name, SysStringLen(name)))
                return wrap(m_tree, reinterpret_cast<xmlNodePtr>(a), IID_IXMLDOMNode, reinterpret_cast<void**>(item));
        return S_FALSE;
    }
    STDMETHODIMP get_item(LONG index, IXMLDOMNode** item) override {
        if (item == nullptr) return E_POINTER;
        *item = nullptr;
        LONG i = 0;
        for (xmlAttrPtr a = m_element->properties; a != nullptr; a = a->next, ++i)
            if (i == index)
                return wrap(m_tree, reinterpret_cast<xmlNodePtr>(a), IID_IXMLDOMNode, reinterpret_cast<void**>(item));
        return S_FALSE;
    }
    STDMETHODIMP get_length(LONG* length) override {
        if (length == nullptr) return E_POINTER;
        *length = 0;
        for (xmlAttrPtr a = m_element->properties; a != nullptr; a = a->next) ++*length;
        return S_OK;
    }

private:
    ~AttributeMap() override { m_tree->release(); }
    Tree* m_tree;
    xmlNodePtr m_element;
};

template <class Interface>
STDMETHODIMP NodeObject<Interface>::get_childNodes(IXMLDOMNodeList** children) {
    if (children == nullptr) return E_POINTER;
    std::vector<xmlNodePtr> nodes;
    for (xmlNodePtr c = firstOf(m_node); c != nullptr; c = c->next) nodes.push_back(c);
    *children = new NodeList(m_tree, std::move(nodes));
    return S_OK;
}

template <class Interface>
STDMETHODIMP NodeObject<Interface>::get_attributes(IXMLDOMNamedNodeMap** attributes) {
    if (attributes == nullptr) return E_POINTER;
    *attributes = nullptr;
    if (m_node->type != XML_ELEMENT_NODE) return S_FALSE;
    *attributes = new AttributeMap(m_tree, m_node);
    return S_OK;
}

// --- parse errors ---

class ParseError final : public SingleInterface<IXMLDOMParseError> {
public:
    LONG code = 0, line = 0, linepos = 0, filepos = 0;
    Text url, reason, srcText;

    ParseError() : SingleInterface(IID_IXMLDOMParseError) {}
    STDMETHODIMP get_errorCode(LONG* v) override { return put(code, v); }
    STDMETHODIMP get_url(BSTR* v) override { return putText(url, v); }
    STDMETHODIMP get_reason(BSTR* v) override { return putText(reason, v); }
    STDMETHODIMP get_srcText(BSTR* v) override { return putText(srcText, v); }
    STDMETHODIMP get_line(LONG* v) override { return put(line, v); }
    STDMETHODIMP get_linepos(LONG* v) override { return put(linepos, v); }
    STDMETHODIMP get_filepos(LONG* v) override { return put(filepos, v); }

private:
    ~ParseError() override = default;
    static HRESULT put(LONG value, LONG* out) {
        if (out == nullptr) return E_POINTER;
        *out = value;
        return S_OK;
    }
};

// Parse errors carry an HRESULT-form code of the XML facility: never 0, stable per libxml2 error.
LONG errorCodeFor(int libxmlCode) { return LONG(0xC00CE000u | (unsigned(libxmlCode) & 0xFFF)); }

// Fills a parse error from libxml2's, with the source line it points into.
void describe(ParseError& e, const xmlError* error, const std::string& bytes, const Text& url) {
    e.code = errorCodeFor(error != nullptr && error->code != 0 ? error->code : 1);
    e.url = url;
    if (error == nullptr) {
        e.reason = u"The document could not be read.\r\n";
        return;
    }
    Text reason = fromUtf8(reinterpret_cast<const xmlChar*>(error->message != nullptr ? error->message : ""));
    while (!reason.empty() && (reason.back() == u'\n' || reason.back() == u'\r')) reason.pop_back();
    e.reason = reason + u"\r\n";
    e.line = error->line;
    e.linepos = error->int2;
    size_t start = 0;
    for (int l = 1; l < error->line && start < bytes.size(); ++l) {
        const size_t nl = bytes.find('\n', start);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    e.srcText = fromUtf8(reinterpret_cast<const xmlChar*>(line.c_str()));
    e.filepos = LONG(start + size_t(error->int2 > 0 ? error->int2 - 1 : 0));
}

// The parse error of a load that met a reference the fence keeps out.
void describeRefusal(ParseError& e, const std::string& reference, const Text& url) {
    e.code = errorCodeFor(XML_IO_LOAD_ERROR);
    e.url = url;
    e.reason = u"The external reference \"" + fromUtf8(reinterpret_cast<const xmlChar*>(reference.c_str())) +
               u"\" lies outside the folder of the document and is not read.\r\n";
}

// White space between elements is not kept, as a document does by default.
void dropBlankTexts(xmlNodePtr n) {
    for (xmlNodePtr c = n->children; c != nullptr;) {
        xmlNodePtr next = c->next;
        if (c->type == XML_TEXT_NODE && xmlIsBlankNode(c)) {
            xmlUnlinkNode(c);
            xmlFreeNode(c);
        } else if (c->type == XML_ELEMENT_NODE) {
            dropBlankTexts(c);
        }
        c = next;
    }
}

// --- the document ---

class Document final : public NodeObject<DocumentInterface> {
public:
    Document(Tree* tree) : NodeObject(tree, reinterpret_cast<xmlNodePtr>(tree->doc)) {
        m_error = new ParseError;
        tree->release();  // the base took its own reference
    }
    ~Document() override { m_error->Release(); }

    STDMETHODIMP get_documentElement(IXMLDOMElement** element) override {
        if (element == nullptr) return E_POINTER;
        *element = nullptr;
        xmlNodePtr root = xmlDocGetRootElement(m_tree->doc);
        if (root == nullptr) return S_FALSE;
        return wrap(m_tree, root, IID_IXMLDOMElement, reinterpret_cast<void**>(element));
    }
    STDMETHODIMP createElement(BSTR tagName, IXMLDOMElement** element) override {
        if (element == nullptr) return E_POINTER;
        *element = nullptr;
        if (!isXmlName(tagName)) return E_INVALIDARG;
        const std::string name = toUtf8(tagName);
        xmlNodePtr n = xmlNewDocNode(m_tree->doc, nullptr, reinterpret_cast<const xmlChar*>(name.c_str()), nullptr);
        if (n == nullptr) return E_OUTOFMEMORY;
        m_tree->loose.push_back(n);
        return wrap(m_tree, n, IID_IXMLDOMElement, reinterpret_cast<void**>(element));
    }
    STDMETHODIMP createTextNode(BSTR data, IXMLDOMText** text) override {
        if (text == nullptr) return E_POINTER;
        *text = nullptr;
        if (!isXmlText(data)) return E_INVALIDARG;
        const std::string content = toUtf8(data);
        xmlNodePtr n = xmlNewDocTextLen(m_tree->doc, reinterpret_cast<const xmlChar*>(content.data()), int(content.size()));
        if (n == nullptr) return E_OUTOFMEMORY;
        m_tree->loose.push_back(n);
        return wrap(m_tree, n, IID_IXMLDOMText, reinterpret_cast<void**>(text));
    }
    STDMETHODIMP get_parseError(IXMLDOMParseError** errorObj) override {
        if (errorObj == nullptr) return E_POINTER;
        m_error->AddRef();
        *errorObj = m_error;
        return S_OK;
    }
    STDMETHODIMP put_async(VARIANT_BOOL) override { return S_OK; }  // loads always finish in the call
    STDMETHODIMP put_validateOnParse(VARIANT_BOOL v) override {
        m_validate = v != VARIANT_FALSE;
        return S_OK;
    }
    STDMETHODIMP put_resolveExternals(VARIANT_BOOL v) override {
        m_resolveExternals = v != VARIANT_FALSE;
        return S_OK;
    }
    STDMETHODIMP put_preserveWhiteSpace(VARIANT_BOOL v) override {
        m_preserveWhiteSpace = v != VARIANT_FALSE;
        return S_OK;
    }
    STDMETHODIMP load(VARIANT source, VARIANT_BOOL* ok) override {
        if (ok != nullptr) *ok = VARIANT_FALSE;
        if (source.vt != VT_UNKNOWN || source.punkVal == nullptr) return E_INVALIDARG;
        IStream* stream = nullptr;
        HRESULT hr = source.punkVal->QueryInterface(IID_IStream, reinterpret_cast<void**>(&stream));
        if (FAILED(hr)) return E_INVALIDARG;
        std::string bytes;
        char chunk[8192];
        for (;;) {
            ULONG got = 0;
            hr = stream->Read(chunk, sizeof chunk, &got);
            if (FAILED(hr)) break;
            bytes.append(chunk, got);
            if (got == 0 || bytes.size() > size_t(INT_MAX)) break;
        }
        stream->Release();
        if (FAILED(hr)) return hr;
        return parse(bytes, ok);
    }
    STDMETHODIMP loadXML(BSTR text, VARIANT_BOOL* ok) override {
        if (ok != nullptr) *ok = VARIANT_FALSE;
        const std::string bytes = toUtf8(text);
        // The text is UTF-16 whatever its declaration says.
        return parse(bytes, ok, "UTF-8");
    }
    STDMETHODIMP save(VARIANT destination) override {
        if (destination.vt != VT_UNKNOWN || destination.punkVal == nullptr) return E_INVALIDARG;
        IStream* stream = nullptr;
        if (FAILED(destination.punkVal->QueryInterface(IID_IStream, reinterpret_cast<void**>(&stream))))
            return E_INVALIDARG;
        std::string out;
        if (m_tree->doc->children != nullptr) {
            xmlChar* mem = nullptr;
            int size = 0;
            xmlDocDumpMemoryEnc(m_tree->doc, &mem, &size, "UTF-8");
            if (mem == nullptr) {
                stream->Release();
                return E_OUTOFMEMORY;
            }
            for (int i = 0; i < size; ++i) {
                if (mem[i] == '\n') out.push_back('\r');
                out.push_back(char(mem[i]));
            }
            xmlFree(mem);
        }
        ULONG written = 0;
        const HRESULT hr = out.empty() ? S_OK : stream->Write(out.data(), ULONG(out.size()), &written);
        stream->Release();
        if (FAILED(hr)) return hr;
        return written == out.size() ? S_OK : STG_E_MEDIUMFULL;
    }
    STDMETHODIMP validate(IXMLDOMParseError** errorObj) override {
        if (errorObj == nullptr) return E_POINTER;
        auto* result = new ParseError;
        if (m_tree->doc->intSubset == nullptr && m_tree->doc->extSubset == nullptr) {
            result->code = errorCodeFor(XML_ERR_NO_DTD);
            result->reason = u"The document has no DTD to validate against.\r\n";
        } else {
            xmlValidCtxtPtr ctxt = xmlNewValidCtxt();
            if (ctxt == nullptr) {
                result->Release();
                return E_OUTOFMEMORY;
            }
            ctxt->error = nullptr;
            ctxt->warning = nullptr;
            xmlResetLastError();
            if (!xmlValidateDocument(ctxt, m_tree->doc)) describe(*result, xmlGetLastError(), std::string(), m_url);
            xmlFreeValidCtxt(ctxt);
        }
        *errorObj = result;
        return result->code == 0 ? S_OK : S_FALSE;
    }
    STDMETHODIMP setProperty(BSTR name, VARIANT value) override {
        const Text n(name, SysStringLen(name));
        // The folder whose files a validating load may read: the source's own.
        if (n == u"BaseFolder") {
            if (value.vt != VT_BSTR) return E_INVALIDARG;
            m_baseFolder = Text(value.bstrVal, SysStringLen(value.bstrVal));
            return S_OK;
        }
        return E_INVALIDARG;
    }
    STDMETHODIMP getProperty(BSTR name, VARIANT* value) override {
        if (value == nullptr) return E_POINTER;
        VariantInit(value);
        if (Text(name, SysStringLen(name)) != u"BaseFolder") return E_INVALIDARG;
        value->vt = VT_BSTR;
        return putText(m_baseFolder, &value->bstrVal);
    }

private:
    HRESULT parse(const std::string& bytes, VARIANT_BOOL* ok, const char* encoding = nullptr) {
        auto* error = new ParseError;
        const bool external = m_validate || m_resolveExternals;
        std::string base;
        if (!m_baseFolder.empty()) {
            std::error_code ec;
            base = std::filesystem::weakly_canonical(plat::hostPath(m_baseFolder), ec).string();
            if (ec) base.clear();
        }
        m_url = m_baseFolder;
        // XML_PARSE_HUGE is never set: libxml2's limits on entity expansion hold.
        int options = XML_PARSE_NONET;
        if (external && !base.empty()) options |= XML_PARSE_DTDLOAD | XML_PARSE_NOENT | XML_PARSE_DTDATTR;
        else options |= XML_PARSE_NOENT;
        if (m_validate) options |= XML_PARSE_DTDVALID;
        xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
        if (ctxt == nullptr) {
            error->Release();
            return E_OUTOFMEMORY;
        }
        t_fence.open = external && !base.empty();
        t_fence.external = external;
        t_fence.folder = base;
        const std::string url = base.empty() ? std::string() : base + "/";
        forgetError();
        xmlSetStructuredErrorFunc(nullptr, recordError);
        xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.data(), int(bytes.size()), url.empty() ? nullptr : url.c_str(),
                                          encoding, options);
        xmlSetStructuredErrorFunc(nullptr, nullptr);
        const std::string refused = t_fence.refused;
        t_fence = Fence();
        bool good = doc != nullptr && ctxt->wellFormed && (!m_validate || ctxt->valid || !hasDtd(doc)) &&
                    refused.empty();
        if (!good) {
            if (!refused.empty()) {
                // What a reference kept out of the document leads to (an empty value, a content
                // model it fails) follows from the refusal, which is what the reader is told.
                describeRefusal(*error, refused, m_url);
            } else {
                describe(*error, t_haveError ? &t_firstError : xmlCtxtGetLastError(ctxt), bytes, m_url);
            }
            if (doc != nullptr) xmlFreeDoc(doc);
            doc = nullptr;
        }
        xmlFreeParserCtxt(ctxt);
        forgetError();
        m_error->Release();
        m_error = error;
        if (!good) return S_FALSE;
        if (!m_preserveWhiteSpace) dropBlankTexts(reinterpret_cast<xmlNodePtr>(doc));
        replaceTree(doc);
        if (ok != nullptr) *ok = VARIANT_TRUE;
        return S_OK;
    }
    static bool hasDtd(xmlDocPtr doc) { return doc->intSubset != nullptr || doc->extSubset != nullptr; }
    void replaceTree(xmlDocPtr doc) {
        Tree* fresh = new Tree(doc);
        m_tree->release();
        m_tree = fresh;
        m_node = reinterpret_cast<xmlNodePtr>(doc);
    }

    ParseError* m_error;
    bool m_validate = true;
    bool m_resolveExternals = true;
    bool m_preserveWhiteSpace = false;
    Text m_baseFolder;
    Text m_url;
};

template <class Interface>
STDMETHODIMP NodeObject<Interface>::get_ownerDocument(IXMLDOMDocument** document) {
    if (document == nullptr) return E_POINTER;
    *document = nullptr;
    return S_FALSE;  // the document object is its creator's; nodes do not lead back to it
}

HRESULT wrap(Tree* tree, xmlNodePtr node, REFIID riid, void** out) {
    *out = nullptr;
    IUnknown* object = nullptr;
    if (riid == IID_IXMLDOMElement) {
        if (node->type != XML_ELEMENT_NODE) return E_NOINTERFACE;
        object = static_cast<IXMLDOMElement*>(new ElementNode(tree, node));
    } else if (riid == IID_IXMLDOMText || riid == IID_IXMLDOMCharacterData) {
        if (node->type != XML_TEXT_NODE) return E_NOINTERFACE;
        object = static_cast<IXMLDOMText*>(new TextNode(tree, node));
    } else if (riid == IID_IXMLDOMNode || riid == IID_IUnknown) {
        object = static_cast<IXMLDOMNode*>(new PlainNode(tree, node));
    } else {
        return E_NOINTERFACE;
    }
    *out = object;
    return S_OK;
}

class Factory final : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (ppv == nullptr) return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
        *ppv = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (ppv == nullptr) return E_POINTER;
        *ppv = nullptr;
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
        if (doc == nullptr) return E_OUTOFMEMORY;
        auto* document = new Document(new Tree(doc));
        const HRESULT hr = document->QueryInterface(riid, ppv);
        document->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

Factory g_factory;

const CLSID kDocumentClass = {0xF6D90F11, 0x9C73, 0x11D3, {0xB3, 0x2E, 0x00, 0xC0, 0x4F, 0x99, 0x0B, 0xB4}};

struct LibraryInit {
    LibraryInit() {
        xmlInitParser();
        g_defaultLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(fencedLoader);
    }
} g_init;

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (rclsid != kDocumentClass) return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(riid, ppv);
}
