// libFuzzer target: the scan transport's handling of the device's replies (status, flags, sense,
// reply lengths, short and surplus image data) over a page's start and its reads. The device
// command library's StiCommand is played by the input: each executed block takes a status, flags,
// a sense code and a reply length from it, and the image data from what follows.
#include <windows.h>
#include <winuser.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "device_link.h"
#include "plat_ui.h"
#include "scan_transport.h"
#include "source_switches.h"

namespace {

using namespace twainsource;

struct Input {
    const uint8_t* p;
    size_t left;
    uint8_t byte() {
        if (!left) return 0;
        --left;
        return *p++;
    }
};

Input input{nullptr, 0};
BYTE lastSense[3] = {};

DWORD WINAPI fakeStiCommand(DWORD op, void* arg) {
    if (op == StiOpLastError) return (DWORD(lastSense[0]) << 16) | (DWORD(lastSense[1]) << 8) | lastSense[2];
    if (op != StiOpExecute) return input.byte() == 0xFF ? kStiFailure : 0;
    auto* b = static_cast<StiCommandBlock*>(arg);
    if (!b) return kStiInvalidArg;
    const uint8_t status = input.byte(), flags = input.byte();
    lastSense[0] = input.byte() & 7, lastSense[1] = input.byte(), lastSense[2] = input.byte() & 3;
    DWORD length = (DWORD(input.byte()) << 8) | input.byte();
    b->Status = status;
    b->Flags = flags;
    std::memcpy(b->Sense + 4, lastSense, 3);
    if (status == kStiStatusReserved) return kStiInUse;
    if (status != kStiStatusGood) {
        b->Status = kStiStatusCheck;
        return kStiNotReady;
    }
    // Data in as far as the block has room: surplus is cut, short data leaves the rest as it was.
    auto* in = static_cast<BYTE*>(stiGetAddress(b->DataIn));
    const DWORD capacity = stiGetLE32(b->DataInCapacity);
    if (length * 64 > capacity) length = capacity;
    else length *= 64;
    length = DWORD(std::min<size_t>(length, input.left));
    if (in && length) std::memcpy(in, input.p, length);
    input.p += length;
    input.left -= length;
    stiPutBE32(b->DataLength, length);
    return 0;
}

constexpr SHORT kCompositions[] = {kCompositionLineArt, kCompositionHalftone, kCompositionGray,
                                   kCompositionColour, kCompositionGray16, kCompositionColour48};
constexpr SHORT kResolutions[] = {75, 150, 200, 250, 300, 600};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    input = Input{data, size};
    plat::ui::ScriptedMessageBoxes boxes({}, IDCANCEL);
    Switches().convertToSrgb = false;  // no profiles here: the page's reads are what is fuzzed
    DeviceLink& d = Device();
    d.sti = std::make_unique<abif::CStiLib>(WString());  // no module: the input plays the library
    d.sti->command = fakeStiCommand;
    d.flags = kDeviceOpened | kScanLockHeld;
    d.readBufferSize = 4096 + 64 * DWORD(input.byte());
    ScanRequest r;
    r.composition = kCompositions[input.byte() % 6];
    r.xResolution = r.yResolution = kResolutions[input.byte() % 6];
    r.frame = Frame{LONG(input.byte()) * 8, 0, 0, 0};
    r.frame.right = r.frame.left + 1 + LONG(input.byte()) * 12;
    r.frame.bottom = 1 + LONG(input.byte()) * 4;
    r.widthPixels = DWORD(int64_t(r.frame.right - r.frame.left) * r.xResolution / 1200);
    r.lines = DWORD(int64_t(r.frame.bottom) * r.yResolution / 1200);
    r.bytesPerLine = AlignedLineBytes(r.widthPixels, CompositionBitsPerPixel(r.composition));
    BYTE identity[256];
    for (int i = 0; i < 256; ++i) identity[i] = BYTE(i);
    r.toneTable = identity;
    if (r.widthPixels && r.lines && StartScan(r) == TWCC_SUCCESS) {
        std::vector<BYTE> band(size_t(r.bytesPerLine) * r.lines);
        for (DWORD done = 0; done < r.lines;) {
            const DWORD n = std::min<DWORD>(r.lines - done, 1 + input.byte() % 16);
            if (ReadScanBand(band.data() + size_t(done) * r.bytesPerLine, r.bytesPerLine, n) != 0) break;
            done += n;
        }
    }
    AbortScan(true);
    if (d.loaded()) CloseDevice();
    Scan().readBuffer = {};
    Scan().lineBuffer = {};
    Switches().convertToSrgb = true;
    return 0;
}
