// SetupAPI's file queues: an install section's CopyFiles lines become a queue of copies, each
// target checked to lie inside the folder its directory id names before anything is copied, and
// committing it copies file by file (from a folder, or from the cabinet [SourceDisksNames] names)
// with the caller's callback told of each. Every target is written whole, owner-only.
#include "setup_inf_internal.h"

#include <windows.h>
#include <setupapi.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <atomic>
#include <filesystem>
#include <map>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "setup_cabinet_internal.h"
#include "win/plat.h"
#include "win/plat_whole_file.h"

namespace fs = std::filesystem;
using namespace plat::inf;

namespace {

struct Copy {
    std::u16string target;       // folder and name
    std::u16string source;       // loose file, or the cabinet when `inCabinet` is set
    std::u16string nameInCabinet;
    bool inCabinet = false;
    UINT flags = 0;
};

struct Queue {
    std::vector<Copy> copies;
};

std::mutex gQueuesLock;
std::set<Queue*> gQueues;

Queue* queueFromHandle(HSPFILEQ handle) {
    std::lock_guard<std::mutex> guard(gQueuesLock);
    auto* q = static_cast<Queue*>(handle);
    return gQueues.count(q) ? q : nullptr;
}

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

std::u16string stringField(const INFCONTEXT& context, DWORD index) {
    DWORD needed = 0;
    if (!SetupGetStringFieldW(&context, index, nullptr, 0, &needed) || needed == 0) return {};
    std::u16string text(needed, u'\0');
    if (!SetupGetStringFieldW(&context, index, text.data(), needed, nullptr)) return {};
    text.resize(needed - 1);
    return text;
}

std::vector<std::u16string> fields(const INFCONTEXT& context) {
    std::vector<std::u16string> out;
    const DWORD count = SetupGetFieldCount(&context);
    for (DWORD i = 1; i <= count; ++i) out.push_back(stringField(context, i));
    return out;
}

const File* fileOf(Inf& inf, const INFCONTEXT& context) {
    for (const auto& f : inf.files)
        if (f.get() == context.CurrentInf) return f.get();
    return inf.files.front().get();
}

// A plain file name: no folder, drive or climbing part.
bool plainName(const std::u16string& name) {
    return !name.empty() && name != u"." && name != u".." && name.find_first_of(u"\\/:") == std::u16string::npos;
}

// A relative folder below another: no drive, no leading separator, no "..".
bool belowOnly(const std::u16string& sub) {
    if (sub.empty()) return true;
    if (sub[0] == u'\\' || sub[0] == u'/' || sub.find(u':') != std::u16string::npos) return false;
    size_t at = 0;
    while (at <= sub.size()) {
        size_t end = sub.find_first_of(u"\\/", at);
        if (end == std::u16string::npos) end = sub.size();
        if (sub.compare(at, end - at, u"..") == 0) return false;
        at = end + 1;
    }
    return true;
}

std::u16string join(const std::u16string& a, const std::u16string& b) {
    if (b.empty()) return a;
    if (a.empty()) return b;
    if (a.back() == u'\\' || a.back() == u'/') return a + b;
    return a + u"\\" + b;
}

bool isCabinetName(const std::u16string& name) {
    return name.size() > 4 && equalFolded(std::u16string_view(name).substr(name.size() - 4), u".cab");
}

struct Builder {
    HINF handle;
    Inf& inf;
    std::u16string sourceRoot;
    UINT copyFlags;
    std::vector<Copy> copies;
    std::vector<std::u16string> chain;  // the sections being installed, for Needs that loop

    bool find(const char16_t* section, const char16_t* key, INFCONTEXT& context) {
        return SetupFindFirstLineW(handle, section, key, &context) != FALSE;
    }

