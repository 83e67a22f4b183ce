// The shell's link object (IShellLinkW, IPersistFile): a shortcut's target, arguments, working
// folder, description and icon, saved in the public shell-link format: the 76-byte header,
// the link information with the target's local path (in the ANSI code page and in UTF-16), the
// strings in UTF-16 in the format's order, and the terminal block. It keeps no item-ID list: the
// format's readers, the shell among them, find the target by its local path.
#include <objbase.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell32_objects.h"
#include "shobjidl.h"
#include "win/plat.h"
#include "win/plat_whole_file.h"

namespace {

// LinkFlags of the header.
constexpr uint32_t kHasLinkInfo = 0x00000002, kHasName = 0x00000004, kHasWorkingDir = 0x00000010,
                   kHasArguments = 0x00000020, kHasIconLocation = 0x00000040, kIsUnicode = 0x00000080;
constexpr uint32_t kVolumeIdAndLocalBasePath = 0x00000001;  // LinkInfoFlags
constexpr uint32_t kDriveFixed = 3;
constexpr int kShowNormal = 1;
// The format's strings are counted in 16-bit units.
constexpr size_t kMaxString = 0xFFFF;

class Bytes {
public:
    void u16(uint32_t v) {
        b_.push_back(uint8_t(v));
        b_.push_back(uint8_t(v >> 8));
    }
    void u32(uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void raw(const void* p, size_t n) {
        const auto* c = static_cast<const uint8_t*>(p);
        b_.insert(b_.end(), c, c + n);
    }
    void zeroEndedAnsi(const std::string& s) {
        raw(s.data(), s.size());
        b_.push_back(0);
    }
    void zeroEndedWide(const std::u16string& s) {
        for (char16_t c : s) u16(c);
        u16(0);
    }
    void put32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b_[at + size_t(i)] = uint8_t(v >> (8 * i));
    }
    size_t size() const { return b_.size(); }
    const std::vector<uint8_t>& all() const { return b_; }

private:
    std::vector<uint8_t> b_;
};

// The text in the ANSI code page, with '?' for what the code page cannot spell.
std::string ansi(const std::u16string& s) {
    if (s.empty()) return {};
    const int n = WideCharToMultiByte(CP_ACP, 0, s.c_str(), int(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) (void)WideCharToMultiByte(CP_ACP, 0, s.c_str(), int(s.size()), out.data(), n, nullptr, nullptr);
    return out;
}

uint64_t fileTime(const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

// LinkInfo: VolumeID (a fixed drive with its label) and the local base path, both forms.
void linkInfo(Bytes& out, const std::u16string& path) {
    const size_t start = out.size();
    constexpr uint32_t kHeader = 0x24;  // with the UTF-16 offsets
    const std::string label;
    const uint32_t volumeSize = 0x10 + uint32_t(label.size() + 1);
    const std::string local = ansi(path);
    const uint32_t volumeAt = kHeader, localAt = volumeAt + volumeSize;
    const uint32_t suffixAt = localAt + uint32_t(local.size() + 1);
    const uint32_t localWideAt = suffixAt + 1;
    const uint32_t suffixWideAt = localWideAt + uint32_t(2 * (path.size() + 1));
    out.u32(0);  // LinkInfoSize, set below
    out.u32(kHeader);
    out.u32(kVolumeIdAndLocalBasePath);
    out.u32(volumeAt);
    out.u32(localAt);
    out.u32(0);  // no network location
    out.u32(suffixAt);
    out.u32(localWideAt);
    out.u32(suffixWideAt);
    out.u32(volumeSize);
    out.u32(kDriveFixed);
    out.u32(0x4D373134);  // the drive's serial number
    out.u32(0x10);        // the label follows the VolumeID's fields
    out.zeroEndedAnsi(label);
    out.zeroEndedAnsi(local);
    out.zeroEndedAnsi("");  // the common path suffix
    out.zeroEndedWide(path);
    out.zeroEndedWide(u"");
    out.put32(start, uint32_t(out.size() - start));
}

void stringData(Bytes& out, const std::u16string& s) {
    out.u16(uint32_t(s.size()));
    for (char16_t c : s) out.u16(c);
}

class ShellLink final : public IShellLinkW, public IPersistFile {
public:
    ShellLink() { ++plat::shell32::liveObjects(); }
    ~ShellLink() { --plat::shell32::liveObjects(); }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (ppv == nullptr) return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown || riid == IID_IShellLinkW)
            *ppv = static_cast<IShellLinkW*>(this);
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

    STDMETHODIMP GetPath(LPWSTR file, int cch, struct _WIN32_FIND_DATAW*, DWORD) override { return copyOut(path_, file, cch); }
    STDMETHODIMP GetIDList(void** pidl) override {
        if (pidl) *pidl = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP SetIDList(const void*) override { return E_NOTIMPL; }
    STDMETHODIMP GetDescription(LPWSTR name, int cch) override { return copyOut(description_, name, cch); }
    STDMETHODIMP SetDescription(LPCWSTR name) override { return copyIn(name, description_); }
    STDMETHODIMP GetWorkingDirectory(LPWSTR dir, int cch) override { return copyOut(workingFolder_, dir, cch); }
    STDMETHODIMP SetWorkingDirectory(LPCWSTR dir) override { return copyIn(dir, workingFolder_); }
    STDMETHODIMP GetArguments(LPWSTR args, int cch) override { return copyOut(arguments_, args, cch); }
    STDMETHODIMP SetArguments(LPCWSTR args) override { return copyIn(args, arguments_); }
    STDMETHODIMP GetHotkey(WORD* key) override {
        if (!key) return E_POINTER;
        *key = hotkey_;
        return S_OK;
    }
    STDMETHODIMP SetHotkey(WORD key) override {
        hotkey_ = key;
        return S_OK;
    }
    STDMETHODIMP GetShowCmd(int* show) override {
        if (!show) return E_POINTER;
        *show = show_;
        return S_OK;
    }
    STDMETHODIMP SetShowCmd(int show) override {
        show_ = show;
        return S_OK;
    }
    STDMETHODIMP GetIconLocation(LPWSTR path, int cch, int* index) override {
        if (index) *index = iconIndex_;
        return copyOut(iconPath_, path, cch);
    }
    STDMETHODIMP SetIconLocation(LPCWSTR path, int index) override {
        iconIndex_ = index;
        return copyIn(path, iconPath_);
    }
    STDMETHODIMP SetRelativePath(LPCWSTR, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Resolve(HWND, DWORD) override { return S_OK; }
    STDMETHODIMP SetPath(LPCWSTR file) override {
        if (!file) return E_INVALIDARG;
        // The shell keeps the target's full path.
        WCHAR full[MAX_PATH];
        const DWORD n = GetFullPathNameW(file, MAX_PATH, full, nullptr);
        if (n == 0 || n >= MAX_PATH) return E_INVALIDARG;
        path_.assign(full, n);
        return S_OK;
    }

    STDMETHODIMP GetClassID(CLSID* id) override {
        if (!id) return E_POINTER;
        *id = CLSID_ShellLink;
        return S_OK;
    }
    STDMETHODIMP IsDirty() override { return S_OK; }
    STDMETHODIMP Load(LPCOLESTR, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Save(LPCOLESTR file, BOOL remember) override {
        const std::u16string to = plat::shell32::savePath(file, remember, saved_);
        if (to.empty() || path_.empty()) return E_INVALIDARG;
        const std::vector<uint8_t> bytes = serialise();
        const std::filesystem::path host = plat::hostPath(to);
        if (host.empty()) return E_INVALIDARG;
        std::error_code ec;
        if (!std::filesystem::is_directory(host.parent_path(), ec)) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
        if (!plat::writeOwnerFileWhole(host, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
            return E_FAIL;
        return S_OK;
    }
    STDMETHODIMP SaveCompleted(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP GetCurFile(LPOLESTR* file) override { return plat::shell32::taskCopy(saved_, file); }

private:
    static HRESULT copyIn(LPCWSTR from, std::u16string& to) {
        if (!from) return E_INVALIDARG;
        const std::u16string s(from);
        if (s.size() > kMaxString) return E_INVALIDARG;
        to = s;
        return S_OK;
    }
    static HRESULT copyOut(const std::u16string& from, LPWSTR to, int cch) {
        if (!to || cch <= 0) return E_INVALIDARG;
        const size_t n = std::min(from.size(), size_t(cch - 1));
        std::memcpy(to, from.data(), n * sizeof(char16_t));
        to[n] = 0;
        return from.empty() ? S_FALSE : S_OK;
    }

    std::vector<uint8_t> serialise() const {
        WIN32_FILE_ATTRIBUTE_DATA target{};
        const bool found = GetFileAttributesExW(path_.c_str(), GetFileExInfoStandard, &target) != FALSE;
        uint32_t flags = kHasLinkInfo | kIsUnicode;
        if (!description_.empty()) flags |= kHasName;
        if (!workingFolder_.empty()) flags |= kHasWorkingDir;
        if (!arguments_.empty()) flags |= kHasArguments;
        if (!iconPath_.empty()) flags |= kHasIconLocation;
        Bytes out;
        out.u32(0x4C);
        out.raw(&CLSID_ShellLink, sizeof(CLSID));
        out.u32(flags);
        out.u32(found ? target.dwFileAttributes : 0);
        for (const FILETIME* t : {&target.ftCreationTime, &target.ftLastAccessTime, &target.ftLastWriteTime}) {
            const uint64_t v = found ? fileTime(*t) : 0;
            out.u32(uint32_t(v));
            out.u32(uint32_t(v >> 32));
        }
        out.u32(found ? target.nFileSizeLow : 0);
        out.u32(uint32_t(iconIndex_));
        out.u32(uint32_t(show_));
        out.u16(hotkey_);
        out.u16(0);
        out.u32(0);
        out.u32(0);
        linkInfo(out, path_);
        if (flags & kHasName) stringData(out, description_);
        if (flags & kHasWorkingDir) stringData(out, workingFolder_);
        if (flags & kHasArguments) stringData(out, arguments_);
        if (flags & kHasIconLocation) stringData(out, iconPath_);
        out.u32(0);  // the terminal block: no extra data
        return out.all();
    }

    std::atomic<long> refs_{1};
    std::u16string path_, description_, workingFolder_, arguments_, iconPath_, saved_;
    int iconIndex_ = 0;
    int show_ = kShowNormal;
    WORD hotkey_ = 0;
};

}  // namespace

namespace plat::shell32 {

HRESULT createShellLink(REFIID riid, void** ppv) {
    auto* link = new ShellLink;
    const HRESULT hr = link->QueryInterface(riid, ppv);
    link->Release();
    return hr;
}

}  // namespace plat::shell32
