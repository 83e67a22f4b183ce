// Building and writing the global-parameters directory.
#include "RstWriteTIFFGlobalParameters.h"

#include <algorithm>
#include <cstring>

#include "RstContext.h"
#include "RstStatus.h"

RstWriteTIFFGlobalParameters::RstWriteTIFFGlobalParameters() { last_written.mode_number = kNeverWritten; }

RstWriteTIFFGlobalParameters::RstWriteTIFFGlobalParameters(const RstTIFFGlobalParameters& values)
    : RstWriteTIFFGlobalParameters() {
    assign_values(values);
}

bool RstWriteTIFFGlobalParameters::create_ifd() {
    directory.remove_all();
    size_t added = 0;
    const auto add = [&](uint32_t tag, uint32_t type, uint32_t count, uint32_t value) {
        directory.add_entry(RstWriteTIFFIFDEntry(tag, type, count, value));
        ++added;
    };
    if (profile_type != 0) add(kProfileType, kLong, 1, profile_type);
    if (fax_profile != 0) add(kFaxProfile, kByte, 1, fax_profile & 0xFF);
    if (coding_methods != 0) add(kCodingMethods, kLong, 1, coding_methods);
    if (!version_year.empty()) {
        // Four bytes fit the entry itself; a shorter list is padded with zeros, never read past.
        unsigned char year[4] = {};
        std::memcpy(year, version_year.data(), std::min<size_t>(version_year.size(), sizeof year));
        std::memcpy(&version_year_field_, year, sizeof year);
        add(kVersionYear, kByte, 4, version_year_field_);
    }
    if (mode_number != kModeAbsent) add(kModeNumber, kByte, 1, static_cast<uint32_t>(mode_number) & 0xFF);
    if (directory.entry_count() < added) {
        rst_report(RST_ERROR_MEMORY, "RstWriteTIFFGlobalParameters::create_ifd()", this);
        return false;
    }
    last_written.assign_values(*this);
    return true;
}

uint64_t RstWriteTIFFGlobalParameters::ifd_size() {
    if (ifd_outdated()) create_ifd();
    return directory.size();
}

int RstWriteTIFFGlobalParameters::write_ifd(RstTIFFDataOutput& out) {
    const int start = out.tell();
    if (ifd_outdated() && !create_ifd()) return 0;
    const int entries = directory.write(out);
    if (entries == 0 && directory.entry_count() != 0) return 0;
    return out.tell() - start;
}