    // The target folder of a file list: its [DestinationDirs] line, else DefaultDestDir, else
    // the system folder. Only a directory id's own folder or one below it.
    DWORD destination(const std::u16string& list, std::u16string& folder) {
        INFCONTEXT line{};
        if (!find(u"DestinationDirs", list.c_str(), line) && !find(u"DestinationDirs", u"DefaultDestDir", line)) {
            folder = directoryOf(inf, *inf.files.front(), DIRID_DEFAULT);
            return folder.empty() ? DWORD(ERROR_PATH_NOT_FOUND) : DWORD(ERROR_SUCCESS);
        }
        INT id = 0;
        if (!SetupGetIntField(&line, 1, &id)) return ERROR_GENERAL_SYNTAX;
        const std::u16string sub = SetupGetFieldCount(&line) >= 2 ? stringField(line, 2) : std::u16string();
        if (id == DIRID_ABSOLUTE || !belowOnly(sub)) return ERROR_INVALID_NAME;
        const std::u16string base = directoryOf(inf, *fileOf(inf, line), LONG(id));
        if (base.empty()) return ERROR_PATH_NOT_FOUND;
        folder = join(base, sub);
        return ERROR_SUCCESS;
    }

    // Where a source file comes from: its [SourceDisksFiles] disk and folder and that disk's
    // [SourceDisksNames] path and tag file; a tag file that is a cabinet holds the files.
    DWORD source(const std::u16string& name, const File& listFile, Copy& copy) {
        std::u16string root = sourceRoot;
        if (root.empty()) root = directoryOf(inf, listFile, DIRID_SRCPATH);
        INFCONTEXT disk{};
        std::u16string sub;
        std::optional<std::u16string> diskId;
        for (const char16_t* section : {u"SourceDisksFiles.amd64", u"SourceDisksFiles"}) {
            if (!find(section, name.c_str(), disk)) continue;
            diskId = stringField(disk, 1);
            if (SetupGetFieldCount(&disk) >= 2) sub = stringField(disk, 2);
            break;
        }
        std::u16string diskPath, tag;
        if (diskId) {
            INFCONTEXT names{};
            bool found = false;
            for (const char16_t* section : {u"SourceDisksNames.amd64", u"SourceDisksNames"})
                if (!found && find(section, diskId->c_str(), names)) found = true;
            if (!found) return ERROR_LINE_NOT_FOUND;
            const DWORD count = SetupGetFieldCount(&names);
            if (count >= 2) tag = stringField(names, 2);
            if (count >= 4) diskPath = stringField(names, 4);
        }
        // Source folders are below the source root, also when written with a leading backslash.
        auto rooted = [](std::u16string& path) {
            while (!path.empty() && (path[0] == u'\\' || path[0] == u'/')) path.erase(0, 1);
        };
        rooted(sub);
        rooted(diskPath);
        if (!belowOnly(sub) || !belowOnly(diskPath) || (!tag.empty() && !plainName(tag))) return ERROR_INVALID_NAME;
        const std::u16string folder = join(root, diskPath);
        if (isCabinetName(tag)) {
            copy.inCabinet = true;
            copy.source = join(folder, tag);
            copy.nameInCabinet = join(sub, name);
        } else {
            copy.source = join(join(folder, sub), name);
        }
        return ERROR_SUCCESS;
    }

    DWORD addFile(const std::u16string& targetName, const std::u16string& sourceName, UINT lineFlags,
                  const std::u16string& folder, const File& listFile) {
        if (!plainName(targetName) || !plainName(sourceName)) return ERROR_INVALID_NAME;
        Copy copy;
        copy.target = join(folder, targetName);
        copy.flags = copyFlags | lineFlags;
        if (const DWORD rc = source(sourceName, listFile, copy); rc != ERROR_SUCCESS) return rc;
        copies.push_back(copy);
        return ERROR_SUCCESS;
    }

    DWORD fileList(const std::u16string& list) {
        std::u16string folder;
        if (const DWORD rc = destination(list, folder); rc != ERROR_SUCCESS) return rc;
        INFCONTEXT line{};
        if (!find(list.c_str(), nullptr, line)) {
            // A list with no lines copies nothing; one that is not there is a fault of the INF.
            return GetLastError() == DWORD(ERROR_LINE_NOT_FOUND) ? DWORD(ERROR_SUCCESS) : GetLastError();
        }
        do {
            const std::vector<std::u16string> values = fields(line);
            const std::u16string target = values.empty() ? stringField(line, 0) : values[0];
            const std::u16string sourceName = values.size() >= 2 && !values[1].empty() ? values[1] : target;
            INT lineFlags = 0;
            if (values.size() >= 4 && !values[3].empty() && !SetupGetIntField(&line, 4, &lineFlags)) return ERROR_GENERAL_SYNTAX;
            if (const DWORD rc = addFile(target, sourceName, UINT(lineFlags), folder, *fileOf(inf, line)); rc != ERROR_SUCCESS)
                return rc;
        } while (SetupFindNextLine(&line, &line));
        return ERROR_SUCCESS;
    }

