// The shares of this machine that refuse access until they are connected (the host setting
// M714E_SHARE_REFUSES: share paths separated by ';'), and the connections made, which stay for
// the host root (its file net-connections, one share path a line). The network connections
// record them (mpr); the spooler asks before it opens a printer over the network.
// Platform-internal.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "win/plat.h"

namespace plat::net {

inline std::u16string foldedSharePath(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return out;
}

inline std::filesystem::path shareConnectionsFile() { return plat::hostRoot() / "net-connections"; }

inline bool shareConnected(const std::u16string& folded) {
    std::ifstream in(shareConnectionsFile());
    for (std::string line; std::getline(in, line);)
        if (plat::fromUtf8(line) == folded) return true;
    return false;
}

// Whether the share path (any case) refuses access now: listed and not connected yet.
inline bool shareRefusesAccess(std::u16string_view path) {
    const char* setting = std::getenv("M714E_SHARE_REFUSES");
    if (!setting || !*setting) return false;
    const std::u16string asked = foldedSharePath(path), all = foldedSharePath(plat::fromUtf8(setting));
    bool listed = false;
    for (size_t start = 0; start <= all.size() && !listed;) {
        size_t end = all.find(u';', start);
        if (end == std::u16string::npos) end = all.size();
        listed = all.compare(start, end - start, asked) == 0;
        start = end + 1;
    }
    return listed && !shareConnected(asked);
}

inline void recordShareConnection(std::u16string_view path) {
    std::ofstream(shareConnectionsFile(), std::ios::app) << plat::toUtf8(foldedSharePath(path)) << "\n";
}

}  // namespace plat::net
