// The simulated address books. A book is read whole from its fixture file when it is opened;
// entries are named by an entry id of four flag bytes and their index. Every object counts the
// references it hands out and gets back, every buffer is one allocation with the ones made
// "more" on it, freed together.
#include "mapi_sim.h"
#include "plat_mapi_testing.h"

#include "win/plat.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace plat::mapi {
namespace {

constexpr ULONG kTagEntryId = 0x0FFF0102, kTagObjectType = 0x0FFE0003, kTagDisplayName = 0x3001001F;

struct State {
    std::mutex lock;
    std::vector<std::string> selection;
    HRESULT selectionResult = 0, logonResult = 0;
    testing::Counts counts;
    testing::AddressCall lastAddress;
    std::map<void*, std::vector<void*>> buffers;  // each buffer and the ones allocated on it
};
State& state() {
    static State* s = new State;  // never destroyed: objects may be released during exit
    return *s;
}

void counted(long testing::Counts::*field, long by = 1) {
    State& s = state();
    std::lock_guard g(s.lock);
    s.counts.*field += by;
}

struct Value {
    ULONG tag = 0;
    std::u16string text;
    std::vector<std::u16string> texts;
    LONG number = 0;
};

struct Entry {
    std::string name;
    ULONG type = MAPI_MAILUSER;
    std::vector<Value> props;
    std::vector<std::string> members;
};

struct Book {
    std::vector<Entry> entries;
    const Entry* find(const std::string& name) const {
        for (const Entry& e : entries)
            if (e.name == name) return &e;
        return nullptr;
    }
    size_t indexOf(const Entry* e) const { return size_t(e - entries.data()); }
};

// A fixture file's book; null when it is missing or a line does not read.
std::shared_ptr<Book> readBook(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    auto book = std::make_shared<Book>();
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const size_t space = line.find(' ');
        const std::string word = line.substr(0, space), rest = space == std::string::npos ? "" : line.substr(space + 1);
        if (word == "contact" || word == "list") {
            book->entries.push_back({rest, word == "list" ? MAPI_DISTLIST : MAPI_MAILUSER, {}, {}});
            continue;
        }
        if (book->entries.empty()) return nullptr;
        Entry& e = book->entries.back();
        if (word == "member") {
            e.members.push_back(rest);
            continue;
        }
        char* end = nullptr;
        const unsigned long tag = std::strtoul(word.c_str(), &end, 16);
        if (word.size() != 8 || *end) return nullptr;
        Value v;
        v.tag = ULONG(tag);
        switch (PROP_TYPE(v.tag)) {
        case PT_UNICODE: v.text = plat::fromUtf8(rest); break;
        case PT_MV_UNICODE:
            for (size_t from = 0; from <= rest.size();) {
                const size_t bar = rest.find(" | ", from);
                v.texts.push_back(plat::fromUtf8(rest.substr(from, bar == std::string::npos ? std::string::npos : bar - from)));
                if (bar == std::string::npos) break;
                from = bar + 3;
            }
            break;
        case PT_LONG: v.number = LONG(std::strtol(rest.c_str(), nullptr, 10)); break;
        case PT_ERROR: v.number = MAPI_E_NOT_FOUND; break;
        default: return nullptr;
        }
        e.props.push_back(std::move(v));
    }
    return book;
}

LPWSTR copyText(const std::u16string& s, LPVOID parent) {
    LPVOID p = nullptr;
    if (sim::allocateMore(ULONG(2 * (s.size() + 1)), parent, &p)) return nullptr;
    std::memcpy(p, s.c_str(), 2 * (s.size() + 1));
    return static_cast<LPWSTR>(p);
}

void putEntryId(SPropValue& v, size_t index, LPVOID parent) {
    v.ulPropTag = kTagEntryId;
    v.Value.bin.cb = 8;
    LPVOID p = nullptr;
    if (sim::allocateMore(8, parent, &p)) return;
    std::memset(p, 0, 8);
    const ULONG i = ULONG(index);
    std::memcpy(static_cast<BYTE*>(p) + 4, &i, 4);
    v.Value.bin.lpb = static_cast<LPBYTE>(p);
}

// The entry an entry id names, or null.
const Entry* entryOf(const Book& book, ULONG cb, const ENTRYID* id) {
    if (!id || cb != 8) return nullptr;
    ULONG i;
    std::memcpy(&i, reinterpret_cast<const BYTE*>(id) + 4, 4);
    return i < book.entries.size() ? &book.entries[i] : nullptr;
}

