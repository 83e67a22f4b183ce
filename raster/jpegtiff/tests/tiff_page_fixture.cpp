// The test page's entries and layout.
#include "tiff_page_fixture.h"

#include <memory>
#include <stdexcept>

#include "InputStorage.h"
#include "MemoryOutputStorage.h"

using T = RstTIFFTypes;

TestPage::TestPage(uint32_t width, uint32_t height, uint32_t bits, uint32_t samples, uint32_t rows_per_strip,
                   unsigned char fill) {
    header.image_width = width;
    header.image_length = height;
    header.samples_per_pixel = samples;
    header.bits_per_sample.assign(samples, static_cast<uint16_t>(bits));
    header.set_rows_per_strip(rows_per_strip);
    header.photometric_interpretation = samples == 3 ? T::kPhotometricRGB : T::kPhotometricWhiteIsZero;
    header.x_resolution_rational = {200, 1};
    header.y_resolution_rational = {200, 1};
    const uint64_t row = header.bytes_per_row();
    const uint64_t strips = header.strips_per_image();
    const uint32_t r = header.rows_per_strip();
    for (uint64_t i = 0; i < strips; ++i) {
        const uint64_t rows = i + 1 < strips ? r : height - r * (strips - 1);
        header.strip_byte_counts.push_back(static_cast<uint32_t>(rows * row));
    }
    header.strip_offsets.assign(strips, 0);
    data.assign(row * height, fill);
}

RstWriteTIFFGlobalParameters& TestPage::add_global_parameters() {
    auto* g = new RstWriteTIFFGlobalParameters;
    header.global_parameters = RstCountedPtr<RstTIFFGlobalParameters>(g);
    return *g;
}

void TestPage::build_entries() {
    RstTIFFFXHeader& h = header;
    RstWriteTIFFImageFileDirectory& d = directory;
    d.remove_all();
    const auto scalar = [&](uint32_t tag, uint32_t type, uint32_t value) {
        d.add_entry(RstWriteTIFFIFDEntry(tag, type, 1, value));
    };
    const auto text = [&](uint32_t tag, const std::string& s) {
        if (!s.empty()) d.add_entry(RstWriteTIFFIFDEntry(tag, T::kAscii, static_cast<uint32_t>(s.size() + 1), 0, s.c_str()));
    };
    const auto list = [&](uint32_t tag, uint32_t type, const auto& v, size_t count) {
        if (!v.empty()) d.add_entry(RstWriteTIFFIFDEntry(tag, type, static_cast<uint32_t>(count), 0, v.data()));
    };
    const auto rational = [&](uint32_t tag, const RstRational& r) {
        d.add_entry(RstWriteTIFFIFDEntry(tag, T::kRational, 1, 0, &r));
    };
    scalar(T::kNewSubfileType, T::kLong, h.new_subfile_type);
    scalar(T::kImageWidth, T::kLong, h.image_width);
    scalar(T::kImageLength, T::kLong, h.image_length);
    list(T::kBitsPerSample, T::kShort, h.bits_per_sample, h.samples_per_pixel);
    scalar(T::kCompression, T::kShort, h.compression());
    scalar(T::kPhotometricInterpretation, T::kShort, h.photometric_interpretation);
    if (h.threshholding != 1) scalar(T::kThreshholding, T::kShort, h.threshholding);
    scalar(T::kFillOrder, T::kShort, h.fill_order);
    text(T::kDocumentName, h.document_name);
    text(T::kImageDescription, h.image_description);
    text(T::kMake, h.make);
    text(T::kModel, h.model);
    d.add_entry(RstWriteTIFFIFDEntry(T::kStripOffsets, T::kLong, static_cast<uint32_t>(h.strip_offsets.size()), 0,
                                     h.strip_offsets.data()));
    scalar(T::kOrientation, T::kShort, h.orientation);
    scalar(T::kSamplesPerPixel, T::kShort, h.samples_per_pixel);
    if (h.strip_row_counts.empty() && h.rows_per_strip() != 0) scalar(T::kRowsPerStrip, T::kLong, h.rows_per_strip());
    list(T::kStripByteCounts, T::kLong, h.strip_byte_counts, h.strip_byte_counts.size());
    rational(T::kXResolution, h.x_resolution_rational);
    rational(T::kYResolution, h.y_resolution_rational);
    if (!(h.x_position == RstRational{0, 1})) rational(T::kXPosition, h.x_position);
    if (!(h.y_position == RstRational{0, 1})) rational(T::kYPosition, h.y_position);
    if (h.compression() == T::kCompressionCCITTT4) scalar(T::kT4Options, T::kLong, h.t4_options);
    scalar(T::kResolutionUnit, T::kShort, h.resolution_unit);
    list(T::kPageNumber, T::kShort, h.page_number, 2);
    text(T::kSoftware, h.software);
    text(T::kDateTime, h.date_time);
    text(T::kArtist, h.artist);
    text(T::kHostComputer, h.host_computer);
    list(T::kWhitePoint, T::kRational, h.white_point, h.white_point.size());
    list(T::kPrimaryChromaticities, T::kRational, h.primary_chromaticities, h.primary_chromaticities.size());
    list(T::kColorMap, T::kShort, h.color_map, h.color_map.size());
    if (h.bad_fax_lines != T::kAbsent) scalar(T::kBadFaxLines, T::kLong, h.bad_fax_lines);
    if (h.clean_fax_data != T::kAbsent) scalar(T::kCleanFaxData, T::kShort, h.clean_fax_data);
    if (h.consecutive_bad_fax_lines != T::kAbsent)
        scalar(T::kConsecutiveBadFaxLines, T::kLong, h.consecutive_bad_fax_lines);
    text(T::kTargetPrinter, h.target_printer);
    if (h.indexed != 0) scalar(T::kIndexed, T::kShort, h.indexed);
    if (h.global_parameters)
        d.add_entry(RstWriteTIFFIFDEntry(T::kGlobalParametersIFD, T::kLong, 1, 0, &h.global_parameters_ifd));
    list(T::kDecode, T::kSRational, h.decode, h.decode.size());
    list(T::kDefaultImageColor, T::kShort, h.default_image_color, h.samples_per_pixel);
    if (h.compression() == T::kCompressionOldJPEG) {
        d.add_entry(RstWriteTIFFIFDEntry(T::kJPEGProc, T::kShort, 1, h.jpeg_proc));
        d.add_entry(RstWriteTIFFIFDEntry(T::kJPEGInterchangeFormat, T::kLong, 1, 0, &h.jpeg_interchange_format));
        scalar(T::kJPEGInterchangeFormatLength, T::kLong, h.jpeg_interchange_format_length);
        scalar(T::kJPEGRestartInterval, T::kShort, h.jpeg_restart_interval);
    }
    list(T::kYCbCrCoefficients, T::kRational, h.ycbcr_coefficients, 3);
    list(T::kYCbCrSubSampling, T::kShort, h.ycbcr_subsampling, 2);
    list(T::kStripRowCounts, T::kLong, h.strip_row_counts, h.strip_row_counts.size());
    text(T::kCopyright, h.copyright);
    list(T::kInterColorProfile, T::kUndefined, h.icc_profile, h.icc_profile.size());
    list(T::kImageLayer, T::kLong, h.image_layer, 2);
}

