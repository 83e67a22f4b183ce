// Reading the structure of a TIFF file: header, directories, entries, value lists, pages.
#include "RstReadTIFFDirectory.h"

#include <cstring>
#include <new>
#include <string>

#include "RstContext.h"
#include "RstStatus.h"
#include "RstTIFFHeader.h"
#include "RstTIFFIFDReader.h"

namespace {

// Positions are signed 32-bit: an offset the storage cannot hold leaves the position at the
// end, so the reads that follow fail instead of landing at a wrapped position.
void seek_to(InputStorage& in, uint32_t offset) {
    const int size = in.size();
    in.seek(offset > static_cast<uint32_t>(size > 0 ? size : 0) ? size : static_cast<int>(offset));
}

template <class T>
bool read_number(RstTIFFDataInput& in, T& value) {
    return in.read_value(&value, sizeof value);
}

// How a field type's values are read: width in bytes and signedness; width 0 is refused.
struct SourceForm {
    int width;
    bool is_signed;
};

SourceForm source_form(uint32_t type) {
    switch (type) {
    case RstTIFF6Types::kByte:
    case RstTIFF6Types::kAscii:
    case RstTIFF6Types::kUndefined: return {1, false};
    case RstTIFF6Types::kSByte: return {1, true};
    case RstTIFF6Types::kShort: return {2, false};
    case RstTIFF6Types::kSShort: return {2, true};
    case RstTIFF6Types::kLong:
    case RstTIFF6Types::kIfd: return {4, false};
    case RstTIFF6Types::kSLong: return {4, true};
    default: return {0, false};
    }
}

// The value of width bytes (already in host order), extended by its signedness.
int64_t extend(const unsigned char* p, SourceForm f) {
    switch (f.width) {
    case 1: return f.is_signed ? int64_t{static_cast<int8_t>(p[0])} : int64_t{p[0]};
    case 2: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return f.is_signed ? int64_t{static_cast<int16_t>(v)} : int64_t{v};
    }
    default: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return f.is_signed ? int64_t{static_cast<int32_t>(v)} : int64_t{v};
    }
    }
}

// Every destination takes the low bits of the extended source value: 1-byte sources widen by
// their signedness, wider ones are cut, as the conversion table of the format's readers asks.
template <class List>
bool convert_values(RstTIFFDataInput& in, List& list, const RstReadTIFFIFDEntry& e) {
    using Element = typename List::value_type;
    const SourceForm f = source_form(e.type);
    if (f.width == 0) {
        rst_report(RstTIFF6Types::kWarningUnknownCode,
                   "rst_read_tiff_ifd_entry_values() - unsupported TIFF Tag Type");
        return false;
    }
    if (e.needs_offset() && !e.values_within(in, e.value_size())) return false;
    try {
        list.assign(e.count, Element(0));
    } catch (const std::bad_alloc&) {
        list.clear();
    }
    if (list.size() != e.count) {
        rst_report(RST_ERROR_MEMORY, "rst_read_tiff_ifd_entry_values()");
        return false;
    }
    if (e.needs_offset()) {
        seek_to(in, e.value);
        unsigned char v[4];
        for (uint32_t i = 0; i < e.count; ++i) {
            if (!in.read_value(v, f.width)) break;
            list[i] = static_cast<Element>(extend(v, f));
        }
    } else {
        unsigned char field[4];
        std::memcpy(field, &e.value, sizeof field);
        for (uint32_t i = 0; i < e.count; ++i) list[i] = static_cast<Element>(extend(field + i * f.width, f));
    }
    return true;
}

}  // namespace

bool rst_read_tiff_image_file_header(InputStorage* stream, RstTIFFImageFileHeaderRecord& record) {
    if (!stream) return false;
    RstTIFFDataInput in(stream, 1);
    uint16_t order = 0;
    if (!read_number(in, order) || (order != RstTIFF6Types::kBigEndian && order != RstTIFF6Types::kLittleEndian))
        return false;
    record.byte_order = order;
    in.set_order(rst_tiff_data_order(order));
    uint16_t version = 0;
    uint32_t first = 0;
    if (!read_number(in, version) || !read_number(in, first)) return false;
    record.version = version;
    record.first_ifd_offset = first;
    return true;
}

int64_t RstReadTIFFIFDEntry::single_value() const {
    RstTIFFIFDEntry e;
    e.tag = tag;
    e.type = type;
    e.count = count;
    e.value = value;
    return e.single_value();
}

