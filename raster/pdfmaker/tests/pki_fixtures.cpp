// The PKI tests' fixtures.
#include "pki_fixtures.h"

#include <certstore_import.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <winreg.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "test_command.h"

namespace pki_test {

namespace {

// The set ctest made once for its run (M714E_PKI_FIXTURES, see make_pki_fixtures.sh --shared),
// or none: a program run on its own makes its own set.
std::filesystem::path sharedSet() {
    const char* folder = std::getenv("M714E_PKI_FIXTURES");
    if (!folder || !*folder) return {};
    const std::filesystem::path path(folder);
    std::error_code ignored;
    const bool whole = std::filesystem::exists(path / "files" / "complete", ignored) &&
                       std::filesystem::file_size(path / "pass", ignored) == 32;
    return whole ? path : std::filesystem::path();
}

// The password the fixtures' keys are encrypted under: random, made once a process (or once a
// ctest run, kept owner-only beside the run's set), held in this process's memory and in the
// environment of the openssl runs it starts.
const std::string& password() {
    static const std::string pass = [] {
        if (const std::filesystem::path shared = sharedSet(); !shared.empty()) {
            std::ifstream in(shared / "pass");
            std::string text;
            std::getline(in, text);
            return text;
        }
        unsigned char raw[16];
        const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
        const bool read = fd >= 0 && ::read(fd, raw, sizeof raw) == ssize_t(sizeof raw);
        if (fd >= 0) ::close(fd);
        if (!read) std::abort();
        static const char kHex[] = "0123456789abcdef";
        std::string text;
        for (unsigned char c : raw) {
            text.push_back(kHex[c >> 4]);
            text.push_back(kHex[c & 15]);
        }
        return text;
    }();
    return pass;
}

// The tests run from the source root; a program built with the maker's full path, from anywhere.
#ifdef PKI_FIXTURES_SCRIPT
constexpr const char* kMaker = PKI_FIXTURES_SCRIPT;
#else
constexpr const char* kMaker = "raster/pdfmaker/tests/make_pki_fixtures.sh";
#endif

struct Folder {
    std::filesystem::path path;
    bool made = false;
    Folder() : path(std::filesystem::temp_directory_path() / ("pki-fixtures." + std::to_string(getpid()))) {
        std::filesystem::remove_all(path);
        // A copy of the run's set: the cases write beside the fixtures (openssl's outputs).
        if (const std::filesystem::path shared = sharedSet(); !shared.empty()) {
            std::error_code failed;
            std::filesystem::copy(shared / "files", path, std::filesystem::copy_options::recursive, failed);
            made = !failed && std::filesystem::exists(path / "complete");
            if (made) return;
            std::filesystem::remove_all(path, failed);
        }
        setenv("PKI_FIXTURE_PASS", password().c_str(), 1);
        const std::string command = std::string(kMaker) + " '" + path.string() + "' >/dev/null 2>&1";
        made = std::system(command.c_str()) == 0 && std::filesystem::exists(path / "complete");
        unsetenv("PKI_FIXTURE_PASS");
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

const std::filesystem::path& fixtures() {
    static const Folder folder;
    EXPECT_TRUE(folder.made) << "openssl could not make the PKI fixtures in " << folder.path;
    return folder.path;
}

Bytes fixture(const std::string& file) {
    std::ifstream in(fixtures() / file, std::ios::binary);
    EXPECT_TRUE(in.good()) << file;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string openssl(const std::string& arguments, int* status) {
    const std::string folder = fixtures().string();
    setenv("PKI_FIXTURE_PASS", password().c_str(), 1);
    const m714e::test::Outcome r = m714e::test::runCommand("cd '" + folder + "' && openssl " + arguments);
    unsetenv("PKI_FIXTURE_PASS");
    if (status != nullptr) *status = r.status;
    return r.out;
}

void addToStore(const char* store, const std::string& file) {
    const Bytes der = fixture(file);
    ASSERT_TRUE(M714eCertStoreAdd(store, der.data(), DWORD(der.size()))) << file << " into " << store;
}

void importWithKey(const std::string& leaf, const char* provider) {
    const Bytes pfx = fixture(leaf + ".p12");
    ASSERT_TRUE(M714eCertStoreImportPfx(pfx.data(), DWORD(pfx.size()), password().c_str(), provider)) << leaf;
}

void trustTestCAs() {
    addToStore("ROOT", "root.der");
    addToStore("CA", "inter.der");
    addToStore("CA", "inter.crl");
    addToStore("CA", "root.crl");
}

void registerRevocationProviders(const std::string& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE,
                              "SOFTWARE\\Microsoft\\Cryptography\\OID\\EncodingType 1\\CertDllVerifyRevocation\\DEFAULT",
                              0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Dll", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(value.data()),
                             DWORD(value.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

std::string inCodePage(const std::string& utf8, UINT codePage) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::vector<WCHAR> wide(size_t(n > 0 ? n : 0));
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), n);
    const int m = WideCharToMultiByte(codePage, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
    std::string out(size_t(m > 0 ? m : 0), '\0');
    if (m > 0) WideCharToMultiByte(codePage, 0, wide.data(), n, out.data(), m, nullptr, nullptr);
    return out;
}

}  // namespace pki_test
