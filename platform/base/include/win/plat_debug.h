// Where OutputDebugString's text goes, for tests that check what a component reports.
// Platform-internal; system code only calls OutputDebugStringW/A.
#pragma once

#include <functional>
#include <string_view>

#include "win/types.h"

namespace plat {

using DebugSink = std::function<void(std::u16string_view)>;

// Installs a sink that receives every OutputDebugString text (the A form converted from the
// ANSI code page); an empty sink removes it. Returns the sink it replaces. Output to stderr
// under M714E_DEBUG_STDERR=1 happens either way.
WINBASEAPI DebugSink setDebugSink(DebugSink sink);

}  // namespace plat
