// The linearised file: numbering, the front with its hint stream, the pages, the end.
#include "RstWritePDFConvertLinearManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <new>
#include <string>

#include "RstContext.h"
#include "RstPDFObject.h"
#include "RstStatus.h"

namespace {

constexpr const char* kCreate = "RstWritePDFConvertLinearManager::create()";
constexpr const char* kPageStart = "RstWritePDFConvertLinearManager::write_page_object()";
constexpr const char* kFinish = "RstWritePDFConvertLinearManager::finish()";
constexpr const char* kCopy = "RstWritePDFConvertLinearManager::copy_page()";
// Placeholder runs: /H takes two numbers, every other one.
constexpr size_t kPairRun = 33, kValueRun = 32;
// A cross-reference entry's line, without its line feed.
constexpr size_t kEntryBlanks = 19;

int digits(int32_t v) {
    int n = 0;
    for (uint32_t u = v < 0 ? uint32_t(-int64_t(v)) : uint32_t(v); u; u /= 10) ++n;
    return n;
}

std::string be32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
std::string be16(uint32_t v) { return {char(v >> 8), char(v)}; }

std::string bytes_of(const std::vector<unsigned char>& v) { return std::string(v.begin(), v.end()); }

// A storage that keeps no byte, only how many were written: the counting run's.
class CountingStorage final : public OutputStorage {
public:
    bool is_closed() override { return false; }
    int put(int byte) override { return write(&byte, 1) == 1 ? (byte & 0xFF) : -1; }
    int write(const void*, int length) override {
        at_ += length;
        size_ = std::max(size_, at_);
        return length;
    }
    int skip(int count) override { return write(nullptr, count); }
    int tell() override { return at_; }
    int size() override { return size_; }
    bool rewind() override {
        at_ = 0;
        return true;
    }
    bool seek_end() override {
        at_ = size_;
        return true;
    }
    int move(int delta) override {
        const int to = std::clamp(at_ + delta, 0, size_);
        const int made = to - at_;
        at_ = to;
        return made;
    }
    InputStorage* input_storage() override { return nullptr; }

private:
    int at_ = 0, size_ = 0;
};

}  // namespace

int RstWritePDFConvertLinearManager::bits_for(uint32_t x) {
    int n = 0;
    for (; x; x >>= 1) ++n;
    return n;
}

std::vector<unsigned char> RstWritePDFConvertLinearManager::pack(const std::vector<uint32_t>& values, int width) {
    std::vector<unsigned char> out((values.size() * size_t(width) + 7) / 8, 0);
    size_t bit = 0;
    for (uint32_t v : values)
        for (int b = width - 1; b >= 0; --b, ++bit)
            if ((v >> b) & 1) out[bit / 8] |= static_cast<unsigned char>(0x80 >> (bit % 8));
    return out;
}

std::unique_ptr<OutputStorage> RstWritePDFConvertLinearManager::counting_storage() {
    return std::unique_ptr<OutputStorage>(new (std::nothrow) CountingStorage);
}

RstWritePDFConvertLinearManager* RstWritePDFConvertLinearManager::create(OutputStorage* storage,
                                                                         const std::vector<LinearPageRecord>& pages,
                                                                         const std::vector<LinearThumbnailRecord>& thumbnails,
                                                                         uint32_t longest_run_without_thumbnail,
                                                                         const RstPDFInfo& info, const Lengths* lengths) {
    if (!storage || storage->is_closed()) {
        rst_report(RST_ERROR_ARGUMENT, kCreate);
        return nullptr;
    }
    if (pages.empty()) {
        rst_report(RST_ERROR_UNSUITABLE, kCreate);
        return nullptr;
    }
    RstWritePDFConvertLinearManager* m = nullptr;
    try {
        m = new RstWritePDFConvertLinearManager(storage, info, pages, thumbnails, longest_run_without_thumbnail, lengths);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, kCreate);
        return nullptr;
    }
    return initialized_or_deleted(m) ? m : nullptr;
}

RstWritePDFConvertLinearManager::RstWritePDFConvertLinearManager(OutputStorage* storage, const RstPDFInfo& info,
                                                                 const std::vector<LinearPageRecord>& pages,
                                                                 const std::vector<LinearThumbnailRecord>& thumbnails,
                                                                 uint32_t longest_run, const Lengths* lengths)
    : RstWritePDFManager(storage, info),
      pages_(pages),
      thumbnails_(thumbnails),
      longest_run_(longest_run),
      counting_(lengths == nullptr),
      lengths_(lengths ? *lengths : Lengths()) {
    number_records();
}

