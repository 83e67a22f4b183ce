// The simulated M714e's scanner: the paper on its glass, the page window the host sets with 'E'
// and the lines of a started page ('H') handed out by 'I', sampled from the paper at the
// window's resolution.
#pragma once

#include <windows.h>

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace m714e::device {

// A sheet as the device sees it, at 600 dpi: its colour at a point.
class Paper {
public:
    virtual ~Paper() = default;
    // Red, green and blue at (x, y) in 1/600 inch; outside the sheet the lid's white.
    virtual void pixel(DWORD x, DWORD y, BYTE rgb[3]) const = 0;
    // The sheet's width in 1/600 inch, which the feeder's guides centre.
    virtual DWORD width() const = 0;
};

// The built-in test charts, generated from their table so that a test and a person get the same
// pixels: corner marks of four colours (they reveal plane order, rotation and flip), colour and gray
// patches, a gray ramp and a line-pair wedge, on white.
enum class ChartSize { A4, Letter, Legal };

struct ChartPatch {
    DWORD left, top, width, height;  // 1/600 inch
    BYTE rgb[3];
};

class ChartPaper : public Paper {
public:
    explicit ChartPaper(ChartSize size);
    void pixel(DWORD x, DWORD y, BYTE rgb[3]) const override;
    DWORD width() const override { return w; }
    DWORD height() const { return h; }
    // The marks and patches, in the order they are painted.
    const std::vector<ChartPatch>& patches() const { return table; }
    // The name's chart ("A4", "Letter", "Legal"); false for another name.
    static bool sizeOf(const std::string& name, ChartSize& size);

private:
    DWORD w, h;
    std::vector<ChartPatch> table;
};

// An empty glass: the lid's white.
std::shared_ptr<const Paper> blankPaper();

// The bed's width in 1/600 inch (8.5 inches). The feeder lays each sheet centred across it (its
// registration is centred); the glass has a sheet at its corner (left and top registration).
constexpr DWORD kBedWidth600 = 5100;
// Where the feeder lays a sheet of `width` (1/600 inch): its left edge, 0 for the widest.
constexpr DWORD feederSheetLeft(DWORD width) { return width < kBedWidth600 ? (kBedWidth600 - width) / 2 : 0; }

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
    // Starts the page under the window; false without a window, or with the feeder chosen and
    // empty.
    bool startPage();
    // Up to `length` bytes of the page's lines; empty when no page is running.
    std::vector<BYTE> read(DWORD length);
    void endPage() { running = false; }
    // The 'G' table (768 bytes, three copies of 256) that halftone pages pass before their
    // diffusion; false for another size. 'L' puts the identity back.
    bool setToneTable(const std::vector<BYTE>& data);
    void resetToneTable();
    const BYTE* toneTable() const { return tone; }
    // Whether the running page's sheet came from the feeder.
    bool pageFromFeeder() const { return running && pageFeeder; }
    // The feeder's stack, its top sheet first; a page with the feeder chosen ('D' byte 2 0x40)
    // takes the top sheet at 'H'.
    void loadFeeder(std::vector<std::shared_ptr<const Paper>> sheets);
    void setGlass(std::shared_ptr<const Paper> sheet);
    size_t feederSheets() const { return feeder.size(); }
    void chooseFeeder(bool on) { feederChosen = on; }
    bool feederIsChosen() const { return feederChosen; }
    // Sheets taken from the feeder since the start.
    int sheetsTaken() const { return taken; }
    bool pageRunning() const { return running; }
    const ScanWindow& window() const { return win; }
    // Pixels and lines of a page under the window.
    DWORD linePixels() const;
    DWORD pageLines() const;
    DWORD lineBytes() const;

private:
    void renderLine(DWORD j, BYTE* out);

    ScanWindow win;
    bool haveWindow = false;
    bool running = false;
    std::shared_ptr<const Paper> glass;
    std::shared_ptr<const Paper> page;  // the sheet under the running page
    DWORD pageLeft = 0;                 // where that sheet's left edge lies on the bed, 1/600 inch
    std::deque<std::shared_ptr<const Paper>> feeder;
    bool feederChosen = false;
    int taken = 0;
    bool pageFeeder = false;
    BYTE tone[256];
    // Halftone's diffused error for the line being made and the next, one slot of margin each side.
    std::vector<int> errorHere, errorNext;
    std::vector<BYTE> line;  // the line being handed out
    DWORD nextLine = 0, lineOffset = 0;
};

}  // namespace m714e::device