    DWORD section(const std::u16string& name) {
        for (const std::u16string& open : chain)
            if (equalFolded(open, name)) return ERROR_GENERAL_SYNTAX;  // the section needs itself
        INFCONTEXT line{};
        if (!find(name.c_str(), nullptr, line)) {
            if (GetLastError() != DWORD(ERROR_LINE_NOT_FOUND)) return GetLastError();
            return ERROR_SUCCESS;
        }
        chain.push_back(name);
        // Include first, so that Needs may name a section of an included file.
        for (INFCONTEXT at = line;;) {
            if (equalFolded(stringField(at, 0), u"Include"))
                for (const std::u16string& included : fields(at))
                    if (!included.empty())
                        if (const DWORD rc = appendFile(inf, included, fileOf(inf, at), nullptr); rc != ERROR_SUCCESS) return rc;
            if (!SetupFindNextLine(&at, &at)) break;
        }
        for (INFCONTEXT at = line;;) {
            if (equalFolded(stringField(at, 0), u"Needs")) {
                for (const std::u16string& needed : fields(at)) {
                    if (needed.empty()) continue;
                    INFCONTEXT probe{};
                    if (!find(needed.c_str(), nullptr, probe) && GetLastError() == DWORD(ERROR_SECTION_NOT_FOUND))
                        return ERROR_SECTION_NOT_FOUND;
                    if (const DWORD rc = section(needed); rc != ERROR_SUCCESS) return rc;
                }
            }
            if (!SetupFindNextLine(&at, &at)) break;
        }
        for (INFCONTEXT at = line;;) {
            if (equalFolded(stringField(at, 0), u"CopyFiles")) {
                for (const std::u16string& value : fields(at)) {
                    if (value.empty()) continue;
                    DWORD rc = ERROR_SUCCESS;
                    if (value[0] == u'@') {
                        std::u16string folder;
                        rc = destination(u"DefaultDestDir", folder);
                        if (rc == ERROR_SUCCESS) rc = addFile(value.substr(1), value.substr(1), 0, folder, *fileOf(inf, at));
                    } else {
                        rc = fileList(value);
                    }
                    if (rc != ERROR_SUCCESS) return rc;
                }
            }
            if (!SetupFindNextLine(&at, &at)) break;
        }
        chain.pop_back();
        return ERROR_SUCCESS;
    }
};

// --- Doing one copy ---

// The file's version resource as one number, when it has one.
std::optional<unsigned long long> versionOf(const std::u16string& path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return std::nullopt;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return std::nullopt;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), u"\\", reinterpret_cast<LPVOID*>(&info), &length) || !info) return std::nullopt;
    return (static_cast<unsigned long long>(info->dwFileVersionMS) << 32) | info->dwFileVersionLS;
}

// Whether the flags keep the target there: a newer one with the "newer" flags, any one with
// the no-overwrite flags, a missing one with replace-only.
bool keepsTarget(UINT flags, const std::u16string& target, const fs::path& hostTarget,
                 std::optional<fs::file_time_type> sourceTime, const std::u16string& looseSource) {
    std::error_code ec;
    const bool exists = fs::exists(hostTarget, ec);
    if (!exists) return (flags & SP_COPY_REPLACEONLY) != 0;
    if (flags & (SP_COPY_NOOVERWRITE | SP_COPY_FORCE_NOOVERWRITE)) return true;
    if (!(flags & (SP_COPY_NEWER | SP_COPY_FORCE_NEWER | SP_COPY_NEWER_ONLY))) return false;
    if (!looseSource.empty()) {
        const auto had = versionOf(target), comes = versionOf(looseSource);
        if (had && comes) return (flags & SP_COPY_NEWER_ONLY) ? *had >= *comes : *had > *comes;
    }
    if (!sourceTime) return false;
    const fs::file_time_type targetTime = fs::last_write_time(hostTarget, ec);
    if (ec) return false;
    return (flags & SP_COPY_NEWER_ONLY) ? targetTime >= *sourceTime : targetTime > *sourceTime;
}