void RstWritePDFConvertLinearManager::number_records() {
    S = 0;
    for (LinearPageRecord& p : pages_) {
        p.final = p.recorded;
        p.object_count = uint32_t(p.recorded.count());
        S += int32_t(p.object_count);
    }
    for (LinearThumbnailRecord& t : thumbnails_) {
        t.final = t.recorded;
        S += int32_t(t.recorded.size());
    }
    K = int32_t(pages_[0].object_count);
    info_final = S - K + 1;
    pages_final = S - K + 2;
    linearized_final = S - K + 3;
    catalog_final = S - K + 4;
    hint_final = S + 5;
    hint_length_final = S + 6;
    // Final numbers in recorded order: page 1 behind the catalog, the others and the thumbnails
    // from 1 upwards.
    page_base_.assign(pages_.size(), 0);
    page_base_[0] = S - K + 5;
    int32_t next = 1;
    for (size_t i = 1; i < pages_.size(); ++i) {
        page_base_[i] = next;
        next += int32_t(pages_[i].object_count);
    }
    std::map<int32_t, int32_t> thumbnail_numbers;
    for (LinearThumbnailRecord& t : thumbnails_)
        for (size_t k = 0; k < t.final.size(); ++k) {
            thumbnail_numbers[t.recorded[k].number] = next;
            t.final[k].number = next++;
        }
    const int32_t recorded_pages = 3;
    auto correct = [](LinearObjectEntry& e, const LinearObjectEntry& was) {
        int64_t length = int64_t(was.length) + digits(e.number) - digits(was.number);
        for (size_t r = 0; r < e.references.size(); ++r) length += digits(e.references[r]) - digits(was.references[r]);
        e.length = uint32_t(std::max<int64_t>(length, 0));
    };
    final_of_ = thumbnail_numbers;
    final_of_[recorded_pages] = pages_final;
    for (size_t i = 0; i < pages_.size(); ++i) {
        LinearPageRecord& p = pages_[i];
        std::map<int32_t, int32_t> own;
        int32_t n = page_base_[i];
        std::vector<LinearObjectEntry*> entries;
        for (auto* list : {&p.final.page_objects, &p.final.images, &p.final.masked_images, &p.final.masked_colors})
            for (LinearObjectEntry& e : *list) {
                own[e.number] = n;
                final_of_[e.number] = n;
                e.number = n++;
                entries.push_back(&e);
            }
        const std::vector<const LinearObjectEntry*> was = p.recorded.in_order();
        p.byte_total = 0;
        for (size_t k = 0; k < entries.size(); ++k) {
            for (int32_t& r : entries[k]->references) {
                if (r == recorded_pages) r = pages_final;
                else if (own.count(r)) r = own[r];
                else if (thumbnail_numbers.count(r)) r = thumbnail_numbers[r];
            }
            correct(*entries[k], *was[k]);
            p.byte_total += entries[k]->length;
        }
    }
    for (LinearThumbnailRecord& t : thumbnails_) {
        t.byte_total = 0;
        for (size_t k = 0; k < t.final.size(); ++k) {
            for (int32_t& r : t.final[k].references)
                if (thumbnail_numbers.count(r)) r = thumbnail_numbers[r];
            correct(t.final[k], t.recorded[k]);
            t.byte_total += t.final[k].length;
        }
    }
    // The lengths as written, where a counting run measured them, stand for the estimates.
    if (counting_) return;
    for (size_t i = 0; i < pages_.size(); ++i) {
        pages_[i].byte_total = 0;
        for (uint32_t k = 0; k < pages_[i].object_count; ++k) pages_[i].byte_total += lengths_[page_base_[i] + int32_t(k)];
    }
    for (LinearThumbnailRecord& t : thumbnails_) {
        t.byte_total = 0;
        for (const LinearObjectEntry& e : t.final) t.byte_total += lengths_[e.number];
    }
}

uint32_t RstWritePDFConvertLinearManager::here() { return uint32_t(std::max(storage->tell(), 0)); }

bool RstWritePDFConvertLinearManager::write(const std::string& text) {
    const int n = int(text.size());
    if (storage->write(text.data(), n) != n) {
        rst_report(RST_ERROR_IO, "RstWritePDFManager::write_storage()", this);
        failed_ = true;
        return false;
    }
    return true;
}

