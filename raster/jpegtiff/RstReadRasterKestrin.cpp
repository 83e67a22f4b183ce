// The reader over a codec stream on a storage window, and its JPEG decoder form with the
// option's tables turned into a codec table set.
#include "RstReadRasterKestrin.h"

#include <new>
#include <vector>

#include "RstByteStream.h"
#include "RstColorType.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstStatus.h"
#include "jpeg_decoder.h"

RstReadRasterKestrin::RstReadRasterKestrin(InputStorage* storage) : window_(storage) {}

RstReadRasterKestrin::~RstReadRasterKestrin() {
    close_codec();
    if (input_stream_) input_stream_->close(input_stream_);
}

void RstReadRasterKestrin::close_codec() {
    if (codec_) codec_->close(codec_);
    codec_ = nullptr;
}

bool RstReadRasterKestrin::init() {
    if (!input_stream_) {
        (void)window_.rewind();
        input_stream_ = rstCreateStreamByDovrelInputStorage(&window_);
        if (!input_stream_) {
            rst_report(RST_ERROR_MEMORY, "RstRead23::init()", this);
            return false;
        }
    }
    input_stream_->seek(0, 0, input_stream_->storage);
    close_codec();
    codec_ = open_codec_stream();
    if (!codec_) {
        rst_report(RST_ERROR_MEMORY, "RstReadRasterKestrin::init()", this);
        return false;
    }
    if (codec_->status < 1) {
        if (codec_->status == RST_ERROR_TOO_LARGE) {
            rst_report(codec_->status,
                       "RstReadRasterKestrin::init() - the image needs more coefficient memory than the reader's "
                       "bound (RstJPEGOption::coefficient_bound) allows.",
                       this);
        } else {
            rst_report(codec_->status, codec_text("RstReadRasterKestrin::init()", codec_->status).c_str(), this);
        }
        return false;
    }
    KestrinParams params{};
    const int described = codec_->describe(codec_, &params);
    if (described < 1) {
        rst_report(described, "RstReadRasterKestrin::init()", this);
        return false;
    }
    header_ = RstHeaderKestrin(params);
    lines_left_ = header_.height;
    last_status_ = 1;
    return true;
}

bool RstReadRasterKestrin::initiate() { return init(); }

void RstReadRasterKestrin::header(RstHeader& out) { out = header_; }

int RstReadRasterKestrin::read_size() { return header_.line_size(); }

namespace {
const char kReadText[] = "RstReadKestrin::read()";
}

std::string RstReadRasterKestrin::codec_text(const char* what, int) const { return what; }

int RstReadRasterKestrin::read(unsigned char* line) {
    if (lines_left_ == 0 || !codec_) return 0;
    --lines_left_;
    if (last_status_ > 0) {
        int status = codec_->row(codec_, line);
        if (status == RST_ERROR_UNSUITABLE) status = -4;
        last_status_ = status;
        if (status > 0) {
            if (status != 1) rst_report(status, codec_text(kReadText, status).c_str(), this);
            return read_size();
        }
    } else {
        // The codec fills the lines after a failure (mid-gray), so nothing stale is handed out.
        (void)codec_->row(codec_, line);
    }
    rst_report(-last_status_, kReadText, this);
    return read_size();
}

int RstReadRasterKestrin::skip(int count) {
    return RstRead::skip(count < 0 ? 0 : uint32_t(count) < lines_left_ ? count : int(lines_left_));
}

void RstReadRasterKestrin::reset() { (void)init(); }

// The JPEG decoding reader.

RstReadJPEG23::RstReadJPEG23(InputStorage* storage, const RstReadJPEG23Option* option)
    : RstReadRasterKestrin(storage) {
    if (option) option_ = *option;
    const RstColorType* wanted = option_.output_color_type;
    if (wanted) {
        rgb_ = wanted == RstColorType::rgb();
        luminance_only_ = wanted == RstColorType::gray() || wanted == RstColorType::gray_reverse();
    }
    scale_ = option_.scale;
}

RstReadJPEG23::~RstReadJPEG23() { JpegCodec_FreeTableSet(tables_); }

RstReadJPEG23* RstReadJPEG23::create(InputStorage* storage, const RstReadJPEG23Option* option) {
    if (!storage || storage->is_closed()) {
        rst_report(RST_ERROR_ARGUMENT, "RstReadJPEG23::create()");
        return nullptr;
    }
    RstOwnerPtr<RstReadJPEG23> reader(new (std::nothrow) RstReadJPEG23(storage, option));
    return rst_create_end(reader);
}

bool RstReadJPEG23::initiate() {
    data_length_ = input_storage()->size();
    return RstReadRasterKestrin::initiate();
}

