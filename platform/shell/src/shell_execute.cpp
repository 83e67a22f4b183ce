// ShellExecute and ShellExecuteEx on a machine whose own programs the suite must never start:
// each request is recorded; only a program of the suite's own folder of programs (where this
// library sits) is started, with its parameters split as its Windows runtime would split them.
// An address is answered as opened and never fetched; a document is answered as opened when
// the machine's registry names an opener for it, which is not run.
#include <windows.h>
#include <winreg.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "command_line.h"
#include "plat_shell.h"
#include "shellapi.h"
#include "win/plat.h"

extern char** environ;

namespace {

// What a request taken answers, as Windows gives any value above 32.
constexpr INT_PTR kTaken = 42;

std::mutex g_lock;
std::vector<plat::shell::ExecuteCall> g_calls;

const char g_anchor = 0;

std::u16string text(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }

char16_t lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }
std::u16string lowered(std::u16string s) {
    for (char16_t& c : s) c = lower(c);
    return s;
}

// "scheme:..." with a scheme of two letters or more, so that a drive letter is no address.
bool isAddress(const std::u16string& file) {
    size_t colon = file.find(u':');
    if (colon == std::u16string::npos || colon < 2) return false;
    for (size_t i = 0; i < colon; ++i) {
        char16_t c = file[i];
        bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                  (i > 0 && ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'));
        if (!ok) return false;
    }
    return true;
}

std::u16string fullPath(const std::u16string& path) {
    DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (!n) return path;
    std::u16string out(n, u'\0');
    DWORD got = GetFullPathNameW(path.c_str(), n, out.data(), nullptr);
    out.resize(got < n ? got : 0);
    return out;
}

bool hasFolder(const std::u16string& file) { return file.find_first_of(u"\\/:") != std::u16string::npos; }

std::u16string extensionOf(const std::u16string& path) {
    size_t slash = path.find_last_of(u"\\/");
    size_t dot = path.find_last_of(u'.');
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return {};
    return lowered(path.substr(dot));
}

// The host file a Windows name stands for; a program "x.exe" of the suite is built as "x".
std::filesystem::path hostFile(const std::u16string& windowsName) {
    std::error_code ec;
    std::filesystem::path p = plat::hostPath(windowsName);
    if (!p.empty() && std::filesystem::exists(p, ec)) return p;
    if (extensionOf(windowsName) == u".exe") {
        std::filesystem::path bare = plat::hostPath(windowsName.substr(0, windowsName.size() - 4));
        if (!bare.empty() && std::filesystem::is_regular_file(bare, ec)) return bare;
    }
    return {};
}

std::u16string folderOf(const std::u16string& path) {
    size_t slash = path.find_last_of(u'\\');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

// The suite's own folder of programs: where this library was built to.
std::filesystem::path suitePrograms() {
    return plat::modulePath(plat::moduleFromAddress(&g_anchor)).parent_path();
}

bool sameBytes(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(a, ec);
    if (ec || size != std::filesystem::file_size(b, ec) || ec) return false;
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    return std::equal(std::istreambuf_iterator<char>(x), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(y));
}

// A program of the suite's folder, or a copy of one that an install staged elsewhere (a
// driver's program the spooler's driver folder holds): the same name and the same bytes.
bool isSuiteProgram(const std::filesystem::path& host) {
    std::error_code ec;
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !(st.st_mode & S_IXUSR)) return false;
    if (std::filesystem::equivalent(host.parent_path(), suitePrograms(), ec)) return true;
    const std::filesystem::path own = suitePrograms() / host.filename();
    return std::filesystem::is_regular_file(own, ec) && sameBytes(host, own);
}

// The machine's registry names an opener: HKCR\<.ext> gives a class, whose shell\<verb>\command
// is there.
bool hasOpener(const std::u16string& extension, const std::u16string& verb) {
    if (extension.empty()) return false;
    WCHAR cls[260]{};
    DWORD size = sizeof(cls);
    if (RegGetValueW(HKEY_CLASSES_ROOT, extension.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, cls, &size) != ERROR_SUCCESS)
        return false;
    std::u16string key = std::u16string(cls) + u"\\shell\\" + (verb.empty() ? u"open" : verb) + u"\\command";
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
    RegCloseKey(h);
    return true;
}

// Starts the program; its process handle (signalled when it ends) when `wantHandle`, which a
// thread of this library keeps a handle of its own to, so the caller may close it any time.
bool start(const std::filesystem::path& program, const std::u16string& parameters, const std::u16string& directory,
           bool wantHandle, HANDLE* process) {
    std::vector<std::string> args{program.string()};
    for (const std::u16string& a : plat::shell::splitCommandLine(parameters)) args.push_back(plat::toUtf8(a));
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::u16string folder = directory;
    if (folder.empty()) {
        WCHAR cwd[MAX_PATH]{};
        if (GetCurrentDirectoryW(MAX_PATH, cwd)) folder = cwd;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string chdirTo = folder.empty() ? std::string() : plat::hostPath(folder).string();
    if (!chdirTo.empty()) posix_spawn_file_actions_addchdir_np(&actions, chdirTo.c_str());
    pid_t pid = 0;
    int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;

    HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE own = ended ? plat::registerHandle(plat::lookupHandle(ended)) : nullptr;
    std::thread([pid, own] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (own) {
            SetEvent(own);
            CloseHandle(own);
        }
    }).detach();
    if (wantHandle) *process = ended;
    else if (ended) CloseHandle(ended);
    return true;
}

struct Request {
    std::u16string verb, file, parameters, directory;
    int show;
    bool wantHandle;
};

INT_PTR execute(const Request& r, HANDLE* process) {
    plat::shell::ExecuteCall call{r.verb, r.file, r.parameters, r.directory, r.show, false, 0};
    auto answer = [&](INT_PTR value) {
        call.answer = value;
        std::lock_guard<std::mutex> hold(g_lock);
        g_calls.push_back(call);
        return value;
    };
    if (process) *process = nullptr;
    if (r.file.empty()) return answer(SE_ERR_FNF);
    if (isAddress(r.file)) return answer(kTaken);  // recorded only: nothing is fetched

    // A name without a folder is looked for in the folder given, then beside the program, as
    // Windows looks for a program.
    std::vector<std::u16string> candidates;
    if (hasFolder(r.file)) {
        candidates.push_back(fullPath((r.file.size() > 1 && (r.file[1] == u':' || r.file[0] == u'\\')) || r.directory.empty()
                                          ? r.file
                                          : r.directory + u"\\" + r.file));
    } else {
        candidates.push_back(fullPath(r.directory.empty() ? r.file : r.directory + u"\\" + r.file));
        candidates.push_back(plat::windowsPath(suitePrograms()) + u"\\" + r.file);
    }
    std::u16string found;
    std::filesystem::path host;
    // A name without an ending is looked for as a program first, as Windows does (a program
    // "x.exe" of the suite is the file "x").
    if (extensionOf(candidates.front()).empty()) {
        std::vector<std::u16string> programs;
        for (const std::u16string& c : candidates) programs.push_back(c + u".exe");
        candidates.insert(candidates.begin(), programs.begin(), programs.end());
    }
    for (const std::u16string& c : candidates) {
        host = hostFile(c);
        if (!host.empty()) {
            found = c;
            break;
        }
    }
    if (found.empty()) {
        std::error_code ec;
        std::filesystem::path folder = plat::hostPath(folderOf(candidates.front()));
        return answer(folder.empty() || !std::filesystem::is_directory(folder, ec) ? SE_ERR_PNF : SE_ERR_FNF);
    }
    std::error_code ec;
    if (std::filesystem::is_directory(host, ec)) return answer(kTaken);  // a folder window, recorded
    const std::u16string ext = extensionOf(found);
    if (ext == u".exe" || ext == u".com" || ext == u".bat" || ext == u".cmd") {
        if (!isSuiteProgram(host)) return answer(kTaken);  // the machine's own: recorded, not run
        if (!start(host, r.parameters, r.directory, r.wantHandle, process)) return answer(SE_ERR_FNF);
        call.started = true;
        return answer(kTaken);
    }
    return answer(hasOpener(ext, r.verb) ? kTaken : SE_ERR_NOASSOC);
}

std::u16string wide(LPCSTR s) {
    if (!s) return {};
    int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
    if (n <= 0) return {};
    std::u16string out(size_t(n), u'\0');
    MultiByteToWideChar(CP_ACP, 0, s, -1, out.data(), n);
    out.resize(size_t(n - 1));
    return out;
}

DWORD lastErrorFor(INT_PTR answer) {
    switch (answer) {
    case SE_ERR_FNF: return ERROR_FILE_NOT_FOUND;
    case SE_ERR_PNF: return ERROR_PATH_NOT_FOUND;
    case SE_ERR_NOASSOC: return ERROR_NO_ASSOCIATION;
    default: return ERROR_SUCCESS;
    }
}

template <class Info>
BOOL executeEx(Info* info, const Request& r) {
    HANDLE process = nullptr;
    INT_PTR a = execute(r, &process);
    info->hInstApp = reinterpret_cast<HINSTANCE>(a);
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS) info->hProcess = process;
    else if (process) CloseHandle(process);
    if (a <= 32) {
        SetLastError(lastErrorFor(a));
        return FALSE;
    }
    return TRUE;
}

}  // namespace

