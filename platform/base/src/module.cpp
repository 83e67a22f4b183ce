// LoadLibrary and friends over the dynamic linker: the table of modules this layer loaded, their
// reference counts and DllMain calls, export binding limited to the module asked, and the
// resources of executables loaded as data files, read from their files.
#include "win/module.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "module_internal.h"
#include "module_search.h"
#include "win/errors.h"
#include "win/plat.h"
#include "win/resdir.h"

namespace {

using DllMainFn = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);

constexpr uintptr_t kTagBits = 3;
constexpr uintptr_t kDataFileTag = 1;
constexpr uintptr_t kImageResourceTag = 2;
constexpr DWORD kDataLoadFlags = LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE | LOAD_LIBRARY_AS_IMAGE_RESOURCE;
constexpr DWORD kKnownLoadFlags = kDataLoadFlags | DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH;

// A module as this layer tracks it. Modules it never loaded (the executable, those linked at
// build time, a loaded module's dependencies) get an entry only once something takes a
// reference to them, and never a DllMain call: they were initialised by the dynamic linker.
struct Module {
    void* dl = nullptr;  // the dynamic linker's handle; every reference holds one dlopen of it
    int runRefs = 0;     // loads to run code (LoadLibrary, GetModuleHandleEx)
    int dataRefs = 0;    // data-file and image-resource loads
    bool attached = false;
    bool foreign = false;
    bool pinned = false;
};

// An executable loaded as a data file: the dynamic linker maps no executable a second time, so
// its resource directory is read from the file into memory of its own, which the handle names.
struct FileImage {
    std::vector<uint64_t> blob;  // the directory's bytes, kept on resource alignment
    std::filesystem::path file;
    int refs = 0;
};

struct ModuleTable {
    // Held across dlopen/dlclose and DllMain, as the loader lock is; recursive because DllMain
    // and static constructors may call back into these functions.
    std::recursive_mutex lock;
    std::map<uintptr_t, Module> modules;
    // Modules this layer loaded and freed to their last reference that the dynamic linker still
    // keeps mapped (a thread's thread_local objects hold theirs until the thread ends), by the
    // path they were mapped from: unloaded as far as Windows callers can tell.
    std::map<uintptr_t, std::string> lingering;
    std::map<uintptr_t, FileImage> images;  // by the address of their directory
};

ModuleTable& table() {
    static ModuleTable* t = new ModuleTable;  // never destroyed: modules are freed during exit
    return *t;
}

struct LoadedObject {
    uintptr_t base = 0;
    std::string name;  // the path it was mapped from; empty for the executable
    bool isExecutable = false;
};

uintptr_t pageSize() {
    static const uintptr_t size = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    return size;
}

// The objects mapped into the process, the executable first. Collected before use because the
// dynamic linker's lock is held inside the iteration.
std::vector<LoadedObject> walkLoadedObjects() {
    std::vector<LoadedObject> out;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            auto* list = static_cast<std::vector<LoadedObject>*>(data);
            uintptr_t lowest = UINTPTR_MAX;
            for (int i = 0; i < info->dlpi_phnum; ++i)
                if (info->dlpi_phdr[i].p_type == PT_LOAD && info->dlpi_phdr[i].p_vaddr < lowest)
                    lowest = info->dlpi_phdr[i].p_vaddr;
            if (lowest == UINTPTR_MAX) return 0;
            LoadedObject object;
            // Where the first segment is mapped: the same base dladdr reports as dli_fbase.
            object.base = info->dlpi_addr + (lowest & ~(pageSize() - 1));
            object.name = info->dlpi_name ? info->dlpi_name : "";
            object.isExecutable = list->empty();
            list->push_back(std::move(object));
            return 0;
        },
        &out);
    return out;
}

// How many objects the dynamic linker has added and removed so far; {0, 0} when it does not say.
std::pair<unsigned long long, unsigned long long> loaderCounts() {
    std::pair<unsigned long long, unsigned long long> counts{0, 0};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t size, void* data) -> int {
            if (size >= offsetof(dl_phdr_info, dlpi_subs) + sizeof info->dlpi_subs)
                *static_cast<std::pair<unsigned long long, unsigned long long>*>(data) = {info->dlpi_adds, info->dlpi_subs};
            return 1;  // the first object carries the counts: no need to go on
        },
        &counts);
    return counts;
}