bool RstReadTIFFIFDEntry::values_within(RstTIFFDataInput& in, uint64_t bytes) const {
    const int size = in.size();
    return size >= 0 && uint64_t{value} + bytes <= static_cast<uint64_t>(size);
}

bool RstReadTIFFIFDEntry::read(RstTIFFDataInput& in, bool report) {
    uint16_t t = 0, ty = 0;
    uint32_t c = 0;
    bool ok = read_number(in, t);
    ok = read_number(in, ty) && ok;
    ok = read_number(in, c) && ok;
    tag = t;
    type = ty;
    count = c;
    bool got = false;
    if (needs_offset()) {
        got = read_number(in, value);
        if (ok && got) {
            if (!values_within(in, value_size())) {
                state = kOutside;
                return false;
            }
            return true;
        }
    } else {
        unsigned char field[4] = {};
        switch (type) {
        case RstTIFF6Types::kByte:
        case RstTIFF6Types::kAscii:
        case RstTIFF6Types::kSByte:
        case RstTIFF6Types::kUndefined: got = in.read(field, 4) == 4; break;
        case RstTIFF6Types::kShort:
        case RstTIFF6Types::kSShort: {
            uint16_t a = 0, b = 0;
            got = read_number(in, a);
            got = read_number(in, b) && got;
            std::memcpy(field, &a, 2);
            std::memcpy(field + 2, &b, 2);
            break;
        }
        default: {
            uint32_t v = 0;
            got = read_number(in, v);
            std::memcpy(field, &v, 4);
            break;
        }
        }
        std::memcpy(&value, field, sizeof value);
        if (ok && got) return true;
    }
    state = kUnreadable;
    if (report) rst_report(RST_ERROR_IO, "RstReadTIFFIFDEntry::read()");
    return false;
}

bool rst_read_tiff_ifd_entry_values(RstTIFFDataInput& in, std::vector<uint8_t>& list, const RstReadTIFFIFDEntry& e) {
    return convert_values(in, list, e);
}
bool rst_read_tiff_ifd_entry_values(RstTIFFDataInput& in, std::vector<uint16_t>& list, const RstReadTIFFIFDEntry& e) {
    return convert_values(in, list, e);
}
bool rst_read_tiff_ifd_entry_values(RstTIFFDataInput& in, std::vector<uint32_t>& list, const RstReadTIFFIFDEntry& e) {
    return convert_values(in, list, e);
}
bool rst_read_tiff_ifd_entry_values(RstTIFFDataInput& in, std::string& text, const RstReadTIFFIFDEntry& e) {
    return convert_values(in, text, e);
}

bool RstReadTIFFIFDEntry::read_values(RstTIFFDataInput& in, std::vector<uint8_t>& list) const {
    return rst_read_tiff_ifd_entry_values(in, list, *this);
}
bool RstReadTIFFIFDEntry::read_values(RstTIFFDataInput& in, std::vector<uint16_t>& list) const {
    return rst_read_tiff_ifd_entry_values(in, list, *this);
}
bool RstReadTIFFIFDEntry::read_values(RstTIFFDataInput& in, std::vector<uint32_t>& list) const {
    return rst_read_tiff_ifd_entry_values(in, list, *this);
}

bool RstReadTIFFIFDEntry::read_values(RstTIFFDataInput& in, std::string& text) const {
    if (!rst_read_tiff_ifd_entry_values(in, text, *this)) return false;
    if (!text.empty() && text.back() == '\0') text.pop_back();
    return true;
}

bool RstReadTIFFIFDEntry::read_values(RstTIFFDataInput& in, std::vector<RstRational>& list) const {
    if (!values_within(in, uint64_t{count} * 8)) return false;
    try {
        list.assign(count, RstRational{0, 1});
    } catch (const std::bad_alloc&) {
        list.clear();
    }
    if (list.size() != count) {
        rst_report(RST_ERROR_MEMORY, "RstReadTIFFIFDEntry::read_values()");
        return false;
    }
    seek_to(in, value);
    for (RstRational& r : list)
        if (!read_number(in, r.numerator) || !read_number(in, r.denominator)) return false;
    return true;
}

bool RstReadTIFFIFDEntry::read_value(RstTIFFDataInput& in, RstRational& r) const {
    if (!values_within(in, 8)) return false;
    seek_to(in, value);
    return read_number(in, r.numerator) && read_number(in, r.denominator);
}