void RstWritePDFConvertLinearManager::fill(uint32_t at, const std::string& text) {
    const int now = storage->tell();
    (void)storage->seek(int(at));
    write(text);
    (void)storage->seek(now);
}

void RstWritePDFConvertLinearManager::begin_own_object(int32_t number) {
    register_object(number, here(), 0);
    write(std::to_string(number) + " 0 obj\n");
}

void RstWritePDFConvertLinearManager::register_object(int32_t number, uint32_t position, int32_t generation) {
    if (number == 0) {
        RstWritePDFManager::register_object(number, position, generation);
        return;
    }
    if (into_first_) {
        first_.entries.push_back({generation, 'n', position, number});
    } else {
        if (end_of_first_page_ == 0) end_of_first_page_ = position;
        RstWritePDFManager::register_object(number, position, generation);
    }
    order_.push_back({number, position});
}

std::string RstWritePDFConvertLinearManager::hint_tables(uint32_t hint_offset, uint32_t linearized_offset,
                                                         uint32_t* at) {
    // Page offset table. qpdf counts page 1's own objects, as it does every other page's.
    std::vector<uint32_t> counts, totals;
    for (const LinearPageRecord& p : pages_) {
        counts.push_back(p.object_count);
        totals.push_back(p.byte_total);
    }
    const uint32_t least_count = *std::min_element(counts.begin(), counts.end());
    const uint32_t most_count = *std::max_element(counts.begin(), counts.end());
    const uint32_t least_total = *std::min_element(totals.begin(), totals.end());
    const uint32_t most_total = *std::max_element(totals.begin(), totals.end());
    const int count_bits = bits_for(most_count - least_count), total_bits = bits_for(most_total - least_total);
    std::string t = be32(least_count) + be32(hint_offset) + be16(uint32_t(count_bits)) + be32(least_total) +
                    be16(uint32_t(total_bits)) + be32(0) + be16(0) + be32(0) + be16(uint32_t(total_bits)) + be16(0) + be16(0) +
                    be16(0) + be16(8);
    std::vector<uint32_t> dc, dt;
    for (size_t i = 0; i < pages_.size(); ++i) dc.push_back(counts[i] - least_count), dt.push_back(totals[i] - least_total);
    t += bytes_of(pack(dc, count_bits)) + bytes_of(pack(dt, total_bits)) + bytes_of(pack(dt, total_bits));
    // Shared object table: page 1's objects, one group each.
    at[0] = uint32_t(t.size());
    std::vector<uint32_t> first;
    for (uint32_t k = 0; k < pages_[0].object_count; ++k)
        first.push_back(counting_ ? pages_[0].final.in_order()[k]->length : lengths_[page_base_[0] + int32_t(k)]);
    const uint32_t least = first.empty() ? 0 : *std::min_element(first.begin(), first.end());
    const uint32_t most = first.empty() ? 0 : *std::max_element(first.begin(), first.end());
    const int length_bits = bits_for(most - least);
    t += be32(0) + be32(linearized_offset) + be32(uint32_t(K)) + be32(uint32_t(K)) + be16(0) + be32(least) +
         be16(uint32_t(length_bits));
    std::vector<uint32_t> dl;
    for (uint32_t v : first) dl.push_back(v - least);
    t += bytes_of(pack(dl, length_bits)) + bytes_of(pack(std::vector<uint32_t>(first.size(), 0), 1));
    if (thumbnails_.empty()) return t;
    // Thumbnail table.
    at[1] = uint32_t(t.size());
    std::vector<uint32_t> runs, tcounts, ttotals;
    uint32_t run = 0;
    for (const LinearPageRecord& p : pages_) {
        if (!p.recorded.has_thumbnail) {
            ++run;
            continue;
        }
        runs.push_back(run);
        run = 0;
    }
    for (const LinearThumbnailRecord& r : thumbnails_) {
        tcounts.push_back(uint32_t(r.final.size()));
        ttotals.push_back(r.byte_total);
    }
    const uint32_t lt = *std::min_element(ttotals.begin(), ttotals.end()), mt = *std::max_element(ttotals.begin(), ttotals.end());
    const uint32_t lc = *std::min_element(tcounts.begin(), tcounts.end()), mc = *std::max_element(tcounts.begin(), tcounts.end());
    const int run_bits = bits_for(longest_run_), tt_bits = bits_for(mt - lt), tc_bits = bits_for(mc - lc);
    t += be32(uint32_t(thumbnails_.front().final.front().number));
    at[2] = uint32_t(t.size());
    t += be32(0) + be32(uint32_t(thumbnails_.size())) + be16(uint32_t(run_bits)) + be32(lt) + be16(uint32_t(tt_bits)) + be32(lc) +
         be16(uint32_t(tc_bits)) + be32(uint32_t(thumbnails_.back().final.back().number + 1));
    at[3] = uint32_t(t.size());
    t += be32(0) + be32(0) + be32(0);
    std::vector<uint32_t> dtc, dtt;
    for (size_t i = 0; i < thumbnails_.size(); ++i) dtc.push_back(tcounts[i] - lc), dtt.push_back(ttotals[i] - lt);
    t += bytes_of(pack(runs, run_bits)) + bytes_of(pack(dtc, tc_bits)) + bytes_of(pack(dtt, tt_bits));
    return t;
}

