// PflPage: one page of a Pagefolio document: its geometry, its image and thumbnail records (the
// headers and attributes; the data follow from the caller's data file) and its three blocks of
// the structure stream. Lengths are in hundredths of a millimetre, resolutions in dots per inch.
#pragma once

#include <cstdint>

class PflEncoder;
class PflOutputRing;
class PflThumb;

struct PflImageInfo {
    int32_t data_size = 0;
    int32_t width = 0, height = 0;
    int32_t samples = 0, bits = 0;
    int32_t colour = 0;
    int32_t kind = 0;
    float resolution_x = 0, resolution_y = 0;
};

struct PflThumbInfo {
    int32_t bitmap_size = 0;
    int32_t compressed_size = 0;
    int32_t width = 0, height = 0;
    int32_t bits = 0, samples = 0;
    int32_t colour = 0;
    int32_t kind = 0;
    float resolution_x = 12.5f, resolution_y = 12.5f;
};

// Coding kinds of a page image.
enum : int32_t {
    PFL_KIND_JPEG = 5,
    PFL_KIND_MH = 8,
    PFL_KIND_MMR = 9,
    PFL_KIND_ROWS = 10,  // plain rows after a bitmap information header
    PFL_KIND_IMS = 11,
};

class PflPage {
public:
    virtual ~PflPage() = default;

    void init(int32_t number, PflThumb* thumb);
    // -1 unless both scales lie within 8 to 400 and the rotation is a multiple of 90.
    [[nodiscard]] int set_geometry(int32_t width, int32_t height, int32_t rotation, int32_t origin_x, int32_t origin_y,
                                   int32_t second_x, int32_t second_y, float scale_x, float scale_y);
    // -1 when the kind's conditions fail (see the kinds in the .cpp).
    [[nodiscard]] int set_image(int32_t data_size, int32_t width, int32_t height, int32_t samples, int32_t bits,
                                int32_t colour, int32_t kind, float resolution_x, float resolution_y);
    // The coded size once known: adds the bitmap header of kind 10; -1 above 52,428,800 bytes for
    // JPEG and IMS pages; else the new size.
    [[nodiscard]] int32_t set_image_size(int32_t data_size);
    int32_t image_size() const { return image_.data_size; }
    // Record header and attributes (kind 10: and the bitmap information header) into the ring,
    // which must have room for them. The bytes put, -1 when they did not fit.
    [[nodiscard]] int write_image_record(PflOutputRing& ring);
    // 0 without a thumbnail writer (the page has none); -1 for a size that is not positive or
    // a colour flag other than 0 or 1, or when the writer refuses.
    [[nodiscard]] int set_thumbnail_source(int32_t width, int32_t height, int32_t bits, int32_t samples, int32_t colour,
                                           int32_t kind, float resolution, bool inverted);
    [[nodiscard]] int add_thumbnail_row(const unsigned char* row);
    // Measures the thumbnail and puts its record header and attributes; bytes put or -1.
    [[nodiscard]] int write_thumbnail_record(PflOutputRing& ring);
    // The thumbnail's stored bytes, a piece per call (see PflThumb::output).
    [[nodiscard]] int output_thumbnail(PflOutputRing& ring);
    // The page, layout and image blocks; the bytes written.
    int write_structure(PflEncoder& encoder, const char* format, const char* name) const;

    bool has_thumbnail_source() const { return thumbnail_ready_; }
    int32_t number() const { return number_; }
    int32_t structure_length() const { return structure_length_; }
    void set_structure_length(int32_t n) { structure_length_ = n; }
    int32_t image_index() const { return image_index_; }
    void set_image_index(int32_t i) { image_index_ = i; }
    int32_t image_length() const { return image_length_; }
    int32_t thumbnail_index() const { return thumbnail_index_; }
    void set_thumbnail_index(int32_t i) { thumbnail_index_ = i; }
    int32_t thumbnail_length() const { return thumbnail_length_; }
    const PflImageInfo& image() const { return image_; }
    const PflThumbInfo& thumbnail() const { return thumb_info_; }

    // Pixels at a resolution and scale to hundredths of a millimetre; dpi to dots per metre.
    static int32_t to_hmm(int32_t pixels, float scale, float resolution);
    static int32_t to_dpm(float resolution);

private:
    int image_attributes(PflEncoder& e) const;
    int thumbnail_attributes(PflEncoder& e) const;

    int32_t number_ = -1;
    int32_t structure_length_ = 0;
    int32_t page_width_ = 0, page_height_ = 0;
    int32_t rotation_ = 0;
    int32_t origin_x_ = 0, origin_y_ = 0;
    int32_t second_x_ = 0, second_y_ = 0;
    float scale_x_ = 100, scale_y_ = 100;
    int32_t image_index_ = 0, image_length_ = 0;
    PflImageInfo image_;
    int32_t thumbnail_index_ = 0, thumbnail_length_ = 0;
    PflThumbInfo thumb_info_;
    PflThumb* thumb_ = nullptr;
    bool thumbnail_ready_ = false;
};
