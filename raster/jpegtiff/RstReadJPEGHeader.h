// RstReadJPEGHeader: the marker segments at the head of a JPEG stream, from SOI up to the first
// scan header (or EOI for a tables-only stream), as records, checked, with the quantisation and
// Huffman tables built on request; the base of the JFIF, JPEG-fax and Exif JPEG headers and
// what the TIFF reader reads JPEG strips and JPEGTables with. Image data is never touched.
#pragma once

#include <cstdint>
#include <vector>

#include "DataInput.h"
#include "InputStorage.h"
#include "RstHeader.h"
#include "RstJPEGMarkerRecords.h"
#include "RstJPEGOption.h"
#include "RstPrivateHeader.h"

using RstJPEGDataInput = DataInput<InputStorage>;

// The marker scanner of the reader: the current marker and a status that remembers skipped
// bytes (13) until the end of the data (-11) replaces it.
class RstReadJPEGMarkerCode {
public:
    // 0xFF and a marker byte in 0xC0..0xFE with nothing before or between: the marker, else 0
    // with the status -11 (end) or -13.
    int read_first(RstJPEGDataInput& in);
    // The next marker, passing over fill bytes, stuffed zeros and bytes that are no marker
    // (those set 13); 0 with -11 at the end of the data.
    int read_next(RstJPEGDataInput& in);

    int marker = 0;
    int status = 1;
};

class RstReadJPEGMarkerFrameHeader : public RstJPEGMarkerFrameHeader {
public:
    // After a SOFn marker: P 8 or 12, Nf 1..4. The marker code is kept as met.
    bool read(RstJPEGDataInput& in, int marker_code);

    int32_t marker = 0xFFC0;
    uint16_t lf = 0;
    uint8_t precision = 0;
    uint16_t x = 0;  // samples per line
    uint16_t y = 0;  // lines
    uint8_t nf = 0;
    std::vector<FrameComponent> components;
};

class RstReadJPEGMarkerScanHeader : public RstJPEGMarkerScanHeader {
public:
    // Ns 0..4, table selectors below 4, Ss <= Se <= 63, Ah <= 13.
    bool read(RstJPEGDataInput& in);

    int32_t marker = 0xFFDA;
    uint16_t ls = 0;
    uint8_t ns = 0;
    uint8_t ss = 0;
    uint8_t se = 0;
    uint8_t approximation = 0;  // Ah high nibble, Al low
    std::vector<ScanComponent> components;
};

class RstReadJPEGMarkerComment {
public:
    bool read(RstJPEGDataInput& in);

    int32_t marker = 0xFFFE;
    uint16_t lc = 0;
    std::vector<uint8_t> bytes;
};

// One APPn segment as stored: marker 0xFFE0..0xFFEF, Ln and the Ln - 2 payload bytes.
struct RstJPEGMarkerApplication {
    virtual ~RstJPEGMarkerApplication() = default;
    int32_t marker = 0xFFE0;
    uint16_t length = 0;
    std::vector<uint8_t> payload;
};

class RstReadJPEGMarkerApplicationArray {
public:
    bool read(RstJPEGDataInput& in, int marker_code);

    std::vector<RstJPEGMarkerApplication> segments;  // file order
};

class RstReadJPEGMarkerRestartInterval {
public:
    bool read(RstJPEGDataInput& in);

    int32_t marker = 0xFFDD;
    uint16_t lr = 0;
    uint16_t ri = 0;
};

// One DQT segment.
class RstReadJPEGMarkerQuantizationTable : public RstJPEGMarkerQuantizationTable {
public:
    class ReadQTableData : public QTableData {
    public:
        // Pq 0 (65 bytes) or 1 (129 bytes): the bytes taken; 0 on failure, the storage put back.
        int read(RstJPEGDataInput& in);
    };

    int32_t marker = 0xFFDB;
    uint16_t lq = 0;
    std::vector<QTableData> tables;
};

class RstReadJPEGMarkerQuantizationTableArray {
public:
    bool read(RstJPEGDataInput& in);
    // Slot Tq of 4, later tables replacing earlier ones; built once. None without a DQT
    // segment. A Tq of 4 or more is reported (-4) and skipped.
    RstCountedPtr<RstJPEGQTableArray> tables();