RstWritePDFConvertLinearManager::~RstWritePDFConvertLinearManager() { state = kFinished; }

bool RstWritePDFConvertLinearManager::initialize() {
    register_object(0, 0, 65535);
    xref.entries.back().type = 'f';
    if (counting_) return true;
    char head[32];
    std::snprintf(head, sizeof head, "%%PDF-%d.%d \n", info.version / 100, (info.version % 100) / 10);
    write(head);
    write("%\xFF\xFE\xFD\xFC\n");
    const uint32_t linearized_offset = here();
    begin_own_object(linearized_final);
    write("<<\n/Linearized 1\n/O " + std::to_string(page_base_[0]) + "\n/H [ ");
    at_h_ = here();
    write(std::string(kPairRun, ' ') + "]\n/L ");
    at_l_ = here();
    write(std::string(kValueRun, ' ') + "\n/E ");
    at_e_ = here();
    write(std::string(kValueRun, ' ') + "\n/N " + std::to_string(pages_.size()) + "\n/T ");
    at_t_ = here();
    write(std::string(kValueRun, ' ') + "\n>>\nendobj\n");
    first_xref_ = here();
    write("xref\n" + std::to_string(linearized_final) + " " + std::to_string(K + 4) + "\n");
    first_entries_ = here();
    for (int32_t i = 0; i < K + 4; ++i) write(std::string(kEntryBlanks, ' ') + "\n");
    write("trailer\n<<\n/Size " + std::to_string(S + 7) + " /Root " + std::to_string(catalog_final) + " 0 R /Info " +
          std::to_string(info_final) + " 0 R /Prev ");
    at_prev_ = here();
    write(std::string(kValueRun, ' ') + ">>\nstartxref\n0\n%%EOF\n");
    begin_own_object(catalog_final);
    write("<<\n/Type /Catalog\n/Pages " + std::to_string(pages_final) + " 0 R\n/ViewerPreferences\n<<\n");
    if (info.fit_window) write("/FitWindow true\n");
    write(">>\n");
    if (!thumbnails_.empty()) write("/PageMode /UseThumbs\n");
    write(">>\nendobj\n");
    hint_offset_ = here();
    // Where the shared table, the thumbnail table and its items 2 and 10 stand in the stream.
    uint32_t at[4] = {0, 0, 0, 0};
    const std::string tables = hint_tables(hint_offset_, linearized_offset, at);
    begin_own_object(hint_final);
    std::string dict = "<</S " + std::to_string(at[0]) + " ";
    if (!thumbnails_.empty()) dict += "/T " + std::to_string(at[1]) + " ";
    dict += "/Length " + std::to_string(hint_length_final) + " 0 R>>\nstream\n";
    write(dict);
    const uint32_t stream_at = here();
    write(tables);
    write("\nendstream\nendobj\n");
    if (!thumbnails_.empty()) {
        thumbnail_item2_ = stream_at + at[2];
        thumbnail_item10_ = stream_at + at[3];
    }
    begin_own_object(hint_length_final);
    write(std::to_string(tables.size()) + "\nendobj\n");
    hint_joint_ = here() - hint_offset_;
    fill(at_h_, std::to_string(hint_offset_) + " " + std::to_string(hint_joint_));
    return !failed_;
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
// A byte that ends a PDF token: white space or a delimiter.
bool ends_token(char c) { return std::strchr(" \t\r\n\f/<>[]()%", c) != nullptr || c == 0; }

}  // namespace