// A target another handle holds without leaving it to be written is in use.
bool inUse(const std::u16string& target) {
    HANDLE h = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return false;
    }
    return GetLastError() == DWORD(ERROR_SHARING_VIOLATION);
}

std::u16string pendingName(const std::u16string& target) { return target + u".pending"; }

DWORD copyLoose(const Copy& copy, const std::u16string& writeTo) {
    const fs::path from = plat::hostPath(copy.source), to = plat::hostPath(writeTo);
    std::error_code ec;
    if (from.empty() || !fs::is_regular_file(from, ec)) return ERROR_FILE_NOT_FOUND;
    if (!fs::is_directory(to.parent_path(), ec) && !plat::createOwnerDirectories(to.parent_path(), ec))
        return ERROR_PATH_NOT_FOUND;
    const DWORD attributes = GetFileAttributesW(writeTo.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return ERROR_ACCESS_DENIED;
    std::ifstream in(from, std::ios::binary);
    if (!in) return ERROR_ACCESS_DENIED;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!plat::writeOwnerFileWhole(to, bytes.str())) return ERROR_WRITE_FAULT;
    fs::last_write_time(to, fs::last_write_time(from, ec), ec);
    return ERROR_SUCCESS;
}

// The files a queue takes from one cabinet, unpacked in one pass over it into a private folder
// the first time one of them is copied, and taken from there; the folder goes with the commit.
struct StagedCabinet {
    std::u16string folder;
    std::map<std::u16string, std::u16string> files;  // folded name in the cabinet -> staged file
    std::map<std::u16string, int> usesLeft;
    DWORD error = ERROR_SUCCESS;
};

struct Staging {
    std::map<std::u16string, StagedCabinet> cabinets;  // by folded cabinet path
    ~Staging() {
        std::error_code ec;
        for (const auto& [path, c] : cabinets) fs::remove_all(plat::hostPath(c.folder), ec);
    }
};

struct Unpack {
    StagedCabinet* staged;
    const std::set<std::u16string>* wanted;
};

UINT CALLBACK unpackWanted(PVOID context, UINT notification, UINT_PTR param1, UINT_PTR) {
    auto* u = static_cast<Unpack*>(context);
    if (notification == SPFILENOTIFY_FILEINCABINET) {
        auto* in = reinterpret_cast<FILE_IN_CABINET_INFO_W*>(param1);
        const std::u16string name = fold(in->NameInCabinet);
        if (!u->wanted->count(name) || u->staged->files.count(name)) return FILEOP_SKIP;
        // Staged under a number: the cabinet's own names never reach a path.
        const std::u16string file = u->staged->folder + u"\\" + plat::fromUtf8(std::to_string(u->staged->files.size()));
        if (file.size() >= MAX_PATH) return FILEOP_SKIP;
        std::memcpy(in->FullTargetName, file.c_str(), (file.size() + 1) * sizeof(WCHAR));
        u->staged->files[name] = file;
        return FILEOP_DOIT;
    }
    if (notification == SPFILENOTIFY_FILEEXTRACTED) {
        const UINT error = reinterpret_cast<FILEPATHS_W*>(param1)->Win32Error;
        if (error != ERROR_SUCCESS) u->staged->error = error;
        return ERROR_SUCCESS;
    }
    return ERROR_SUCCESS;
}

// Flushes every staged file of the cabinet, the flushes asked for at once.
bool flushTogether(const StagedCabinet& staged) {
    std::vector<int> files;
    bool opened = true;
    for (const auto& [name, file] : staged.files) {
        const int fd = ::open(plat::hostPath(file).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) opened = false;
        else files.push_back(fd);
    }
    std::atomic<bool> flushed{opened};
    constexpr size_t kAtOnce = 16;
    for (size_t first = 0; first < files.size(); first += kAtOnce) {
        std::vector<std::thread> flushers;
        for (size_t i = first; i < files.size() && i < first + kAtOnce; ++i)
            flushers.emplace_back([&, i] {
                if (::fsync(files[i]) != 0) flushed = false;
            });
        for (std::thread& t : flushers) t.join();
    }
    for (int fd : files) ::close(fd);
    return flushed;
}

