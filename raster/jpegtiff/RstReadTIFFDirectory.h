// The structure of a TIFF file as read: the image file header, directories of 12-byte entries,
// the typed value lists those entries lead to, and the walk over a file's pages and their
// sub-IFDs. What a tag means is left to the IFD readers (RstTIFFIFDReader.h), which the tags
// objects here hand each directory to. Every offset and count comes from the file, so sizes are
// checked in 64 bits against the storage before anything is allocated or followed.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DataInput.h"
#include "InputStorage.h"
#include "RstTIFFTypes.h"

class RstTIFF6Header;
class RstTIFFIFDReader;

using RstTIFFDataInput = DataInput<InputStorage>;

// The order code DataInput takes for a TIFF byte-order word ("MM" big-endian, else little).
inline int rst_tiff_data_order(uint32_t byte_order) { return byte_order == RstTIFF6Types::kBigEndian ? 0 : 1; }

// The 8-byte image file header.
struct RstTIFFImageFileHeaderRecord {
    uint32_t byte_order = RstTIFF6Types::kLittleEndian;
    uint32_t version = RstTIFF6Types::kMagic;
    uint32_t first_ifd_offset = RstTIFF6Types::kFirstIfdOffset;
};

// Reads the header at the stream's position; false for a short header or a byte-order word
// other than "II" and "MM" (any version is taken).
bool rst_read_tiff_image_file_header(InputStorage* stream, RstTIFFImageFileHeaderRecord& record);

// The header status of a page a file does not have.
inline constexpr int kStatusNoSuchPage = -206;

// Page repairs (warnings at tolerant levels, negated at strict ones). The 1xx codes give a value
// the page lacked, the 2xx codes replace one that contradicted the page or its embedded image.
enum RstTIFFRepairStatus : int {
    kTIFFRepairResolutionAdded = 100,
    kTIFFRepairWidthAdded = 101,
    kTIFFRepairHeightAdded = 102,
    kTIFFRepairSamplesAdded = 103,
    kTIFFRepairResolution = 200,
    kTIFFRepairWidth = 201,
    kTIFFRepairHeight = 202,
    kTIFFRepairSamples = 203,
    kTIFFRepairPhotometric = 204,
};

// Validation levels: how far a page directory is checked and repaired.
enum : int8_t {
    kTIFFValidateNone = -1,
    kTIFFValidateDefaults = 0,
    kTIFFValidateStrict = 1,
    kTIFFValidateTolerant = 2,
    kTIFFValidateNested = 3,
};

struct RstReadTIFFIFDEntry {
    enum State : uint32_t { kRead = 0, kUnreadable = 1, kOutside = 4 };

    uint32_t tag = 0;
    uint32_t type = RstTIFF6Types::kLong;
    uint32_t count = 0;
    uint32_t value = 0;  // the offset, or the inline field as read
    uint32_t state = kRead;

    uint64_t value_size() const { return uint64_t{RstTIFF6Types::type_size(type)} * count; }
    bool needs_offset() const { return value_size() > 4; }
    // The writer entries' single-value rule (RstTIFFIFDEntry::single_value).
    int64_t single_value() const;

    // One 12-byte entry at the input's position. A value lying beyond the storage gives state 4
    // and false without a report; an unreadable entry state 1 (-11 reported when report).
    bool read(RstTIFFDataInput& in, bool report);

    // The values converted into the list's element type (text: one trailing NUL dropped).
    // False for a refused type (warning 14), a value no longer within the storage, or a list
    // that cannot be sized (-1).
    bool read_values(RstTIFFDataInput& in, std::vector<uint8_t>& list) const;
    bool read_values(RstTIFFDataInput& in, std::vector<uint16_t>& list) const;
    bool read_values(RstTIFFDataInput& in, std::vector<uint32_t>& list) const;
    bool read_values(RstTIFFDataInput& in, std::string& text) const;
    bool read_values(RstTIFFDataInput& in, std::vector<RstRational>& list) const;
    bool read_value(RstTIFFDataInput& in, RstRational& rational) const;

    // Whether count values of size bytes each at the value offset lie within the storage.
    bool values_within(RstTIFFDataInput& in, uint64_t bytes) const;
};

