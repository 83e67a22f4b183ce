// The Internet shortcut object (IUniformResourceLocatorW, IPersistFile): an address, saved as the
// ".url" INI form, "[InternetShortcut]" with "URL=", in ASCII: a character outside it is written
// as its UTF-8 bytes in %XX form, as an address carries it.
#include <objbase.h>

#include <cstring>
#include <string>

#include "intshcut.h"
#include "shell32_objects.h"
#include "win/plat.h"
#include "win/plat_whole_file.h"

namespace {

// "scheme:" of two letters or more (a drive letter is no scheme).
bool hasScheme(const std::u16string& url) {
    const size_t colon = url.find(u':');
    if (colon == std::u16string::npos || colon < 2) return false;
    for (size_t i = 0; i < colon; ++i) {
        const char16_t c = url[i];
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (!letter && (i == 0 || !((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'))) return false;
    }
    return true;
}

bool startsWithNoCase(const std::u16string& s, const char16_t* prefix) {
    for (size_t i = 0; prefix[i]; ++i) {
        if (i >= s.size()) return false;
        const char16_t c = (s[i] >= u'A' && s[i] <= u'Z') ? char16_t(s[i] + 32) : s[i];
        if (c != prefix[i]) return false;
    }
    return true;
}

std::string asciiAddress(const std::u16string& url) {
    const std::string utf8 = plat::toUtf8(url);
    std::string out;
    for (unsigned char c : utf8) {
        if (c >= 0x21 && c < 0x7F) {
            out += char(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

class InternetShortcut final : public IUniformResourceLocatorW, public IPersistFile {
public:
    InternetShortcut() { ++plat::shell32::liveObjects(); }
    ~InternetShortcut() { --plat::shell32::liveObjects(); }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (ppv == nullptr) return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown || riid == IID_IUniformResourceLocatorW)
            *ppv = static_cast<IUniformResourceLocatorW*>(this);
        else if (riid == IID_IPersistFile || riid == IID_IPersist)
            *ppv = static_cast<IPersistFile*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++refs_); }
    STDMETHODIMP_(ULONG) Release() override {
        const long n = --refs_;
        if (n == 0) delete this;
        return ULONG(n);
    }

    STDMETHODIMP SetURL(LPCWSTR url, DWORD flags) override {
        if (!url) {
            url_.clear();
            return S_OK;
        }
        std::u16string u(url);
        if (u.empty() || u.size() > 2048) return E_INVALIDARG;
        if (!hasScheme(u)) {
            if ((flags & IURL_SETURL_FL_GUESS_PROTOCOL) && startsWithNoCase(u, u"ftp."))
                u = u"ftp://" + u;
            else if ((flags & IURL_SETURL_FL_GUESS_PROTOCOL) && startsWithNoCase(u, u"www."))
                u = u"http://" + u;
            else if (flags & IURL_SETURL_FL_USE_DEFAULT_PROTOCOL)
                u = u"http://" + u;
            else
                return URL_E_INVALID_SYNTAX;
        }
        url_ = u;
        return S_OK;
    }
    STDMETHODIMP GetURL(LPWSTR* url) override { return plat::shell32::taskCopy(url_, url); }
    STDMETHODIMP InvokeCommand(void*) override { return E_NOTIMPL; }

    STDMETHODIMP GetClassID(CLSID* id) override {
        if (!id) return E_POINTER;
        *id = CLSID_InternetShortcut;
        return S_OK;
    }
    STDMETHODIMP IsDirty() override { return S_OK; }
    STDMETHODIMP Load(LPCOLESTR, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Save(LPCOLESTR file, BOOL remember) override {
        const std::u16string to = plat::shell32::savePath(file, remember, saved_);
        if (to.empty() || url_.empty()) return E_INVALIDARG;
        const std::filesystem::path host = plat::hostPath(to);
        std::error_code ec;
        if (host.empty() || !std::filesystem::is_directory(host.parent_path(), ec))
            return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
        const std::string text = "[InternetShortcut]\r\nURL=" + asciiAddress(url_) + "\r\n";
        return plat::writeOwnerFileWhole(host, text) ? S_OK : E_FAIL;
    }
    STDMETHODIMP SaveCompleted(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP GetCurFile(LPOLESTR* file) override { return plat::shell32::taskCopy(saved_, file); }

private:
    std::atomic<long> refs_{1};
    std::u16string url_, saved_;
};

}  // namespace

namespace plat::shell32 {

HRESULT createInternetShortcut(REFIID riid, void** ppv) {
    auto* shortcut = new InternetShortcut;
    const HRESULT hr = shortcut->QueryInterface(riid, ppv);
    shortcut->Release();
    return hr;
}

}  // namespace plat::shell32
