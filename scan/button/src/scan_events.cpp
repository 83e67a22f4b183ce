// Event dispatch: the event text is compared with each known GUID's braced text, so a text in
// small letters still finds its event, and anything else, a malformed text included, has no
// destination.
#include "scan_events.h"

#include <cstring>
#include <new>

#include "scandock_strings.h"

namespace scandock {

namespace {

// The destinations of the table's indices; the events 6 to 20 have none.
enum class Kind { None, Jpeg, Bmp, Tiff, Pdf, Pfl };

Kind kindOf(int index) {
    switch (index) {
    case 0: return Kind::Jpeg;
    case 1: return Kind::Bmp;
    case 2: return Kind::Tiff;
    case 3: return Kind::Pdf;
    case 4: return Kind::Pfl;
    case 20: return Kind::Tiff;
    default: return Kind::None;
    }
}

bool startsWithSwitch(const char* argument, const char* name) {
    const size_t n = std::strlen(name);
    return _strnicmp(argument, name, n) == 0;
}

}  // namespace

const GUID kWiaEventScanImage = {0xA6C5A715, 0x8C6E, 0x11D2, {0x97, 0x7A, 0x00, 0x00, 0xF8, 0x7A, 0x92, 0x6F}};

GUID ScanButtonEventGuid(int n) {
    const unsigned short bcd = static_cast<unsigned short>((n / 10) * 16 + n % 10);
    return GUID{0x38B94A1D, static_cast<unsigned short>(0x5D80 + bcd), 0x420B, {0x3A, 0xDB, 0xE9, 0xC0, 0x03, 0xDD, 0x40, 0x49}};
}

GUID ScanEventGuid(int index) { return index == kScanEventCount - 1 ? kWiaEventScanImage : ScanButtonEventGuid(index + 1); }

int FindScanEvent(const std::string& eventText) {
    for (int i = 0; i < kScanEventCount; ++i) {
        const GUID g = ScanEventGuid(i);
        WCHAR wide[40] = {};
        if (StringFromGUID2(g, wide, 40) != 39) continue;
        char text[40] = {};
        if (!WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr)) continue;
        if (_stricmp(text, eventText.c_str()) == 0) return i;
    }
    return -1;
}

std::unique_ptr<ScanOutputFile> CreateOutputFor(int index, HINSTANCE instance) {
    switch (kindOf(index)) {
    case Kind::Jpeg: return std::unique_ptr<ScanOutputFile>(new (std::nothrow) JpegOutputFile(instance));
    case Kind::Bmp: return std::unique_ptr<ScanOutputFile>(new (std::nothrow) BmpOutputFile(instance));
    case Kind::Tiff: return std::unique_ptr<ScanOutputFile>(new (std::nothrow) TiffOutputFile(instance));
    case Kind::Pdf: return std::unique_ptr<ScanOutputFile>(new (std::nothrow) PdfOutputFile(instance));
    case Kind::Pfl: return std::unique_ptr<ScanOutputFile>(new (std::nothrow) PflOutputFile(instance));
    case Kind::None: break;
    }
    return nullptr;
}

StiSwitches ParseStiSwitches(int argc, const char* const* argv) {
    StiSwitches s;
    // From the last argument to the first, so the first occurrence of a switch is the one kept.
    for (int i = argc - 1; i >= 1; --i) {
        if (!argv[i]) continue;
        if (startsWithSwitch(argv[i], "/StiDevice:")) s.device = argv[i] + 11;
        else if (startsWithSwitch(argv[i], "/StiEvent:")) s.event = argv[i] + 10;
    }
    return s;
}

UINT PrepareEvent(HINSTANCE instance, const MenuSettingsRecord& settings, const std::string& eventText,
                  std::unique_ptr<ScanOutputFile>& output, int& destinationIndex) {
    output.reset();
    destinationIndex = FindScanEvent(eventText);
    if (destinationIndex < 0 || kindOf(destinationIndex) == Kind::None) return IDS_NOT_SUPPORTED;
    output = CreateOutputFor(destinationIndex, instance);
    if (!output) return IDS_INIT_FAILED;
    const int mode = UINT32(settings.colorMode) < 4 ? settings.colorMode : 0;
    if (kindOf(destinationIndex) == Kind::Jpeg && kPixelType[mode] == TWPT_BW) return IDS_JPEG_IMAGE_TYPE;
    if (!FolderExists(settings.outputFolder) || !output->SetFolder(settings.outputFolder)) return IDS_NO_DESTINATION;
    output->SetOpenAfterScan(settings.openApplication);
    return 0;
}

}  // namespace scandock