StagedCabinet& stage(Staging& staging, const std::vector<Copy>& copies, const Copy& copy) {
    const std::u16string key = fold(copy.source);
    auto found = staging.cabinets.find(key);
    if (found != staging.cabinets.end()) return found->second;
    StagedCabinet& staged = staging.cabinets[key];
    std::set<std::u16string> wanted;
    for (const Copy& c : copies)
        if (c.inCabinet && fold(c.source) == key) {
            wanted.insert(fold(c.nameInCabinet));
            ++staged.usesLeft[fold(c.nameInCabinet)];
        }
    static std::atomic<unsigned> made{0};
    WCHAR temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    staged.folder = std::u16string(temp) + u"setupqueue-" + plat::fromUtf8(std::to_string(::getpid())) + u"-" +
                    plat::fromUtf8(std::to_string(made++));
    std::error_code ec;
    if (!plat::createOwnerDirectories(plat::hostPath(staged.folder), ec)) {
        staged.error = ERROR_PATH_NOT_FOUND;
        return staged;
    }
    Unpack u{&staged, &wanted};
    // The staged files are flushed together once all are out, before any is put in place: one
    // journal commit for the cabinet where a flush per file would wait for one each.
    if (!plat::setup::iterateCabinet(copy.source.c_str(), unpackWanted, &u, false)) staged.error = GetLastError();
    else if (staged.error == ERROR_SUCCESS && !flushTogether(staged)) staged.error = ERROR_WRITE_FAULT;
    return staged;
}

// Copies one queued file; the error, 0 when done or kept. `kept` tells that the flags kept the
// target, `delayed` that the target was in use and the new file waits beside it.
DWORD doCopy(Staging& staging, const std::vector<Copy>& copies, const Copy& copy, bool& kept, bool& delayed) {
    kept = delayed = false;
    const fs::path hostTarget = plat::hostPath(copy.target);
    if (hostTarget.empty()) return ERROR_INVALID_NAME;
    std::error_code ec;
    if (!fs::is_directory(hostTarget.parent_path(), ec) && !plat::createOwnerDirectories(hostTarget.parent_path(), ec))
        return ERROR_PATH_NOT_FOUND;
    std::u16string writeTo = copy.target;
    if (inUse(copy.target)) {
        writeTo = pendingName(copy.target);
        delayed = true;
    }
    Copy from = copy;
    bool last = false;
    if (copy.inCabinet) {
        StagedCabinet& staged = stage(staging, copies, copy);
        const std::u16string name = fold(copy.nameInCabinet);
        const auto file = staged.files.find(name);
        if (file == staged.files.end()) return staged.error != ERROR_SUCCESS ? staged.error : DWORD(ERROR_FILE_NOT_FOUND);
        if (staged.error != ERROR_SUCCESS) return staged.error;
        from.source = file->second;
        last = --staged.usesLeft[name] <= 0;
    }
    const fs::path source = plat::hostPath(from.source);
    if (source.empty() || !fs::is_regular_file(source, ec)) return ERROR_FILE_NOT_FOUND;
    if (keepsTarget(copy.flags, copy.target, hostTarget, fs::last_write_time(source, ec), from.source)) {
        kept = true;
        delayed = false;
        return ERROR_SUCCESS;
    }
    if (last) {
        // The cabinet's file, written whole and owner-only already, is put in place as it is.
        const DWORD attributes = GetFileAttributesW(writeTo.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
            return ERROR_ACCESS_DENIED;
        fs::rename(source, plat::hostPath(writeTo), ec);
        if (!ec) return ERROR_SUCCESS;
    }
    return copyLoose(from, writeTo);
}

struct DefaultContext {
    HWND owner;
    bool rebootNeeded = false;
};

}  // namespace

extern "C" WINBASEAPI HSPFILEQ WINAPI SetupOpenFileQueue(void) {
    auto* q = new Queue;
    std::lock_guard<std::mutex> guard(gQueuesLock);
    gQueues.insert(q);
    return q;
}