    std::vector<RstReadJPEGMarkerQuantizationTable> segments;

private:
    RstCountedPtr<RstJPEGQTableArray> tables_;
    bool built_ = false;
};

// One DHT segment.
class RstReadJPEGMarkerHuffmanTable : public RstJPEGMarkerHuffmanTable {
public:
    // The Tc/Th byte, 16 counts and their values: 17 plus the values; 0 on failure, the
    // storage put back.
    static int read(RstJPEGDataInput& in, HuffmanTableData& table);

    int32_t marker = 0xFFC4;
    uint16_t lh = 0;
    std::vector<HuffmanTableData> tables;
};

class RstReadJPEGMarkerHuffmanTableArray {
public:
    bool read(RstJPEGDataInput& in);
    // Builds both arrays once (4 slots each; Tc 0 into DC, other classes into AC; Th of 4 or
    // more skipped). None without a DHT segment.
    void make_huffman_tables();

    std::vector<RstReadJPEGMarkerHuffmanTable> segments;
    RstCountedPtr<RstHuffmanTableArray> dc;
    RstCountedPtr<RstHuffmanTableArray> ac;

private:
    bool built_ = false;
};

class RstReadJPEGHeader : public RstPrivateHeader, public RstJPEGTypes {
public:
    // Reads the segments from the storage's position: strict requires SOI first and at least
    // one DQT and one DHT segment; tolerant skips leading bytes (13) and accepts streams
    // without tables. The storage is put back where it was, except after EOI (left after it)
    // and after a strict start that was no SOI (left where the attempt stopped).
    RstReadJPEGHeader(InputStorage* storage, bool strict);
    ~RstReadJPEGHeader() override = default;

    // Width X, height Y, P bits, Nf samples, JPEG coding, the colour type of color_type().
    virtual const RstHeader& header();
    virtual int32_t x_resolution() const { return 0; }
    virtual int32_t y_resolution() const { return 0; }
    virtual const RstColorType* color_type() const { return nullptr; }

    // 1 clean, 13 skipped bytes, 14 a reserved marker, -11 the data ended in the segments,
    // -12 no SOI (or, in derived headers, no segment of their kind), -13 malformed.
    int status() const { return header_status_ != 1 ? header_status_ : marker_code.status; }

    RstCountedPtr<RstJPEGQTableArray> quantization_tables() { return quantization.tables(); }
    RstCountedPtr<RstHuffmanTableArray> huffman_tables();
    RstCountedPtr<RstHuffmanTableArray> ac_huffman_tables();

    // A new option over this header's tables, the kinds it lacks taken from fallback (may be
    // none); its colour type is this header's, else the fallback's. A kind neither has stays
    // an empty array. None after -1 "RstReadJPEGHeader::create_option()".
    RstJPEGOption* create_option(const RstJPEGOption* fallback);

    // Bytes from the start to where reading stopped.
    int length() const { return length_; }

    // The feature the status refuses, in words (arithmetic coding, four components), or none
    // when the status refuses nothing by name.
    const char* refusal() const { return refusal_; }

    RstReadJPEGMarkerFrameHeader frame_header;
    RstReadJPEGMarkerComment comment;
    RstReadJPEGMarkerApplicationArray applications;
    RstReadJPEGMarkerScanHeader scan_header;
    RstReadJPEGMarkerHuffmanTableArray huffman;
    RstReadJPEGMarkerQuantizationTableArray quantization;
    RstReadJPEGMarkerRestartInterval restart_interval;
    RstReadJPEGMarkerCode marker_code;

protected:
    void set_status(int status) { header_status_ = status; }
    void set_refusal(int status, const char* feature) {
        header_status_ = status;
        refusal_ = feature;
    }
    int header_status() const { return header_status_; }

private:
    void read_segments(InputStorage* storage, bool strict);

    int header_status_ = 1;
    const char* refusal_ = nullptr;
    int length_ = 0;
    RstHeader header_;
};
