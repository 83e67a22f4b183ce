// The capabilities: each described afresh from the settings at every call (the allowed pixel
// types depend on the resolution, the bit depths on the pixel type, lengths on the unit), then
// answered by the one generic routine.
#include "capabilities.h"

#include <cmath>
#include <optional>
#include <vector>

#include "containers.h"

namespace twainsource {

const TW_UINT16 kSupportedCaps[25] = {
    CAP_SUPPORTEDCAPS,    ICAP_XFERMECH,         ICAP_PIXELFLAVOR,       ICAP_PLANARCHUNKY,
    ICAP_COMPRESSION,     ICAP_PHYSICALWIDTH,    ICAP_PHYSICALHEIGHT,    ICAP_UNITS,
    CAP_DEVICEONLINE,     ICAP_PIXELTYPE,        ICAP_BITDEPTH,          ICAP_BITORDER,
    ICAP_SUPPORTEDSIZES,  ICAP_XNATIVERESOLUTION, ICAP_YNATIVERESOLUTION, ICAP_XRESOLUTION,
    ICAP_YRESOLUTION,     CAP_XFERCOUNT,         ICAP_IMAGEFILEFORMAT,   CAP_INDICATORS,
    CAP_UICONTROLLABLE,   CAP_FEEDERENABLED,     CAP_FEEDERLOADED,       ICAP_BITDEPTHREDUCTION,
    CAP_PAPERDETECTABLE,
};

namespace {

constexpr TW_UINT32 kAllOperations = TWQC_GET | TWQC_SET | TWQC_GETDEFAULT | TWQC_GETCURRENT | TWQC_RESET;
constexpr TW_UINT32 kReadOnly = TWQC_GET | TWQC_GETDEFAULT | TWQC_GETCURRENT;
constexpr TW_UINT32 kNoReset = kReadOnly | TWQC_SET;

constexpr unsigned bit(TW_UINT16 conType) { return 1u << conType; }
constexpr unsigned kOneValue = bit(TWON_ONEVALUE);
constexpr unsigned kEnumOrOne = bit(TWON_ENUMERATION) | bit(TWON_ONEVALUE);
constexpr unsigned kAnyButArray = kEnumOrOne | bit(TWON_RANGE);

constexpr double kCentimetresPerInch = 2.54;
constexpr double kNativeResolution = 600;

// Page sizes as ICAP_SUPPORTEDSIZES codes them, with their frames (1/1200 inch) on the glass;
// in the feeder the narrower sizes are centred across the glass width.
struct PageSize {
    TW_UINT16 code;
    LONG width, height;
};
constexpr PageSize kPageSizes[] = {
    {0, 10199, 14030}, {1, 9924, 14030}, {3, 10200, 13200}, {5, 6996, 9924},
    {2, 8592, 12132},  {7, 5916, 8316},  {10, 8700, 12600}, {4, 10199, 16800},
};

struct Description {
    TW_UINT16 itemType;
    TW_UINT16 getContainer;
    unsigned setContainers;
    TW_UINT32 operations;
    std::vector<double> allowed;  // or, for a range, empty with minimum, maximum, step
    double minimum = 0, maximum = 0, step = 0;
    double defaultValue = 0;
    double current = 0;
};

bool isResolution(TW_UINT16 id) { return id == ICAP_XRESOLUTION || id == ICAP_YRESOLUTION; }

// Inches of the bed in the current unit of the axis.
double lengthInUnit(const TransferSettings& s, double inches, bool xAxis) {
    switch (s.units) {
    case TWUN_CENTIMETERS: return inches * kCentimetresPerInch;
    case TWUN_PIXELS: return inches * (xAxis ? s.xResolution : s.yResolution);
    default: return inches;
    }
}

// A resolution in dots per inch as the current unit states it.
double resolutionInUnit(const TransferSettings& s, double dpi) {
    return s.units == TWUN_CENTIMETERS ? dpi / kCentimetresPerInch : dpi;
}

bool sixteenBit(const TransferSettings& s) {
    return s.composition == kCompositionGray16 || s.composition == kCompositionColour48;
}

std::optional<Description> describe(TW_UINT16 id, const TransferSettings& s, FeederQuery feederLoaded,
                                    TW_UINT16& condition) {
    const auto boolCap = [](double current, unsigned set, TW_UINT32 ops, std::vector<double> allowed = {1, 0}) {
        return Description{TWTY_BOOL, TWON_ONEVALUE, set, ops, std::move(allowed), 0, 0, 0, 1, current};
    };
    const auto listCap = [](std::vector<double> allowed, double def, double current, unsigned set = kEnumOrOne,
                            TW_UINT32 ops = kAllOperations) {
        return Description{TWTY_UINT16, TWON_ENUMERATION, set, ops, std::move(allowed), 0, 0, 0, def, current};
    };
    const auto fixedValue = [](double value) {
        return Description{TWTY_FIX32, TWON_ONEVALUE, 0, kReadOnly, {value}, 0, 0, 0, value, value};
    };
    switch (id) {
    case CAP_XFERCOUNT: {
        Description d{TWTY_INT16, TWON_ONEVALUE, kOneValue, kAllOperations, {-1}, 0, 0, 0, -1, double(s.pendingXfers)};
        for (int n = 1; n <= 25; ++n) d.allowed.push_back(n);
        return d;
    }
    case ICAP_COMPRESSION: return listCap({TWCP_NONE}, TWCP_NONE, s.compression);
    case ICAP_PIXELTYPE:
        if (s.xResolution >= 75 && s.xResolution <= 600) return listCap({0, 1, 2}, TWPT_RGB, s.pixelType);
        return listCap({1, 2}, TWPT_RGB, s.pixelType);
    case ICAP_UNITS: return listCap({TWUN_INCHES, TWUN_CENTIMETERS, TWUN_PIXELS}, TWUN_INCHES, s.units);
    case ICAP_XFERMECH:
        // The 16-bit compositions are delivered only in memory.
        if (sixteenBit(s)) return listCap({TWSX_MEMORY}, TWSX_MEMORY, TWSX_MEMORY);
        return listCap({TWSX_NATIVE, TWSX_FILE, TWSX_MEMORY}, TWSX_NATIVE, s.xferMech);
    case CAP_FEEDERENABLED: return boolCap(double(s.source & 0xFFFF), kOneValue, kNoReset);
    case CAP_FEEDERLOADED: return boolCap(feederLoaded && feederLoaded() ? 1 : 0, 0, kReadOnly);
    case CAP_INDICATORS: return boolCap(s.indicators, kOneValue, kAllOperations);
    case CAP_PAPERDETECTABLE: return boolCap(1, 0, kReadOnly, {1});
    case CAP_UICONTROLLABLE: return boolCap(s.uiControllable, 0, kReadOnly);
    case CAP_DEVICEONLINE: return boolCap(s.sessionOpen, 0, kReadOnly);
    case ICAP_IMAGEFILEFORMAT: return listCap({TWFF_BMP}, TWFF_BMP, s.imageFileFormat);
    case ICAP_PHYSICALWIDTH: return fixedValue(lengthInUnit(s, s.physicalWidth, true));
    case ICAP_PHYSICALHEIGHT: return fixedValue(lengthInUnit(s, s.physicalHeight, false));
    case ICAP_XNATIVERESOLUTION:
    case ICAP_YNATIVERESOLUTION: return fixedValue(kNativeResolution);
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION: {
        const bool bw = s.pixelType == TWPT_BW;
        Description d{TWTY_FIX32, TWON_RANGE, kAnyButArray, kAllOperations, {}};
        d.minimum = resolutionInUnit(s, bw ? 75 : 50);
        d.maximum = resolutionInUnit(s, bw ? 600 : 9600);
        d.step = 1;
        d.defaultValue = resolutionInUnit(s, 300);
        d.current = resolutionInUnit(s, id == ICAP_XRESOLUTION ? s.xResolution : s.yResolution);
        return d;
    }
    case ICAP_BITORDER: return listCap({TWBO_MSBFIRST, TWBO_LSBFIRST}, TWBO_MSBFIRST, s.bitOrder, 0, kReadOnly);
    case ICAP_PIXELFLAVOR: return listCap({TWPF_CHOCOLATE}, TWPF_CHOCOLATE, s.pixelFlavor, kOneValue);
    case ICAP_PLANARCHUNKY: return listCap({TWPC_CHUNKY}, TWPC_CHUNKY, s.planarChunky, 0, kReadOnly);
    case ICAP_SUPPORTEDSIZES: {
        std::vector<double> codes;
        for (const PageSize& p : kPageSizes) codes.push_back(p.code);
        return listCap(codes, TWSS_NONE, s.supportedSize);
    }
    case ICAP_BITDEPTH:
        switch (s.pixelType) {
        case TWPT_BW: return listCap({1}, 1, s.bitDepthBw);
        case TWPT_GRAY: return listCap({8}, 8, s.bitDepthGray);
        case TWPT_RGB: return listCap({24, 48}, 24, s.bitDepthRgb);
        case TWPT_PALETTE: return listCap({8}, 8, s.bitDepthPalette);
        default: condition = TWCC_BUMMER; return std::nullopt;
        }
    case ICAP_BITDEPTHREDUCTION: return listCap({0, 3}, 0, s.bitDepthReduction);
    default: condition = TWCC_BADCAP; return std::nullopt;
    }
}

int indexOf(const std::vector<double>& list, double v) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == v) return int(i);
    return -1;
}