extern "C" WINBASEAPI BOOL WINAPI SetupCloseFileQueue(HSPFILEQ QueueHandle) {
    std::lock_guard<std::mutex> guard(gQueuesLock);
    auto* q = static_cast<Queue*>(QueueHandle);
    if (!gQueues.erase(q)) return fail(ERROR_INVALID_HANDLE);
    delete q;
    return TRUE;
}

extern "C" WINBASEAPI BOOL WINAPI SetupInstallFilesFromInfSectionW(HINF InfHandle, HINF LayoutInfHandle, HSPFILEQ FileQueue,
                                                                   PCWSTR SectionName, PCWSTR SourceRootPath, UINT CopyFlags) {
    (void)LayoutInfHandle;  // the layout sections are looked for in the INF and its appended files
    Inf* inf = infFromHandle(InfHandle);
    if (!inf) return FALSE;
    Queue* queue = queueFromHandle(FileQueue);
    if (!queue || !SectionName) return fail(ERROR_INVALID_PARAMETER);
    Builder builder{InfHandle, *inf, SourceRootPath ? std::u16string(SourceRootPath) : std::u16string(), CopyFlags, {}, {}};
    INFCONTEXT probe{};
    if (!SetupFindFirstLineW(InfHandle, SectionName, nullptr, &probe) && GetLastError() == DWORD(ERROR_SECTION_NOT_FOUND))
        return FALSE;
    // Nothing is queued from a section with any fault in it.
    if (const DWORD rc = builder.section(SectionName); rc != ERROR_SUCCESS) return fail(rc);
    queue->copies.insert(queue->copies.end(), builder.copies.begin(), builder.copies.end());
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

extern "C" WINBASEAPI BOOL WINAPI SetupCommitFileQueueW(HWND Owner, HSPFILEQ QueueHandle, PSP_FILE_CALLBACK_W MsgHandler,
                                                        PVOID Context) {
    (void)Owner;
    Queue* queue = queueFromHandle(QueueHandle);
    if (!queue || !MsgHandler) return fail(ERROR_INVALID_PARAMETER);
    auto aborted = [&]() {
        const DWORD why = GetLastError();
        MsgHandler(Context, SPFILENOTIFY_ENDQUEUE, FALSE, 0);
        return fail(why == ERROR_SUCCESS ? DWORD(ERROR_CANCELLED) : why);
    };
    SetLastError(ERROR_SUCCESS);
    if (!MsgHandler(Context, SPFILENOTIFY_STARTQUEUE, 0, 0)) return aborted();
    if (!queue->copies.empty()) {
        SetLastError(ERROR_SUCCESS);
        if (!MsgHandler(Context, SPFILENOTIFY_STARTSUBQUEUE, FILEOP_COPY, queue->copies.size())) return aborted();
        Staging staging;
        for (const Copy& copy : queue->copies) {
            FILEPATHS_W paths{copy.target.c_str(), copy.inCabinet ? copy.source.c_str() : copy.source.c_str(), 0, 0};
            SetLastError(ERROR_SUCCESS);
            const UINT start = MsgHandler(Context, SPFILENOTIFY_STARTCOPY, UINT_PTR(&paths), FILEOP_COPY);
            if (start == FILEOP_ABORT) return aborted();
            if (start == FILEOP_SKIP) continue;
            bool kept = false, delayed = false;
            DWORD rc = ERROR_SUCCESS;
            for (int attempt = 0;; ++attempt) {
                rc = doCopy(staging, queue->copies, copy, kept, delayed);
                if (rc == ERROR_SUCCESS) break;
                paths.Win32Error = rc;
                WCHAR newPath[MAX_PATH] = {};
                SetLastError(ERROR_SUCCESS);
                const UINT answer = MsgHandler(Context, SPFILENOTIFY_COPYERROR, UINT_PTR(&paths), UINT_PTR(newPath));
                if (answer == FILEOP_ABORT) {
                    SetLastError(rc);
                    return aborted();
                }
                if (answer != FILEOP_RETRY || attempt >= 2) break;
            }
            paths.Win32Error = rc;
            if (delayed && rc == ERROR_SUCCESS) {
                const std::u16string pending = pendingName(copy.target);
                FILEPATHS_W later{copy.target.c_str(), pending.c_str(), 0, 0};
                MsgHandler(Context, SPFILENOTIFY_FILEOPDELAYED, UINT_PTR(&later), 0);
            }
            SetLastError(ERROR_SUCCESS);
            if (MsgHandler(Context, SPFILENOTIFY_ENDCOPY, UINT_PTR(&paths), 0) == FILEOP_ABORT && rc != ERROR_SUCCESS) {
                SetLastError(rc);
                return aborted();
            }
        }
        MsgHandler(Context, SPFILENOTIFY_ENDSUBQUEUE, FILEOP_COPY, 0);
    }
    MsgHandler(Context, SPFILENOTIFY_ENDQUEUE, TRUE, 0);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

extern "C" WINBASEAPI PVOID WINAPI SetupInitDefaultQueueCallback(HWND OwnerWindow) { return new DefaultContext{OwnerWindow}; }

extern "C" WINBASEAPI void WINAPI SetupTermDefaultQueueCallback(PVOID Context) { delete static_cast<DefaultContext*>(Context); }

// No one is asked here: a copy that fails ends the queue with its error.
extern "C" WINBASEAPI UINT WINAPI SetupDefaultQueueCallbackW(PVOID Context, UINT Notification, UINT_PTR Param1, UINT_PTR) {
    auto* context = static_cast<DefaultContext*>(Context);
    switch (Notification) {
        case SPFILENOTIFY_STARTQUEUE:
        case SPFILENOTIFY_STARTSUBQUEUE:
        case SPFILENOTIFY_ENDSUBQUEUE: return TRUE;
        case SPFILENOTIFY_STARTCOPY: return FILEOP_DOIT;
        case SPFILENOTIFY_COPYERROR:
            SetLastError(reinterpret_cast<FILEPATHS_W*>(Param1)->Win32Error);
            return FILEOP_ABORT;
        case SPFILENOTIFY_NEEDMEDIA:
            SetLastError(ERROR_FILE_NOT_FOUND);
            return FILEOP_ABORT;
        case SPFILENOTIFY_FILEOPDELAYED:
            if (context) context->rebootNeeded = true;
            return ERROR_SUCCESS;
        default: return ERROR_SUCCESS;
    }
}

extern "C" WINBASEAPI BOOL WINAPI SetupInstallFromInfSectionW(HWND Owner, HINF InfHandle, PCWSTR SectionName, UINT Flags,
                                                              HKEY RelativeKeyRoot, PCWSTR SourceRootPath, UINT CopyFlags,
                                                              PSP_FILE_CALLBACK_W MsgHandler, PVOID Context,
                                                              HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData) {
    (void)RelativeKeyRoot;
    (void)DeviceInfoSet;
    (void)DeviceInfoData;
    if (!infFromHandle(InfHandle)) return FALSE;
    if (!SectionName) return fail(ERROR_INVALID_PARAMETER);
    INFCONTEXT probe{};
    if (!SetupFindFirstLineW(InfHandle, SectionName, nullptr, &probe) && GetLastError() == DWORD(ERROR_SECTION_NOT_FOUND))
        return FALSE;
    if (!(Flags & SPINST_FILES)) {
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    HSPFILEQ queue = SetupOpenFileQueue();
    BOOL ok = SetupInstallFilesFromInfSectionW(InfHandle, nullptr, queue, SectionName, SourceRootPath, CopyFlags);
    if (ok) {
        PVOID own = MsgHandler ? nullptr : SetupInitDefaultQueueCallback(Owner);
        ok = SetupCommitFileQueueW(Owner, queue, MsgHandler ? MsgHandler : SetupDefaultQueueCallbackW, MsgHandler ? Context : own);
        const DWORD error = GetLastError();
        if (own) SetupTermDefaultQueueCallback(own);
        SetLastError(error);
    }
    const DWORD error = GetLastError();
    SetupCloseFileQueue(queue);
    SetLastError(ok ? DWORD(ERROR_SUCCESS) : error);
    return ok;
}

extern "C" WINBASEAPI BOOL WINAPI SetupCopyOEMInfW(PCWSTR SourceInfFileName, PCWSTR OEMSourceMediaLocation,
                                                   DWORD OEMSourceMediaType, DWORD CopyStyle, PWSTR DestinationInfFileName,
                                                   DWORD DestinationInfFileNameSize, PDWORD RequiredSize,
                                                   PWSTR* DestinationInfFileNameComponent) {
    if (!SourceInfFileName) return fail(ERROR_INVALID_PARAMETER);
    // Only a sound INF is stored.
    UINT line = 0;
    HINF check = SetupOpenInfFileW(SourceInfFileName, nullptr, INF_STYLE_WIN4, &line);
    if (check == INVALID_HANDLE_VALUE) return FALSE;
    SetupCloseInfFile(check);
    std::error_code ec;
    std::ifstream in(plat::hostPath(SourceInfFileName), std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    const std::string bytes = read.str();
    WCHAR windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    const std::u16string store = std::u16string(windows) + u"\\inf";
    const fs::path hostStore = plat::hostPath(store);
    if (!plat::createOwnerDirectories(hostStore, ec)) return fail(ERROR_PATH_NOT_FOUND);
    // The same INF stored before is used again; else the first free oem<n>.inf.
    std::u16string name;
    std::set<unsigned> taken;
    for (const auto& entry : fs::directory_iterator(hostStore, ec)) {
        const std::string file = entry.path().filename().string();
        if (file.size() < 8 || strncasecmp(file.c_str(), "oem", 3) != 0 || strcasecmp(file.c_str() + file.size() - 4, ".inf") != 0)
            continue;
        const std::string digits = file.substr(3, file.size() - 7);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 6) continue;
        taken.insert(unsigned(std::stoul(digits)));
        std::ifstream other(entry.path(), std::ios::binary);
        std::ostringstream otherBytes;
        otherBytes << other.rdbuf();
        if (otherBytes.str() == bytes && name.empty()) name = plat::fromUtf8(file);
    }
    if (!name.empty() && (CopyStyle & SP_COPY_NOOVERWRITE)) {
        const std::u16string path = store + u"\\" + name;
        if (DestinationInfFileName && DestinationInfFileNameSize > path.size())
            std::memcpy(DestinationInfFileName, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
        return fail(ERROR_FILE_EXISTS);
    }
    if (name.empty()) {
        unsigned n = 0;
        while (taken.count(n)) ++n;
        name = u"oem" + plat::fromUtf8(std::to_string(n)) + u".inf";
        if (!plat::writeOwnerFileWhole(hostStore / plat::toUtf8(name), bytes)) return fail(ERROR_WRITE_FAULT);
    }
    // Where the INF's files are found later (a device's driver files copied from the store's
    // copy): beside it as oem<n>.pnf, the folder it came from or the media location given.
    if (OEMSourceMediaType == SPOST_PATH) {
        std::u16string source = OEMSourceMediaLocation ? std::u16string(OEMSourceMediaLocation) : std::u16string();
        if (source.empty()) {
            WCHAR full[MAX_PATH] = {};
            const DWORD n = GetFullPathNameW(SourceInfFileName, MAX_PATH, full, nullptr);
            source = n > 0 && n < MAX_PATH ? std::u16string(full) : std::u16string(SourceInfFileName);
            const size_t slash = source.find_last_of(u"\\/");
            source = slash == std::u16string::npos ? std::u16string() : source.substr(0, slash);
        }
        const std::string pnf = plat::toUtf8(name.substr(0, name.size() - 4)) + ".pnf";
        if (!plat::writeOwnerFileWhole(hostStore / pnf, plat::toUtf8(source))) return fail(ERROR_WRITE_FAULT);
    }
    const std::u16string path = store + u"\\" + name;
    const DWORD needed = DWORD(path.size() + 1);
    if (RequiredSize) *RequiredSize = needed;
    if (DestinationInfFileName) {
        if (DestinationInfFileNameSize < needed) return fail(ERROR_INSUFFICIENT_BUFFER);
        std::memcpy(DestinationInfFileName, path.c_str(), needed * sizeof(WCHAR));
        if (DestinationInfFileNameComponent) *DestinationInfFileNameComponent = DestinationInfFileName + store.size() + 1;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
