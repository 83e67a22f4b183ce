// Type libraries: the description read from a module's TYPELIB resource or a file, handed out
// as ITypeLib and ITypeInfo, and kept in the registry under HKEY_CLASSES_ROOT\TypeLib.
#include <objbase.h>

#include <winreg.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "typelib_internal.h"
#include "win/plat.h"

namespace tl = m714e::typelib;

namespace {

GUID asGuid(const tl::Guid& g) {
    GUID out;
    out.Data1 = g.data1;
    out.Data2 = g.data2;
    out.Data3 = g.data3;
    std::memcpy(out.Data4, g.data4, 8);
    return out;
}

std::u16string wide(const std::string& utf8) {
    std::u16string out(utf8.size(), u'\0');
    out.resize(size_t(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), int(out.size()))));
    return out;
}

BSTR bstrOf(const std::string& utf8) {
    const std::u16string w = wide(utf8);
    return SysAllocStringLen(w.data(), UINT(w.size()));
}

std::u16string guidText(REFGUID g) {
    WCHAR text[39] = {};
    StringFromGUID2(g, text, 39);
    return text;
}

bool sameName(const std::string& a, LPCOLESTR b) {
    const std::u16string w = wide(a);
    return b && _wcsicmp(w.c_str(), b) == 0;
}

class TypeLib;

