// Start-up state of the library: set once at load, then per thread or per call.
#include "abif_app.h"

#include "abif_log.h"

#include <afxtls_.h>

#include <mutex>

namespace abif {
namespace {

constexpr WCHAR kNoHelpFile[] = WTEXT("DMY");
constexpr UINT kHelpContext = 1;

HMODULE gModule = nullptr;
// The thread's language lives in the class library's thread-local slot, made with 0 (the
// thread's own user-interface language) on first use and freed with the thread.
class CLangId : public CNoTrackObject {
public:
    WORD m_wLangId = 0;
};
THREAD_LOCAL(CLangId, tLanguage)

struct HelpState {
    std::mutex lock;
    WString path = kNoHelpFile;
    HelpKind kind = HelpKind::WinHelp;
};
HelpState& help() {
    static HelpState h;
    return h;
}

bool hasChmExtension(const WString& path) {
    const size_t dot = path.rfind(WCHAR('.'));
    const size_t slash = path.find_last_of(WTEXT("\\/"));
    if (dot == WString::npos || (slash != WString::npos && dot < slash)) return false;
    const WString ext = path.substr(dot);
    if (ext.size() != 4) return false;
    const char want[] = ".CHM";
    for (size_t i = 0; i < 4; ++i) {
        WCHAR c = ext[i];
        if (c >= 'a' && c <= 'z') c = WCHAR(c - 'a' + 'A');
        if (c != WCHAR(want[i])) return false;
    }
    return true;
}

}  // namespace

HMODULE libraryModule() {
    if (!gModule) {
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&libraryModule), &gModule);
    }
    return gModule;
}

void setLibraryModule(HMODULE module) { gModule = module; }

void InitInstance() {
    DebugLog::Info(LogGeneral, "InitInstance(hInst=0x%x, nThreadID=0x%x)\n",
                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(libraryModule())),
                   static_cast<unsigned>(GetCurrentThreadId()));
}

void ExitInstance() {
    DebugLog::Info(LogGeneral, "ExitInstance(hInst=0x%x, nThreadID=0x%x)\n",
                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(libraryModule())),
                   static_cast<unsigned>(GetCurrentThreadId()));
}

WORD threadLanguage() {
    const CLangId* id = tLanguage.GetData();
    return id ? id->m_wLangId : 0;
}

void setThreadLanguage(WORD language) {
    if (CLangId* id = tLanguage.GetData()) id->m_wLangId = language;
}

void setHelpFile(LPCWSTR path) {
    HelpState& h = help();
    std::lock_guard g(h.lock);
    h.path = path ? WString(path) : WString();
    // A later path of another kind does not switch HTML Help off again.
    if (hasChmExtension(h.path)) h.kind = HelpKind::HtmlHelp;
}

WString helpFile() {
    HelpState& h = help();
    std::lock_guard g(h.lock);
    return h.path;
}

HelpKind helpKind() {
    HelpState& h = help();
    std::lock_guard g(h.lock);
    return h.kind;
}

bool helpIsPlaceholder() { return helpFile() == kNoHelpFile; }

HelpRoute helpRoute(UINT command) {
    const WString path = helpFile();
    if (path == kNoHelpFile) return HelpRoute::None;
    if (hasChmExtension(path)) return command == kHelpContext ? HelpRoute::HtmlHelpContext : HelpRoute::None;
    return HelpRoute::WinHelp;
}

}  // namespace abif
