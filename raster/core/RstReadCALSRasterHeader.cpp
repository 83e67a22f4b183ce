// The CALS raster header: records, numbers read from their text, the checks.
#include "RstReadCALSRasterHeader.h"

#include <cstring>

#include "InputStorage.h"
#include "RstColorType.h"
#include "RstStatus.h"

namespace {

using Record = char[RstCALSRasterTypes::kRecordSize];

bool read_record(InputStorage* storage, Record& r) {
    std::memset(r, 0, sizeof r);
    return storage->read(r, sizeof r) == int(sizeof r);
}

// Decimal as the C library reads it (blanks, a sign, digits up to the first other byte),
// clamped to 32 bits.
int32_t number_at(const char* p, const char* end) {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    int64_t v = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
        if (v <= INT32_MAX) v = v * 10 + (*p - '0');
    if (negative) v = -v;
    return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}

// Value n (0 or 1) of a record: after its first colon, the second after the comma that follows.
int32_t value(const Record& r, int n) {
    const char* end = r + sizeof r;
    const char* colon = static_cast<const char*>(std::memchr(r, ':', sizeof r));
    if (!colon) return number_at(r, end);
    if (n == 0) return number_at(colon + 1, end);
    const char* comma = static_cast<const char*>(std::memchr(colon, ',', size_t(end - colon)));
    return comma ? number_at(comma + 1, end) : number_at(r, end);
}

bool starts_with(const Record& r, const char* keyword) { return std::strncmp(r, keyword, std::strlen(keyword)) == 0; }

bool contains(const Record& r, const char* text) {
    const size_t n = std::strlen(text);
    for (size_t i = 0; i + n <= sizeof r; ++i)
        if (std::memcmp(r + i, text, n) == 0) return true;
    return false;
}

std::string text_of(const Record& r) { return std::string(r, sizeof r); }

}  // namespace

void RstCALSRasterHeader::header(RstHeader& out) const {
    out = RstHeader();
    out.width = static_cast<uint32_t>(pels_per_line);
    out.height = static_cast<uint32_t>(lines);
    out.bits_per_sample = 1;
    out.samples_per_pixel = 1;
    out.encode_type = RST_ENCODE_MMR;
    out.color_type = RstColorType::gray_reverse();
}

RstReadCALSRasterHeader::RstReadCALSRasterHeader(InputStorage* storage, int32_t bit_order)
    : RstCALSRasterHeader(200, 0, 0, 270) {
    read(storage, bit_order);
}

int RstReadCALSRasterHeader::read(InputStorage* storage, int32_t choice) {
    const int start = storage->tell();
    Record r;
    bool whole = read_record(storage, r);
    source_document_id = text_of(r);
    if (!whole || !starts_with(r, "srcdocid: ")) {
        status = RST_ERROR_NOT_FORMAT;
        return 0;
    }
    whole = read_record(storage, r);
    destination_document_id = text_of(r);
    if (!whole || !starts_with(r, "dstdocid: ")) {
        status = RST_ERROR_NOT_FORMAT;
        return 0;
    }
    whole &= read_record(storage, r);
    text_file_id = text_of(r);
    whole &= read_record(storage, r);
    figure_id.assign(r, r + sizeof r);
    whole &= read_record(storage, r);
    source_graphics.assign(r, r + sizeof r);
    whole &= read_record(storage, r);
    document_class = text_of(r);
    whole &= read_record(storage, r);
    rtype = value(r, 0);
    if (rtype < 1 || rtype > 4) {
        status = RST_ERROR_INCONSISTENT;
        return 0;
    }
    whole &= read_record(storage, r);
    pel_path = value(r, 0);
    line_progression = value(r, 1);
    const bool path_ok = pel_path == 0 || pel_path == 90 || pel_path == 180 || pel_path == 270;
    if (!path_ok || (line_progression != 90 && line_progression != 270)) {
        status = RST_ERROR_INCONSISTENT;
        return 0;
    }
    whole &= read_record(storage, r);
    pels_per_line = value(r, 0);
    lines = value(r, 1);
    whole &= read_record(storage, r);
    density = value(r, 0);
    // The header sizes the decoder's lines and the page: nothing may be 0, negative or huge.
    if (pels_per_line <= 0 || lines <= 0 || density <= 0 || (int64_t(pels_per_line) + 7) / 8 > kRstBilevelMaxLineBytes) {
        status = RST_ERROR_INCONSISTENT;
        return 0;
    }
    whole &= read_record(storage, r);
    notes = text_of(r);
    if (choice == kFromNotes) {
        if (contains(r, "This file is written by up bit ordering in a byte."))
            bit_order = kUp;
        else if (contains(r, "This file is written by down bit ordering in a byte."))
            bit_order = kDown;
        else
            bit_order = kNotStated;
    } else {
        bit_order = choice;
    }
    char blank[5 * kRecordSize];
    whole &= storage->read(blank, sizeof blank) == int(sizeof blank);
    return whole ? storage->tell() - start : 0;
}
