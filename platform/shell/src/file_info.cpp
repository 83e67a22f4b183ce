// SHGetFileInfoW's program kind: what a file's first bytes say it is. The suite's programs are
// host programs here (ELF, with an interpreter), so they answer as windowed programs do; a
// Windows program file answers its own subsystem; a shared library is no program.
#include <windows.h>

#include <elf.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "shellapi.h"
#include "win/plat.h"

namespace {

constexpr WORD kMz = 0x5A4D;  // 'MZ'
constexpr WORD kPe = 0x4550;  // 'PE'
constexpr WORD kSuiteVersion = 0x0600;

DWORD_PTR kind(WORD low, WORD high) { return DWORD_PTR(low) | (DWORD_PTR(high) << 16); }

std::vector<unsigned char> head(const std::filesystem::path& file, size_t bytes) {
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> out(bytes);
    in.read(reinterpret_cast<char*>(out.data()), std::streamsize(bytes));
    out.resize(size_t(in.gcount()));
    return out;
}

// An ELF program: executable, or position-independent with an interpreter (a library has none).
bool elfProgram(const std::vector<unsigned char>& b) {
    Elf64_Ehdr h{};
    if (b.size() < sizeof h || std::memcmp(b.data(), ELFMAG, SELFMAG) != 0 || b[EI_CLASS] != ELFCLASS64) return false;
    std::memcpy(&h, b.data(), sizeof h);
    if (h.e_type == ET_EXEC) return true;
    if (h.e_type != ET_DYN || h.e_phentsize != sizeof(Elf64_Phdr)) return false;
    for (unsigned i = 0; i < h.e_phnum; ++i) {
        const size_t at = size_t(h.e_phoff) + i * sizeof(Elf64_Phdr);
        if (at + sizeof(Elf64_Phdr) > b.size()) return false;
        Elf64_Phdr p{};
        std::memcpy(&p, b.data() + at, sizeof p);
        if (p.p_type == PT_INTERP) return true;
    }
    return false;
}

WORD word(const std::vector<unsigned char>& b, size_t at) { return WORD(b[at] | (b[at + 1] << 8)); }

// A Windows program file: 'PE' with its subsystem version when windowed, 0 when console; a
// library (IMAGE_FILE_DLL) or a damaged header is no program.
DWORD_PTR portableExecutable(const std::vector<unsigned char>& b) {
    if (b.size() < 0x40) return 0;
    const size_t pe = size_t(word(b, 0x3C)) | (size_t(word(b, 0x3E)) << 16);
    // Signature, file header (20 bytes), then the optional header's subsystem fields.
    if (pe > b.size() || b.size() - pe < 24 + 72 || std::memcmp(b.data() + pe, "PE\0\0", 4) != 0) return 0;
    const WORD characteristics = word(b, pe + 22);
    if (characteristics & 0x2000) return 0;
    const size_t optional = pe + 24;
    const WORD subsystem = word(b, optional + 68);
    const WORD major = word(b, optional + 48), minor = word(b, optional + 50);
    if (subsystem == 2) return kind(kPe, WORD((major << 8) | (minor & 0xFF)));
    if (subsystem == 3) return kind(kPe, 0);
    return 0;
}

}  // namespace

extern "C" WINBASEAPI DWORD_PTR WINAPI SHGetFileInfoW(LPCWSTR pszPath, DWORD, SHFILEINFOW*, UINT, UINT uFlags) {
    if (!pszPath || uFlags != SHGFI_EXETYPE) return 0;
    std::u16string path(pszPath);
    std::u16string lower = path;
    for (char16_t& c : lower) c = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    const auto endsWith = [&](const char16_t* tail) {
        const size_t n = std::char_traits<char16_t>::length(tail);
        return lower.size() >= n && lower.compare(lower.size() - n, n, tail) == 0;
    };
    std::error_code ec;
    std::filesystem::path host = plat::hostPath(path);
    // The machine's programs have no extension: "x.exe" is the file x.
    if (!std::filesystem::is_regular_file(host, ec) && endsWith(u".exe"))
        host = plat::hostPath(path.substr(0, path.size() - 4));
    if (host.empty() || !std::filesystem::is_regular_file(host, ec)) return 0;
    if (endsWith(u".bat") || endsWith(u".cmd")) return kind(kMz, 0);
    const std::vector<unsigned char> b = head(host, 4096);
    if (elfProgram(b)) return kind(kPe, kSuiteVersion);
    if (b.size() >= 2 && word(b, 0) == kMz) {
        const DWORD_PTR pe = portableExecutable(b);
        if (pe) return pe;
        return endsWith(u".com") || endsWith(u".exe") ? kind(kMz, 0) : 0;
    }
    return 0;
}