// One type: an interface or a coclass of the library.
class TypeInfo final : public ITypeInfo {
public:
    TypeInfo(TypeLib* lib, UINT index, const tl::Interface* iface, const tl::CoClass* coclass);

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ITypeInfo) {
            *ppv = static_cast<ITypeInfo*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP GetTypeAttr(TYPEATTR** pp) override {
        if (!pp) return E_INVALIDARG;
        auto* a = new TYPEATTR{};
        if (iface_) {
            a->guid = asGuid(iface_->iid);
            a->typekind = (iface_->flags & TYPEFLAG_FDUAL) || iface_->baseName != "IDispatch" ? TKIND_INTERFACE : TKIND_DISPATCH;
            a->cFuncs = WORD(iface_->methods.size());
            a->cImplTypes = 1;
            a->wTypeFlags = iface_->flags;
            a->cbSizeVft = WORD(sizeof(void*) * (iface_->methods.empty() ? 7 : iface_->methods.back().slot + 1));
        } else {
            a->guid = asGuid(coclass_->clsid);
            a->typekind = TKIND_COCLASS;
            a->cImplTypes = WORD(coclass_->interfaces.size());
            a->wTypeFlags = coclass_->flags;
        }
        a->memidConstructor = a->memidDestructor = DISPID_UNKNOWN;
        a->cbAlignment = sizeof(void*);
        const tl::Library& l = library();
        a->lcid = l.lcid;
        a->wMajorVerNum = l.major;
        a->wMinorVerNum = l.minor;
        *pp = a;
        return S_OK;
    }
    STDMETHODIMP GetTypeComp(ITypeComp**) override { return E_NOTIMPL; }
    STDMETHODIMP GetFuncDesc(UINT index, FUNCDESC** pp) override {
        if (!pp) return E_INVALIDARG;
        if (!iface_ || index >= iface_->methods.size()) return TYPE_E_ELEMENTNOTFOUND;
        const tl::Method& m = iface_->methods[index];
        auto* f = new FUNCDESC{};
        f->memid = m.dispid;
        f->funckind = FUNC_PUREVIRTUAL;
        f->invkind = INVOKEKIND(m.invkind);
        f->callconv = CC_STDCALL;
        f->cParams = SHORT(m.params.size());
        f->oVft = SHORT(m.slot * sizeof(void*));
        f->elemdescFunc.tdesc.vt = VARTYPE(m.result.base);
        if (!m.params.empty()) {
            f->lprgelemdescParam = new ELEMDESC[m.params.size()]{};
            // A pointer's type points at its own record, kept beside the parameter's.
            auto* pointees = new TYPEDESC[m.params.size()]{};
            for (size_t i = 0; i < m.params.size(); ++i) {
                ELEMDESC& e = f->lprgelemdescParam[i];
                e.paramdesc.wParamFlags = m.params[i].flags;
                if (m.params[i].type.pointers) {
                    pointees[i].vt = VARTYPE(m.params[i].type.base);
                    e.tdesc.vt = VT_PTR;
                    e.tdesc.lptdesc = &pointees[i];
                } else {
                    e.tdesc.vt = VARTYPE(m.params[i].type.base);
                }
            }
            f->lprgscode = reinterpret_cast<SCODE*>(pointees);  // freed with the record
        }
        *pp = f;
        return S_OK;
    }
    STDMETHODIMP GetVarDesc(UINT, tagVARDESC**) override { return TYPE_E_ELEMENTNOTFOUND; }
    STDMETHODIMP GetNames(MEMBERID memid, BSTR* names, UINT cMax, UINT* pcNames) override {
        if (!names || !pcNames) return E_INVALIDARG;
        *pcNames = 0;
        const tl::Method* m = member(memid, 0);
        if (!m) return TYPE_E_ELEMENTNOTFOUND;
        if (cMax > 0) names[(*pcNames)++] = bstrOf(m->name);
        for (const tl::Param& p : m->params)
            if (*pcNames < cMax) names[(*pcNames)++] = bstrOf(p.name);
        return S_OK;
    }
    STDMETHODIMP GetRefTypeOfImplType(UINT index, HREFTYPE* pRef) override {
        if (!pRef) return E_INVALIDARG;
        if (iface_) {
            if (index != 0) return TYPE_E_ELEMENTNOTFOUND;
            *pRef = kBaseRef;
            return S_OK;
        }
        if (index >= coclass_->interfaces.size()) return TYPE_E_ELEMENTNOTFOUND;
        *pRef = HREFTYPE(index + 1);
        return S_OK;
    }
    STDMETHODIMP GetImplTypeFlags(UINT index, INT* pFlags) override {
        if (!pFlags) return E_INVALIDARG;
        if (!coclass_ || index >= coclass_->interfaces.size()) return TYPE_E_ELEMENTNOTFOUND;
        *pFlags = coclass_->interfaces[index].flags;
        return S_OK;
    }
    STDMETHODIMP GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) override {
        if (!rgszNames || !pMemId || cNames == 0) return E_INVALIDARG;
        if (!iface_) return DISP_E_UNKNOWNNAME;
        for (const tl::Method& m : iface_->methods) {
            if (!sameName(m.name, rgszNames[0])) continue;
            pMemId[0] = m.dispid;
            HRESULT hr = S_OK;
            for (UINT n = 1; n < cNames; ++n) {
                pMemId[n] = DISPID_UNKNOWN;
                for (size_t p = 0; p < m.params.size(); ++p)
                    if (sameName(m.params[p].name, rgszNames[n])) pMemId[n] = DISPID(p);
                if (pMemId[n] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
            }
            return hr;
        }
        for (UINT n = 0; n < cNames; ++n) pMemId[n] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    STDMETHODIMP Invoke(PVOID instance, MEMBERID memid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* info, UINT* argErr) override {
        if (!iface_ || !instance) return E_INVALIDARG;
        const tl::Method* m = member(memid, flags);
        if (!m) return DISP_E_MEMBERNOTFOUND;
        return m714e::com::invokeMember(instance, *m, flags, params, result, info, argErr);
    }
    STDMETHODIMP GetDocumentation(MEMBERID memid, BSTR* name, BSTR* doc, DWORD* helpContext, BSTR* helpFile) override {
        const std::string* n = nullptr;
        const std::string* d = nullptr;
        if (memid == DISPID_UNKNOWN) {
            n = iface_ ? &iface_->name : &coclass_->name;
            d = iface_ ? &iface_->help : &coclass_->help;
        } else {
            const tl::Method* m = member(memid, 0);
            if (!m) return TYPE_E_ELEMENTNOTFOUND;
            n = &m->name;
            d = &m->help;
        }
        if (name) *name = bstrOf(*n);
        if (doc) *doc = bstrOf(*d);
        if (helpContext) *helpContext = 0;
        if (helpFile) *helpFile = nullptr;
        return S_OK;
    }
    STDMETHODIMP GetDllEntry(MEMBERID, INVOKEKIND, BSTR*, BSTR*, WORD*) override { return TYPE_E_ELEMENTNOTFOUND; }
    STDMETHODIMP GetRefTypeInfo(HREFTYPE ref, ITypeInfo** pp) override;
    STDMETHODIMP AddressOfMember(MEMBERID, INVOKEKIND, PVOID*) override { return E_NOTIMPL; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, PVOID* ppv) override {
        if (!coclass_) return TYPE_E_ELEMENTNOTFOUND;  // only a coclass makes objects
        return CoCreateInstance(asGuid(coclass_->clsid), outer, CLSCTX_SERVER, riid, ppv);
    }
    STDMETHODIMP GetMops(MEMBERID, BSTR* mops) override {
        if (mops) *mops = nullptr;
        return S_OK;
    }
    STDMETHODIMP GetContainingTypeLib(ITypeLib** pp, UINT* pIndex) override;
    STDMETHODIMP_(void) ReleaseTypeAttr(TYPEATTR* a) override { delete a; }
    STDMETHODIMP_(void) ReleaseFuncDesc(FUNCDESC* f) override {
        if (!f) return;
        delete[] f->lprgelemdescParam;
        delete[] reinterpret_cast<TYPEDESC*>(f->lprgscode);
        delete f;
    }
    STDMETHODIMP_(void) ReleaseVarDesc(tagVARDESC*) override {}

    const tl::Interface* iface() const { return iface_; }

private:
    static constexpr HREFTYPE kBaseRef = 0x7FFF0000;
    const tl::Library& library() const;
    // The member of that id; with flags, one whose kind they allow.
    const tl::Method* member(MEMBERID memid, WORD flags) const {
        if (!iface_) return nullptr;
        for (const tl::Method& m : iface_->methods)
            if (m.dispid == memid && (flags == 0 || (m.invkind & flags))) return &m;
        return nullptr;
    }

    TypeLib* lib_;
    UINT index_;
    const tl::Interface* iface_;
    const tl::CoClass* coclass_;
};

class TypeLib final : public ITypeLib {
public:
    explicit TypeLib(tl::Library model) : model_(std::move(model)) {
        UINT n = 0;
        for (const auto& i : model_.interfaces) types_.emplace_back(new TypeInfo(this, n++, &i, nullptr));
        for (const auto& c : model_.coclasses) types_.emplace_back(new TypeInfo(this, n++, nullptr, &c));
    }
    ~TypeLib() {
        for (TypeInfo* t : types_) delete t;
    }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ITypeLib) {
            *ppv = static_cast<ITypeLib*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The library's types live as long as it; a reference to one is a reference to it.
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++refs_); }
    STDMETHODIMP_(ULONG) Release() override {
        const long n = --refs_;
        if (n == 0) delete this;
        return ULONG(n);
    }
    STDMETHODIMP_(UINT) GetTypeInfoCount() override { return UINT(types_.size()); }
    STDMETHODIMP GetTypeInfo(UINT index, ITypeInfo** pp) override {
        if (!pp) return E_INVALIDARG;
        *pp = nullptr;
        if (index >= types_.size()) return TYPE_E_ELEMENTNOTFOUND;
        *pp = types_[index];
        AddRef();
        return S_OK;
    }
    STDMETHODIMP GetTypeInfoType(UINT index, TYPEKIND* kind) override {
        if (!kind) return E_INVALIDARG;
        if (index >= types_.size()) return TYPE_E_ELEMENTNOTFOUND;
        *kind = types_[index]->iface() ? TKIND_INTERFACE : TKIND_COCLASS;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** pp) override {
        if (!pp) return E_INVALIDARG;
        *pp = nullptr;
        for (size_t i = 0; i < model_.interfaces.size(); ++i)
            if (asGuid(model_.interfaces[i].iid) == guid) return GetTypeInfo(UINT(i), pp);
        for (size_t i = 0; i < model_.coclasses.size(); ++i)
            if (asGuid(model_.coclasses[i].clsid) == guid) return GetTypeInfo(UINT(model_.interfaces.size() + i), pp);
        return TYPE_E_ELEMENTNOTFOUND;
    }
    STDMETHODIMP GetLibAttr(TLIBATTR** pp) override {
        if (!pp) return E_INVALIDARG;
        *pp = new TLIBATTR{asGuid(model_.libid), model_.lcid, SYS_WIN64, model_.major, model_.minor, 0};
        return S_OK;
    }
    STDMETHODIMP GetTypeComp(ITypeComp**) override { return E_NOTIMPL; }
    STDMETHODIMP GetDocumentation(INT index, BSTR* name, BSTR* doc, DWORD* helpContext, BSTR* helpFile) override {
        if (index == -1) {
            if (name) *name = bstrOf(model_.name);
            if (doc) *doc = bstrOf(model_.help);
            if (helpContext) *helpContext = 0;
            if (helpFile) *helpFile = nullptr;
            return S_OK;
        }
        if (index < 0 || size_t(index) >= types_.size()) return TYPE_E_ELEMENTNOTFOUND;
        return types_[size_t(index)]->GetDocumentation(DISPID_UNKNOWN, name, doc, helpContext, helpFile);
    }
    STDMETHODIMP IsName(LPOLESTR name, ULONG, BOOL* found) override {
        if (!found) return E_INVALIDARG;
        *found = FALSE;
        for (const auto& i : model_.interfaces) {
            *found |= sameName(i.name, name);
            for (const auto& m : i.methods) *found |= sameName(m.name, name);
        }
        for (const auto& c : model_.coclasses) *found |= sameName(c.name, name);
        return S_OK;
    }
    STDMETHODIMP FindName(LPOLESTR, ULONG, ITypeInfo**, MEMBERID*, USHORT* found) override {
        if (found) *found = 0;
        return E_NOTIMPL;
    }
    STDMETHODIMP_(void) ReleaseTLibAttr(TLIBATTR* a) override { delete a; }

    const tl::Library& model() const { return model_; }
    TypeInfo* type(size_t i) const { return types_[i]; }
    // The type of an interface by name, null when the library has none.
    TypeInfo* interfaceNamed(const std::string& name) const {
        for (size_t i = 0; i < model_.interfaces.size(); ++i)
            if (model_.interfaces[i].name == name) return types_[i];
        return nullptr;
    }