uint32_t RstReadTIFFImageFileDirectory::read(RstTIFFDataInput& in, bool report) {
    entries_.clear();
    uint16_t count = 0;
    if (!read_number(in, count)) count = 0;
    if (count == 0 || count > kMaxEntries) {
        state = kBadCount;
        if (report)
            rst_report(RST_ERROR_INCONSISTENT,
                       "RstReadTIFFImageFileDirectory::read() - too many entries of IFD ( maybe broken ) ");
        return 0;
    }
    try {
        entries_.resize(count);
    } catch (const std::bad_alloc&) {
        entries_.clear();
    }
    if (entries_.size() != count) {
        rst_report(RST_ERROR_MEMORY, "RstReadTIFFImageFileDirectory::read()");
        state = kNoMemory;
        return 0;
    }
    for (RstReadTIFFIFDEntry& e : entries_) {
        if (e.read(in, report)) continue;
        state = e.state;
        if (state != kOutside) {
            entries_.clear();
            return 0;
        }
    }
    uint32_t next = 0;
    if (!read_number(in, next)) {
        state = kUnreadable;
        next_ifd_offset = 0;
        if (report) rst_report(RST_ERROR_IO, "RstReadTIFFImageFileDirectory::read() - can't get Next IFD Offset.");
    } else {
        next_ifd_offset = next;
    }
    return count;
}

bool RstReadTIFFTagsBase::read_ifd(InputStorage* storage, uint32_t byte_order, uint32_t offset, int8_t level) {
    if (!storage) return false;
    seek_to(*storage, offset);
    RstTIFFDataInput in(storage, rst_tiff_data_order(byte_order));
    RstTIFFIFDReader* r = reader();
    return r && r->read(in, level);
}

RstReadTIFFHeaderBase::~RstReadTIFFHeaderBase() {
    std::unique_ptr<RstReadTIFFHeaderBase> page = std::move(next_page_);
    while (page) {
        std::unique_ptr<RstReadTIFFHeaderBase> after = std::move(page->next_page_);
        page = std::move(after);
    }
}

void RstReadTIFFHeaderBase::loop_found(int8_t level) {
    static const char kText[] = "RstReadTIFFHeaderBase::read() - IFD offset leads back to a directory already read.";
    if (level == kTIFFValidateNone || level == kTIFFValidateDefaults) return;
    RstTIFF6Header* h = tiff_header();
    const int status = level <= kTIFFValidateStrict ? RST_ERROR_INCONSISTENT : -RST_ERROR_INCONSISTENT;
    h->status = status;
    rst_report(status, kText, h);
}

void RstReadTIFFHeaderBase::child_failed(int8_t level, size_t index, uint32_t offset, int status) {
    const bool strict = level <= kTIFFValidateStrict && level != kTIFFValidateNone && level != kTIFFValidateDefaults;
    if (strict || status == RST_ERROR_MEMORY) throw RstStatus(status);
    const RstContext* c = rst_context();
    const std::string text = "RstReadTIFFHeaderBase::read() - sub-IFD " + std::to_string(index + 1) + " at offset " +
                             std::to_string(offset) + " is not read (" + std::to_string(status) +
                             (c ? ": " + c->last_text() : std::string()) + ").";
    RstTIFF6Header* h = tiff_header();
    if (h->status > 0) h->status = -RST_ERROR_INCONSISTENT;
    rst_report(-RST_ERROR_INCONSISTENT, text.c_str(), h);
}

bool RstReadTIFFHeaderBase::read(InputStorage* storage, uint32_t byte_order, uint32_t offset, bool with_children,
                                 int8_t level) {
    Walk walk;
    return read(storage, byte_order, offset, with_children, level, walk, 0);
}

