// UsbScanTransport: wiascan's connection to the scanner through the USB scanner driver's port.
// Every command is one StiCommandBlock exchanged over the port's bulk pipes by the suite's one
// block executor; on top sit the scanner command set this driver uses (reserve and release,
// inquiry, configuration, status, set-up pages, window, start and the image reads) and the
// scan settings a WIA item hands over before a scan.
#pragma once

#include <windows.h>

#include <string>

#include "sti_command.h"
#include "sti_executor.h"
#include "wtext.h"

namespace wiascan {

// The fixed facts of the device (thousandths of an inch, dots per inch, milliseconds), with the
// two texts of its inquiry.
struct DeviceInfo {
    LONG flatbedWidth = 8490, flatbedHeight = 11691;
    LONG opticalX = 600, opticalY = 600;
    LONG maxScanTime = 40000;
    LONG feederWidth = 8500, feederHeight = 14000;
    LONG handlingCapabilities = 3, handlingStatus = 2;
    LONG maxPages = 50;
    LONG sheetFeederRegistration = 1, horizontalBedRegistration = 0, verticalBedRegistration = 0;
    WString firmware, manufacturer;
};

struct ImageRanges {
    LONG brightnessMin = -5, brightnessMax = 5, brightnessNominal = 0, brightnessStep = 1;
    LONG contrastMin = -5, contrastMax = 5, contrastNominal = 0, contrastStep = 1;
    LONG thresholdMin = 1, thresholdMax = 255, thresholdNominal = 128, thresholdStep = 1;
    LONG warmUpMs = 10000;
};

// The modes of ScanTransfer.
enum ScanMode : int { kScanFirstBand = 0, kScanNextBand = 1, kScanEndPage = 3 };

// The document-handling status values GetDocumentHandlingStatus gives.
constexpr LONG kHandlingFlatbedReady = 2, kHandlingCoverUp = 8, kHandlingPaperJam = 32;

class UsbScanTransport : private StiPipe {
public:
    UsbScanTransport() = default;
    ~UsbScanTransport() override { ClosePort(); }
    UsbScanTransport(const UsbScanTransport&) = delete;
    UsbScanTransport& operator=(const UsbScanTransport&) = delete;

    // Opens the port for synchronous I/O, sets the pipes' time-outs and finds the interrupt
    // pipe: S_OK, the HRESULT of the open's error, or 0x80070015 when the port has no interrupt
    // pipe (the port is then closed).
    [[nodiscard]] HRESULT OpenPort(LPCWSTR path);
    void ClosePort();
    HANDLE commandHandle() const { return handle_; }
    LONG interruptEndpoint() const { return interruptEndpoint_; }

    // Raw transfers on the command handle; E_FAIL when the transfer fails. A read that brings
    // nothing is repeated, 14 reads at most; count becomes the bytes of the last read.
    [[nodiscard]] HRESULT ReadData(void* buffer, DWORD* count, LPOVERLAPPED overlapped);
    [[nodiscard]] HRESULT WriteData(const void* buffer, DWORD count, LPOVERLAPPED overlapped);

    // One block through the executor: its HRESULT, the block carrying the reply.
    [[nodiscard]] HRESULT ExecuteCommandBlock(StiCommandBlock& block);

    [[nodiscard]] HRESULT ReserveUnit();
    HRESULT ReleaseUnit();
    [[nodiscard]] HRESULT QueryConfiguration();
    [[nodiscard]] HRESULT QueryDeviceInfo(DeviceInfo& info);
    [[nodiscard]] HRESULT QueryStatus(StiCommandBlock* reply);
    [[nodiscard]] HRESULT DiagnoseDevice();
    LONG GetDocumentHandlingStatus();
    // 0 when a document lies in the feeder, else 1 (a failed query included).
    int CheckFeederEmpty();
    [[nodiscard]] HRESULT ResetScanner();
    HRESULT CancelScan();
    [[nodiscard]] HRESULT SimpleCommand(BYTE letter, StiCommandBlock* reply);
    // mode 0 sets the page up and reads, 1 reads on, 3 ends the page (count: bytes still
    // expected; grayFlag: for mode 3, skip the feeder check).
    [[nodiscard]] HRESULT ScanTransfer(int mode, BYTE* buffer, DWORD count, DWORD* bytesRead, bool grayFlag);

    static ImageRanges GetImageRanges() { return {}; }
    bool HasNoFeeder() const { return !feederInstalled_; }
    bool reserved() const { return reserved_; }

    void SetFeederSelected(bool on) { feederSelected_ = on; }
    void SetResolution(LONG x, LONG y) { xRes_ = x, yRes_ = y; }
    // E_INVALIDARG for a data type other than 0, 2 or 3.
    [[nodiscard]] HRESULT SetBitsPerPixel(LONG dataType);
    void SetScanWindow(LONG xPos, LONG yPos, LONG xExtent, LONG yExtent) {
        xPos_ = xPos, yPos_ = yPos, xExtent_ = xExtent, yExtent_ = yExtent;
    }
    void SetContrast(LONG c) { contrast_ = c; }
    void SetBrightness(LONG b) { brightness_ = b; }
    LONG contrast() const { return contrast_; }
    LONG brightness() const { return brightness_; }
    LONG bitsPerPixel() const { return bitsPerPixel_; }

    // The 48-byte window of the current settings (1/600 inch), with the gray flag.
    void BuildScanWindow(BYTE window[48], bool grayFlag) const;

private:
    // StiPipe over the port: the executor's reads and writes.
    bool write(const BYTE* data, size_t length) override;
    bool read(BYTE* data, size_t length, size_t& got, DWORD waitMs) override;
    void restart() override;

    // A command of one letter with its data out and in.
    [[nodiscard]] HRESULT command(BYTE letter, DWORD direction, const void* out, DWORD outLength, void* in,
                                  DWORD inCapacity, StiCommandBlock* reply);

    HANDLE handle_ = INVALID_HANDLE_VALUE;
    WString path_;
    LONG interruptEndpoint_ = -1;
    bool feederSelected_ = false;
    bool reserved_ = false;
    bool feederInstalled_ = false;
    bool inquiryRead_ = false;
    BYTE inquiry_[kStiInquiryBytes] = {};
    LONG bitsPerPixel_ = 24;
    LONG xExtent_ = 0, yExtent_ = 0, xPos_ = 0, yPos_ = 0;
    LONG xRes_ = 75, yRes_ = 75;
    LONG contrast_ = 0, brightness_ = 0;
};

}  // namespace wiascan
