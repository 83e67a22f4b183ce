// File-group lookup, fetch and start.
#include "FileGroups.h"

#include <sddl.h>

#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "InstallPathRule.h"
#include "InstallerContext.h"
#include "MISCText.h"
#include "XHttp.h"

namespace {

_IMISCRoutines* g_misc = nullptr;

_IMISCRoutines& misc() {
    static _MISCRoutines own;
    return g_misc ? *g_misc : own;
}

const WCHAR kBogusFolder[] = WTEXT("Thisismylongbogusfoldernamethatshouldneverexist\\");

WString textOf(const XmlDomNode* parent, const WCHAR* name) {
    if (!parent || !*parent) return WString();
    const std::unique_ptr<XmlDomNode> e = parent->FindNamedChildElementNodeRecursive(CXString(name), 0);
    if (!e || !*e) return WString();
    return WString(static_cast<const WCHAR*>(e->GetTextValue()));
}

LONG numberOf(const XmlDomNode* parent, const WCHAR* name) {
    if (!parent || !*parent) return 0;
    const std::unique_ptr<XmlDomNode> e = parent->FindNamedChildElementNodeRecursive(CXString(name), 0);
    return e && *e ? e->GetLongValue() : 0;
}

WString substituted(PlaceholderValues* options, const WString& text) {
    if (!options || text.empty()) return text;
    WCHAR out[kGroupText];
    MiscText::Copy(out, kGroupText, text.c_str());
    SubstitutePlaceholders(*options, out, out, sizeof out);
    return out;
}

void put(WCHAR* field, size_t chars, const WString& text) { MiscText::Copy(field, chars, text.c_str()); }

WString temporaryFolder() {
    for (const WCHAR* variable : {WTEXT("TMP"), WTEXT("TEMP")}) {
        WCHAR value[kGroupText];
        const DWORD n = GetEnvironmentVariableW(variable, value, kGroupText);
        if (n >= 2 && n < kGroupText) return value;
    }
    WCHAR windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    return WString(windows) + WTEXT("\\TEMP");
}

// Copies a medium's file into the group's folder: written beside its place and renamed over it,
// so it is whole or absent, with the source's last-write time and, for a program, the right to
// run it. It is not flushed to the disk: the folder is deleted once the install is done and a
// fetch makes it again, so a copy a power failure loses costs nothing, and the flush of the
// cabinet was the install's longest wait.
bool copyUnflushed(const WCHAR* from, const WCHAR* to) {
    HANDLE in = CreateFileW(from, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE) return false;
    FILETIME written{};
    const bool timed = GetFileTime(in, nullptr, nullptr, &written) != FALSE;
    WCHAR staged[kGroupText + 16];
    (void)_snwprintf(staged, kGroupText + 16, WTEXT("%s.copying"), to);
    staged[kGroupText + 15] = 0;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const WCHAR* rights = misc().IsExecutableFile(from) ? WTEXT("D:P(A;;GRGWGX;;;OW)") : WTEXT("D:P(A;;GRGW;;;OW)");
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(rights, SDDL_REVISION_1, &descriptor, nullptr)) {
        CloseHandle(in);
        return false;
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    DeleteFileW(staged);
    HANDLE out = CreateFileW(staged, GENERIC_WRITE, 0, &attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    LocalFree(descriptor);
    if (out == INVALID_HANDLE_VALUE) {
        CloseHandle(in);
        return false;
    }
    std::vector<BYTE> buffer(256 * 1024);
    bool ok = true;
    for (;;) {
        DWORD got = 0, put = 0;
        if (!ReadFile(in, buffer.data(), DWORD(buffer.size()), &got, nullptr)) {
            ok = false;
            break;
        }
        if (got == 0) break;
        if (!WriteFile(out, buffer.data(), got, &put, nullptr) || put != got) {
            ok = false;
            break;
        }
    }
    if (ok && timed) (void)SetFileTime(out, nullptr, nullptr, &written);
    CloseHandle(in);
    CloseHandle(out);
    if (!ok || !MoveFileExW(staged, to, MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(staged);
        return false;
    }
    return true;
}

// Clears a file's attributes, deletes it and copies the source onto it, as the medium's files go.
bool placeFile(const WCHAR* from, const WCHAR* to) {
    SetFileAttributesW(to, FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(to);
    const bool copied = copyUnflushed(from, to);
    SetFileAttributesW(to, FILE_ATTRIBUTE_NORMAL);
    return copied;
}

bool ensureWithRetries(FileGroupFetchRecord& fetch, const WCHAR* path) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (EnsureTargetFolders(fetch, path)) return true;
        if (attempt < 4) Sleep(200);
    }
    return false;
}

bool isHexDigest(const WCHAR* text) {
    if (MiscText::Length(text) != 64) return false;
    for (const WCHAR* c = text; *c; ++c)
        if (!((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'f') || (*c >= 'A' && *c <= 'F'))) return false;
    return true;
}

}  // namespace

void SetFileGroupHelper(_IMISCRoutines* helper) { g_misc = helper; }

int LookUpFileGroup(const WCHAR* name, FileGroupRecord& record, const XmlDomNode*, const XmlDomNode* files,
                    PlaceholderValues* options) {
    std::unique_ptr<XmlDomNode> group;
    if (files && *files && name) group = files->FindNamedChildElementNodeRecursive(CXString(name), 0);
    const XmlDomNode* g = group && *group ? group.get() : nullptr;
    const InstallerSettings& s = Installer();
    // 2: the medium's folder, which the path rule keeps below the medium's root.
    WString cd = substituted(options, textOf(g, WTEXT("FileGroupPath_CD")).substr(0, 1999));
    const bool cdEmpty = cd.empty();
    WString cdPath;
    if (!cdEmpty) {
        WCHAR accepted[kGroupText];
        const WCHAR* roots[] = {s.RootFolder.empty() ? nullptr : s.RootFolder.c_str(), nullptr};
        if (!s.RootFolder.empty() && InstallPathRule::Accept(cd.c_str(), s.RootFolder.c_str(), roots, accepted, kGroupText))
            cdPath = accepted;
    }
    if (cdPath.empty()) cdPath = s.RootFolder + WTEXT("\\") + kBogusFolder;
    put(record.CdPath, kGroupShort, cdPath);
    const WString hd = substituted(options, textOf(g, WTEXT("FileGroupPath_HD")));
    const WString web = substituted(options, textOf(g, WTEXT("FileGroupPath_WB")));
    put(record.HdPath, kGroupText, hd);
    put(record.WebPath, kGroupText, web);
    // 4: the temporary target, which must stay below the temporary folder: a text that climbs
    // out of it leaves no target, so the fetch deletes nothing.
    const WString temp = temporaryFolder().substr(0, 1999);
    const WString tp = substituted(options, textOf(g, WTEXT("FileGroupPath_TP")));
    WString target = (temp + tp).substr(0, 1999);
    WCHAR normal[kGroupText];
    if (!tp.empty() && (!InstallPathRule::NormalForm(target.c_str(), normal, kGroupText) ||
                        !InstallPathRule::IsAtOrBelow(normal, temp.c_str()) || MiscText::Same(normal, temp.c_str())))
        target.clear();
    put(record.TempPath, kGroupText, target);
    put(record.WebRoot, kGroupText, substituted(options, s.FetchAgentRootPath));
    put(record.ExeName, kGroupShort, textOf(g, WTEXT("EXEName")));
    record.IsFolderOnCd = numberOf(g, WTEXT("FileGroupIsFolder_CD"));
    record.RunAsExe = numberOf(g, WTEXT("RunAsExe"));
    const WString digest = textOf(g, WTEXT("FileGroupSHA256"));
    put(record.Sha256, 72, isHexDigest(digest.c_str()) ? digest : WString());
    return cdEmpty && hd.empty() && web.empty() ? 0 : 1;
}

bool EnsureTargetFolders(FileGroupFetchRecord&, const WCHAR* path) {
    if (!path) return false;
    const size_t n = MiscText::Length(path);
    if (n <= 3) return true;
    WCHAR part[kGroupText * 2];
    for (size_t i = 3; i < n && i < kGroupText * 2 - 1; ++i) {
        if (path[i] != '\\') continue;
        MiscText::CopyPart(part, kGroupText * 2, path, i);
        if (!CreateDirectoryW(part, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return true;
}

bool CopyFromMedia(FileGroupFetchRecord& fetch, const WCHAR* cdPath) {
    if (!cdPath || !cdPath[0]) return false;
    if (!fetch.IsFolder) {
        if (!ensureWithRetries(fetch, fetch.Path)) return false;
        return placeFile(cdPath, fetch.Path);
    }
    WCHAR target[kGroupText];
    MiscText::Copy(target, kGroupText, fetch.Path);
    const size_t t = MiscText::Length(target);
    if (t > 0 && target[t - 1] != '\\') MiscText::Append(target, kGroupText, WTEXT("\\"));
    if (!ensureWithRetries(fetch, target)) return false;
    WCHAR source[kGroupText];
    MiscText::Copy(source, kGroupText, cdPath);
    const size_t n = MiscText::Length(source);
    if (n > 0 && source[n - 1] != '\\' && source[n - 1] != '/') MiscText::Append(source, kGroupText, WTEXT("\\"));
    WCHAR search[kGroupText];
    (void)_snwprintf(search, kGroupText, WTEXT("%s*"), source);
    search[kGroupText - 1] = 0;
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW(search, &entry);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    do {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const WString from = WString(source) + entry.cFileName, to = WString(target) + entry.cFileName;
        if (!ensureWithRetries(fetch, to.c_str())) {
            ok = false;
            break;
        }
        if (!placeFile(from.c_str(), to.c_str())) ok = false;
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return ok;
}

bool DownloadFromRoot(FileGroupFetchRecord& fetch, WCHAR* hdPath, const WCHAR* webRoot) {
    if (!hdPath || !webRoot || MiscText::Length(webRoot) < 4 || MiscText::Length(hdPath) < 2) return false;
    WCHAR full[kGroupText];
    (void)_snwprintf(full, kGroupText, WTEXT("%s%s"), webRoot, hdPath);
    full[kGroupText - 1] = 0;
    MiscText::Copy(hdPath, kGroupText, full);
    return DownloadToTarget(fetch, hdPath);
}

bool DownloadFileName(const WCHAR* address, WCHAR* name, size_t chars) {
    if (!address || !name || chars == 0) return false;
    name[0] = 0;
    const WCHAR* slash = wcsrchr(address, '/');
    if (!slash) return false;
    const WCHAR* start = slash + 1;
    if (const WCHAR* equals = wcsrchr(start, '=')) start = equals + 1;
    MiscText::Copy(name, chars, start);
    return name[0] != 0;
}

namespace {

constexpr DWORD kLargestPackage = 512u << 20;

bool readWhole(const WCHAR* path, std::vector<BYTE>& bytes) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const DWORD size = GetFileSize(file, nullptr);
    bool ok = size != INVALID_FILE_SIZE && size <= kLargestPackage;
    if (ok) {
        bytes.resize(size);
        DWORD read = 0;
        ok = size == 0 || (ReadFile(file, bytes.data(), size, &read, nullptr) && read == size);
    }
    CloseHandle(file);
    return ok;
}

bool sameDigest(const std::vector<BYTE>& bytes, const WCHAR* hexDigest) {
    if (!isHexDigest(hexDigest)) return false;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1 || length != 32) return false;
    static const char kHex[] = "0123456789abcdef";
    for (unsigned i = 0; i < 32; ++i) {
        WCHAR high = hexDigest[2 * i], low = hexDigest[2 * i + 1];
        if (high >= 'A' && high <= 'F') high = WCHAR(high + 32);
        if (low >= 'A' && low <= 'F') low = WCHAR(low + 32);
        if (high != WCHAR(kHex[digest[i] >> 4]) || low != WCHAR(kHex[digest[i] & 15])) return false;
    }
    return true;
}

// The verified bytes written into a file only its owner may read, change and run, which then
// takes the downloaded file's place: what runs is exactly what was checked.
bool sealVerified(const WCHAR* path, const std::vector<BYTE>& bytes) {
    WCHAR staged[4100];
    (void)_snwprintf(staged, 4100, WTEXT("%s.verified"), path);
    staged[4099] = 0;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(WTEXT("D:P(A;;GRGWGX;;;OW)"), SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    DeleteFileW(staged);
    HANDLE file = CreateFileW(staged, GENERIC_WRITE, 0, &attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    LocalFree(descriptor);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = (bytes.empty() || (WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
                                       written == bytes.size())) &&
                    FlushFileBuffers(file);
    CloseHandle(file);
    if (!ok || !MoveFileExW(staged, path, MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(staged);
        return false;
    }
    return true;
}

}  // namespace

bool FileHasDigest(const WCHAR* path, const WCHAR* hexDigest) {
    std::vector<BYTE> bytes;
    return path && readWhole(path, bytes) && sameDigest(bytes, hexDigest);
}

bool DownloadToTarget(FileGroupFetchRecord& fetch, const WCHAR* address) {
    if (!address || MiscText::Length(address) < 2) return false;
    WCHAR name[kGroupText];
    if (!DownloadFileName(address, name, kGroupText)) return false;
    WCHAR before[kGroupText];
    MiscText::Copy(before, kGroupText, fetch.Path);
    if (!fetch.IsFolder) {
        if (WCHAR* slash = wcsrchr(fetch.Path, '\\')) slash[1] = 0;
    }
    if (MiscText::Length(fetch.Path) < 2 || !ensureWithRetries(fetch, fetch.Path)) {
        MiscText::Copy(fetch.Path, kGroupText, before);
        return false;
    }
    WCHAR local[4000];
    (void)_snwprintf(local, 4000, WTEXT("%s%s"), fetch.Path, name);
    local[3999] = 0;
    XHttp http(nullptr);
    bool ok = false;
    for (int protocol = 0; protocol < 2 && !ok; ++protocol) {
        ok = http.DownloadHttpContentToFileUsingFullURL(CXString(address), CXString(local), false, nullptr, nullptr, protocol) &&
             misc().FileExists(local) && misc().IsExecutableFile(local) != 0;
    }
    // A download runs only with the digest its group names: anything else is deleted unrun.
    if (ok) {
        std::vector<BYTE> bytes;
        if (!readWhole(local, bytes) || !sameDigest(bytes, fetch.Sha256) || !sealVerified(local, bytes)) {
            fetch.VerifyFailed = true;
            SetFileAttributesW(local, FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(local);
            ok = false;
        }
    }
    MiscText::Copy(fetch.Path, kGroupText, ok ? local : before);
    return ok;
}

int FetchFileGroup(FileGroupFetchRecord& fetch, const WCHAR* order, const WCHAR* cdPath, WCHAR* hdPath,
                   const WCHAR* webPath, const WCHAR* tempPath, const WCHAR* webRoot, const LONG* isFolderOnCd,
                   const LONG* runAsExe, WCHAR* resolvedPath) {
    // An empty target names no folder of its own: nothing is deleted then.
    if (tempPath && tempPath[0]) misc().DeleteFolderTree(tempPath, WTEXT("*.*"));
    fetch.IsFolder = isFolderOnCd ? DWORD(*isFolderOnCd) : 0;
    fetch.RunAsExe = runAsExe ? *runAsExe : 0;
    fetch.VerifyFailed = false;
    MiscText::Copy(fetch.Path, kGroupText, tempPath ? tempPath : WTEXT(""));
    WCHAR walk[kGroupShort];
    MiscText::Copy(walk, kGroupShort, order && order[0] ? order : WTEXT("CD/HD/WB/"));
    for (WCHAR* at = walk; *at;) {
        WCHAR* slash = wcschr(at, '/');
        if (!slash) break;
        *slash = 0;
        int code = kLocationNone;
        if (MiscText::Same(at, WTEXT("CD")) && tempPath && tempPath[0] && CopyFromMedia(fetch, cdPath)) code = kLocationCd;
        else if (MiscText::Same(at, WTEXT("HD")) && DownloadFromRoot(fetch, hdPath, webRoot)) code = kLocationHd;
        else if (MiscText::Same(at, WTEXT("WB")) && DownloadToTarget(fetch, webPath)) code = kLocationWeb;
        if (code != kLocationNone) {
            if (resolvedPath) MiscText::Copy(resolvedPath, kGroupText, fetch.Path);
            return code;
        }
        at = slash + 1;
    }
    return kLocationNone;
}

bool RunFileGroupProgram(FileGroupFetchRecord& fetch, const WCHAR* resolvedPath, int location, int waitMode,
                         const WCHAR* exeName, const LONG* isFolderOnCd, const LONG* runAsExe) {
    fetch.IsFolder = isFolderOnCd ? DWORD(*isFolderOnCd) : 0;
    fetch.RunAsExe = runAsExe ? *runAsExe : 0;
    _IMISCRoutines& m = misc();
    if (resolvedPath && m.FileExists(resolvedPath)) {
        if (WCHAR* slash = wcsrchr(fetch.Path, '\\')) slash[1] = 0;
    }
    WCHAR current[kGroupText] = {};
    GetCurrentDirectoryW(kGroupText, current);
    SetCurrentDirectoryW(fetch.Path);
    bool started = false;
    auto start = [&](const WCHAR* program) {
        if (!m.FileExists(program) || !m.IsExecutableFile(program)) return false;
        WCHAR none[] = WTEXT("");
        // The process, not only its first thread, is waited for: what it unpacks is used next.
        HANDLE process = nullptr;
        if (!m.RunProcess(program, none, waitMode, waitMode == 2 ? &process : nullptr)) return true;
        if (process) {
            (void)WaitForSingleObject(process, INFINITE);
            CloseHandle(process);
        }
        return true;
    };
    if (location == kLocationHd || location == kLocationWeb) {
        started = resolvedPath && start(resolvedPath);
    } else if (location == kLocationCd) {
        if (!fetch.IsFolder) {
            started = fetch.RunAsExe && resolvedPath && start(resolvedPath);
        } else if (exeName && exeName[0] && resolvedPath) {
            WCHAR program[520];
            (void)_snwprintf(program, 520, WTEXT("%s%s"), resolvedPath, exeName);
            program[519] = 0;
            started = start(program);
        }
    }
    if (current[0]) SetCurrentDirectoryW(current);
    return started;
}