bool RstReadTIFFHeaderBase::read(InputStorage* storage, uint32_t byte_order, uint32_t offset, bool with_children,
                                 int8_t level, Walk& walk, int depth) {
    RstTIFF6Header* h = tiff_header();
    h->byte_order = byte_order;
    walk.visited.insert(offset);
    if (!read_ifd(storage, byte_order, offset, level)) return false;
    if (!with_children) return true;
    const std::vector<uint32_t>& subs = h->sub_ifds;
    try {
        children_.clear();
        children_.resize(subs.size());
    } catch (const std::bad_alloc&) {
        children_.clear();
    }
    if (children_.size() != subs.size()) {
        rst_report(RST_ERROR_MEMORY, "RstReadTIFFHeaderBase::read()", h);
        return false;
    }
    for (size_t i = 0; i < subs.size(); ++i) {
        if (depth + 1 > kMaxSubIFDDepth || walk.visited.count(subs[i])) {
            loop_found(level);
            break;
        }
        children_[i].reset(create_sibling());
        if (!children_[i]) {
            h->status = RST_ERROR_MEMORY;
            break;
        }
        // A thumbnail or reduced image that cannot be read must not take the page down.
        try {
            (void)children_[i]->read(storage, byte_order, subs[i], true, level, walk, depth + 1);
        } catch (const RstStatus& failure) {
            child_failed(level, i, subs[i], failure.status());
        }
    }
    return true;
}

bool RstReadTIFFHeaderBase::big_tiff(const RstTIFFImageFileHeaderRecord& file, const char* text) {
    if (file.version != kBigTIFFVersion) return false;
    // Its offsets are 64-bit and its entries 20 bytes: read as a classic file it is noise.
    RstTIFF6Header* h = tiff_header();
    h->status = RST_ERROR_INCONSISTENT;
    rst_report(RST_ERROR_INCONSISTENT, text, h);
    return true;
}

int RstReadTIFFHeaderBase::read_page(InputStorage* storage, uint32_t page, bool with_children, int8_t level) {
    RstTIFF6Header* h = tiff_header();
    const int p0 = storage->tell();
    RstTIFFImageFileHeaderRecord file;
    if (!rst_read_tiff_image_file_header(storage, file)) {
        h->status = RST_ERROR_NOT_FORMAT;
        return storage->tell() - p0;
    }
    if (big_tiff(file, "RstReadTIFFHeaderBase::read_page() - BigTIFF (version 43) is not supported."))
        return storage->tell() - p0;
    uint32_t offset = file.first_ifd_offset;
    std::set<uint32_t> skipped;
    for (uint32_t i = 1; i < page && offset != 0; ++i) {
        // A chain that comes back on itself never reaches the page asked for.
        if (!skipped.insert(offset).second) {
            offset = 0;
            break;
        }
        seek_to(*storage, offset);
        RstTIFFDataInput in(storage, rst_tiff_data_order(file.byte_order));
        RstReadTIFFImageFileDirectory scratch;
        (void)scratch.read(in, true);
        offset = scratch.next_ifd_offset;
    }
    // Landing on a directory already walked past is the chain coming back, not another page.
    if (skipped.count(offset)) offset = 0;
    if (offset == 0) {
        h->status = kStatusNoSuchPage;
    } else {
        Walk walk;
        (void)read(storage, file.byte_order, offset, with_children, level, walk, 0);
    }
    return storage->tell() - p0;
}

int RstReadTIFFHeaderBase::read_pages(InputStorage* storage, int8_t level) {
    const int p0 = storage->tell();
    RstTIFF6Header* first = tiff_header();
    RstTIFFImageFileHeaderRecord file;
    if (!rst_read_tiff_image_file_header(storage, file)) {
        first->status = RST_ERROR_NOT_FORMAT;
        return storage->tell() - p0;
    }
    if (big_tiff(file, "RstReadTIFFHeaderBase::read_pages() - BigTIFF (version 43) is not supported."))
        return storage->tell() - p0;
    if (file.first_ifd_offset == 0) {
        first->status = kStatusNoSuchPage;
        return storage->tell() - p0;
    }
    Walk walk;
    (void)read(storage, file.byte_order, file.first_ifd_offset, true, level, walk, 0);
    RstReadTIFFHeaderBase* current = this;
    while (current->tiff_header()->status > 0 && current->directory().next_ifd_offset != 0) {
        const uint32_t next = current->directory().next_ifd_offset;
        if (walk.visited.count(next)) {
            current->loop_found(level);
            break;
        }
        current->next_page_.reset(create_sibling());
        if (!current->next_page_) {
            first->status = RST_ERROR_MEMORY;
            break;
        }
        RstReadTIFFHeaderBase* page = current->next_page_.get();
        (void)page->read(storage, first->byte_order, next, true, level, walk, 0);
        if (page->tiff_header()->status <= 0) break;
        current = page;
    }
    return storage->tell() - p0;
}