uint32_t TestPage::write(OutputStorage* storage) {
    build_entries();
    const uint32_t p = static_cast<uint32_t>(storage->tell());
    uint64_t next = p + directory.size();
    auto* globals = static_cast<RstWriteTIFFGlobalParameters*>(header.global_parameters.get());
    if (globals) {
        header.global_parameters_ifd = static_cast<uint32_t>((next + 1) & ~uint64_t{1});
        next = header.global_parameters_ifd + globals->ifd_size();
    }
    uint64_t offset = next;
    for (size_t i = 0; i < header.strip_offsets.size(); ++i) {
        header.strip_offsets[i] = static_cast<uint32_t>(offset);
        offset += header.strip_byte_counts[i];
    }
    header.jpeg_interchange_format = static_cast<uint32_t>(next);
    RstTIFFDataOutput out = rst_tiff_data_output(storage, header.byte_order);
    directory.write_and_locate(out, located);
    if (globals) globals->write_ifd(out);
    if (storage->write(data.data(), static_cast<int>(data.size())) != static_cast<int>(data.size()))
        throw std::runtime_error("the test page's data was not written whole");
    return p;
}

std::vector<unsigned char> storage_bytes(OutputStorage* storage) {
    std::unique_ptr<InputStorage> in(storage->input_storage());
    std::vector<unsigned char> bytes(static_cast<size_t>(in->size()));
    if (!in->rewind() || in->read(bytes.data(), static_cast<int>(bytes.size())) != static_cast<int>(bytes.size()))
        throw std::runtime_error("the storage's bytes could not be read back whole");
    return bytes;
}

std::vector<unsigned char> write_file(std::vector<TestPage*> pages) {
    MemoryOutputStorage storage(8192);
    const uint32_t order = pages.front()->header.byte_order;
    RstWriteTIFFImageFileHeader(order).write(&storage);
    uint32_t link = 0;
    for (TestPage* page : pages) {
        if (storage.tell() & 1) storage.put(0);
        const uint32_t at = page->write(&storage);
        if (link != 0) {
            const int end = storage.tell();
            RstTIFFDataOutput out = rst_tiff_data_output(&storage, order);
            out.seek(static_cast<int>(link));
            uint32_t v = at;
            out.write_value(&v, 4);
            out.seek(end);
        }
        link = page->directory.next_ifd_offset_position();
    }
    return storage_bytes(&storage);
}

uint32_t file_u16(const std::vector<unsigned char>& f, size_t at) {
    return f[0] == 'M' ? (f[at] << 8) | f[at + 1] : f[at] | (f[at + 1] << 8);
}

uint32_t file_u32(const std::vector<unsigned char>& f, size_t at) {
    return f[0] == 'M' ? (file_u16(f, at) << 16) | file_u16(f, at + 2) : file_u16(f, at) | (file_u16(f, at + 2) << 16);
}