// The conversion family behind the integer and text read_values.
bool rst_read_tiff_ifd_entry_values(RstTIFFDataInput& in, std::vector<uint8_t>& list, const RstReadTIFFIFDEntry& e);
bool rst_read_tiff_ifd_entry_values(RstTIFFDataInput& in, std::vector<uint16_t>& list, const RstReadTIFFIFDEntry& e);
bool rst_read_tiff_ifd_entry_values(RstTIFFDataInput& in, std::vector<uint32_t>& list, const RstReadTIFFIFDEntry& e);
bool rst_read_tiff_ifd_entry_values(RstTIFFDataInput& in, std::string& text, const RstReadTIFFIFDEntry& e);

class RstReadTIFFImageFileDirectory : public RstTIFFImageFileDirectory<RstReadTIFFIFDEntry> {
public:
    enum State : uint32_t { kRead = 0, kUnreadable = 1, kNoMemory = 2, kBadCount = 3, kOutside = 4 };
    static constexpr uint32_t kMaxEntries = 1024;

    virtual ~RstReadTIFFImageFileDirectory() = default;

    // The directory at the input's position: the number of entries, 0 on failure (states 1-3
    // empty the entries; entries of state 4 stay and reading goes on).
    uint32_t read(RstTIFFDataInput& in, bool report);

    uint32_t state = kRead;
};

// The base of every object that reads one directory of tags and has a reader interpret it.
class RstReadTIFFTagsBase {
public:
    RstReadTIFFTagsBase() = default;
    RstReadTIFFTagsBase(const RstReadTIFFTagsBase&) = delete;
    RstReadTIFFTagsBase& operator=(const RstReadTIFFTagsBase&) = delete;
    virtual ~RstReadTIFFTagsBase() = default;

    // The interpreter of this object's directory, kept by this object; none when it cannot be
    // made (reported).
    virtual RstTIFFIFDReader* reader() = 0;

    // Reads the directory at offset and has reader() interpret it at the validation level.
    bool read_ifd(InputStorage* storage, uint32_t byte_order, uint32_t offset, int8_t level);

    RstReadTIFFImageFileDirectory& directory() { return directory_; }
    const RstReadTIFFImageFileDirectory& directory() const { return directory_; }

protected:
    RstReadTIFFImageFileDirectory directory_;
};

// The reading side of one page header: its sub-IFD headers and the chain of following pages.
class RstReadTIFFHeaderBase : public RstReadTIFFTagsBase {
public:
    // Sub-IFDs nested deeper than this are not followed: real files nest one or two levels.
    static constexpr int kMaxSubIFDDepth = 4;

    // Deletes the chain of following pages one after the other, not by recursion.
    ~RstReadTIFFHeaderBase() override;

    virtual RstReadTIFFHeaderBase* create_sibling() = 0;
    virtual RstTIFF6Header* tiff_header() = 0;

    // One page's directory and, with children, its sub-IFDs.
    bool read(InputStorage* storage, uint32_t byte_order, uint32_t offset, bool with_children, int8_t level);
    // The file header and the directory of one page (1 first; 0 taken as 1). Bytes consumed.
    int read_page(InputStorage* storage, uint32_t page, bool with_children, int8_t level);
    // The first page and every following page of its chain. Bytes consumed.
    int read_pages(InputStorage* storage, int8_t level);

    const std::vector<std::unique_ptr<RstReadTIFFHeaderBase>>& children() const { return children_; }
    RstReadTIFFHeaderBase* next_page() const { return next_page_.get(); }

private:
    // The directories read in one walk, so that a link back to one of them ends the walk.
    struct Walk {
        std::set<uint32_t> visited;
    };
    bool read(InputStorage* storage, uint32_t byte_order, uint32_t offset, bool with_children, int8_t level,
              Walk& walk, int depth);
    // A link to a directory already read: ignored, and reported at the page by the level.
    void loop_found(int8_t level);
    // A sub-IFD whose reading failed with `status`: at a strict level the page fails with it;
    // otherwise the page is read without it and a warning names the child and why.
    void child_failed(int8_t level, size_t index, uint32_t offset, int status);
    // A BigTIFF file (version 43) is refused with -13 and text; false for any other version.
    bool big_tiff(const RstTIFFImageFileHeaderRecord& file, const char* text);
    static constexpr uint32_t kBigTIFFVersion = 43;

    std::vector<std::unique_ptr<RstReadTIFFHeaderBase>> children_;
    std::unique_ptr<RstReadTIFFHeaderBase> next_page_;
};