bool RstWritePDFConvertLinearManager::renumbered(const std::string& text, std::string& out, int32_t& missing) const {
    out.clear();
    out.reserve(text.size() + 16);
    size_t i = 0;
    while (i < text.size()) {
        // "n g R" standing as three tokens of their own.
        if (is_digit(text[i]) && (i == 0 || ends_token(text[i - 1]))) {
            size_t a = i;
            while (a < text.size() && is_digit(text[a])) ++a;
            size_t g = a;
            if (g < text.size() && text[g] == ' ') {
                size_t ge = ++g;
                while (ge < text.size() && is_digit(text[ge])) ++ge;
                if (ge > g && ge + 1 < text.size() && text[ge] == ' ' && text[ge + 1] == 'R' &&
                    (ge + 2 == text.size() || ends_token(text[ge + 2]))) {
                    const int32_t number = std::atoi(text.substr(i, a - i).c_str());
                    const auto found = final_of_.find(number);
                    if (found == final_of_.end()) {
                        missing = number;
                        return false;
                    }
                    out += std::to_string(found->second);
                    out.append(text, a, ge + 2 - a);
                    i = ge + 2;
                    continue;
                }
            }
            out.append(text, i, a - i);
            i = a;
            continue;
        }
        out += text[i++];
    }
    return true;
}

bool RstWritePDFConvertLinearManager::copy_object(InputStorage& in, const LinearObjectEntry& was, int32_t number,
                                                  const std::string& what) {
    const auto refuse = [&](const std::string& why) {
        rst_report(RST_ERROR_INCONSISTENT, (std::string(kCopy) + " - " + what + ": " + why).c_str(), this);
        failed_ = true;
        return false;
    };
    const std::string opening = std::to_string(was.number) + " 0 obj\n";
    if (was.length < opening.size() || in.seek(int(was.offset)) != int(was.offset))
        return refuse("object " + std::to_string(was.number) + " is not at " + std::to_string(was.offset) +
                      " in the first pass's file");
    // The object's text: up to its "stream" line, or the whole of an object without data.
    std::string head;
    size_t text_end = std::string::npos;
    char piece[1024];
    while (head.size() < was.length && text_end == std::string::npos) {
        const int n = in.read(piece, int(std::min<size_t>(sizeof piece, was.length - head.size())));
        if (n <= 0)
            return refuse("the first pass's file ends inside object " + std::to_string(was.number) + ", at " +
                          std::to_string(was.offset + head.size()));
        const size_t from = head.size() > 7 ? head.size() - 7 : 0;
        head.append(piece, size_t(n));
        const size_t at = head.find("\nstream\n", from);
        if (at != std::string::npos) text_end = at + 8;
    }
    if (head.compare(0, opening.size(), opening) != 0)
        return refuse("object " + std::to_string(was.number) + " is not at " + std::to_string(was.offset) +
                      " in the first pass's file");
    if (text_end == std::string::npos) text_end = head.size();
    std::string text;
    int32_t missing = 0;
    if (!renumbered(head.substr(opening.size(), text_end - opening.size()), text, missing))
        return refuse("object " + std::to_string(was.number) + " refers to object " + std::to_string(missing) +
                      ", which the first pass did not record");
    register_object(number, here(), 0);
    if (!write(std::to_string(number) + " 0 obj\n" + text) || !write(head.substr(text_end))) return false;
    // The data, byte for byte; a counting run only counts it.
    for (uint32_t left = was.length - uint32_t(head.size()); left > 0;) {
        const int want = int(std::min<uint32_t>(sizeof piece, left));
        if (counting_) {
            (void)storage->skip(want);
            left -= uint32_t(want);
            continue;
        }
        const int n = in.read(piece, want);
        if (n <= 0)
            return refuse("the first pass's file ends inside object " + std::to_string(was.number) + ", at " +
                          std::to_string(was.offset + was.length - left));
        if (storage->write(piece, n) != n) {
            rst_report(RST_ERROR_IO, "RstWritePDFManager::write_storage()", this);
            failed_ = true;
            return false;
        }
        left -= uint32_t(n);
    }
    return true;
}

