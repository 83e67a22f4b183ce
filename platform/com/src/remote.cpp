// The client's half of objects in another process: the surrogate started (or found) for the
// class's AppID, the object made there, and proxies whose tables libffi builds from the
// interface's type library, so that each member's own signature is written into a call frame
// and its answer read back into the caller's out values.
#include "remote.h"

#include <winreg.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cxxabi.h>
#include <ffi.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "remote_internal.h"
#include "rpc_channel.h"
#include "rpc_stub.h"
#include "typelib_internal.h"
#include "win/plat.h"

extern char** environ;

namespace m714e::com {

namespace tl = m714e::typelib;
namespace rpc = m714e::rpc;

namespace {

GUID asGuid(const tl::Guid& g) {
    GUID out;
    out.Data1 = g.data1;
    out.Data2 = g.data2;
    out.Data3 = g.data3;
    std::memcpy(out.Data4, g.data4, 8);
    return out;
}

bool readText(HKEY root, const std::u16string& key, const WCHAR* name, std::u16string& out) {
    WCHAR value[MAX_PATH] = {};
    DWORD bytes = sizeof(value) - sizeof(WCHAR);
    if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &bytes) != ERROR_SUCCESS) return false;
    out = value;
    return true;
}

// A hexadecimal "major.minor" as the registry keeps a library's version.
bool parseVersion(const std::u16string& text, WORD& major, WORD& minor) {
    const size_t dot = text.find(u'.');
    if (dot == std::u16string::npos || dot == 0 || dot + 1 >= text.size()) return false;
    try {
        major = WORD(std::stoul(plat::toUtf8(text.substr(0, dot)), nullptr, 16));
        minor = WORD(std::stoul(plat::toUtf8(text.substr(dot + 1)), nullptr, 16));
    } catch (...) {
        return false;
    }
    return true;
}

constexpr GUID kDescriptionMarshaler = {0x00020424, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

}  // namespace

std::u16string guidString(REFGUID g) {
    WCHAR text[39] = {};
    StringFromGUID2(g, text, 39);
    return text;
}

bool classAppId(REFCLSID clsid, GUID& appid) {
    std::u16string text;
    return readText(HKEY_CLASSES_ROOT, u"CLSID\\" + guidString(clsid), u"AppID", text) &&
           SUCCEEDED(CLSIDFromString(text.c_str(), &appid));
}

std::string surrogateName(REFGUID appid, unsigned long elevatedFor) {
    std::string name = "surrogate-" + plat::toUtf8(guidString(appid)).substr(1, 36);
    if (elevatedFor) name += ".elevated-" + std::to_string(elevatedFor);
    return name;
}

bool describedInterface(REFIID iid, Described& out) {
    static std::mutex lock;
    // Never destroyed: proxies and stubs may still call at the process's end.
    static auto& known = *new std::map<std::u16string, Described>;
    const std::u16string key = u"Interface\\" + guidString(iid);
    std::lock_guard<std::mutex> g(lock);
    if (auto it = known.find(key); it != known.end()) {
        out = it->second;
        return true;
    }
    std::u16string marshaler, libid, version;
    GUID marshalerId{}, lib{};
    WORD major = 0, minor = 0;
    if (!readText(HKEY_CLASSES_ROOT, key + u"\\ProxyStubClsid32", nullptr, marshaler) ||
        FAILED(CLSIDFromString(marshaler.c_str(), &marshalerId)) || marshalerId != kDescriptionMarshaler ||
        !readText(HKEY_CLASSES_ROOT, key + u"\\TypeLib", nullptr, libid) ||
        !readText(HKEY_CLASSES_ROOT, key + u"\\TypeLib", u"Version", version) ||
        FAILED(CLSIDFromString(libid.c_str(), &lib)) || !parseVersion(version, major, minor))
        return false;
    ITypeLib* typeLib = nullptr;
    if (FAILED(LoadRegTypeLib(lib, major, minor, 0, &typeLib))) return false;
    Described d;
    d.lib = typeLib;  // kept for the process: proxies and stubs read it on every call
    d.model = &libraryModel(typeLib);
    for (const tl::Interface& i : d.model->interfaces)
        if (asGuid(i.iid) == iid) d.iface = &i;
    if (!d.iface) {
        typeLib->Release();
        return false;
    }
    known[key] = d;
    out = d;
    return true;
}

