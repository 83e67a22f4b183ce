// The one procedure the header probe entries share.
#include "RstHeaderProbe.h"

#include <new>
#include <string>

#include "InputStorage.h"
#include "RstContext.h"
#include "RstOwnerPtr.h"
#include "RstStatus.h"

namespace {

template <class Header>
std::string no_reason(const Header&) {
    return {};
}

// The report of a damaged or unsupported file is the entry's text, then " - " and the header's
// reason when it gives one.
template <class Header, class StatusOf, class ReasonOf = std::string (*)(const Header&)>
Header* probe_entry(InputStorage* storage, const char* text, StatusOf status_of,
                    ReasonOf reason_of = &no_reason<Header>) {
    if (!storage || storage->is_closed()) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    RstOwnerPtr<Header> header(new (std::nothrow) Header(storage));
    if (!header) {
        rst_report(RST_ERROR_MEMORY, text);
        return nullptr;
    }
    const int status = status_of(*header);
    if (status == 1) return header.transfer();
    if (status == RST_ERROR_NOT_FORMAT) return nullptr;
    // A notice (above 1) keeps the header; a failure is thrown by the default observer.
    const std::string reason = reason_of(*header);
    rst_report(status, reason.empty() ? text : (std::string(text) + " - " + reason).c_str());
    return status > 1 ? header.transfer() : nullptr;
}

}  // namespace

RstReadBMPHeader* RstReadBMP::private_header(InputStorage* storage) {
    return probe_entry<RstReadBMPHeader>(
        storage, "RstReadBMP", [](const RstReadBMPHeader& h) { return h.status; },
        [](const RstReadBMPHeader& h) { return h.reason; });
}

RstReadPNGHeader* RstReadPNG::private_header(InputStorage* storage) {
    return probe_entry<RstReadPNGHeader>(storage, "RstReadPNG", [](const RstReadPNGHeader& h) { return h.status(); });
}

RstReadGIFHeader* RstReadGIF23::private_header(InputStorage* storage) {
    return probe_entry<RstReadGIFHeader>(storage, "RstReadGIF23::private_header()",
                                         [](const RstReadGIFHeader& h) { return h.status; });
}

namespace {

// The CALS entry reads with the bit order the notes give.
struct CALSProbeHeader : RstReadCALSRasterHeader {
    explicit CALSProbeHeader(InputStorage* storage) : RstReadCALSRasterHeader(storage, kFromNotes) {}
};

}  // namespace

RstReadCALSRasterHeader* RstReadCALSRaster::private_header(InputStorage* storage) {
    return probe_entry<CALSProbeHeader>(storage, "RstReadCALSRaster", [](const CALSProbeHeader& h) { return h.status; });
}

RstReadEdmicsRLCHeader* RstReadEdmicsRLC::private_header(InputStorage* storage) {
    return probe_entry<RstReadEdmicsRLCHeader>(storage, "RstReadEdmicsRLC",
                                               [](const RstReadEdmicsRLCHeader& h) { return h.status; });
}
