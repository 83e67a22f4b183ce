// A stand-in for the self-extracting driver package a file group downloads and runs: a program
// that carries a cabinet after its own image (the cabinet, then its length, its CRC-32 and a
// mark, eight bytes each... see kMark) and unpacks it.
//   m714e-driver-package [/Q] [/C] [/T:<folder>]
// Unpacks every file into the folder (/T:, else the current folder), all of them or none: a
// cabinet that does not check out or does not unpack whole leaves nothing behind. /Q and /C
// (quiet, extract only) are taken as the maker's package takes them; it never installs.
// Exit status: 0 unpacked, 1 the cabinet is damaged or could not be unpacked, 2 bad arguments.
#include <windows.h>
#include <setupapi.h>

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "wtext.h"

namespace {

constexpr char kMark[8] = {'M', '7', '1', '4', 'E', 'S', 'F', 'X'};
constexpr size_t kTrailer = 8 + 8 + 8;  // length, CRC-32, mark

constexpr char kUsage[] =
    "usage: m714e-driver-package [/Q] [/C] [/T:<folder>]\n"
    "  unpacks the M714e driver package it carries into the folder (/T:, else the current one)\n"
    "  /Q quiet, /C extract only (the package never installs)\n"
    "exit status: 0 unpacked, 1 the package is damaged or could not be unpacked, 2 bad arguments\n";

bool readAll(const WString& path, std::string& out) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    char chunk[65536];
    DWORD got = 0;
    bool ok = true;
    while ((ok = ReadFile(file, chunk, sizeof chunk, &got, nullptr) != FALSE) && got) out.append(chunk, got);
    CloseHandle(file);
    return ok;
}

bool writeAll(const WString& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(file);
    return ok;
}

unsigned long long readEight(const char* at) {
    unsigned long long v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(at[i]);
    return v;
}

struct Unpacking {
    WString folder;
    std::vector<WString> names;
    bool refused = false;
};

bool plainName(const WString& name) {
    return !name.empty() && name != WTEXT(".") && name != WTEXT("..") && name.find_first_of(WTEXT("\\/:")) == WString::npos;
}

UINT CALLBACK unpackOne(PVOID context, UINT notification, UINT_PTR param1, UINT_PTR) {
    auto* u = static_cast<Unpacking*>(context);
    if (notification == SPFILENOTIFY_FILEINCABINET) {
        auto* in = reinterpret_cast<FILE_IN_CABINET_INFO_W*>(param1);
        const WString name(in->NameInCabinet);
        // The package's files lie flat in the folder; a name that climbs out of it is refused.
        const WString target = u->folder + WTEXT("\\") + name;
        if (!plainName(name) || target.size() >= MAX_PATH) {
            u->refused = true;
            SetLastError(ERROR_INVALID_NAME);
            return FILEOP_ABORT;
        }
        std::memcpy(in->FullTargetName, target.c_str(), (target.size() + 1) * sizeof(WCHAR));
        u->names.push_back(name);
        return FILEOP_DOIT;
    }
    if (notification == SPFILENOTIFY_FILEEXTRACTED) return reinterpret_cast<FILEPATHS_W*>(param1)->Win32Error;
    return NO_ERROR;
}

void removeStaged(const Unpacking& u) {
    for (const WString& name : u.names) DeleteFileW((u.folder + WTEXT("\\") + name).c_str());
    RemoveDirectoryW(u.folder.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    WString target;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "/?") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "/Q" || a == "/q" || a == "/C" || a == "/c") continue;
        if (a.size() > 3 && (a.compare(0, 3, "/T:") == 0 || a.compare(0, 3, "/t:") == 0)) {
            const std::string folder = a.substr(3);
            std::vector<WCHAR> wide(folder.size() + 1);
            const int n = MultiByteToWideChar(CP_UTF8, 0, folder.c_str(), -1, wide.data(), int(wide.size()));
            target.assign(wide.data(), n > 0 ? size_t(n - 1) : 0);
            continue;
        }
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (target.empty()) {
        WCHAR current[MAX_PATH] = {};
        GetCurrentDirectoryW(MAX_PATH, current);
        target = current;
    }
    while (target.size() > 3 && (target.back() == WTEXT('\\') || target.back() == WTEXT('/'))) target.pop_back();

    WCHAR self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::string image;
    if (!readAll(self, image) || image.size() < kTrailer ||
        std::memcmp(image.data() + image.size() - 8, kMark, 8) != 0) {
        std::fputs("m714e-driver-package: the package carries no cabinet\n", stderr);
        return 1;
    }
    const unsigned long long length = readEight(image.data() + image.size() - kTrailer);
    const unsigned long long crc = readEight(image.data() + image.size() - 16);
    if (length == 0 || length > image.size() - kTrailer) {
        std::fputs("m714e-driver-package: the package's cabinet is damaged\n", stderr);
        return 1;
    }
    const std::string cabinet = image.substr(image.size() - kTrailer - length, length);
    if (crc32(0L, reinterpret_cast<const Bytef*>(cabinet.data()), uInt(cabinet.size())) != crc) {
        std::fputs("m714e-driver-package: the package's cabinet is damaged\n", stderr);
        return 1;
    }

    // Unpacked beside the target first and moved in once whole, so a failure leaves nothing.
    WCHAR temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    char pid[16];
    std::snprintf(pid, sizeof pid, "%lu", static_cast<unsigned long>(GetCurrentProcessId()));
    WString suffix;
    for (const char* c = pid; *c; ++c) suffix.push_back(WCHAR(*c));
    const WString cabinetFile = WString(temp) + WTEXT("m714e-package-") + suffix + WTEXT(".cab");
    Unpacking u;
    u.folder = target + WTEXT(".unpacking-") + suffix;
    CreateDirectoryW(target.c_str(), nullptr);
    if (!writeAll(cabinetFile, cabinet) || !CreateDirectoryW(u.folder.c_str(), nullptr)) {
        DeleteFileW(cabinetFile.c_str());
        std::fputs("m714e-driver-package: the package could not be unpacked\n", stderr);
        return 1;
    }
    const BOOL unpacked = SetupIterateCabinetW(cabinetFile.c_str(), 0, unpackOne, &u);
    DeleteFileW(cabinetFile.c_str());
    if (!unpacked || u.refused) {
        removeStaged(u);
        std::fputs("m714e-driver-package: the package's cabinet is damaged\n", stderr);
        return 1;
    }
    for (const WString& name : u.names)
        if (!MoveFileExW((u.folder + WTEXT("\\") + name).c_str(), (target + WTEXT("\\") + name).c_str(),
                         MOVEFILE_REPLACE_EXISTING)) {
            removeStaged(u);
            std::fputs("m714e-driver-package: the package could not be unpacked\n", stderr);
            return 1;
        }
    RemoveDirectoryW(u.folder.c_str());
    return 0;
}
