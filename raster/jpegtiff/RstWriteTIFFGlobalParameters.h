// RstWriteTIFFGlobalParameters: the TIFF-FX global parameters of a file being written, with the
// directory that holds them; the directory is rebuilt only when a value changed since it was
// last built.
#pragma once

#include <cstdint>

#include "RstTIFFHeader.h"
#include "RstWriteTIFFImageFileDirectory.h"

class RstWriteTIFFGlobalParameters : public RstTIFFGlobalParameters {
public:
    RstWriteTIFFGlobalParameters();
    // Copies the five values of any global parameters; last_written and the directory start
    // afresh.
    explicit RstWriteTIFFGlobalParameters(const RstTIFFGlobalParameters& values);
    RstWriteTIFFGlobalParameters(const RstWriteTIFFGlobalParameters& other)
        : RstWriteTIFFGlobalParameters(static_cast<const RstTIFFGlobalParameters&>(other)) {}
    RstWriteTIFFGlobalParameters& operator=(const RstWriteTIFFGlobalParameters&) = delete;
    ~RstWriteTIFFGlobalParameters() override = default;

    // The values differ from those of the last build.
    bool ifd_outdated() const { return !(static_cast<const RstTIFFGlobalParameters&>(*this) == last_written); }
    // Rebuilds the directory from the values (each entry only when its value is present);
    // false after -1 when entries went missing.
    bool create_ifd();
    // Bytes the directory takes, after a rebuild when outdated.
    uint64_t ifd_size();
    // Writes the directory at the output's position (after a rebuild when outdated); returns
    // the bytes written, 0 after the directory writer's report.
    int write_ifd(RstTIFFDataOutput& out);

    const RstWriteTIFFImageFileDirectory& ifd() const { return directory; }

    // Outside the BYTE range of ModeNumber and unlike the absent -1, so the first comparison
    // always finds the values changed.
    static constexpr int32_t kNeverWritten = -12345;

    RstTIFFGlobalParameters last_written;
    RstWriteTIFFImageFileDirectory directory;

private:
    uint32_t version_year_field_ = 0;  // VersionYear's bytes, held inline in its entry
};