private:
    std::atomic<long> refs_{1};
    tl::Library model_;
    std::vector<TypeInfo*> types_;
};

TypeInfo::TypeInfo(TypeLib* lib, UINT index, const tl::Interface* iface, const tl::CoClass* coclass)
    : lib_(lib), index_(index), iface_(iface), coclass_(coclass) {}
ULONG TypeInfo::AddRef() { return lib_->AddRef(); }
ULONG TypeInfo::Release() { return lib_->Release(); }
const tl::Library& TypeInfo::library() const { return lib_->model(); }

HRESULT TypeInfo::GetRefTypeInfo(HREFTYPE ref, ITypeInfo** pp) {
    if (!pp) return E_INVALIDARG;
    *pp = nullptr;
    TypeInfo* target = nullptr;
    if (iface_ && ref == kBaseRef) {
        target = lib_->interfaceNamed(iface_->baseName);
        // IDispatch and IUnknown are the system's, described by no library of the suite.
        if (!target) return TYPE_E_ELEMENTNOTFOUND;
    } else if (coclass_ && ref >= 1 && ref <= coclass_->interfaces.size()) {
        target = lib_->interfaceNamed(coclass_->interfaces[ref - 1].name);
    }
    if (!target) return TYPE_E_ELEMENTNOTFOUND;
    *pp = target;
    lib_->AddRef();
    return S_OK;
}

