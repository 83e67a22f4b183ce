// RstWriteTIFFHeader: the tags of one page being written. Made from a writer option and the
// header of the raster that reaches the writer, it decides whether the raster can be written
// with the option's compression, completes the tag members, builds the page's directory,
// predicts where the strips go and patches offsets and byte counts as strips are written.
#pragma once

#include <cstdint>
#include <vector>

#include "OutputStorage.h"
#include "RstCountedPtr.h"
#include "RstTIFFHeader.h"
#include "RstStripLayoutArray.h"
#include "RstWriteTIFFGlobalParameters.h"
#include "RstWriteTIFFImageFileDirectory.h"

class RstWriteTIFFHeader : public RstTIFFFXHeader {
public:
    static constexpr uint32_t kUnknownLength = 0xFFFFFFFF;
    static constexpr int kWarningStrips = 202;

    RstWriteTIFFHeader();
    // The page header: the option's members, the image members from the raster (refused with
    // -3 when the raster cannot be written so), the positions at their start.
    RstWriteTIFFHeader(const RstWriteTIFFHeader& option, const RstHeader& raster, uint32_t byte_order);
    // Every tag member; global parameters of its own; directory, positions and children fresh.
    RstWriteTIFFHeader(const RstWriteTIFFHeader& other);
    // The tag members (global parameters shared), positions, strip and children; not the
    // directory nor the last build.
    RstWriteTIFFHeader& operator=(const RstWriteTIFFHeader& other);
    ~RstWriteTIFFHeader() override = default;

    void dispose() override { delete this; }
    RstCountedPtr<RstTIFFGlobalParameters> new_global_parameters() override;
    void set_global_parameters(const RstTIFFGlobalParameters& values);

    // Whether a raster of this header can be written under `compression`; with adapt, an MH or
    // MR raster sets the T.4 dimension bit to match.
    virtual bool can_write(const RstHeader& h);
    virtual bool can_write(const RstHeader& h, bool adapt);
    // Image members from the raster (width, height or 0xFFFFFFFF, samples, bits, colour map,
    // photometric interpretation).
    using RstTIFF6Header::rst_header;
    void rst_header(const RstHeader& h, bool check);

    // Row-count rules (warning 202 when corrected); the result says whether they held.
    virtual bool validate_strip_attrs();
    // The checks and list sizes a directory needs; false without a report for a page that
    // cannot be written.
    bool validate_attributes();
    // Rebuilds the directory; -13 when the attributes fail, -1 when entries went missing.
    virtual bool create_ifd();
    bool ifd_outdated() { return !(static_cast<RstTIFFFXHeader&>(*this) == last_built); }
    uint64_t ifd_size();
    // Offsets of the global parameters, children, JPEG stream and strips when the IFD goes at
    // start; false after -50 when the page would pass 32-bit file positions.
    bool assign_offsets(uint64_t start);
    // The IFD (and the global parameters' IFD) at the storage's position; the bytes written.
    int write_ifd(OutputStorage* storage);
    // Patch the open strip's offset and, at its end, its byte count in the IFD.
    bool begin_strip(OutputStorage* storage);
    bool end_strip(OutputStorage* storage);
    // For a page whose height was unknown when its IFD was written: the real height, and the
    // rows per strip where they stood for the whole image, written over the IFD's values.
    bool patch_image_length(OutputStorage* storage, uint32_t rows);
    // The strips to write, built once; -13, -50 for a tiled page, -1.
    RstCountedPtr<RstStripLayoutArray> strip_layouts();
    void add_child(const RstHeader& raster, const RstWriteTIFFHeader& child_option);

    uint32_t next_ifd_offset() const { return 0; }
    uint32_t next_ifd_offset_position() const { return directory.next_ifd_offset_position(); }
    bool length_was_unknown() const { return length_unknown_at_write_; }

    RstWriteTIFFImageFileDirectory directory;
    uint32_t offsets_value_position = 0;
    uint32_t byte_counts_value_position = 0;
    uint32_t jpeg_length_value_position = 0;
    uint32_t sub_ifds_value_position = 0;
    uint32_t tag_34694_value_position = 0;
    uint32_t current_strip = 0;
    RstCountedPtr<RstStripLayoutArray> strip_layout_list;
    RstTIFFFXHeader last_built;
    std::vector<RstCountedPtr<RstWriteTIFFHeader>> children;

private:
    RstWriteTIFFGlobalParameters* write_globals() const {
        return static_cast<RstWriteTIFFGlobalParameters*>(global_parameters.get());
    }
    bool write_u32_at(OutputStorage* storage, uint32_t position, uint32_t value) const;

    bool length_unknown_at_write_ = false;
    bool rows_were_length_ = false;
    uint32_t image_length_position_ = 0;
    uint32_t rows_per_strip_position_ = 0;
};