bool RstWritePDFConvertLinearManager::copy_page(size_t index, InputStorage& first_pass) {
    if (index >= pages_.size() || int(index) != page_index_ + 1) {
        rst_report(RST_ERROR_ARGUMENT, kPageStart, this);
        failed_ = true;
        return false;
    }
    page_index_ = int(index);
    into_first_ = index == 0;
    const LinearPageRecord& p = pages_[index];
    const std::string what = "page " + std::to_string(index + 1) + " (" + (p.coding.empty() ? "a page" : p.coding) + ")";
    const std::vector<const LinearObjectEntry*> was = p.recorded.in_order();
    const std::vector<const LinearObjectEntry*> now = p.final.in_order();
    if (now.empty()) {
        rst_report(RST_ERROR_INCONSISTENT, (std::string(kCopy) + " - " + what + ": no object was recorded").c_str(), this);
        failed_ = true;
        return false;
    }
    kids.entries.push_back({now[0]->number, 0});
    state = kPageStarted;
    for (size_t k = 0; k < was.size(); ++k)
        if (!copy_object(first_pass, *was[k], now[k]->number, what)) return false;
    state = kPageComplete;
    return true;
}

bool RstWritePDFConvertLinearManager::copy_thumbnail(size_t index, InputStorage& first_pass) {
    if (index >= thumbnails_.size() || index != thumbnail_index_) {
        rst_report(RST_ERROR_ARGUMENT, kFinish, this);
        failed_ = true;
        return false;
    }
    into_first_ = false;
    const LinearThumbnailRecord& t = thumbnails_[thumbnail_index_++];
    if (thumbnail_index_ == 1 && !counting_) fill(thumbnail_item2_, be32(here() - hint_joint_));
    const std::string what = "the thumbnail " + std::to_string(index + 1);
    for (size_t k = 0; k < t.recorded.size(); ++k)
        if (!copy_object(first_pass, t.recorded[k], t.final[k].number, what)) return false;
    return true;
}

int RstWritePDFConvertLinearManager::finish() {
    if (state == kFinished) return failed_ ? RST_ERROR_UNSUITABLE : 1;
    const bool whole = state == kPageComplete && !failed_ && page_index_ + 1 == int(pages_.size()) &&
                       thumbnail_index_ == thumbnails_.size();
    state = kFinished;
    if (!whole) {
        failed_ = true;
        rst_report(RST_ERROR_UNSUITABLE, kFinish, this);
        return RST_ERROR_UNSUITABLE;
    }
    const uint32_t end = here();
    for (size_t i = 0; i < order_.size(); ++i)
        measured_[order_[i].first] = (i + 1 < order_.size() ? order_[i + 1].second : end) - order_[i].second;
    if (counting_) {
        // Every page wrote the objects its record has, numbered from its base.
        for (size_t i = 0; i < pages_.size(); ++i)
            for (uint32_t k = 0; k < pages_[i].object_count; ++k)
                if (!measured_.count(page_base_[i] + int32_t(k))) failed_ = true;
        if (measured_.size() != size_t(S)) failed_ = true;
        if (failed_) rst_report(RST_ERROR_UNSUITABLE, kFinish, this);
        return failed_ ? RST_ERROR_UNSUITABLE : 1;
    }
    into_first_ = false;
    if (!thumbnails_.empty()) fill(thumbnail_item10_, be32(here() - hint_joint_));
    begin_own_object(info_final);
    write("<<\n");
    info.write_entries(*storage);
    write(">>\nendobj\n");
    begin_own_object(pages_final);
    write("<<\n/Type /Pages\n/Kids [");
    kids.output(*storage);
    write("]\n/Count " + std::to_string(kids.entries.size()) + "\n>>\nendobj\n");
    const uint32_t main = here();
    fill(at_prev_, std::to_string(main));
    write("xref\n0 " + std::to_string(xref.entries.size()));
    fill(at_t_, std::to_string(here()));
    write("\n");
    if (!xref.output(*storage)) failed_ = true;
    write("trailer\n<<\n/Size " + std::to_string(xref.entries.size()) + "\n>>\nstartxref\n" + std::to_string(first_xref_) +
          "\n%%EOF\n");
    const uint32_t length = here();
    {
        const int now = storage->tell();
        (void)storage->seek(int(first_entries_));
        if (!first_.output(*storage)) failed_ = true;
        (void)storage->seek(now);
    }
    fill(at_e_, std::to_string(end_of_first_page_));
    fill(at_l_, std::to_string(length));
    return failed_ ? RST_ERROR_IO : 1;
}
