// One input through the format probe and the header readers and decoders behind it; shared
// by the libFuzzer target and the regression test over the kept inputs.
#pragma once

#include <cstddef>
#include <cstdint>

// Every failure must come out as RstStatus (caught here) or a status, never as a crash.
void probe_fuzz_one(const uint8_t* data, size_t size);
