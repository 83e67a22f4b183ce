// The PDF writer's value classes: how one page is coded and placed (RstWritePDFOptionCore and
// RstWritePDFOption), the signing options that send a file through the PDF maker
// (RstWritePDFSigOption), and the document information of one file (RstPDFInfo), which writes
// its own entries of the information dictionary.
#pragma once

#include <cstdint>
#include <string>

class InputStorage;
class OutputStream;

class RstWritePDFOptionCore {
public:
    RstWritePDFOptionCore(uint32_t resolution, bool make_thumbnail, uint32_t rotation, int32_t offset_x,
                          int32_t offset_y, int32_t paper_width, int32_t paper_height)
        : resolution(resolution), rotation(rotation), make_thumbnail(make_thumbnail), offset_x(offset_x),
          offset_y(offset_y), paper_width(paper_width), paper_height(paper_height) {}
    RstWritePDFOptionCore(const RstWritePDFOptionCore&) = default;
    RstWritePDFOptionCore& operator=(const RstWritePDFOptionCore&) = default;
    virtual ~RstWritePDFOptionCore() = default;

    // Reduced to 0..359; whether it is a quarter turn is the writer's check.
    virtual void set_rotation(unsigned degrees);

    uint32_t resolution;  // dots per inch, both directions
    uint32_t rotation;    // degrees
    bool make_thumbnail;
    // Placement in hundredths of a millimetre; paper 0 means the page is the image.
    int32_t offset_x;
    int32_t offset_y;
    int32_t paper_width;
    int32_t paper_height;
};

class RstWritePDFOption : public RstWritePDFOptionCore {
public:
    // coding: the raster encode type of the image data in the file (0 none, 1 MH, 2 MR, 3 MMR,
    // 4 JPEG). buffering: the page divider's policy that lets image and thumbnail share a source.
    RstWritePDFOption(int32_t coding, uint32_t resolution, bool make_thumbnail, int32_t quality, int32_t buffering,
                      uint32_t rotation)
        : RstWritePDFOptionCore(resolution, make_thumbnail, rotation, 0, 0, 0, 0), quality(quality),
          buffering(buffering), coding(coding) {}
    RstWritePDFOption(const RstWritePDFOption&) = default;
    RstWritePDFOption& operator=(const RstWritePDFOption&) = default;
    ~RstWritePDFOption() override = default;

    int32_t quality;
    int32_t buffering;
    int32_t coding;
};

// With `enabled` set the file is written and signed by the PDF maker (RstWritePDFFmtManager)
// instead of by this library's own writer; without it they are not read.
class RstWritePDFSigOption {
public:
    RstWritePDFSigOption() = default;
    RstWritePDFSigOption(const RstWritePDFSigOption&) = default;
    RstWritePDFSigOption& operator=(const RstWritePDFSigOption&) = default;
    virtual ~RstWritePDFSigOption() = default;

    bool enabled = false;
    InputStorage* certificate = nullptr;  // not owned
    InputStorage* stamp_image = nullptr;  // not owned
    int32_t verify_mode = 1;
    int32_t check_revocation = 0;
    int32_t signature_values[5] = {1, 0, 0, 0, 0};
    int32_t ims_work_files = 0;
    std::string work_directory = ".";
};

class RstPDFInfo {
public:
    // The signing options are copied as given: only their own flag switches signing on.
    explicit RstPDFInfo(const RstWritePDFSigOption* signing = nullptr);
    RstPDFInfo(const RstPDFInfo&) = default;
    RstPDFInfo& operator=(const RstPDFInfo&) = default;
    virtual ~RstPDFInfo() = default;

    // The information dictionary's entries, one line each: Author, Subject, Keywords,
    // Producer, Creator, Title, then a fresh creation date. A short write reports -11
    // "RstPDFInfo::write_entries()" and returns false.
    bool write_entries(OutputStream& out);
    // The same bytes.
    std::string entries();
    // "RST", the library's version, and " - " application when there is one.
    std::string creator_text() const;
    // "/CreationDate (D:YYYYMMDDHHMMSS) \n" from the local time of the platform clock.
    void make_creation_date();
    // key, a space, the text as a big-endian UTF-16 literal string (at most 128 units, never
    // half a surrogate pair), ") \n"; nothing for an empty text.
    static std::string text_entry(const char* key, const std::string& text);
    // The bytes of that string before escaping: the byte-order mark and the big-endian units;
    // empty for an empty text or one the code page cannot convert.
    static std::string utf16_bytes(const std::string& text);
    // "D:YYYYMMDDHHMMSS" of the local time of the platform clock.
    static std::string date_text();

    int32_t version = 130;  // × 100
    std::string author;
    std::string subject;
    std::string keywords;
    std::string producer;
    std::string application;
    std::string title;
    RstWritePDFSigOption signing;
    std::string creation_date;
    bool fit_window = true;
};
