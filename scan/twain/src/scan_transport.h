// The scan half of the device link: the session's start and the page's window, reading device
// lines into the band at the asked resolution, and the abort that always releases the lock.
// Each returns 0 for success or the condition code to report.
#pragma once

#include <twain.h>
#include <windows.h>

#include <vector>

#include "scan_request.h"
#include "sti_command.h"

namespace twainsource {

struct ScanState {
    SHORT composition = 0;
    SHORT requestedResolution = 0;
    DWORD requestedWidth = 0, requestedLines = 0;
    SHORT deviceResolution = 0;
    DWORD widthDevice = 0, heightDevice = 0;
    DWORD windowWidth = 0;  // 1/600 inch, as sent in 'E'
    std::vector<BYTE> readBuffer;
    std::vector<BYTE> lineBuffer;
    DWORD devLinesLeft = 0, outLinesLeft = 0, outLinesDone = 0, devLinesDone = 0;
    double scale = 1.0;
    bool rawHeaderPending = false;
    HANDLE rawFile = INVALID_HANDLE_VALUE;  // the RAW copy while RawDataSave writes one
};

ScanState& Scan();

// The device resolution a composition scans at for the asked one; 0 when refused.
SHORT ChooseDeviceResolution(SHORT composition, SHORT requested, bool preview, bool hardwareGray);
// The 48-byte 'E' window of the scan state and request.
void BuildScanWindow(const ScanRequest& r, const ScanState& s, BYTE window[48]);

// One device line into bitmap order: colour planes to (plane 2, plane 1, plane 0) a pixel, 16-bit
// gray's bytes exchanged, 1-bit bytes inverted while MonoBitReverse says so.
void ConvertDeviceLine(const ScanState& s, const BYTE* in, BYTE* out);
// Sends one letter with the block's direction and data, asking the user on a refusal.
[[nodiscard]] TW_UINT16 SendDeviceCommand(BYTE letter, StiCommandBlock& block);
// Opens and locks the device for a transfer's pages and starts its session.
[[nodiscard]] TW_UINT16 BeginScanSession(bool feeder);
// Sends the page's parameters and window and starts the scan.
[[nodiscard]] TW_UINT16 StartScan(const ScanRequest& r);
// `lines` lines at the asked resolution into dst, lines of dstBytesPerLine bytes; 0 or 1.
[[nodiscard]] int ReadScanBand(BYTE* dst, DWORD dstBytesPerLine, DWORD lines);
// Scales tight device lines to the asked size into dst (tight lines too); false when refused.
[[nodiscard]] bool ScaleLines(SHORT composition, BYTE* src, DWORD srcWidth, DWORD srcLines, BYTE* dst,
                              DWORD dstWidth, DWORD dstLines);
// Tight bytes of a line of `width` pixels in the composition.
DWORD TightLineBytes(SHORT composition, DWORD width);
// Ends the page ('L' 0x80 with `abort`), releases the lock twice and closes the device.
void AbortScan(bool abort);

}  // namespace twainsource
