// The simulated M714e's scanner: the paper on its glass, the page window the host sets with 'E'
// and the lines of a started page ('H') handed out by 'I', sampled from the paper at the
// window's resolution.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

namespace m714e::device {

// A sheet as the device sees it, at 600 dpi: its colour at a point.
class Paper {
public:
    virtual ~Paper() = default;
    // Red, green and blue at (x, y) in 1/600 inch; outside the sheet the lid's white.
    virtual void pixel(DWORD x, DWORD y, BYTE rgb[3]) const = 0;
};

struct ScanWindow {
    WORD xResolution = 0, yResolution = 0;
    DWORD left = 0, top = 0, width = 0, height = 0;  // 1/600 inch
    BYTE threshold = 0;
    BYTE composition = 0;
    BYTE bitsPerSample = 8;
};

class ScannerFace {
public:
    ScannerFace();
    // The window's 48 bytes; false when they are too few.
    bool setWindow(const std::vector<BYTE>& data);
    // Starts the page under the window; false without a window.
    bool startPage();
    // Up to `length` bytes of the page's lines; empty when no page is running.
    std::vector<BYTE> read(DWORD length);
    void endPage() { running = false; }
    bool pageRunning() const { return running; }
    const ScanWindow& window() const { return win; }
    // Pixels and lines of a page under the window.
    DWORD linePixels() const;
    DWORD pageLines() const;
    DWORD lineBytes() const;

private:
    void renderLine(DWORD j, BYTE* out) const;

    ScanWindow win;
    bool haveWindow = false;
    bool running = false;
    const Paper* glass;
    std::vector<BYTE> line;  // the line being handed out
    DWORD nextLine = 0, lineOffset = 0;
};

}  // namespace m714e::device
