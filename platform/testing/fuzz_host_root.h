// What a fuzz body sets up once for its inputs (a queue, a program copied in, a registered
// server), made again whenever the host root changes: libFuzzer runs every input on one root,
// while the replay test gives each pass of --gtest_repeat a fresh root of its own, in which the
// first pass's printers, files and registrations no longer exist.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace m714e::test {

// make() once a host root; the value lives until the root changes. Each call site (each lambda)
// keeps a value of its own.
template <class Make> auto& perHostRoot(Make make) {
    using Value = decltype(make());
    static std::string root;
    static std::optional<Value> value;
    const char* now = std::getenv("M714E_HOST_ROOT");
    const std::string current = now ? now : "";
    if (!value || current != root) {
        value.reset();
        value.emplace(make());
        root = current;
    }
    return *value;
}

}  // namespace m714e::test
