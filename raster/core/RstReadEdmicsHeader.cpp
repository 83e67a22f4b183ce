// The EDMICS RLC and MMR headers.
#include "RstReadEdmicsHeader.h"

#include <cstring>
#include <new>

#include "InputStorage.h"
#include "RstColorType.h"
#include "RstContext.h"
#include "RstOwnerPtr.h"
#include "RstReadCALSRasterHeader.h"
#include "RstStatus.h"

namespace {

void bilevel_header(RstHeader& out, int64_t width, int64_t height, int encode_type) {
    out = RstHeader();
    out.width = static_cast<uint32_t>(width);
    out.height = static_cast<uint32_t>(height);
    out.bits_per_sample = 1;
    out.samples_per_pixel = 1;
    out.encode_type = encode_type;
    out.color_type = RstColorType::gray_reverse();
}

bool read_be(InputStorage* storage, uint32_t& v, int bytes) {
    uint8_t b[4];
    if (storage->read(b, bytes) != bytes) return false;
    v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | b[i];
    return true;
}

bool skip(InputStorage* storage, int64_t n) {
    if (n < 0 || n > INT32_MAX) return false;
    return storage->move(static_cast<int>(n)) == n;
}

}  // namespace

void RstEdmicsRLCHeader::header(RstHeader& out) const { bilevel_header(out, pels_per_line, lines, RST_ENCODE_EDMICS_RLE); }

RstReadEdmicsRLCHeader::RstReadEdmicsRLCHeader(InputStorage* storage) {
    const int start = storage->tell();
    uint32_t signature = 0, v = 0;
    if (!read_be(storage, signature, 4) || (signature != kSignatureSane && signature != kSignatureRLC)) {
        status = RST_ERROR_NOT_FORMAT;
        return;
    }
    bool ok;
    if (signature == kSignatureSane) {
        ok = read_be(storage, v, 2);
        lines = uint16_t(v);
        ok = ok && read_be(storage, v, 2);
        pels_per_line = uint16_t(v);
        ok = ok && skip(storage, 262) && read_be(storage, v, 2);
        resolution = v & 0xFFFF;
        ok = ok && skip(storage, 252);
    } else {
        ok = read_be(storage, v, 4);
        leading_value = int32_t(v);
        ok = ok && read_be(storage, v, 2);
        lines = uint16_t(v);
        ok = ok && read_be(storage, v, 2);
        pels_per_line = uint16_t(v);
        ok = ok && read_be(storage, v, 4);
        resolution = v & 0xFFFF;
        ok = ok && read_be(storage, v, 4);
        entry_count = int32_t(v);
        // The count is the file's: a negative one, or entries past the data, are short data.
        ok = ok && skip(storage, int64_t(entry_count) * 8) && read_be(storage, v, 4);
        trailing_value = int32_t(v);
    }
    if (!ok) {
        status = RST_ERROR_IO;
        return;
    }
    consumed = storage->tell() - start;
}

template <int Size, int Type>
RstReadEdmicsMMRRecord<Size, Type>::RstReadEdmicsMMRRecord() {
    std::memset(bytes, 0, sizeof bytes);
    auto put16 = [&](int at, int v) {
        bytes[at] = uint8_t(uint16_t(v) >> 8);
        bytes[at + 1] = uint8_t(v);
    };
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (24 - 8 * i));
    };
    put16(0, Type);
    put16(2, 1);
    if (Type == -1) {
        put16(44, 1);
        put32(48, Size);
    } else if (Type == -2) {
        put32(468, Size);
    } else {
        put16(10, 2);
        put32(112, Size);
    }
}

template <int Size, int Type>
int RstReadEdmicsMMRRecord<Size, Type>::read(InputStorage* storage) {
    auto short_data = [&] {
        status = RST_ERROR_IO;
        if (Type == -1) rst_report(RST_ERROR_IO, "RstReadEdmicsMMRFileDesc::read()");
        return 0;
    };
    uint8_t head[4];
    if (storage->read(head, 4) != 4) return short_data();
    const int type = int16_t(uint16_t(head[0] << 8 | head[1]));
    const int second = int16_t(uint16_t(head[2] << 8 | head[3]));
    if (type != Type && second != 1) {
        status = RST_ERROR_NOT_FORMAT;
        return 0;
    }
    std::memcpy(bytes, head, 4);
    if (storage->read(bytes + 4, Size - 4) != Size - 4) return short_data();
    return Size;
}

template class RstReadEdmicsMMRRecord<RstEDMICSMMRTypes::kFileDescSize, -1>;
template class RstReadEdmicsMMRRecord<RstEDMICSMMRTypes::kDesc2Size, -2>;
template class RstReadEdmicsMMRRecord<RstEDMICSMMRTypes::kDesc3Size, -3>;

RstReadEdmicsMMRHeader::RstReadEdmicsMMRHeader(InputStorage* storage) { read(storage); }

int RstReadEdmicsMMRHeader::read(InputStorage* storage) {
    if (!file_desc.read(storage)) {
        status = file_desc.status;
        return 0;
    }
    if (!desc2.read(storage)) {
        status = desc2.status;
        return 0;
    }
    if (!desc3.read(storage)) {
        status = desc3.status;
        return 0;
    }
    if (lines() <= 0 || pels_per_line() <= 0 || (int64_t(pels_per_line()) + 7) / 8 > kRstBilevelMaxLineBytes) {
        status = RST_ERROR_INCONSISTENT;
        return 0;
    }
    return kFileDescSize + kDesc2Size + kDesc3Size;
}

void RstReadEdmicsMMRHeader::make_header(RstHeader& out) const { bilevel_header(out, pels_per_line(), lines(), RST_ENCODE_MMR); }

int32_t RstReadEdmicsMMRHeader::resolution() const {
    const int32_t dpi = desc3.i16(6);
    if (dpi != 0) return dpi;
    return static_cast<int32_t>(desc3.i16(8) * 2.54 + 0.5);
}

RstReadEdmicsMMRHeader* RstReadEdmicsMMR::create(InputStorage* storage) {
    static const char kText[] = "RstReadEdmicsMMR";
    if (!storage || storage->is_closed()) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    RstOwnerPtr<RstReadEdmicsMMRHeader> header(new (std::nothrow) RstReadEdmicsMMRHeader(storage));
    if (!header) {
        rst_report(RST_ERROR_MEMORY, kText);
        return nullptr;
    }
    const int status = header->status;
    if (status == 1) return header.transfer();
    if (status == RST_ERROR_NOT_FORMAT) return nullptr;
    rst_report(status, kText);
    return status > 1 ? header.transfer() : nullptr;
}