// The properties of the tags asked for, in their order; the missing ones as error values.
HRESULT propsOf(const Entry& e, size_t index, const ULONG* tags, ULONG n, ULONG* count, LPSPropValue* out) {
    LPVOID block = nullptr;
    if (sim::allocateBuffer(ULONG(sizeof(SPropValue) * (n ? n : 1)), &block)) return MAPI_E_NOT_ENOUGH_MEMORY;
    auto* values = static_cast<LPSPropValue>(block);
    bool missing = false;
    for (ULONG k = 0; k < n; ++k) {
        SPropValue& v = values[k];
        v = SPropValue{};
        const ULONG tag = tags[k];
        if (tag == kTagEntryId) {
            putEntryId(v, index, block);
            continue;
        }
        if (tag == kTagObjectType) {
            v.ulPropTag = tag;
            v.Value.l = LONG(e.type);
            continue;
        }
        const Value* found = nullptr;
        for (const Value& p : e.props)
            if (PROP_ID(p.tag) == PROP_ID(tag)) found = &p;
        if (!found || (PROP_TYPE(found->tag) != PROP_TYPE(tag) && PROP_TYPE(found->tag) != PT_ERROR)) {
            v.ulPropTag = PROP_TAG(PT_ERROR, PROP_ID(tag));
            v.Value.err = MAPI_E_NOT_FOUND;
            missing = true;
            continue;
        }
        v.ulPropTag = found->tag;
        switch (PROP_TYPE(found->tag)) {
        case PT_UNICODE: v.Value.lpszW = copyText(found->text, block); break;
        case PT_MV_UNICODE: {
            LPVOID list = nullptr;
            if (sim::allocateMore(ULONG(sizeof(LPWSTR) * (found->texts.size() + 1)), block, &list)) break;
            v.Value.MVszW.cValues = ULONG(found->texts.size());
            v.Value.MVszW.lppszW = static_cast<LPWSTR*>(list);
            for (size_t i = 0; i < found->texts.size(); ++i) v.Value.MVszW.lppszW[i] = copyText(found->texts[i], block);
            break;
        }
        case PT_LONG: v.Value.l = found->number; break;
        default: v.Value.err = SCODE(found->number); missing = true; break;
        }
    }
    *count = n;
    *out = values;
    return missing ? MAPI_W_ERRORS_RETURNED : S_OK;
}

template <class I> class Counted : public I {
public:
    Counted() { counted(&testing::Counts::obtained); }
    virtual ~Counted() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (riid == IID_IUnknown) {
            AddRef();
            *out = static_cast<IUnknown*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        counted(&testing::Counts::obtained);
        return ULONG(++refs);
    }
    ULONG STDMETHODCALLTYPE Release() override {
        counted(&testing::Counts::released);
        const long left = --refs;
        if (left == 0) delete this;
        return ULONG(left);
    }

private:
    std::atomic<long> refs{1};
};

template <class I> class EntryObject : public Counted<I> {
public:
    EntryObject(std::shared_ptr<Book> b, size_t i) : book(std::move(b)), index(i) {}
    HRESULT STDMETHODCALLTYPE GetProps(LPSPropTagArray tags, ULONG, ULONG* count, LPSPropValue* out) override {
        if (!tags || !count || !out) return E_INVALIDARG;
        return propsOf(entry(), index, tags->aulPropTag, tags->cValues, count, out);
    }
    HRESULT STDMETHODCALLTYPE GetPropList(ULONG, LPSPropTagArray* out) override {
        if (!out) return E_INVALIDARG;
        const auto& props = entry().props;
        LPVOID p = nullptr;
        if (sim::allocateBuffer(ULONG(sizeof(ULONG) * (props.size() + 1)), &p)) return MAPI_E_NOT_ENOUGH_MEMORY;
        auto* list = static_cast<LPSPropTagArray>(p);
        list->cValues = ULONG(props.size());
        for (size_t i = 0; i < props.size(); ++i) list->aulPropTag[i] = props[i].tag;
        *out = list;
        return S_OK;
    }

protected:
    const Entry& entry() const { return book->entries[index]; }
    std::shared_ptr<Book> book;
    size_t index;
};

class MailUser final : public EntryObject<IMailUser> {
    using EntryObject::EntryObject;
};

