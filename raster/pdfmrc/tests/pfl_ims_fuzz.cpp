// libFuzzer entry of the IMS page-stream filter that feeds a Pagefolio page: the first byte
// gives the chunk size the stream arrives in (1 + its value % 128, or all at once from 128 on),
// the rest is the stream. The filter copies only what it was given: the page and thumbnail
// files together hold no more than the bytes fed, and nothing once a stream left part-way is
// ended (scripts/fuzz-pagefolio.sh).
#include <cstddef>
#include <cstdint>

#include "PflDisk.h"
#include "PflImsParse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x100000) return 0;
    const size_t piece = data[0] >= 128 ? size : size_t(1) + data[0] % 128;
    PflDisk page, thumbnail;
    if (page.open() != 0 || thumbnail.open() != 0) __builtin_trap();  // memory mode: no file
    PflImsParse parse;
    parse.set_outputs(&page, &thumbnail);
    int64_t offered = 0;
    for (size_t at = 1; at < size; at += piece) {
        const int n = int(size - at < piece ? size - at : piece);
        offered += n;
        const int r = parse.parse(data + at, n);
        if (r < 0) break;
        if (r > n) __builtin_trap();
        if (r < n) break;  // the stream ended inside the chunk
    }
    if (page.size() + thumbnail.size() > offered) __builtin_trap();
    // A stream left part-way leaves nothing behind.
    const bool finished = parse.finished();
    parse.end();
    if (!finished && (page.size() != 0 || thumbnail.size() != 0)) __builtin_trap();
    return 0;
}
