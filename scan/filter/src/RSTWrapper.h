// RSTWrapper: the one pull pipeline of an imgfilter call, over the caller's band in memory. It
// starts with a byte-array reader, takes one stage per adding call on top of the last, and
// finally runs the chain into a buffer of its own and copies the result out. Lives for one
// call; its destructor releases the whole chain.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

class RstRead;
class RstWrite;

class RSTWrapper {
public:
    // lines of ((width x channels x bits + 7) / 8) bytes at source, without padding.
    RSTWrapper(const BYTE* source, DWORD lines, DWORD width, DWORD bits, DWORD channels);
    virtual ~RSTWrapper();
    RSTWrapper(const RSTWrapper&) = delete;
    RSTWrapper& operator=(const RSTWrapper&) = delete;

    // Each adding call returns 1, or the raster status of the failure (negative, or 0 for
    // exhausted memory) after releasing the chain built so far.
    // Gray from the band: three-channel pixels are the data source's blue, green and red, each
    // weighed as its own channel.
    [[nodiscard]] int toGray();
    // table: samples per pixel × 256 bytes of the stage below.
    [[nodiscard]] int applySmoothTable(const BYTE* table);
    // table: 768 bytes, of which one-channel stages use the first 256.
    [[nodiscard]] int applyColorTable(const BYTE* table);
    // Error diffusion to bits and back to 0 (clear) and 255 (set).
    [[nodiscard]] int diffuseToBilevel();
    // 8-bit samples to 0 below threshold and 255 from it, through the 8-to-1 threshold; a
    // threshold of 0 or less passes every sample as 255 and one of 255 or more as 0.
    [[nodiscard]] int thresholdToBilevel(int threshold);
    // To width x lines by the scaling method of that number (RstScale's table): a command that
    // does not take the band, or a size of 0, fails with its status.
    [[nodiscard]] int scale(int32_t width, uint32_t lines, int32_t method);
    // 8-bit samples to packed bits, set above threshold, kept as 1 bit.
    [[nodiscard]] int toBits(uint32_t threshold);
    // An n x n kernel of doubles (weights truncated to 1/4096), centred, edges repeating the
    // outermost pixels.
    [[nodiscard]] int convolve(const double* kernel, int n);

    // Lines of the last stage × its line size.
    uint64_t outputSize();
    // Runs the chain and copies outputSize() bytes to destination: that size, or the raster
    // status of the failure (0 or less) after releasing the chain.
    int64_t runTo(BYTE* destination);

    // Samples per pixel of the last stage, or of the band before the first stage.
    int samplesPerPixel();
    // The last stage, none before the first adding call or after a failure.
    RstRead* last() const { return stage_; }

private:
    template <class Make>
    int add(Make make);
    [[nodiscard]] int ensureReader();
    void releaseChain();

    std::unique_ptr<BYTE[]> buffer_;
    RstRead* stage_ = nullptr;
    RstWrite* writer_ = nullptr;
    const BYTE* source_;
    DWORD lines_;
    DWORD width_;
    DWORD bits_;
    DWORD channels_;
};
