// The folder comes from PageMaker's own registry value and the file from the medium, so only
// a source the path rule accepts is copied, and only its file name reaches the folder.
#include "PageMakerPpd.h"

#include <winreg.h>

#include <memory>
#include <vector>

#include "InstallPathRule.h"
#include "InstallerContext.h"
#include "PlaceholderValues.h"
#include "ZantoXmlParser.h"
#include "wtext.h"

namespace {

constexpr size_t kPathUnits = 260;
constexpr DWORD kSourceBytes = 520;
constexpr DWORD kFolderBytes = 520;

std::unique_ptr<XmlDomNode> find(const XmlDomNode* parent, const WCHAR* name, int index = 0) {
    if (!parent || !*parent) return nullptr;
    std::unique_ptr<XmlDomNode> e = parent->FindNamedChildElementNodeRecursive(CXString(name), index);
    return e && *e ? std::move(e) : nullptr;
}

WString textOf(const XmlDomNode* node) {
    const CXString text = node->GetTextValue();
    return WString(static_cast<const WCHAR*>(text)).substr(0, kPathUnits - 1);
}

// The registry root a RegistryParent text names; null for any other text.
HKEY rootNamed(const WString& text) {
    if (_wcsicmp(text.c_str(), WTEXT("HKEY_LOCAL_MACHINE")) == 0) return HKEY_LOCAL_MACHINE;
    if (_wcsicmp(text.c_str(), WTEXT("HKEY_CURRENT_USER")) == 0) return HKEY_CURRENT_USER;
    return nullptr;
}

// The PPD folder a key's "ppd4" value holds; empty when the key or value cannot be read.
WString ppdFolder(HKEY root, const WString& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    WCHAR value[kFolderBytes / sizeof(WCHAR) + 1] = {};
    DWORD bytes = kFolderBytes, type = 0;
    const bool read = RegQueryValueExW(key, WTEXT("ppd4"), nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes) ==
                          ERROR_SUCCESS &&
                      (type == REG_SZ || type == REG_EXPAND_SZ);
    RegCloseKey(key);
    return read ? WString(value) : WString();
}

// The listed source files, each substituted and accepted by the path rule.
std::vector<WString> sources(const XmlDomNode* coreRoot, PlaceholderValues* options) {
    std::vector<WString> out;
    const InstallerSettings& s = Installer();
    const WCHAR* roots[] = {s.SourceFolder.c_str(), nullptr};
    for (int n = 0;; ++n) {
        const std::unique_ptr<XmlDomNode> e = find(coreRoot, WTEXT("PageMakerPPDFile"), n);
        if (!e) break;
        WCHAR source[kSourceBytes / sizeof(WCHAR)] = {};
        const WString listed = textOf(e.get());
        for (size_t i = 0; i < listed.size() && i + 1 < std::size(source); ++i) source[i] = listed[i];
        if (options) SubstitutePlaceholders(*options, source, source, kSourceBytes);
        WCHAR accepted[kPathUnits] = {};
        if (source[0] && InstallPathRule::Accept(source, s.RootFolder.c_str(), roots, accepted, kPathUnits))
            out.push_back(accepted);
    }
    return out;
}

}  // namespace

void CopyPageMakerPpdFiles(const XmlDomNode* coreRoot, PlaceholderValues* options) {
    const std::unique_ptr<XmlDomNode> first = find(coreRoot, WTEXT("PageMakerPPDFile"));
    if (!first || textOf(first.get()).empty()) return;
    const std::vector<WString> files = sources(coreRoot, options);
    for (int n = 0;; ++n) {
        const std::unique_ptr<XmlDomNode> place = find(coreRoot, WTEXT("PageMakerRegistry"), n);
        if (!place) break;
        const std::unique_ptr<XmlDomNode> parent = find(place.get(), WTEXT("RegistryParent"));
        const HKEY root = parent ? rootNamed(textOf(parent.get())) : nullptr;
        if (!root) continue;
        for (int k = 0;; ++k) {
            const std::unique_ptr<XmlDomNode> path = find(place.get(), WTEXT("PPDDirectoryPath"), k);
            if (!path) break;
            const WString folder = ppdFolder(root, textOf(path.get()));
            if (folder.empty()) continue;
            for (const WString& source : files) {
                const size_t slash = source.rfind(WCHAR('\\'));
                const WString name = slash == WString::npos ? source : source.substr(slash + 1);
                const WString destination = folder + WTEXT("\\") + name;
                if (name.empty() || destination.size() >= kPathUnits) continue;
                (void)CopyFileW(source.c_str(), destination.c_str(), TRUE);
            }
        }
    }
}
