// The notification area's icons as files under <host root>/ui/tray, one a file named after its
// owner window and id, each written whole: a process killed while it adds or changes one leaves
// the old file or the new, and holds no lock. The order of addition is a counter in the file.
#include "plat_tray.h"

#include <windows.h>
#include <winuser.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "host_windows.h"
#include "win/plat.h"
#include "win/plat_whole_file.h"

namespace plat::ui::tray {

namespace {

namespace fs = std::filesystem;

fs::path folder() { return plat::hostRoot() / "ui" / "tray"; }

fs::path fileOf(HWND owner, UINT id) {
    char name[64];
    std::snprintf(name, sizeof name, "%llx-%u", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(owner)), id);
    return folder() / name;
}

// The icon's file: the order counter, the owner, the id, the callback message, whether it has an
// icon, and the tip in UTF-8 on the last line.
std::string encode(const Icon& icon, unsigned long long order) {
    std::ostringstream out;
    out << order << '\n'
        << reinterpret_cast<uintptr_t>(icon.owner) << '\n'
        << icon.id << '\n'
        << icon.callbackMessage << '\n'
        << (icon.hasIcon ? 1 : 0) << '\n'
        << plat::toUtf8(icon.tip);
    return out.str();
}

bool decode(const fs::path& file, Icon& icon, unsigned long long& order) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    uintptr_t owner = 0;
    int hasIcon = 0;
    if (!(in >> order >> owner >> icon.id >> icon.callbackMessage >> hasIcon)) return false;
    in.get();  // the line's end
    std::string tip((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    icon.owner = reinterpret_cast<HWND>(owner);
    icon.hasIcon = hasIcon != 0;
    icon.tip = plat::fromUtf8(tip);
    return true;
}

// A later order than any stored: the clock's nanoseconds, which two adds of one process never share.
unsigned long long nextOrder() {
    static std::atomic<unsigned long long> last{0};
    unsigned long long now = static_cast<unsigned long long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    unsigned long long seen = last.load();
    while (!last.compare_exchange_weak(seen, std::max(now, seen + 1))) {
    }
    return std::max(now, seen + 1);
}

bool readLive(const fs::path& file, Icon& icon, unsigned long long& order) {
    if (!decode(file, icon, order)) return false;
    if (IsWindow(icon.owner)) return true;
    std::error_code ec;
    fs::remove(file, ec);  // its owner went without deleting it, as a killed program does
    return false;
}

}  // namespace

bool add(const Icon& icon) {
    if (!IsWindow(icon.owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    Icon there;
    unsigned long long order = 0;
    if (readLive(fileOf(icon.owner, icon.id), there, order)) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return false;
    }
    if (!plat::writeOwnerFileWhole(fileOf(icon.owner, icon.id), encode(icon, nextOrder()))) {
        SetLastError(ERROR_WRITE_FAULT);
        return false;
    }
    return true;
}

bool modify(const Icon& icon) {
    Icon there;
    unsigned long long order = 0;
    if (!readLive(fileOf(icon.owner, icon.id), there, order)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    if (!plat::writeOwnerFileWhole(fileOf(icon.owner, icon.id), encode(icon, order))) {
        SetLastError(ERROR_WRITE_FAULT);
        return false;
    }
    return true;
}

bool remove(HWND owner, UINT id) {
    std::error_code ec;
    if (!fs::remove(fileOf(owner, id), ec)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    return true;
}

bool find(HWND owner, UINT id, Icon& out) {
    unsigned long long order = 0;
    return readLive(fileOf(owner, id), out, order);
}

std::vector<Icon> icons() {
    std::vector<std::pair<unsigned long long, Icon>> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder(), ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().find('.') != std::string::npos) continue;  // a write on its way
        Icon icon;
        unsigned long long order = 0;
        if (readLive(it->path(), icon, order)) found.emplace_back(order, icon);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Icon> out;
    for (auto& f : found) out.push_back(std::move(f.second));
    return out;
}

void restartShell() {
    std::error_code ec;
    for (fs::directory_iterator it(folder(), ec), end; !ec && it != end; it.increment(ec)) fs::remove(it->path(), ec);
    const UINT created = RegisterWindowMessageW(u"TaskbarCreated");
    if (created) (void)PostMessageW(HWND_BROADCAST, created, 0, 0);
}

POINT iconPoint(size_t index) {
    return POINT{LONG(GetSystemMetrics(SM_CXSCREEN) - 12 - 16 * LONG(index)), LONG(GetSystemMetrics(SM_CYSCREEN) - 12)};
}

}  // namespace plat::ui::tray