bool allowedValue(const Description& d, double v) {
    if (d.allowed.empty()) {
        if (v < d.minimum || v > d.maximum) return false;
        const double steps = v / d.step;
        return std::floor(steps) == steps;
    }
    return indexOf(d.allowed, v) >= 0;
}

// How many values the source allows: its list's, or the range's steps from minimum to maximum.
double allowedCount(const Description& d) {
    if (!d.allowed.empty()) return double(d.allowed.size());
    return d.step > 0 ? std::floor((d.maximum - d.minimum) / d.step) + 1 : 1;
}

// Stores a new current value and applies what follows from it.
void apply(TW_UINT16 id, double v, TransferSettings& s) {
    switch (id) {
    case CAP_XFERCOUNT: s.pendingXfers = SHORT(v); break;
    case ICAP_COMPRESSION: s.compression = WORD(v); break;
    case ICAP_PIXELTYPE: {
        s.pixelType = WORD(v);
        s.pixelTypeSetByApp = 1;
        constexpr SHORT bits[] = {1, 8, 24, 8};
        if (s.pixelType < 4) s.bitsPerPixel = bits[s.pixelType];
        RecomputeSizes(s);
        break;
    }
    case ICAP_UNITS: s.units = WORD(v); break;
    case ICAP_XFERMECH: s.xferMech = WORD(v); break;
    case CAP_FEEDERENABLED:
        s.source = LONG(v);
        s.sourceSetByApp = 1;
        break;
    case CAP_INDICATORS: s.indicators = WORD(v); break;
    case ICAP_IMAGEFILEFORMAT: s.imageFileFormat = WORD(v); break;
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION: {
        // A resolution given in centimetres is dots per centimetre; kept as dots per inch.
        const double dpi = s.units == TWUN_CENTIMETERS ? std::trunc(v * kCentimetresPerInch) : v;
        s.xResolution = s.yResolution = SHORT(dpi);
        s.resolutionSetByApp = 1;
        RecomputeGeometry(s);
        break;
    }
    case ICAP_PIXELFLAVOR: s.pixelFlavor = WORD(v); break;
    case ICAP_SUPPORTEDSIZES: {
        s.supportedSize = WORD(v);
        s.frameSetByApp = 1;
        for (const PageSize& p : kPageSizes) {
            if (p.code != s.supportedSize) continue;
            const LONG left = s.source != 0 && p.width < kGlassWidth ? (kGlassWidth - p.width) / 2 : 0;
            s.frame = Frame{left, 0, left + p.width, p.height};
        }
        RecomputeGeometry(s);
        break;
    }
    case ICAP_BITDEPTH:
        switch (s.pixelType) {
        case TWPT_BW: s.bitDepthBw = WORD(v); break;
        case TWPT_GRAY: s.bitDepthGray = WORD(v); break;
        case TWPT_RGB:
            s.bitDepthRgb = WORD(v);
            s.composition = s.bitDepthRgb == 48 ? kCompositionColour48 : kCompositionColour;
            break;
        default: s.bitDepthPalette = WORD(v); break;
        }
        break;
    case ICAP_BITDEPTHREDUCTION: s.bitDepthReduction = SHORT(v); break;
    default: break;
    }
}

