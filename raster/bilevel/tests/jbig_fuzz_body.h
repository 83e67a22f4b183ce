// One fuzz input through the JBIG readers (shared by the libFuzzer entry and its regression test).
#pragma once

#include <cstddef>
#include <cstdint>

int jbig_fuzz_one(const uint8_t* data, size_t size);