HRESULT TypeInfo::GetContainingTypeLib(ITypeLib** pp, UINT* pIndex) {
    if (!pp) return E_INVALIDARG;
    *pp = lib_;
    lib_->AddRef();
    if (pIndex) *pIndex = index_;
    return S_OK;
}

// The description's bytes: a module's TYPELIB resource (by "path\N" or resource 1), else the
// file itself.
bool descriptionBytes(const std::u16string& location, std::string& out) {
    std::u16string path = location;
    WORD resource = 1;
    const size_t slash = location.find_last_of(u'\\');
    if (slash != std::u16string::npos && slash + 1 < location.size()) {
        bool digits = true;
        for (size_t i = slash + 1; i < location.size(); ++i) digits = digits && location[i] >= u'0' && location[i] <= u'9';
        if (digits && location.size() - slash - 1 <= 5) {
            path = location.substr(0, slash);
            resource = WORD(std::stoul(plat::toUtf8(location.substr(slash + 1))));
        }
    }
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module) {
        HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resource), u"TYPELIB");
        bool ok = false;
        if (found) {
            HGLOBAL data = LoadResource(module, found);
            const void* bytes = data ? LockResource(data) : nullptr;
            if (bytes) {
                out.assign(static_cast<const char*>(bytes), SizeofResource(module, found));
                ok = true;
            }
        }
        FreeLibrary(module);
        return ok;
    }
    std::ifstream in(plat::hostPath(location), std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

LSTATUS setText(HKEY key, LPCWSTR sub, LPCWSTR name, const std::u16string& value) {
    HKEY h = nullptr;
    LSTATUS rc = RegCreateKeyExW(key, sub, 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    rc = RegSetValueExW(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        DWORD((value.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(h);
    return rc;
}

std::u16string versionText(WORD major, WORD minor) {
    char text[32];
    std::snprintf(text, sizeof text, "%x.%x", unsigned(major), unsigned(minor));
    return plat::fromUtf8(text);
}

}  // namespace

namespace m714e::com {

HRESULT loadTypeLibrary(const std::u16string& location, ITypeLib** out) {
    std::string bytes;
    if (!descriptionBytes(location, bytes)) return TYPE_E_CANTLOADLIBRARY;
    tl::Library model;
    std::string why;
    if (!tl::read(bytes, model, why)) {
        OutputDebugStringW(plat::fromUtf8("LoadTypeLibEx: " + plat::toUtf8(location) + ": " + why).c_str());
        return TYPE_E_INVDATAREAD;
    }
    *out = new TypeLib(std::move(model));
    return S_OK;
}

const tl::Library& libraryModel(ITypeLib* lib) { return static_cast<TypeLib*>(lib)->model(); }

}  // namespace m714e::com

extern "C" HRESULT WINAPI LoadTypeLibEx(LPCOLESTR szFile, REGKIND regkind, ITypeLib** pptlib) {
    if (!szFile || !pptlib) return E_INVALIDARG;
    *pptlib = nullptr;
    ITypeLib* lib = nullptr;
    HRESULT hr = m714e::com::loadTypeLibrary(szFile, &lib);
    if (FAILED(hr)) return hr;
    if (regkind != REGKIND_NONE) {
        WCHAR full[MAX_PATH] = {};
        const DWORD n = GetFullPathNameW(szFile, MAX_PATH, full, nullptr);
        hr = RegisterTypeLib(lib, n ? full : szFile, nullptr);
        if (FAILED(hr)) {
            lib->Release();
            return hr;
        }
    }
    *pptlib = lib;
    return S_OK;
}

extern "C" HRESULT WINAPI LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib) {
    return LoadTypeLibEx(szFile, REGKIND_DEFAULT, pptlib);
}

extern "C" HRESULT WINAPI RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir) {
    if (!ptlib || !szFullPath) return E_INVALIDARG;
    auto* lib = static_cast<TypeLib*>(ptlib);  // the platform's own: only it makes libraries
    const tl::Library& m = lib->model();
    const std::u16string libKey = u"TypeLib\\" + guidText(asGuid(m.libid)) + u"\\" + versionText(m.major, m.minor);
    LSTATUS rc = setText(HKEY_CLASSES_ROOT, libKey.c_str(), nullptr, wide(m.help));
    if (rc == ERROR_SUCCESS) rc = setText(HKEY_CLASSES_ROOT, (libKey + u"\\0\\win64").c_str(), nullptr, szFullPath);
    if (rc == ERROR_SUCCESS) rc = setText(HKEY_CLASSES_ROOT, (libKey + u"\\FLAGS").c_str(), nullptr, u"0");
    std::u16string helpDir = szHelpDir ? szHelpDir : u"";
    if (helpDir.empty()) {
        helpDir = szFullPath;
        helpDir = helpDir.substr(0, helpDir.find_last_of(u'\\') == std::u16string::npos ? 0 : helpDir.find_last_of(u'\\'));
    }
    if (rc == ERROR_SUCCESS) rc = setText(HKEY_CLASSES_ROOT, (libKey + u"\\HELPDIR").c_str(), nullptr, helpDir);
    // The interfaces that cross by their description are marshalled through it.
    for (const tl::Interface& i : m.interfaces) {
        if (rc != ERROR_SUCCESS || !(i.flags & (TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDUAL))) continue;
        const std::u16string key = u"Interface\\" + guidText(asGuid(i.iid));
        rc = setText(HKEY_CLASSES_ROOT, key.c_str(), nullptr, wide(i.name));
        if (rc == ERROR_SUCCESS)
            rc = setText(HKEY_CLASSES_ROOT, (key + u"\\ProxyStubClsid32").c_str(), nullptr,
                         u"{00020424-0000-0000-C000-000000000046}");
        if (rc == ERROR_SUCCESS)
            rc = setText(HKEY_CLASSES_ROOT, (key + u"\\TypeLib").c_str(), nullptr, guidText(asGuid(m.libid)));
        if (rc == ERROR_SUCCESS)
            rc = setText(HKEY_CLASSES_ROOT, (key + u"\\TypeLib").c_str(), u"Version", versionText(m.major, m.minor));
    }
    return rc == ERROR_SUCCESS ? S_OK : TYPE_E_REGISTRYACCESS;
}

extern "C" HRESULT WINAPI LoadRegTypeLib(REFGUID rguid, WORD wVerMajor, WORD wVerMinor, LCID, ITypeLib** pptlib) {
    if (!pptlib) return E_INVALIDARG;
    *pptlib = nullptr;
    const std::u16string key = u"TypeLib\\" + guidText(rguid) + u"\\" + versionText(wVerMajor, wVerMinor) + u"\\0";
    for (const char16_t* kind : {u"win64", u"win32"}) {
        WCHAR path[MAX_PATH] = {};
        DWORD bytes = sizeof(path) - sizeof(WCHAR);
        if (RegGetValueW(HKEY_CLASSES_ROOT, (key + u"\\" + kind).c_str(), nullptr, RRF_RT_REG_SZ, nullptr, path, &bytes) !=
            ERROR_SUCCESS)
            continue;
        return LoadTypeLibEx(path, REGKIND_NONE, pptlib);
    }
    return TYPE_E_LIBNOTREGISTERED;
}

extern "C" HRESULT WINAPI UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid, SYSKIND) {
    // The interfaces it registered go with it: the library says which they were.
    ITypeLib* lib = nullptr;
    if (SUCCEEDED(LoadRegTypeLib(libID, wVerMajor, wVerMinor, lcid, &lib))) {
        for (const tl::Interface& i : static_cast<TypeLib*>(lib)->model().interfaces) {
            const std::u16string key = u"Interface\\" + guidText(asGuid(i.iid));
            WCHAR owner[40] = {};
            DWORD bytes = sizeof(owner) - sizeof(WCHAR);
            if (RegGetValueW(HKEY_CLASSES_ROOT, (key + u"\\TypeLib").c_str(), nullptr, RRF_RT_REG_SZ, nullptr, owner,
                             &bytes) == ERROR_SUCCESS &&
                guidText(libID) == owner)
                RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
        }
        lib->Release();
    }
    const std::u16string libKey = u"TypeLib\\" + guidText(libID);
    const LSTATUS rc = RegDeleteTreeW(HKEY_CLASSES_ROOT, (libKey + u"\\" + versionText(wVerMajor, wVerMinor)).c_str());
    if (rc != ERROR_SUCCESS) return TYPE_E_REGISTRYACCESS;
    // The library's own key goes once no version is left under it.
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, libKey.c_str(), 0, KEY_READ, &h) == ERROR_SUCCESS) {
        DWORD subkeys = 0;
        RegQueryInfoKeyW(h, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr);
        RegCloseKey(h);
        if (subkeys == 0) RegDeleteKeyW(HKEY_CLASSES_ROOT, libKey.c_str());
    }
    return S_OK;
}