TW_UINT32 operationOf(TW_UINT16 msg) {
    switch (msg) {
    case MSG_GET: return TWQC_GET;
    case MSG_SET: return TWQC_SET;
    case MSG_GETDEFAULT: return TWQC_GETDEFAULT;
    case MSG_GETCURRENT: return TWQC_GETCURRENT;
    case MSG_RESET: return TWQC_RESET;
    default: return 0;
    }
}

TW_UINT16 result(TW_UINT16 code, TW_UINT16& condition) {
    condition = code;
    return code == TWCC_SUCCESS ? TWRC_SUCCESS : TWRC_FAILURE;
}

TW_UINT16 supportedCaps(TW_CAPABILITY* cap, TW_UINT16 msg, TW_UINT16& condition) {
    if (msg == MSG_QUERYSUPPORT) return result(BuildOneValue(*cap, TWTY_UINT32, kReadOnly), condition);
    if (msg != MSG_GET && msg != MSG_GETCURRENT && msg != MSG_GETDEFAULT) return TWRC_FAILURE;
    return result(BuildArray(*cap, TWTY_UINT16, std::vector<double>(std::begin(kSupportedCaps), std::end(kSupportedCaps))),
                  condition);
}

}  // namespace

TW_UINT16 NegotiateCapability(TW_CAPABILITY* cap, TW_UINT16 msg, TransferSettings& s, TW_UINT16& condition,
                              FeederQuery feederLoaded) {
    condition = TWCC_SUCCESS;
    if (!cap) return result(TWCC_BADVALUE, condition);
    if (cap->Cap == CAP_SUPPORTEDCAPS) return supportedCaps(cap, msg, condition);
    TW_UINT16 refused = TWCC_SUCCESS;
    std::optional<Description> d = describe(cap->Cap, s, feederLoaded, refused);
    if (!d) return result(refused, condition);
    if (cap->Cap == ICAP_XFERMECH && sixteenBit(s)) s.xferMech = TWSX_MEMORY;

    if (msg == MSG_QUERYSUPPORT) return result(BuildOneValue(*cap, TWTY_UINT32, d->operations), condition);
    if (!(operationOf(msg) & d->operations)) return result(TWCC_CAPBADOPERATION, condition);
    switch (msg) {
    case MSG_GET:
        switch (d->getContainer) {
        case TWON_ONEVALUE: return result(BuildOneValue(*cap, d->itemType, d->current), condition);
        case TWON_RANGE:
            return result(BuildRange(*cap, d->itemType, d->minimum, d->maximum, d->step, d->defaultValue, d->current),
                          condition);
        default: {
            const int current = indexOf(d->allowed, d->current), def = indexOf(d->allowed, d->defaultValue);
            if (current < 0 || def < 0) return result(TWCC_CAPBADOPERATION, condition);
            return result(BuildEnumeration(*cap, d->itemType, d->allowed, TW_UINT32(current), TW_UINT32(def)),
                          condition);
        }
        }
    case MSG_GETCURRENT: return result(BuildOneValue(*cap, d->itemType, d->current), condition);
    case MSG_GETDEFAULT: return result(BuildOneValue(*cap, d->itemType, d->defaultValue), condition);
    case MSG_SET: {
        // An enumeration sets the application's own item at its CurrentIndex, as the protocol
        // reads it (the application may list fewer values than the source, in another order),
        // and its CurrentIndex must lie among the source's allowed values too.
        SetRequest request{};
        if (ReadSetContainer(*cap, request) != TWCC_SUCCESS || request.conType == TWON_ARRAY ||
            !(d->setContainers & bit(request.conType)) || request.itemType != d->itemType ||
            !allowedValue(*d, request.value) ||
            (request.conType == TWON_ENUMERATION && double(request.index) >= allowedCount(*d)))
            return result(TWCC_BADVALUE, condition);
        apply(cap->Cap, request.value, s);
        return TWRC_SUCCESS;
    }
    case MSG_RESET:
        if (isResolution(cap->Cap)) {
            // The default is 300 dots per inch whatever unit states it.
            const WORD units = s.units;
            s.units = TWUN_INCHES;
            apply(cap->Cap, 300, s);
            s.units = units;
        } else {
            apply(cap->Cap, d->defaultValue, s);
        }
        return TWRC_SUCCESS;
    default: return result(TWCC_CAPBADOPERATION, condition);
    }
}

}  // namespace twainsource
