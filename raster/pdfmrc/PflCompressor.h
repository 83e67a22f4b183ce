// PflCompressor: the LZH -lh4- compressor of the Pagefolio document (its structure stream and
// thumbnails): LZ77 over a 4096-byte dictionary that starts as 4096 spaces, static Huffman
// codes per block. Output leaves in whole 1024-byte pieces through a callback, and the engine
// pauses after each piece so that a caller with a small output buffer can drain it; a counting
// run (no callback) drops its output but gives the same size and check word.
#pragma once

#include <cstdint>
#include <memory>

// Takes n bytes and returns how many it took; fewer than n fails the stream.
using PflOutputCallback = int (*)(void* user, const unsigned char* bytes, int n);

class PflLzEngine;

class PflCompressor {
public:
    PflCompressor();
    ~PflCompressor();
    PflCompressor(const PflCompressor&) = delete;
    PflCompressor& operator=(const PflCompressor&) = delete;

    // Makes the engine; 0, or -1 when memory runs out. Every other call is -1 without one.
    [[nodiscard]] int create();
    // Begins a stream; no callback: a counting run that never pauses.
    [[nodiscard]] int start(PflOutputCallback callback, void* user);
    // When it paused after a delivery, the count of this call's bytes taken up to then (1 to
    // n); 0 when it took all n without pausing, and also when it paused again before taking
    // any (a caller that drained the output before the call tells the two apart by whether new
    // output waits, and then offers the same bytes again). After a failed delivery the input
    // is dropped and 0 returned; the failure shows at finish.
    [[nodiscard]] int feed(const void* bytes, int n);
    // Codes the rest and delivers it: 0 done, a positive value when it paused (call again), -1
    // when a delivery failed.
    [[nodiscard]] int finish();
    // Output bytes of the stream so far, and the XOR of its complete little-endian 32-bit words.
    int64_t size() const;
    uint32_t check() const;

private:
    std::unique_ptr<PflLzEngine> engine_;
};
