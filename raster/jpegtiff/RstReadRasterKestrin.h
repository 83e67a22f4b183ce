// RstReadRasterKestrin: the pull reader over coded data in a storage that a function-style
// codec decodes: the codec reads a byte stream over a window of the storage (from its position
// at construction to its end), and every read hands out one decoded line. RstReadJPEG23 is the
// JPEG decoder over it.
#pragma once

#include <cstdint>
#include <string>

#include "CodecStream.h"
#include "MovableInputStreamBound.h"
#include "RstHeaderKestrin.h"
#include "RstJPEGOption.h"
#include "RstRead.h"

struct JpegCodecContext;
struct JpegHuffmanRecord;
struct RstByteStream;

class RstReadRasterKestrin : public RstRead {
public:
    ~RstReadRasterKestrin() override;

    // The codec's description, taken when the codec is opened.
    void header(RstHeader& out) override;
    // Opens the stream and the codec and reads the header; false after a report.
    bool initiate() override;
    // One decoded line, as many as the header's height. After a failed row the remaining lines
    // are the codec's fill and each read reports the failure as a warning (4 bad data, 11 the
    // data ended).
    int read(unsigned char* line) override;
    int skip(int count) override;
    // Opens the codec again over the window's start.
    void reset() override;
    int read_size() override;

protected:
    explicit RstReadRasterKestrin(InputStorage* storage);
    // A new codec stream over the input stream; its status tells whether it opened.
    virtual CodecStream* open_codec_stream() = 0;
    RstByteStream* input_stream() const { return input_stream_; }
    CodecStream* codec_stream() const { return codec_; }
    // The text a codec's status is reported with: what failed or warned ("Class::method()").
    virtual std::string codec_text(const char* what, int status) const;
    InputStorage* input_storage() { return &window_; }

private:
    bool init();
    void close_codec();

    RstByteStream* input_stream_ = nullptr;
    uint32_t lines_left_ = 0;
    int last_status_ = 1;
    NestedInputStorage window_;
    CodecStream* codec_ = nullptr;
    RstHeaderKestrin header_;
};

class RstReadJPEG23 : public RstReadRasterKestrin {
public:
    // Over the storage from its position; option none means the defaults. No input is read
    // before initiate. None after a report (-2 for a missing or closed storage).
    static RstReadJPEG23* create(InputStorage* storage, const RstReadJPEG23Option* option);
    ~RstReadJPEG23() override;

    bool initiate() override;
    // The codec table set made on first opening (none without tables); kept over resets.
    const JpegCodecContext* table_set() const { return tables_; }

    // A codec table set over the option's tables: none without tables (the stream's own are
    // used) or after a report.
    static JpegCodecContext* create_jpeg_tables(const RstReadJPEG23Option* option);
    // count records built from the tables (a missing entry leaves its record empty); none for
    // count 0 or after a report. Built in and freed with the set.
    static JpegHuffmanRecord* create_huffman_info(JpegCodecContext* set, int count, const RstHuffmanTableArray& tables,
                                                  int symbols);

protected:
    CodecStream* open_codec_stream() override;
    // With the decoder's own words on the feature it refused or the damage it passed over.
    std::string codec_text(const char* what, int status) const override;

private:
    static void free_huffman_info(JpegCodecContext* set, JpegHuffmanRecord* records, int count);

    RstReadJPEG23(InputStorage* storage, const RstReadJPEG23Option* option);

    RstReadJPEG23Option option_;
    JpegCodecContext* tables_ = nullptr;
    bool tables_made_ = false;
    int64_t data_length_ = 0;
    bool rgb_ = false;
    int scale_ = 1;
    bool luminance_only_ = false;
};