// The objects as loadedObjects walks them, kept while the dynamic linker's load and unload counts
// stay as they were: every module look-up asks for them, and a walk over every object at each
// is most of what a resource or module call costs. Never walked with the lock held, since a
// library's initialiser may ask for them inside the linker's own lock.
std::shared_ptr<const std::vector<LoadedObject>> loadedObjects() {
    // Never destroyed: modules are still looked up while the process's statics go.
    struct Kept {
        std::mutex lock;
        std::pair<unsigned long long, unsigned long long> counts{0, 0};
        std::shared_ptr<const std::vector<LoadedObject>> objects;
    };
    static Kept* const kept = new Kept;
    const auto counts = loaderCounts();
    const bool counted = counts != std::pair<unsigned long long, unsigned long long>{0, 0};
    {
        std::lock_guard hold(kept->lock);
        if (counted && kept->objects && counts == kept->counts) return kept->objects;
    }
    auto walked = std::make_shared<const std::vector<LoadedObject>>(walkLoadedObjects());
    // Kept only when nothing was loaded or unloaded during the walk.
    if (counted && loaderCounts() == counts) {
        std::lock_guard hold(kept->lock);
        kept->objects = walked;
        kept->counts = counts;
    }
    return walked;
}

std::optional<LoadedObject> objectAt(uintptr_t base) {
    for (auto& object : *loadedObjects())
        if (object.base == base) return object;
    return std::nullopt;
}

uintptr_t executableBase() {
    auto objects = loadedObjects();
    return objects->empty() ? 0 : objects->front().base;
}

uintptr_t untagged(HMODULE h) { return reinterpret_cast<uintptr_t>(h) & ~kTagBits; }
uintptr_t tagOf(HMODULE h) { return reinterpret_cast<uintptr_t>(h) & kTagBits; }
HMODULE toHandle(uintptr_t base) { return reinterpret_cast<HMODULE>(base); }

std::filesystem::path objectFile(const LoadedObject& object) {
    std::error_code ec;
    std::filesystem::path file =
        object.isExecutable ? std::filesystem::read_symlink("/proc/self/exe", ec) : std::filesystem::path(object.name);
    std::filesystem::path real = std::filesystem::canonical(file, ec);
    return ec ? file : real;
}

void* openObject(const LoadedObject& object, int extraFlags) {
    return object.isExecutable ? dlopen(nullptr, RTLD_LAZY) : dlopen(object.name.c_str(), RTLD_LAZY | RTLD_NOLOAD | extraFlags);
}

// A module that code may run in: mapped, and not only as a data file.
bool isRunnable(uintptr_t base) {
    auto& t = table();
    auto it = t.modules.find(base);
    if (it != t.modules.end() && it->second.runRefs == 0 && it->second.dataRefs > 0 && !it->second.foreign) return false;
    auto object = objectAt(base);
    if (!object) return false;
    if (it == t.modules.end())
        if (auto gone = t.lingering.find(base); gone != t.lingering.end() && gone->second == object->name) return false;
    return true;
}

// The module's entry routine: the one its m714e_entry_point names (where an image header would
// name it, so a module may call it anything), else its DllMain.
DllMainFn dllMainOf(uintptr_t base) {
    if (auto* named = static_cast<const DllMainFn*>(plat::moduleSymbol(toHandle(base), "m714e_entry_point")))
        return *named;
    return reinterpret_cast<DllMainFn>(plat::moduleSymbol(toHandle(base), "DllMain"));
}

// Runs DllMain; an exception escaping it counts as a failed call rather than crossing the C ABI.
bool callDllMain(DllMainFn fn, uintptr_t base, DWORD reason) {
    try {
        return fn(toHandle(base), reason, nullptr) != FALSE;
    } catch (...) {
        return false;
    }
}

std::atomic<unsigned long long> gUnloads{0};

// Drops one dlopen reference and the entry once nothing holds the module.
void release(uintptr_t base) {
    auto& t = table();
    auto it = t.modules.find(base);
    if (it == t.modules.end()) return;
    void* dl = it->second.dl;
    const bool last = it->second.runRefs == 0 && it->second.dataRefs == 0;
    const bool ours = !it->second.foreign;
    if (last) t.modules.erase(it);
    dlclose(dl);
    if (last) ++gUnloads;
    if (last && ours)
        if (auto object = objectAt(base)) t.lingering[base] = object->name;
}