namespace {

// One connection to a surrogate, shared by every proxy of this process that reaches it; one
// call at a time crosses it.
struct Connection {
    int fd = -1;
    std::mutex lock;
    bool dead = false;
    ~Connection() {
        if (fd >= 0) ::close(fd);
    }
};

std::mutex& connectionsLock() {
    static std::mutex m;
    return m;
}
std::map<std::string, std::weak_ptr<Connection>>& connections() {
    static std::map<std::string, std::weak_ptr<Connection>> table;
    return table;
}

// A request of the channel's own, its answer's body copied out.
HRESULT request(Connection& c, uint64_t object, REFIID iid, uint16_t method, const rpc::Writer& args,
                std::vector<uint8_t>& body) {
    std::lock_guard<std::mutex> g(c.lock);
    if (c.dead) return RPC_E_DISCONNECTED;
    const rpc::Header call{object, iid, method, rpc::Kind::Call};
    HRESULT hr = rpc::sendFrame(c.fd, args.frame(call));
    rpc::Bytes frame;
    if (SUCCEEDED(hr)) hr = rpc::receiveFrame(c.fd, frame, kCallWaitMs);
    rpc::Header h;
    const uint8_t* at = nullptr;
    size_t size = 0;
    if (SUCCEEDED(hr)) hr = rpc::readHeader(frame.data.data(), frame.data.size(), h, &at, &size);
    if (SUCCEEDED(hr) && (h.kind != rpc::Kind::Answer || h.object != object || h.iid != iid || h.method != method))
        hr = RPC_E_INVALID_DATA;
    if (FAILED(hr)) {
        c.dead = true;
        return hr;
    }
    body.assign(at, at + size);
    return S_OK;
}

struct Proxy;

// An object in the surrogate: its number there, and the faces of it this process holds. The
// object's reference there goes with the last face.
struct RemoteObject {
    std::shared_ptr<Connection> connection;
    uint64_t id = 0;
    std::mutex lock;
    std::vector<Proxy*> faces;
    ~RemoteObject() {
        std::vector<uint8_t> body;
        rpc::Writer none;
        (void)request(*connection, id, IID_IUnknown, kRelease, none, body);
    }
};

// The table of one interface's proxies: IUnknown's and IDispatch's members the proxy's own,
// the interface's members libffi closures that cross.
struct ProxyType;
struct SlotCall {
    const tl::Method* method = nullptr;
    const ProxyType* type = nullptr;
    ffi_cif cif{};
    std::vector<ffi_type*> types;
};
// The table is laid out as a C++ class's virtual table is (the offset to the object's top and
// its type's information before the first member), so that what a caller built with run-time
// type checks finds there is the interface's own type, named as the compiler names it.
struct ProxyType {
    GUID iid{};
    Described described;
    bool dispatch = false;
    std::vector<void*> prefixed;  // offset to top, type information, then the members
    void** table() { return prefixed.data() + 2; }
    std::unique_ptr<std::string> typeName;
    std::unique_ptr<abi::__si_class_type_info> typeInfo;
    std::deque<SlotCall> slots;
};

// The type information of IUnknown and IDispatch, which every interface's derives from.
const abi::__class_type_info* unknownInfo() {
    static const abi::__class_type_info info("8IUnknown");
    return &info;
}
const abi::__class_type_info* dispatchInfo() {
    static const abi::__si_class_type_info info("9IDispatch", unknownInfo());
    return &info;
}

// The prefix a virtual table carries, for the interface of that name and base.
void prefixTable(ProxyType& t, const std::string& interfaceName, bool dispatch, size_t members) {
    t.prefixed.assign(members + 2, nullptr);
    if (interfaceName == "IUnknown") {
        t.prefixed[1] = const_cast<abi::__class_type_info*>(unknownInfo());
        return;
    }
    t.typeName = std::make_unique<std::string>(std::to_string(interfaceName.size()) + interfaceName);
    t.typeInfo = std::make_unique<abi::__si_class_type_info>(t.typeName->c_str(),
                                                              dispatch ? dispatchInfo() : unknownInfo());
    t.prefixed[1] = t.typeInfo.get();
}

struct Proxy {
    void** table;  // first: the proxy is the interface pointer
    std::atomic<ULONG> refs{1};
    std::shared_ptr<RemoteObject> object;
    const ProxyType* type;
};


ffi_type* variantType() {
    static ffi_type* elements[] = {&ffi_type_uint16, &ffi_type_uint16, &ffi_type_uint16, &ffi_type_uint16,
                                   &ffi_type_pointer, &ffi_type_pointer, nullptr};
    static ffi_type t = {0, 0, FFI_TYPE_STRUCT, elements};
    return &t;
}

ffi_type* ffiTypeOf(tl::Base b) {
    switch (b) {
        case tl::Base::Bstr: return &ffi_type_pointer;
        case tl::Base::Long: case tl::Base::Int: case tl::Base::Hresult: return &ffi_type_sint32;
        case tl::Base::Short: case tl::Base::Bool: return &ffi_type_sint16;
        case tl::Base::Byte: return &ffi_type_uint8;
        case tl::Base::Float: return &ffi_type_float;
        case tl::Base::Double: return &ffi_type_double;
        case tl::Base::Variant: return variantType();
        default: return nullptr;  // interface pointers do not cross
    }
}

// An in value as the caller passed it, as a VARIANT that borrows it.
void borrow(tl::Base b, const void* at, VARIANT& v) {
    VariantInit(&v);
    if (b == tl::Base::Variant) {
        v = *static_cast<const VARIANT*>(at);
        return;
    }
    v.vt = VARTYPE(b);
    switch (b) {
        case tl::Base::Bstr: v.bstrVal = *static_cast<BSTR const*>(at); break;
        case tl::Base::Long: case tl::Base::Int: case tl::Base::Hresult: v.lVal = *static_cast<const LONG*>(at); break;
        case tl::Base::Short: case tl::Base::Bool: v.iVal = *static_cast<const SHORT*>(at); break;
        case tl::Base::Byte: v.bVal = *static_cast<const BYTE*>(at); break;
        case tl::Base::Float: v.fltVal = *static_cast<const FLOAT*>(at); break;
        case tl::Base::Double: v.dblVal = *static_cast<const DOUBLE*>(at); break;
        default: break;
    }
}

// An out value into the caller's storage, which takes it over.
void deliver(tl::Base b, VARIANT& v, void* to) {
    switch (b) {
        case tl::Base::Variant: *static_cast<VARIANT*>(to) = v; break;
        case tl::Base::Bstr: *static_cast<BSTR*>(to) = v.bstrVal; break;
        case tl::Base::Long: case tl::Base::Int: case tl::Base::Hresult: *static_cast<LONG*>(to) = v.lVal; break;
        case tl::Base::Short: case tl::Base::Bool: *static_cast<SHORT*>(to) = v.iVal; break;
        case tl::Base::Byte: *static_cast<BYTE*>(to) = v.bVal; break;
        case tl::Base::Float: *static_cast<FLOAT*>(to) = v.fltVal; break;
        case tl::Base::Double: *static_cast<DOUBLE*>(to) = v.dblVal; break;
        default: return;
    }
    VariantInit(&v);  // the caller's now
}

// Empties an out value before the call: what a failed call leaves is nothing.
void clearOut(tl::Base b, void* to) {
    switch (b) {
        case tl::Base::Variant: VariantInit(static_cast<VARIANT*>(to)); break;
        case tl::Base::Bstr: *static_cast<BSTR*>(to) = nullptr; break;
        case tl::Base::Long: case tl::Base::Int: case tl::Base::Hresult: *static_cast<LONG*>(to) = 0; break;
        case tl::Base::Short: case tl::Base::Bool: *static_cast<SHORT*>(to) = 0; break;
        case tl::Base::Byte: *static_cast<BYTE*>(to) = 0; break;
        case tl::Base::Float: *static_cast<FLOAT*>(to) = 0; break;
        case tl::Base::Double: *static_cast<DOUBLE*>(to) = 0; break;
        default: break;
    }
}

HRESULT forward(Proxy* self, const tl::Method& m, void** args) {
    rpc::Writer w;
    for (size_t i = 0; i < m.params.size(); ++i) {
        const tl::Param& p = m.params[i];
        if (p.flags & PARAMFLAG_FOUT) {
            void* to = *static_cast<void**>(args[i]);
            if (!to) return E_POINTER;
            clearOut(p.type.base, to);
            continue;
        }
        VARIANT v;
        borrow(p.type.base, args[i], v);
        if (!w.value(p.type, v)) return DISP_E_BADVARTYPE;
    }
    rpc::Answer a;
    Connection& c = *self->object->connection;
    HRESULT hr;
    {
        std::lock_guard<std::mutex> g(c.lock);
        hr = c.dead ? RPC_E_DISCONNECTED
                    : rpc::callRemote(c.fd, self->object->id, self->type->iid, m, w, a, kCallWaitMs);
        if (hr == RPC_E_DISCONNECTED || hr == RPC_E_TIMEOUT || hr == RPC_E_INVALID_DATA) c.dead = true;
    }
    if (FAILED(hr)) return hr;
    size_t k = 0;
    for (size_t i = 0; i < m.params.size() && k < a.outs.size(); ++i)
        if (m.params[i].flags & PARAMFLAG_FOUT) deliver(m.params[i].type.base, a.outs[k++], *static_cast<void**>(args[i]));
    if (a.hasError) {
        // The server member's error, as this side's error information.
        ICreateErrorInfo* made = nullptr;
        IErrorInfo* error = nullptr;
        if (SUCCEEDED(CreateErrorInfo(&made))) {
            (void)made->SetGUID(self->type->iid);
            (void)made->SetSource(a.source);
            (void)made->SetDescription(a.description);
            if (SUCCEEDED(made->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&error)))) {
                SetErrorInfo(0, error);
                error->Release();
            }
            made->Release();
        }
    }
    return a.result;
}

