// Module name completion and the folder search behind LoadLibrary: "X.dll" is X.so beside the
// calling module first, because each deliverable loads its companions from its own folder.
#include "module_search.h"

#include <windows.h>

#include <elf.h>

#include <fstream>
#include <system_error>

#include "win/plat.h"

namespace plat::modsearch {

namespace {

bool isSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

size_t lastComponentStart(std::u16string_view name) {
    for (size_t i = name.size(); i > 0; --i)
        if (isSeparator(name[i - 1]) || name[i - 1] == u':') return i;
    return 0;
}

bool endsWithDll(std::u16string_view name) {
    return name.size() >= 4 && foldName(name.substr(name.size() - 4)) == u".dll";
}

std::u16string withSo(std::u16string_view name) {
    return std::u16string(name.substr(0, name.size() - 4)) + u".so";
}

// A regular file of that name in the folder: the exact spelling first, then any spelling.
std::optional<std::filesystem::path> findInFolder(const std::filesystem::path& folder, std::u16string_view name) {
    std::error_code ec;
    std::filesystem::path exact = folder / plat::toUtf8(name);
    if (std::filesystem::is_regular_file(exact, ec)) return exact;
    const std::u16string key = foldName(name);
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (foldName(plat::fromUtf8(it->path().filename().string())) != key) continue;
        if (std::filesystem::is_regular_file(it->path(), ec)) return it->path();
    }
    return std::nullopt;
}

std::filesystem::path folderOfModuleAt(const void* address) {
    HMODULE module = plat::moduleFromAddress(address);
    return module ? plat::modulePath(module).parent_path() : std::filesystem::path();
}

// The modules this platform itself provides as Windows' own, found in the system folder (and by
// a bare name, after the caller's and the program's folders, as Windows searches its system
// folder): their .so files sit beside the platform's base library, some under the name of the
// platform library that answers them (cabinet.dll too, which a program anywhere loads from the
// system folder to read its cabinets). Only these names: a suite module of the same folder is
// never reached through the system folder.
struct SystemModule {
    const char16_t* name;
    const char16_t* file;
};
const SystemModule kSystemModules[] = {
    {u"ws2_32.dll", u"ws2_32.so"},     {u"inetmib1.dll", u"inetmib1.so"}, {u"snmpapi.dll", u"snmpapi.so"},
    {u"iphlpapi.dll", u"iphlpapi.so"}, {u"kernel32.dll", u"plat_base.so"}, {u"userenv.dll", u"plat_base.so"},
    {u"shfolder.dll", u"plat_shell.so"}, {u"netapi32.dll", u"netapi32.so"}, {u"winspool.drv", u"plat_spooler.so"},
    {u"setupapi.dll", u"plat_setupapi.so"}, {u"cabinet.dll", u"cabinet.so"}, {u"advapi32.dll", u"plat_base.so"},
    {u"shell32.dll", u"shell32.so"},     {u"user32.dll", u"plat_ui.so"}, {u"hhctrl.ocx", u"hhctrl.ocx"},
};

// The platform's file for a system module's bare (folded) file name.
std::optional<std::filesystem::path> systemModuleFile(const std::u16string& file) {
    for (const SystemModule& known : kSystemModules) {
        if (file != known.name) continue;
        static const int anchor = 0;
        const std::filesystem::path own = folderOfModuleAt(&anchor);
        if (own.empty()) return std::nullopt;
        return findInFolder(own, known.file);
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> platformSystemModule(std::u16string_view name) {
    const size_t start = lastComponentStart(name);
    const std::u16string folder = foldName(name.substr(0, start > 0 ? start - 1 : 0));
    if (folder != foldName(u"C:\\Windows\\System32") && folder != foldName(u"C:/Windows/System32")) return std::nullopt;
    return systemModuleFile(foldName(name.substr(start)));
}

}  // namespace

std::u16string foldName(std::u16string_view name) {
    std::u16string out(name);
    for (char16_t& c : out) {
        if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c = static_cast<char16_t>(c + 0x20);
    }
    return out;
}

bool hasFolder(std::u16string_view name) { return lastComponentStart(name) != 0; }

std::optional<std::filesystem::path> systemModule(std::u16string_view bareName) {
    return systemModuleFile(foldName(bareName));
}

std::u16string completeName(std::u16string_view name) {
    std::u16string out(name);
    if (!out.empty() && out.back() == u'.') {
        out.pop_back();
        return out;
    }
    if (out.find(u'.', lastComponentStart(out)) == std::u16string::npos) out += u".dll";
    return out;
}

std::optional<std::filesystem::path> findModuleFile(std::u16string_view name, const void* caller) {
    const size_t start = lastComponentStart(name);
    if (start == name.size()) return std::nullopt;
    if (start != 0) {
        std::error_code ec;
        std::filesystem::path file = plat::hostPath(name);
        if (!file.empty() && std::filesystem::is_regular_file(file, ec)) return file;
        if (endsWithDll(name)) {
            file = plat::hostPath(withSo(name));
            if (!file.empty() && std::filesystem::is_regular_file(file, ec)) return file;
        }
        // The machine's programs have no extension: "x.exe" is the file x.
        if (name.size() > 4 && foldName(name.substr(name.size() - 4)) == u".exe") {
            file = plat::hostPath(name.substr(0, name.size() - 4));
            if (!file.empty() && std::filesystem::is_regular_file(file, ec)) return file;
        }
        return platformSystemModule(name);
    }
    std::error_code ec;
    const std::filesystem::path folders[2] = {folderOfModuleAt(caller),
                                              std::filesystem::read_symlink("/proc/self/exe", ec).parent_path()};
    for (int i = 0; i < 2; ++i) {
        if (folders[i].empty() || (i == 1 && folders[1] == folders[0])) continue;
        if (auto file = findInFolder(folders[i], name)) return file;
        if (endsWithDll(name))
            if (auto file = findInFolder(folders[i], withSo(name))) return file;
    }
    if (auto file = systemModuleFile(foldName(name))) return file;
    // Then the current folder, as Windows searches it after its system folders (a program that
    // makes a module's folder current and names it bare, as regsvr32's callers do).
    WCHAR current[MAX_PATH] = {};
    const DWORD n = GetCurrentDirectoryW(MAX_PATH, current);
    if (n == 0 || n >= MAX_PATH) return std::nullopt;
    const std::filesystem::path here = plat::hostPath(current);
    if (here.empty()) return std::nullopt;
    if (auto file = findInFolder(here, name)) return file;
    if (endsWithDll(name))
        if (auto file = findInFolder(here, withSo(name))) return file;
    return std::nullopt;
}

bool isLoadableImage(const std::filesystem::path& file) {
    Elf64_Ehdr header{};
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return false;
#if defined(__x86_64__)
    constexpr uint16_t machine = EM_X86_64;
#elif defined(__aarch64__)
    constexpr uint16_t machine = EM_AARCH64;
#else
#error "no ELF machine known for this architecture"
#endif
    return header.e_ident[EI_MAG0] == ELFMAG0 && header.e_ident[EI_MAG1] == ELFMAG1 &&
           header.e_ident[EI_MAG2] == ELFMAG2 && header.e_ident[EI_MAG3] == ELFMAG3 &&
           header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_ident[EI_DATA] == ELFDATA2LSB &&
           header.e_type == ET_DYN && header.e_machine == machine;
}

}  // namespace plat::modsearch