// The resource directory of an ELF file that the dynamic linker does not load (an executable),
// found through its symbol in the file's dynamic or static symbol table; empty when it has none
// or the file does not hold it whole.
std::vector<uint64_t> readResourceDirectory(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    auto readAt = [&](uint64_t at, void* into, size_t n) {
        in.clear();
        in.seekg(std::streamoff(at));
        return bool(in.read(static_cast<char*>(into), std::streamsize(n)));
    };
    Elf64_Ehdr header{};
    if (!readAt(0, &header, sizeof header) || header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0 ||
        header.e_shnum > 4096)
        return {};
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    if (!readAt(header.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr))) return {};
    constexpr size_t kMaxSymbols = 1u << 22;
    for (const Elf64_Shdr& table : sections) {
        if ((table.sh_type != SHT_DYNSYM && table.sh_type != SHT_SYMTAB) || table.sh_link >= sections.size() ||
            table.sh_entsize != sizeof(Elf64_Sym) || table.sh_size / sizeof(Elf64_Sym) > kMaxSymbols)
            continue;
        const Elf64_Shdr& names = sections[table.sh_link];
        std::vector<Elf64_Sym> symbols(table.sh_size / sizeof(Elf64_Sym));
        std::string text(names.sh_size, '\0');
        if (!readAt(table.sh_offset, symbols.data(), symbols.size() * sizeof(Elf64_Sym)) ||
            !readAt(names.sh_offset, text.data(), text.size()))
            continue;
        for (const Elf64_Sym& symbol : symbols) {
            if (symbol.st_name >= text.size() || std::strcmp(text.c_str() + symbol.st_name, M714E_RESOURCE_SYMBOL) != 0 ||
                symbol.st_shndx == SHN_UNDEF || symbol.st_shndx >= sections.size())
                continue;
            const Elf64_Shdr& holder = sections[symbol.st_shndx];
            if (holder.sh_type == SHT_NOBITS || symbol.st_value < holder.sh_addr ||
                symbol.st_value - holder.sh_addr + sizeof(plat::res::Header) > holder.sh_size)
                return {};
            const uint64_t at = holder.sh_offset + (symbol.st_value - holder.sh_addr);
            plat::res::Header directory{};
            if (!readAt(at, &directory, sizeof directory) ||
                std::memcmp(directory.magic, plat::res::kMagic, sizeof plat::res::kMagic) != 0 ||
                directory.blobSize < sizeof directory ||
                directory.blobSize > holder.sh_size - (symbol.st_value - holder.sh_addr))
                return {};
            std::vector<uint64_t> blob((directory.blobSize + 7) / 8);
            if (!readAt(at, blob.data(), directory.blobSize)) return {};
            return blob;
        }
    }
    return {};
}

// A data-file handle of an executable's resources, or null.
HMODULE loadFileImage(const std::filesystem::path& file) {
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(file, ec);
    auto& t = table();
    for (auto& [base, image] : t.images)
        if (image.file == (ec ? file : real)) {
            ++image.refs;
            return toHandle(base | kDataFileTag);
        }
    std::vector<uint64_t> blob = readResourceDirectory(file);
    if (blob.empty()) return nullptr;
    const uintptr_t base = reinterpret_cast<uintptr_t>(blob.data());
    t.images[base] = FileImage{std::move(blob), ec ? file : real, 1};
    return toHandle(base | kDataFileTag);
}

const FileImage* fileImageAt(uintptr_t base) {
    auto& t = table();
    auto it = t.images.find(base);
    return it == t.images.end() ? nullptr : &it->second;
}

DWORD errorForDlopenFailure() {
    const char* text = dlerror();
    std::string message = text ? text : "";
    if (message.find("undefined symbol") != std::string::npos) return ERROR_PROC_NOT_FOUND;
    if (message.find("cannot open shared object file") != std::string::npos) return ERROR_MOD_NOT_FOUND;
    return ERROR_BAD_EXE_FORMAT;
}

}  // namespace