void onCall(ffi_cif*, void* ret, void** args, void* data) {
    const SlotCall& slot = *static_cast<const SlotCall*>(data);
    Proxy* self = *static_cast<Proxy**>(args[0]);
    *static_cast<ffi_sarg*>(ret) = forward(self, *slot.method, args + 1);
}

Proxy* face(void* p) { return static_cast<Proxy*>(p); }

HRESULT STDMETHODCALLTYPE proxyQueryInterface(void* self, REFIID riid, void** ppv);

ULONG STDMETHODCALLTYPE proxyAddRef(void* self) { return ++face(self)->refs; }

ULONG STDMETHODCALLTYPE proxyRelease(void* self) {
    Proxy* p = face(self);
    const ULONG left = --p->refs;
    if (left == 0) {
        std::shared_ptr<RemoteObject> object = p->object;
        {
            std::lock_guard<std::mutex> g(object->lock);
            std::erase(object->faces, p);
        }
        delete p;  // the object's reference there goes with its last face
    }
    return left;
}

HRESULT STDMETHODCALLTYPE proxyGetTypeInfoCount(void*, UINT* n) {
    if (!n) return E_POINTER;
    *n = 1;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE proxyGetTypeInfo(void* self, UINT index, LCID, ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    return face(self)->type->described.lib->GetTypeInfoOfGuid(face(self)->type->iid, info);
}
HRESULT STDMETHODCALLTYPE proxyGetIDsOfNames(void* self, REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    ITypeInfo* info = nullptr;
    HRESULT hr = proxyGetTypeInfo(self, 0, 0, &info);
    if (FAILED(hr)) return hr;
    hr = info->GetIDsOfNames(names, count, ids);
    info->Release();
    return hr;
}
// A late-bound call goes through the proxy's own members, and so crosses as they do.
HRESULT STDMETHODCALLTYPE proxyInvoke(void* self, DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                      VARIANT* result, EXCEPINFO* info, UINT* argErr) {
    ITypeInfo* type = nullptr;
    HRESULT hr = proxyGetTypeInfo(self, 0, 0, &type);
    if (FAILED(hr)) return hr;
    hr = DispInvoke(self, type, id, flags, params, result, info, argErr);
    type->Release();
    return hr;
}

const ProxyType* unknownType() {
    static ProxyType t = [] {
        ProxyType u;
        u.iid = IID_IUnknown;
        prefixTable(u, "IUnknown", false, 3);
        u.table()[0] = reinterpret_cast<void*>(&proxyQueryInterface);
        u.table()[1] = reinterpret_cast<void*>(&proxyAddRef);
        u.table()[2] = reinterpret_cast<void*>(&proxyRelease);
        return u;
    }();
    return &t;
}

// The proxy table of a described interface, built once for the process; null when one of its
// members takes a type that does not cross.
const ProxyType* proxyType(REFIID iid) {
    if (iid == IID_IUnknown) return unknownType();
    static std::mutex lock;
    // Never destroyed: a proxy may outlive the process's static objects.
    static auto& types = *new std::map<std::u16string, std::unique_ptr<ProxyType>>;
    std::lock_guard<std::mutex> g(lock);
    const std::u16string key = guidString(iid);
    if (auto it = types.find(key); it != types.end()) return it->second.get();
    auto t = std::make_unique<ProxyType>();
    t->iid = iid;
    if (!describedInterface(iid, t->described)) return nullptr;
    const tl::Interface& i = *t->described.iface;
    t->dispatch = i.baseName == "IDispatch";
    size_t size = t->dispatch ? 7 : 3;
    for (const tl::Method& m : i.methods) size = std::max(size, size_t(m.slot) + 1);
    prefixTable(*t, i.name, t->dispatch, size);
    void** table = t->table();
    table[0] = reinterpret_cast<void*>(&proxyQueryInterface);
    table[1] = reinterpret_cast<void*>(&proxyAddRef);
    table[2] = reinterpret_cast<void*>(&proxyRelease);
    if (t->dispatch) {
        table[3] = reinterpret_cast<void*>(&proxyGetTypeInfoCount);
        table[4] = reinterpret_cast<void*>(&proxyGetTypeInfo);
        table[5] = reinterpret_cast<void*>(&proxyGetIDsOfNames);
        table[6] = reinterpret_cast<void*>(&proxyInvoke);
    }
    for (const tl::Method& m : i.methods) {
        if (m.slot < (t->dispatch ? 7 : 3)) return nullptr;
        SlotCall& s = t->slots.emplace_back();
        s.method = &m;
        s.type = t.get();
        s.types.push_back(&ffi_type_pointer);
        for (const tl::Param& p : m.params) {
            ffi_type* ft = (p.flags & PARAMFLAG_FOUT) ? &ffi_type_pointer : ffiTypeOf(p.type.base);
            if (!ft || ((p.flags & PARAMFLAG_FOUT) && !ffiTypeOf(p.type.base))) return nullptr;
            s.types.push_back(ft);
        }
        void* code = nullptr;
        auto* closure = static_cast<ffi_closure*>(ffi_closure_alloc(sizeof(ffi_closure), &code));
        if (!closure || ffi_prep_cif(&s.cif, FFI_DEFAULT_ABI, unsigned(s.types.size()), &ffi_type_sint32,
                                     s.types.data()) != FFI_OK ||
            ffi_prep_closure_loc(closure, &s.cif, &onCall, &s, code) != FFI_OK)
            return nullptr;  // the closures made so far stay: the process keeps its tables
        table[m.slot] = code;
    }
    return (types[key] = std::move(t)).get();
}

// A new face of the object for the interface, one reference given.
void* newFace(const std::shared_ptr<RemoteObject>& object, const ProxyType* type) {
    auto* p = new Proxy{const_cast<ProxyType*>(type)->table(), {1}, object, type};
    std::lock_guard<std::mutex> g(object->lock);
    object->faces.push_back(p);
    return p;
}

// A face the object already has for the interface, with a reference; null when none.
void* heldFace(RemoteObject& object, REFIID iid) {
    std::lock_guard<std::mutex> g(object.lock);
    for (Proxy* p : object.faces)
        if (p->type->iid == iid || (iid == IID_IDispatch && p->type->dispatch)) {
            ++p->refs;
            return p;
        }
    return nullptr;
}

HRESULT STDMETHODCALLTYPE proxyQueryInterface(void* self, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    Proxy* p = face(self);
    if (p->type->iid == riid || (riid == IID_IDispatch && p->type->dispatch)) {
        ++p->refs;
        *ppv = p;
        return S_OK;
    }
    if ((*ppv = heldFace(*p->object, riid))) return S_OK;
    if (riid == IID_IDispatch) return E_NOINTERFACE;  // only a dual interface's face dispatches here
    const ProxyType* type = proxyType(riid);
    if (!type) return E_NOINTERFACE;
    if (riid != IID_IUnknown) {
        rpc::Writer w;
        w.u32(riid.Data1);
        w.u32(uint32_t(riid.Data2) | uint32_t(riid.Data3) << 16);
        for (BYTE b : riid.Data4) w.u8(b);
        std::vector<uint8_t> body;
        HRESULT hr = request(*p->object->connection, p->object->id, IID_IUnknown, kQueryInterface, w, body);
        if (FAILED(hr)) return hr;
        rpc::Reader r(body.data(), body.size());
        hr = HRESULT(r.i32());
        if (!r.done()) return RPC_E_INVALID_DATA;
        if (FAILED(hr)) return hr;
    }
    *ppv = newFace(p->object, type);
    return S_OK;
}

void writeGuid(rpc::Writer& w, REFGUID g) {
    w.u32(g.Data1);
    w.u32(uint32_t(g.Data2) | uint32_t(g.Data3) << 16);
    for (BYTE b : g.Data4) w.u8(b);
}

// The environment of the surrogate: this process's, with the administrator's rights and the
// launching process named when it is elevated.
std::u16string surrogateEnvironment(bool elevated) {
    std::u16string block;
    auto add = [&](const std::string& entry) {
        block += plat::fromUtf8(entry);
        block.push_back(u'\0');
    };
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (entry.rfind(std::string(kLauncherVariable) + "=", 0) == 0 ||
            entry.rfind(std::string(kElevatedVariable) + "=", 0) == 0 ||
            (elevated && entry.rfind("M714E_ADMIN=", 0) == 0))
            continue;
        add(entry);
    }
    add(std::string(kLauncherVariable) + "=" + std::to_string(::getpid()));
    if (elevated) {
        add("M714E_ADMIN=1");
        add(std::string(kElevatedVariable) + "=1");
    }
    block.push_back(u'\0');
    return block;
}

