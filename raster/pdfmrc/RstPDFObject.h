// RstPDFObject: writes the objects of one PDF page (page dictionary, resources, contents and
// its length, image XObjects and their lengths, the indexed-colour lookup, the thumbnail) and,
// as a canvas visitor, numbers and places the layers of a mixed-raster page. It keeps no
// cross-reference table: every object it starts hands its number and offset back to the
// manager, which records them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "RstMRCCanvas.h"

class OutputStorage;
class RstHeader;
class RstRead;

// Where an object begins, for the cross-reference table.
struct RstPDFObjectStart {
    int32_t number = 0;
    uint32_t offset = 0;
};

class RstPDFObject : public RstMRCCanvas::ObjectVisitor {
public:
    explicit RstPDFObject(OutputStorage* storage);
    ~RstPDFObject() override = default;

    // Numbers given by the manager for the current page.
    void reset_page();

    // Bytes through the storage; a short write reports -11 "RstPDFObject::write_storage()".
    bool write_storage(const std::string& text, bool lf);
    bool open_dict(bool lf) { return write_storage("<<", lf); }
    bool close_dict(bool lf) { return write_storage(">>", lf); }
    bool close_array(bool lf) { return write_storage("]", lf); }
    bool write_reference(int32_t number, int32_t generation, bool as_reference);
    // The offset is where "N 0 obj" starts. A storage past 2^31 bytes is refused with -11
    // "RstPDFObject::begin_object()": the table cannot hold its offset.
    RstPDFObjectStart begin_object(int32_t number);
    // The same, false when the object's head could not be written.
    bool begin_object(int32_t number, RstPDFObjectStart& start);
    bool begin_stream();
    bool end_stream();
    bool end_object() { return write_storage("endobj", true); }
    // The open stream's length and "endobj"; false after -5 "RstPDFObject::write_object_len"
    // when the stream ended before it began.
    bool write_object_len();
    // Copies the stage's lines or code into the storage and releases the stage.
    void write_stage_data(RstRead* stage);

    // The image dictionary's size, length and filter entries; false when one could not be
    // written, or after -2 for a coding the dictionary has no filter for.
    bool output_object(const RstHeader& header, int32_t length_number);
    bool write_color_space(const RstHeader& header);
    void write_mask_color_space(const RstHeader& header, int32_t mask_number);

    RstPDFObjectStart write_page_object(int32_t parent, uint32_t width, uint32_t height, uint32_t rotation);
    RstPDFObjectStart write_resources(const RstHeader& header);
    RstPDFObjectStart write_mrc_resources(const RstHeader& header);
    RstPDFObjectStart write_contents(uint32_t width, uint32_t height);
    // The contents of a mixed-raster page: numbers every layer (the first takes the page's
    // reserved image numbers, the others from next_number on) and places it. False after -1
    // "RstPDFObject::write_contents_object" or for a layer the writer has no form for.
    bool write_contents_object(const RstMRCCanvas& canvas, int32_t& next_number, RstPDFObjectStart& start);
    RstPDFObjectStart write_contents_length();
    // The image object up to its open stream; false when a part of it could not be written.
    bool begin_image_object(const RstHeader& header, int32_t length_number, RstPDFObjectStart& start);
    void end_stream_object();
    RstPDFObjectStart write_image_length();
    RstPDFObjectStart write_thumbnail(RstRead* stage);
    RstPDFObjectStart write_thumbnail_length();
    RstPDFObjectStart write_colormap(const RstHeader& header);
    void write_layer_image(RstRead* stage, int32_t length_number, bool masked);
    RstPDFObjectStart put_unmasked_image(RstRead* stage);
    // Length objects: {0, 0} when the length could not be written (the cursor stays).
    RstPDFObjectStart put_unmasked_length();
    RstPDFObjectStart put_masked_image(RstRead* stage);
    RstPDFObjectStart put_masked_image_length();
    RstPDFObjectStart put_masked_color(RstRead* stage);
    RstPDFObjectStart put_masked_color_length();

    int& visit(int& result, RstMRCCanvas::UnmaskedImage& object) override;
    int& visit(int& result, RstMRCCanvas::MaskedImage& object) override;
    int& visit(int& result, RstMRCCanvas::MaskedColor& object) override;

    // Hundredths of a millimetre to pixels, and pixels to points, at the page's resolution.
    int32_t to_pixels(int32_t v) const;
    double to_points(int64_t p) const;

    OutputStorage* storage;
    uint32_t stream_start = 0;
    uint32_t stream_end = 0;
    int32_t page_number = 0;
    int32_t resources_number = 0;
    int32_t contents_number = 0;
    int32_t contents_length_number = 0;
    int32_t image_number = 0;
    int32_t image_length_number = 0;
    int32_t thumbnail_number = 0;
    int32_t thumbnail_length_number = 0;
    int32_t colormap_number = 0;
    uint32_t resolution = 200;
    std::vector<int32_t> unmasked_numbers;
    int unmasked_count = 0, unmasked_next = 0;
    std::vector<int32_t> masked_image_numbers;
    int masked_image_count = 0, masked_image_next = 0;
    std::vector<int32_t> masked_color_numbers;
    int masked_color_count = 0, masked_color_next = 0;
    std::vector<int32_t> xobject_numbers;
    int32_t numbers_taken = 0;
    int32_t offset_x = 0, offset_y = 0, paper_width = 0, paper_height = 0;

    // The storage position, or -1 after the -11 report (with text, naming object or this
    // writer) when it cannot go into the table: 2^31 - 1 or more, or below a position already
    // taken in this file. The manager takes its own positions here too.
    int64_t position(const char* text, const void* object = nullptr);

private:
    RstPDFObjectStart put_layer(std::vector<int32_t>& numbers, int& next, RstRead* stage, bool masked);
    RstPDFObjectStart put_length(std::vector<int32_t>& numbers, int& next);
    // The fill colour of a masked colour, in gray or RGB as its component count says.
    bool write_fill_color(const RstMRCCanvas::ConstantColor& color);

    // The file is written forward: every position taken is at least the one before.
    int64_t lowest_position_ = 0;
};