HMODULE plat::modsearch::loadModule(LPCWSTR name, HANDLE file, DWORD flags, const void* caller) {
    if (!name || file || (flags & ~kKnownLoadFlags)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::u16string completed = plat::modsearch::completeName(name);
    auto path = plat::modsearch::findModuleFile(completed, caller);
    // A path to one of the machine's programs, which have no extension here (x.exe is the file
    // x), names that program rather than x.dll.
    if (!path && plat::modsearch::hasFolder(name) && completed.size() == std::u16string_view(name).size() + 4) {
        std::error_code ec;
        const std::filesystem::path program = plat::hostPath(name);
        if (!program.empty() && std::filesystem::is_regular_file(program, ec)) path = program;
    }
    if (!path) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (!plat::modsearch::isLoadableImage(*path)) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    const bool asData = (flags & kDataLoadFlags) != 0;
    const bool runInit = !asData && !(flags & DONT_RESOLVE_DLL_REFERENCES);
    const std::string host = path->string();

    auto& t = table();
    std::lock_guard guard(t.lock);
    bool alreadyMapped = false;
    if (void* existing = dlopen(host.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
        alreadyMapped = true;
        dlclose(existing);
    }
    dlerror();
    // A module loaded to run resolves its imports now, as the Windows loader does, so a
    // missing one fails the load instead of a later call.
    void* dl = dlopen(host.c_str(), (asData || !runInit ? RTLD_LAZY : RTLD_NOW) | RTLD_LOCAL);
    if (!dl) {
        const DWORD error = errorForDlopenFailure();
        // Windows reads an executable's resources as a data file too.
        if (asData)
            if (HMODULE image = loadFileImage(*path)) return image;
        SetLastError(error);
        return nullptr;
    }
    link_map* map = nullptr;
    Dl_info info{};
    if (dlinfo(dl, RTLD_DI_LINKMAP, &map) != 0 || !map || !dladdr(map->l_ld, &info) || !info.dli_fbase) {
        dlclose(dl);
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    const uintptr_t base = reinterpret_cast<uintptr_t>(info.dli_fbase);
    auto [it, inserted] = t.modules.try_emplace(base);
    if (inserted) {
        it->second.dl = dl;
        // A module freed to its last reference but still mapped loads afresh, as on Windows.
        auto gone = t.lingering.find(base);
        const bool lingered = gone != t.lingering.end() && gone->second == host;
        if (gone != t.lingering.end()) t.lingering.erase(gone);
        it->second.foreign = alreadyMapped && !lingered;
    }
    if (asData) {
        ++it->second.dataRefs;
        return toHandle(base | ((flags & LOAD_LIBRARY_AS_IMAGE_RESOURCE) ? kImageResourceTag : kDataFileTag));
    }
    ++it->second.runRefs;
    if (!runInit || it->second.attached || it->second.foreign) return toHandle(base);

    // Marked before the call so that DllMain loading its own module does not attach it twice.
    it->second.attached = true;
    DllMainFn entry = dllMainOf(base);
    if (entry && !callDllMain(entry, base, DLL_PROCESS_ATTACH)) {
        callDllMain(entry, base, DLL_PROCESS_DETACH);
        if (auto again = t.modules.find(base); again != t.modules.end()) {
            again->second.attached = false;
            --again->second.runRefs;
        }
        release(base);
        SetLastError(ERROR_DLL_INIT_FAILED);
        return nullptr;
    }
    return toHandle(base);
}

namespace {

// Takes one reference to a mapped module as GetModuleHandleEx does.
bool addReference(uintptr_t base, bool pin) {
    auto object = objectAt(base);
    if (!object) return false;
    auto& t = table();
    void* dl = openObject(*object, pin ? RTLD_NODELETE : 0);
    if (!dl) return false;
    auto [it, inserted] = t.modules.try_emplace(base);
    if (inserted) {
        it->second.dl = dl;
        it->second.foreign = true;
        it->second.attached = true;
    }
    ++it->second.runRefs;
    if (pin) it->second.pinned = true;
    return true;
}

// The names a loaded file answers to: "x.so" is also "x.dll", and the executable "x" also
// "x.exe".
bool fileAnswersTo(const std::filesystem::path& file, const std::u16string& foldedName) {
    std::u16string own = plat::modsearch::foldName(plat::fromUtf8(file.filename().string()));
    if (own == foldedName) return true;
    if (own.size() > 3 && own.ends_with(u".so") && foldedName == own.substr(0, own.size() - 3) + u".dll") return true;
    return own.find(u'.') == std::u16string::npos && foldedName == own + u".exe";
}

uintptr_t findLoadedByName(LPCWSTR name) {
    std::u16string completed = plat::modsearch::completeName(name);
    std::optional<std::filesystem::path> wanted;
    std::u16string folded;
    if (plat::modsearch::hasFolder(completed)) {
        wanted = plat::modsearch::findModuleFile(completed, nullptr);
        if (!wanted) return 0;
        std::error_code ec;
        auto real = std::filesystem::canonical(*wanted, ec);
        if (!ec) wanted = real;
    } else {
        folded = plat::modsearch::foldName(completed);
        // One of Windows' own modules is the platform library that answers it, under its name.
        if (auto file = plat::modsearch::systemModule(completed)) {
            std::error_code ec;
            auto real = std::filesystem::canonical(*file, ec);
            wanted = ec ? *file : real;
        }
    }
    for (auto& object : *loadedObjects()) {
        if (object.name.empty() && !object.isExecutable) continue;
        std::filesystem::path file = objectFile(object);
        bool match = wanted ? file == *wanted : fileAnswersTo(file, folded);
        if (match && isRunnable(object.base)) return object.base;
    }
    return 0;
}

}  // namespace

bool plat::modsearch::getModuleHandleEx(DWORD flags, LPCWSTR name, HMODULE* result) {
    if (result) *result = nullptr;
    constexpr DWORD known = GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT |
                            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS;
    if (!result || (flags & ~known) ||
        ((flags & GET_MODULE_HANDLE_EX_FLAG_PIN) && (flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    auto& t = table();
    std::lock_guard guard(t.lock);
    uintptr_t base = 0;
    if (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS)
        base = reinterpret_cast<uintptr_t>(plat::moduleFromAddress(name));
    else
        base = name ? findLoadedByName(name) : executableBase();
    if (!base || !isRunnable(base)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return false;
    }
    if (!(flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) &&
        !addReference(base, (flags & GET_MODULE_HANDLE_EX_FLAG_PIN) != 0)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return false;
    }
    *result = toHandle(base);
    return true;
}

namespace plat {

HMODULE moduleFromAddress(const void* address) {
    Dl_info info{};
    if (!address || !dladdr(address, &info) || !info.dli_fbase) return nullptr;
    return toHandle(reinterpret_cast<uintptr_t>(info.dli_fbase));
}

std::filesystem::path modulePath(HMODULE module) {
    {
        std::lock_guard guard(table().lock);
        if (const FileImage* image = module ? fileImageAt(untagged(module)) : nullptr) return image->file;
    }
    auto object = objectAt(module ? untagged(module) : executableBase());
    return object ? objectFile(*object) : std::filesystem::path();
}

void* moduleSymbol(HMODULE module, const char* name) {
    if (!name) return nullptr;
    const uintptr_t base = module ? untagged(module) : executableBase();
    {
        std::lock_guard guard(table().lock);
        if (const FileImage* image = module ? fileImageAt(base) : nullptr)
            return std::strcmp(name, M714E_RESOURCE_SYMBOL) == 0 ? const_cast<uint64_t*>(image->blob.data()) : nullptr;
    }
    auto object = objectAt(base);
    if (!object) return nullptr;
    void* dl = openObject(*object, 0);
    if (!dl) return nullptr;
    void* symbol = dlsym(dl, name);
    void* result = nullptr;
    // dlsym also searches the module's dependencies; keep only what the module itself defines.
    Dl_info info{};
    if (symbol && dladdr(symbol, &info) && reinterpret_cast<uintptr_t>(info.dli_fbase) == base) result = symbol;
    dlclose(dl);
    return result;
}

}  // namespace plat

namespace plat::modsearch {
unsigned long long unloadGeneration() { return gUnloads.load(); }
}  // namespace plat::modsearch

using plat::modsearch::getModuleHandleEx;
using plat::modsearch::loadModule;

// The functions themselves, for callers that bind them by address.
#undef LoadLibraryW
#undef LoadLibraryExW

extern "C" {

HMODULE WINAPI M714eLoadLibraryFromW(LPCWSTR name, HANDLE file, DWORD flags, const void* caller) {
    return loadModule(name, file, flags, caller);
}

__attribute__((noinline)) HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName) {
    return loadModule(lpLibFileName, nullptr, 0, __builtin_return_address(0));
}

__attribute__((noinline)) HMODULE WINAPI LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) {
    return loadModule(lpLibFileName, hFile, dwFlags, __builtin_return_address(0));
}

BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
    const uintptr_t base = untagged(hLibModule);
    const bool asData = tagOf(hLibModule) != 0;
    auto& t = table();
    std::lock_guard guard(t.lock);
    if (auto image = t.images.find(base); asData && image != t.images.end()) {
        if (--image->second.refs == 0) {
            t.images.erase(image);
            ++gUnloads;
        }
        return TRUE;
    }
    auto it = t.modules.find(base);
    if (it == t.modules.end()) {
        // A module this layer holds no reference to (one linked at build time) stays mapped.
        if (base && !asData && objectAt(base)) return TRUE;
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Module& m = it->second;
    if (asData) {
        if (m.dataRefs == 0) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        --m.dataRefs;
        release(base);
        return TRUE;
    }
    if (m.pinned) return TRUE;
    if (m.runRefs == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (m.runRefs == 1 && m.attached && !m.foreign) {
        if (DllMainFn entry = dllMainOf(base)) callDllMain(entry, base, DLL_PROCESS_DETACH);
    }
    // DllMain may itself have loaded or freed modules: look the entry up afresh.
    it = t.modules.find(base);
    if (it == t.modules.end() || it->second.runRefs == 0) return TRUE;
    if (--it->second.runRefs == 0 && !it->second.foreign) it->second.attached = false;
    release(base);
    return TRUE;
}

FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    auto& t = table();
    std::lock_guard guard(t.lock);
    const uintptr_t base = hModule ? untagged(hModule) : executableBase();
    if (tagOf(hModule) != 0 || !isRunnable(base)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    const char* name = lpProcName;
    if (IS_INTRESOURCE(lpProcName)) {
        const WORD ordinal = static_cast<WORD>(reinterpret_cast<uintptr_t>(lpProcName));
        name = nullptr;
        auto* ordinals =
            static_cast<const M714eModuleOrdinal*>(plat::moduleSymbol(toHandle(base), M714E_ORDINAL_TABLE_SYMBOL));
        for (; ordinal != 0 && ordinals && ordinals->ordinal != 0; ++ordinals) {
            if (ordinals->ordinal == ordinal) {
                name = ordinals->name;
                break;
            }
        }
    }
    void* symbol = name && *name ? plat::moduleSymbol(toHandle(base), name) : nullptr;
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName) {
    HMODULE module = nullptr;
    return getModuleHandleEx(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, lpModuleName, &module) ? module : nullptr;
}

BOOL WINAPI GetModuleHandleExW(DWORD dwFlags, LPCWSTR lpModuleName, HMODULE* phModule) {
    return getModuleHandleEx(dwFlags, lpModuleName, phModule) ? TRUE : FALSE;
}

DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
    std::u16string path;
    {
        auto& t = table();
        std::lock_guard guard(t.lock);
        const uintptr_t base = hModule ? untagged(hModule) : executableBase();
        if (tagOf(hModule) != 0 || !isRunnable(base)) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        path = plat::windowsPath(plat::modulePath(toHandle(base)));
    }
    if (!lpFilename && nSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (path.size() < nSize) {
        path.copy(lpFilename, path.size());
        lpFilename[path.size()] = 0;
        SetLastError(ERROR_SUCCESS);
        return static_cast<DWORD>(path.size());
    }
    if (nSize) {
        path.copy(lpFilename, nSize - 1);
        lpFilename[nSize - 1] = 0;
    }
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
}

BOOL WINAPI DisableThreadLibraryCalls(HMODULE hLibModule) {
    auto& t = table();
    std::lock_guard guard(t.lock);
    if (!hLibModule || tagOf(hLibModule) != 0 || !isRunnable(untagged(hLibModule))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

}  // extern "C"
