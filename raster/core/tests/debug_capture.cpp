// DebugCapture over the platform's debugger-output hook.
#include "debug_capture.h"

#include <mutex>

#include "win/plat_debug.h"

namespace {
std::mutex g_lock;
std::string g_text;
}  // namespace

DebugCapture::DebugCapture() {
    std::lock_guard g(g_lock);
    g_text.clear();
    plat::setDebugSink([](std::u16string_view text) {
        std::lock_guard inner(g_lock);
        for (char16_t c : text) g_text += static_cast<char>(c < 0x80 ? c : '?');
    });
}

DebugCapture::~DebugCapture() { plat::setDebugSink(nullptr); }

std::vector<std::string> DebugCapture::lines() const {
    std::lock_guard g(g_lock);
    std::vector<std::string> out;
    std::string line;
    for (char c : g_text) {
        if (c == '\n') {
            out.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) out.push_back(line);
    return out;
}