namespace plat::shell {
std::vector<ExecuteCall> executeCalls() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_calls;
}
void clearExecuteCalls() {
    std::lock_guard<std::mutex> hold(g_lock);
    g_calls.clear();
}
}  // namespace plat::shell

extern "C" {

WINBASEAPI HINSTANCE WINAPI ShellExecuteW(HWND, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters,
                                          LPCWSTR lpDirectory, INT nShowCmd) {
    Request r{text(lpOperation), text(lpFile), text(lpParameters), text(lpDirectory), nShowCmd, false};
    return reinterpret_cast<HINSTANCE>(execute(r, nullptr));
}

WINBASEAPI HINSTANCE WINAPI ShellExecuteA(HWND, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                                          LPCSTR lpDirectory, INT nShowCmd) {
    Request r{wide(lpOperation), wide(lpFile), wide(lpParameters), wide(lpDirectory), nShowCmd, false};
    return reinterpret_cast<HINSTANCE>(execute(r, nullptr));
}

WINBASEAPI BOOL WINAPI ShellExecuteExW(SHELLEXECUTEINFOW* info) {
    if (!info || info->cbSize != sizeof(SHELLEXECUTEINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Request r{text(info->lpVerb), text(info->lpFile), text(info->lpParameters), text(info->lpDirectory), info->nShow,
              (info->fMask & SEE_MASK_NOCLOSEPROCESS) != 0};
    return executeEx(info, r);
}

WINBASEAPI BOOL WINAPI ShellExecuteExA(SHELLEXECUTEINFOA* info) {
    if (!info || info->cbSize != sizeof(SHELLEXECUTEINFOA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Request r{wide(info->lpVerb), wide(info->lpFile), wide(info->lpParameters), wide(info->lpDirectory), info->nShow,
              (info->fMask & SEE_MASK_NOCLOSEPROCESS) != 0};
    return executeEx(info, r);
}

}  // extern "C"
