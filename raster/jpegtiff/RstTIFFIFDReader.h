// The IFD readers: they turn the entries of one directory into the fields of a TIFF tag model,
// checking each entry's field type against what its tag allows, and then have the page checked
// and repaired by the validation level (RstTIFFIFDCheck.cpp). One reader per kind of directory:
// TIFF 6.0 pages, TIFF-FX pages (fax, mixed-raster and global-parameter tags) and TIFF-FX
// global-parameters directories.
#pragma once

#include <cstdint>
#include <memory>

#include "RstHeader.h"
#include "RstReadTIFFDirectory.h"
#include "RstTIFFHeader.h"

class RstTIFFIFDReader {
public:
    // The image a page embeds (an old-style JPEG interchange stream) as its own header says.
    struct NestedInfo : RstHeader {
        uint32_t x_resolution = 0;  // dots per inch; 0 when the stream gives none
        uint32_t y_resolution = 0;
    };

    explicit RstTIFFIFDReader(RstReadTIFFImageFileDirectory& directory) : directory_(directory) {}
    RstTIFFIFDReader(const RstTIFFIFDReader&) = delete;
    RstTIFFIFDReader& operator=(const RstTIFFIFDReader&) = delete;
    virtual ~RstTIFFIFDReader() = default;

    // Reads the directory at the input's position, interprets every entry that lies within the
    // storage and validates. A tag the reader does not know is passed over: the rest of the
    // directory still counts. False when the directory cannot be read or validation fails.
    virtual bool read(RstTIFFDataInput& in, int8_t level);
    virtual bool validate_consistency(int8_t, RstTIFFDataInput&) { return true; }
    // True when the tag is one this reader knows (its value then stored).
    virtual bool read_tag(const RstReadTIFFIFDEntry& entry, RstTIFFDataInput& in) = 0;
    virtual bool create_nested_info(int8_t, RstTIFFDataInput&) { return true; }
    virtual bool reports_errors() const { return false; }

    // Field-type sets: bit t - 1 for type t (1..13); other types count as LONG.
    static uint32_t type_bit(uint32_t type);
    // True for an accepted type, true after warning 13 for a tolerated one; otherwise -13
    // (thrown by the default observer) and false.
    static bool check_tag_type(uint32_t accepted, uint32_t tolerated, const RstReadTIFFIFDEntry& entry);
    // The same for a page directory's entry, but for a refused type on a tag the decoding does
    // not need: warning 13 naming the entry, and false (the value is left aside).
    static bool check_page_tag_type(uint32_t accepted, uint32_t tolerated, const RstReadTIFFIFDEntry& entry);
    // Whether a page's decoding needs the tag's value (the list in RstTIFFIFDReader.cpp).
    static bool decoding_needs(uint32_t tag);

    const NestedInfo* nested_info() const { return nested_.get(); }

protected:
    RstReadTIFFImageFileDirectory& directory_;
    std::shared_ptr<NestedInfo> nested_;
};

class RstTIFF6IFDReader : public RstTIFFIFDReader {
public:
    RstTIFF6IFDReader(RstReadTIFFImageFileDirectory& directory, RstTIFF6Header& header)
        : RstTIFFIFDReader(directory), header_(header) {}

    bool validate_consistency(int8_t level, RstTIFFDataInput& in) override;
    bool read_tag(const RstReadTIFFIFDEntry& entry, RstTIFFDataInput& in) override;
    bool create_nested_info(int8_t level, RstTIFFDataInput& in) override;
    // The checks and repairs of the page; true when the final header status is positive.
    virtual bool check_and_modify(int8_t level, RstTIFFDataInput& in);

protected:
    // Sets the header status and reports it (a status of 0 or less is thrown).
    void set_status(int status, const char* text);

    RstTIFF6Header& header_;
};

class RstTIFFGlobalParameteresReader : public RstTIFFIFDReader {
public:
    RstTIFFGlobalParameteresReader(RstReadTIFFImageFileDirectory& directory, RstTIFFGlobalParameters& parameters)
        : RstTIFFIFDReader(directory), parameters_(parameters) {}

    bool read_tag(const RstReadTIFFIFDEntry& entry, RstTIFFDataInput& in) override;

private:
    RstTIFFGlobalParameters& parameters_;
};

class RstTIFFFXIFDReader : public RstTIFF6IFDReader {
public:
    RstTIFFFXIFDReader(RstReadTIFFImageFileDirectory& directory, RstTIFFFXHeader& header)
        : RstTIFF6IFDReader(directory, header), fx_(header) {}

    // The page, then its global-parameters directory when tag 400 names one.
    bool read(RstTIFFDataInput& in, int8_t level) override;
    bool read_tag(const RstReadTIFFIFDEntry& entry, RstTIFFDataInput& in) override;
    bool check_and_modify(int8_t level, RstTIFFDataInput& in) override;

    // The reader of global-parameter tags met in the page directory itself, made once; none
    // after -1.
    RstTIFFGlobalParameteresReader* globalparam_reader();
    bool read_global_parameters(RstTIFFDataInput& in, uint32_t offset);
    // count / 2 (minimum, maximum) pairs of signed rationals; an odd last value is dropped.
    static bool read_decode_values(RstTIFFDataInput& in, const RstReadTIFFIFDEntry& entry,
                                   std::vector<RstSRational>& decode);

private:
    RstTIFFFXHeader& fx_;
    std::unique_ptr<RstTIFFGlobalParameteresReader> global_reader_;
};

// A global-parameters directory read from a file; status 0 when it could not be read.
class RstReadTIFFGlobalParameters : public RstReadTIFFTagsBase, public RstTIFFGlobalParameters {
public:
    // Reads the directory at the input's position.
    RstReadTIFFGlobalParameters(RstTIFFDataInput& in, uint32_t byte_order);

    RstTIFFIFDReader* reader() override;

    int32_t status = 1;

private:
    std::unique_ptr<RstTIFFGlobalParameteresReader> reader_;
};