// A connection to the AppID's surrogate: the one this process holds, one to a surrogate already
// running, or one to a surrogate started for it.
HRESULT connectSurrogate(REFGUID appid, bool elevated, std::shared_ptr<Connection>& out) {
    const std::string name = surrogateName(appid, elevated ? static_cast<unsigned long>(::getpid()) : 0ul);
    std::lock_guard<std::mutex> g(connectionsLock());
    if (auto held = connections()[name].lock(); held && !held->dead) {
        out = held;
        return S_OK;
    }
    const std::string path = (plat::hostRoot() / "com" / name).string();
    int fd = elevated ? -1 : rpc::connectOwnerOnly(path);
    if (fd < 0) {
        std::u16string line = u"C:\\Windows\\System32\\dllhost.exe /Processid:" + guidString(appid);
        std::u16string environment = surrogateEnvironment(elevated);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                            environment.data(), nullptr, &si, &pi))
            return CO_E_SERVER_EXEC_FAILURE;
        CloseHandle(pi.hThread);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFirstClientWaitMs);
        while ((fd = rpc::connectOwnerOnly(path)) < 0) {
            DWORD code = STILL_ACTIVE;
            if ((GetExitCodeProcess(pi.hProcess, &code) && code != STILL_ACTIVE) ||
                std::chrono::steady_clock::now() > until) {
                // A surrogate that ended at once may have found another serving the AppID.
                fd = rpc::connectOwnerOnly(path);
                if (fd >= 0) break;
                CloseHandle(pi.hProcess);
                return CO_E_SERVER_EXEC_FAILURE;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        CloseHandle(pi.hProcess);
    }
    auto c = std::make_shared<Connection>();
    c->fd = fd;
    connections()[name] = c;
    out = c;
    return S_OK;
}

}  // namespace