CodecStream* RstReadJPEG23::open_codec_stream() {
    if (!tables_made_) {
        tables_ = create_jpeg_tables(&option_);
        tables_made_ = true;
    }
    const RstColorType* type = option_.color_type;
    const uint32_t code = type ? kestrin_color_code(type) : 40;
    return JpegCodec_OpenStream(input_stream(), tables_, code, 0xFFFF, luminance_only_ ? 1 : 0,
                                data_length_ > 0 ? data_length_ : 1, scale_, uint32_t(option_.restart_rows),
                                option_.coefficient_bound);
}

std::string RstReadJPEG23::codec_text(const char* what, int status) const {
    std::string text = RstReadRasterKestrin::codec_text(what, status);
    const char* said = JpegCodec_StreamMessage(codec_stream());
    if ((status == kJpegDamaged || status < 1) && *said) text.append(" - ").append(said);
    return text;
}

JpegCodecContext* RstReadJPEG23::create_jpeg_tables(const RstReadJPEG23Option* option) {
    static const char kText[] = "RstReadJPEG23::create_jpeg_tables()";
    if (!option || !option->tables) return nullptr;
    const RstJPEGTableSet& from = *option->tables;
    JpegCodecContext* set = JpegCodec_NewTableSet(nullptr);
    if (!set) {
        rst_report(RST_ERROR_MEMORY, kText);
        return nullptr;
    }
    const int qn = int(from.quantization_tables.size());
    uint32_t(*quant)[65] = nullptr;
    if (qn > 0) {
        quant = static_cast<uint32_t(*)[65]>(JpegCodec_Calloc(set, size_t(qn), sizeof(uint32_t[65])));
        if (!quant) {
            JpegCodec_FreeTableSet(set);
            rst_report(RST_ERROR_MEMORY, kText);
            return nullptr;
        }
        for (int i = 0; i < qn; ++i) {
            const RstJPEGQTable* q = from.quantization_tables[size_t(i)].get();
            if (!q || !q->data()) continue;
            for (int k = 0; k < 64; ++k) quant[i][k] = (*q)[k];
        }
    }
    const int dn = int(from.dc_huffman_tables.size());
    const int an = int(from.ac_huffman_tables.size());
    JpegHuffmanRecord* dc = nullptr;
    JpegHuffmanRecord* ac = nullptr;
    try {
        dc = create_huffman_info(set, dn, from.dc_huffman_tables, 16);
        if (dn == 0 || dc) ac = create_huffman_info(set, an, from.ac_huffman_tables, 256);
    } catch (...) {
        free_huffman_info(set, dc, dn);
        JpegCodec_Free(set, quant);
        JpegCodec_FreeTableSet(set);
        throw;
    }
    if ((dn > 0 && !dc) || (an > 0 && !ac)) {
        free_huffman_info(set, dc, dn);
        JpegCodec_Free(set, quant);
        JpegCodec_FreeTableSet(set);
        return nullptr;
    }
    JpegCodec_SetTables(set, quant, qn, dc, dn, ac, an);
    return set;
}

void RstReadJPEG23::free_huffman_info(JpegCodecContext* set, JpegHuffmanRecord* records, int count) {
    if (!records) return;
    for (int i = 0; i < count; ++i) JpegCodec_FreeHuffmanTable(set, &records[i]);
    JpegCodec_Free(set, records);
}

JpegHuffmanRecord* RstReadJPEG23::create_huffman_info(JpegCodecContext* set, int count,
                                                      const RstHuffmanTableArray& tables, int symbols) {
    static const char kText[] = "RstReadJPEG23::create_huffman_info()";
    if (count <= 0) return nullptr;
    auto* records = static_cast<JpegHuffmanRecord*>(JpegCodec_Calloc(set, size_t(count), sizeof(JpegHuffmanRecord)));
    if (!records) {
        rst_report(RST_ERROR_MEMORY, kText);
        return nullptr;
    }
    for (int i = 0; i < count && size_t(i) < tables.size(); ++i) {
        const RstHuffmanTable* table = tables[size_t(i)].get();
        if (!table) continue;
        uint8_t counts[16] = {};
        std::vector<uint8_t> values;
        int status = kJpegOk;
        try {
            for (size_t l = 0; l < 16 && l < table->counts().size(); ++l) {
                counts[l] = table->counts()[l];
                if (l < table->values_by_length().size()) {
                    const auto& list = table->values_by_length()[l];
                    // A count the list does not hold is the list's length, never a read past it.
                    if (list.size() < counts[l]) counts[l] = uint8_t(list.size());
                    values.insert(values.end(), list.begin(), list.begin() + counts[l]);
                } else {
                    counts[l] = 0;
                }
            }
        } catch (const std::bad_alloc&) {
            status = kJpegMemory;
        }
        if (status == kJpegOk)
            status = JpegCodec_BuildHuffmanTable(set, &records[i], counts, values.empty() ? counts : values.data(), symbols);
        if (status < 1) {
            free_huffman_info(set, records, count);
            rst_report(status == kJpegMemory ? RST_ERROR_MEMORY : status, kText);
            return nullptr;
        }
    }
    return records;
}