class ContentsTable final : public Counted<IMAPITable> {
public:
    ContentsTable(std::shared_ptr<Book> b, std::vector<size_t> rows) : book(std::move(b)), members(std::move(rows)) {}
    HRESULT STDMETHODCALLTYPE SetColumns(LPSPropTagArray tags, ULONG) override {
        if (!tags) return E_INVALIDARG;
        columns.assign(tags->aulPropTag, tags->aulPropTag + tags->cValues);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SeekRow(BOOKMARK origin, LONG count, LONG* sought) override {
        if (origin != BOOKMARK_BEGINNING || count != 0) return E_INVALIDARG;
        next = 0;
        if (sought) *sought = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE QueryRows(LONG count, ULONG, LPSRowSet* out) override {
        if (!out || count < 1) return E_INVALIDARG;
        LPVOID p = nullptr;
        if (sim::allocateBuffer(sizeof(SRowSet), &p)) return MAPI_E_NOT_ENOUGH_MEMORY;
        auto* rows = static_cast<LPSRowSet>(p);
        *rows = SRowSet{};
        if (next < members.size()) {
            const size_t i = members[next++];
            ULONG n = 0;
            LPSPropValue props = nullptr;
            if (FAILED(propsOf(book->entries[i], i, columns.data(), ULONG(columns.size()), &n, &props))) {
                sim::freeBuffer(rows);
                return MAPI_E_NOT_ENOUGH_MEMORY;
            }
            rows->cRows = 1;
            rows->aRow[0].cValues = n;
            rows->aRow[0].lpProps = props;
        }
        *out = rows;
        return S_OK;
    }

private:
    std::shared_ptr<Book> book;
    std::vector<size_t> members;
    std::vector<ULONG> columns;
    size_t next = 0;
};

class DistList final : public EntryObject<IDistList> {
public:
    using EntryObject::EntryObject;
    HRESULT STDMETHODCALLTYPE GetContentsTable(ULONG, LPMAPITABLE* out) override {
        if (!out) return E_INVALIDARG;
        std::vector<size_t> rows;
        for (const std::string& m : entry().members)
            if (const Entry* e = book->find(m)) rows.push_back(book->indexOf(e));
        *out = new ContentsTable(book, std::move(rows));
        return S_OK;
    }
};

// Without MAPI_UNICODE in the flags the dialog's texts are ANSI, whatever LPTSTR is.
std::string ansi(const void* s) { return s ? std::string(static_cast<const char*>(s)) : std::string(); }

class AddrBook final : public Counted<IAddrBook> {
public:
    explicit AddrBook(std::shared_ptr<Book> b) : book(std::move(b)) {}
    HRESULT STDMETHODCALLTYPE GetProps(LPSPropTagArray, ULONG, ULONG*, LPSPropValue*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPropList(ULONG, LPSPropTagArray*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OpenEntry(ULONG cb, LPENTRYID id, LPCIID, ULONG, ULONG* type, LPUNKNOWN* out) override {
        if (!type || !out) return E_INVALIDARG;
        const Entry* e = entryOf(*book, cb, id);
        if (!e) return MAPI_E_NOT_FOUND;
        *type = e->type;
        const size_t i = book->indexOf(e);
        if (e->type == MAPI_DISTLIST) *out = static_cast<IUnknown*>(new DistList(book, i));
        else *out = static_cast<IUnknown*>(new MailUser(book, i));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Address(ULONG_PTR*, LPADRPARM parm, LPADRLIST* out) override {
        if (!parm || !out) return E_INVALIDARG;
        State& s = state();
        std::vector<std::string> picked;
        {
            std::lock_guard g(s.lock);
            s.lastAddress.flags = parm->ulFlags;
            s.lastAddress.caption = ansi(parm->lpszCaption);
            s.lastAddress.destinationTitle = ansi(parm->lpszDestWellsTitle);
            s.lastAddress.fields = parm->cDestFields;
            s.lastAddress.fieldTitle = parm->cDestFields && parm->lppszDestTitles ? ansi(parm->lppszDestTitles[0]) : "";
            if (s.selectionResult) return s.selectionResult;
            picked = s.selection;
        }
        LPVOID p = nullptr;
        if (sim::allocateBuffer(ULONG(sizeof(ADRLIST) + sizeof(ADRENTRY) * (picked.size() + 1)), &p))
            return MAPI_E_NOT_ENOUGH_MEMORY;
        auto* list = static_cast<LPADRLIST>(p);
        list->cEntries = 0;
        for (const std::string& name : picked) {
            ADRENTRY& a = list->aEntries[list->cEntries];
            a = ADRENTRY{};
            const Entry* e = book->find(name);
            if (name != "-" && !e) continue;
            ++list->cEntries;
            if (!e) continue;
            const ULONG tags[] = {kTagEntryId, kTagObjectType, kTagDisplayName};
            if (FAILED(propsOf(*e, book->indexOf(e), tags, 3, &a.cValues, &a.rgPropVals))) return MAPI_E_NOT_ENOUGH_MEMORY;
        }
        *out = list;
        return S_OK;
    }

private:
    std::shared_ptr<Book> book;
};

class Session final : public Counted<IMAPISession> {
public:
    HRESULT STDMETHODCALLTYPE OpenAddressBook(ULONG_PTR, LPCIID, ULONG, LPADRBOOK* out) override {
        if (!out) return E_INVALIDARG;
        auto book = readBook(testing::profileBook());
        if (!book) return MAPI_E_NOT_FOUND;
        *out = new AddrBook(std::move(book));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Logoff(ULONG_PTR, ULONG, ULONG) override {
        counted(&testing::Counts::logoffs);
        return S_OK;
    }
};

class WabObject final : public Counted<IWABObject> {
public:
    HRESULT STDMETHODCALLTYPE FreeBuffer(LPVOID buffer) override { return HRESULT(sim::freeBuffer(buffer)); }
};

}  // namespace

namespace sim {

SCODE allocateBuffer(ULONG size, LPVOID* out) {
    if (!out) return E_INVALIDARG;
    void* p = std::calloc(1, size ? size : 1);
    if (!p) return MAPI_E_NOT_ENOUGH_MEMORY;
    State& s = state();
    std::lock_guard g(s.lock);
    s.buffers[p];
    ++s.counts.buffers;
    *out = p;
    return S_OK;
}

SCODE allocateMore(ULONG size, LPVOID parent, LPVOID* out) {
    if (!out) return E_INVALIDARG;
    State& s = state();
    std::lock_guard g(s.lock);
    auto it = s.buffers.find(parent);
    if (it == s.buffers.end()) return E_INVALIDARG;
    void* p = std::calloc(1, size ? size : 1);
    if (!p) return MAPI_E_NOT_ENOUGH_MEMORY;
    it->second.push_back(p);
    *out = p;
    return S_OK;
}

ULONG freeBuffer(LPVOID buffer) {
    if (!buffer) return S_OK;
    State& s = state();
    std::lock_guard g(s.lock);
    auto it = s.buffers.find(buffer);
    if (it == s.buffers.end()) return ULONG(E_INVALIDARG);
    for (void* more : it->second) std::free(more);
    std::free(buffer);
    s.buffers.erase(it);
    --s.counts.buffers;
    return S_OK;
}

HRESULT initialize() {
    counted(&testing::Counts::initialized);
    return S_OK;
}

void uninitialize() { counted(&testing::Counts::initialized, -1); }

HRESULT logon(ULONG, LPMAPISESSION* session) {
    if (!session) return E_INVALIDARG;
    {
        State& s = state();
        std::lock_guard g(s.lock);
        if (s.logonResult) return s.logonResult;
        ++s.counts.logons;
    }
    *session = new Session;
    return S_OK;
}

HRESULT openWab(const std::filesystem::path& file, LPADRBOOK* book, LPWABOBJECT* wab) {
    if (!book || !wab) return E_INVALIDARG;
    auto b = readBook(file.empty() ? testing::defaultWabBook() : file);
    if (!b) return MAPI_E_NOT_FOUND;
    *book = new AddrBook(std::move(b));
    *wab = new WabObject;
    return S_OK;
}

}  // namespace sim

namespace testing {

std::filesystem::path profileBook() { return plat::hostPath(u"C:\\ProgramData\\Simulated MAPI\\profile.book"); }
std::filesystem::path defaultWabBook() {
    return plat::hostPath(u"C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Address Book\\User.wab");
}

void setSelection(const std::vector<std::string>& names, HRESULT result) {
    State& s = state();
    std::lock_guard g(s.lock);
    s.selection = names;
    s.selectionResult = result;
}

void setLogonResult(HRESULT result) {
    State& s = state();
    std::lock_guard g(s.lock);
    s.logonResult = result;
}

Counts counts() {
    State& s = state();
    std::lock_guard g(s.lock);
    return s.counts;
}

AddressCall lastAddressCall() {
    State& s = state();
    std::lock_guard g(s.lock);
    return s.lastAddress;
}

void reset() {
    State& s = state();
    std::lock_guard g(s.lock);
    s.selection.clear();
    s.selectionResult = s.logonResult = 0;
    s.lastAddress = {};
    const long buffers = s.counts.buffers;
    s.counts = {};
    s.counts.buffers = buffers;
}

}  // namespace testing
}  // namespace plat::mapi