bool holdsSurrogate(REFGUID appid, bool elevated) {
    const std::string name = surrogateName(appid, elevated ? static_cast<unsigned long>(::getpid()) : 0ul);
    std::lock_guard<std::mutex> g(connectionsLock());
    auto it = connections().find(name);
    if (it == connections().end()) return false;
    auto held = it->second.lock();
    return held && !held->dead;
}

HRESULT surrogateClass(REFCLSID clsid, GUID& appid) {
    std::u16string surrogate, server;
    if (!classAppId(clsid, appid) ||
        !readText(HKEY_CLASSES_ROOT, u"AppID\\" + guidString(appid), u"DllSurrogate", surrogate) ||
        !readText(HKEY_CLASSES_ROOT, u"CLSID\\" + guidString(clsid) + u"\\InprocServer32", nullptr, server))
        return REGDB_E_CLASSNOTREG;
    return surrogate.empty() ? S_OK : CO_E_SERVER_EXEC_FAILURE;  // only the machine's own surrogate is there
}

HRESULT createInSurrogate(REFCLSID clsid, REFIID riid, void** ppv, bool elevated) {
    *ppv = nullptr;
    GUID appid{};
    if (const HRESULT registered = surrogateClass(clsid, appid); FAILED(registered)) return registered;
    const ProxyType* type = proxyType(riid);
    if (!type) return E_NOINTERFACE;
    std::shared_ptr<Connection> connection;
    HRESULT hr = connectSurrogate(appid, elevated, connection);
    if (FAILED(hr)) return hr;
    rpc::Writer w;
    writeGuid(w, clsid);
    writeGuid(w, riid);
    std::vector<uint8_t> body;
    hr = request(*connection, 0, IID_IClassFactory, kCreateInstance, w, body);
    if (FAILED(hr)) return hr;
    rpc::Reader r(body.data(), body.size());
    hr = HRESULT(r.i32());
    if (FAILED(hr)) return r.done() ? hr : RPC_E_INVALID_DATA;
    const uint64_t id = r.u64();
    if (!r.done() || id == 0) return RPC_E_INVALID_DATA;
    auto object = std::make_shared<RemoteObject>();
    object->connection = connection;
    object->id = id;
    *ppv = newFace(object, type);
    return S_OK;
}

}  // namespace m714e::com
