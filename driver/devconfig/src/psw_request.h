// The one SNMP request pattern of devoptions: create a get-data object, give it the community
// when one is set, initialise it, add the identifiers, then read one value or walk a table; every
// device-probe object is held by an owner that releases it exactly once, and a failing call is
// logged as sond_log_write("PSW", 1, <step>, code) before its code is returned.
#pragma once

#include "psw_option.h"

#include <functional>
#include <string>
#include <vector>

namespace psw {

// Holds one device-probe object and releases it once, on every path.
template <class T> class SondOwner {
public:
    SondOwner() = default;
    explicit SondOwner(T* p) : p_(p) {}
    SondOwner(SondOwner&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    SondOwner& operator=(SondOwner&& o) noexcept {
        if (this != &o) reset(o.p_), o.p_ = nullptr;
        return *this;
    }
    SondOwner(const SondOwner&) = delete;
    SondOwner& operator=(const SondOwner&) = delete;
    ~SondOwner() { reset(); }
    void reset(T* p = nullptr) {
        if (p_) p_->release();
        p_ = p;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T** out() {
        reset();
        return &p_;
    }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

// Writes the log line of a failing step and hands its code back.
NSondResult::ECode failed(const char* step, NSondResult::ECode code);

// Copies at most size-1 bytes of the text and ends it.
void copyText(char* out, size_t size, const char* text, size_t length);
void copyText(char* out, size_t size, const char* text);

// The cells of one row, in the order the columns were added.
class TableRow {
public:
    size_t size() const { return cells.size(); }
    NSondResult::ECode integer(size_t i, LONG& out) const;
    NSondResult::ECode unsignedValue(size_t i, DWORD& out) const;
    // The value's bytes (text, octets or a dotted identifier).
    NSondResult::ECode bytes(size_t i, std::string& out) const;
    NSondResult::ECode text(size_t i, char* out, size_t size) const;
    // The row index of cell i: the digits after `column` and a dot, or false when the cell's
    // identifier does not continue the column's so.
    bool rowIndex(size_t i, const std::string& column, std::string& index) const;

    std::vector<SondOwner<ISondCell>> cells;
};

class Request {
public:
    explicit Request(const PswConnection& c) : connection(c) {}

    // Reads one value of the identifier; scalar adds the instance ".0".
    [[nodiscard]] NSondResult::ECode readText(const std::string& oid, bool scalar, char* out, size_t size);
    [[nodiscard]] NSondResult::ECode readInteger(const std::string& oid, bool scalar, LONG& out);
    // Fetches the columns keyed by the first and calls onRow for each row; a non-zero answer of
    // onRow ends the walk with it.
    [[nodiscard]] NSondResult::ECode readTable(const std::vector<std::string>& columns,
                                               const std::function<NSondResult::ECode(const TableRow&)>& onRow);

private:
    [[nodiscard]] NSondResult::ECode open(const std::vector<std::string>& oids, bool scalar,
                                          SondOwner<ISondGetData>& out);

    const PswConnection& connection;
};

// A maker object's identifier: MakerMibRoot followed by the remaining arcs (".8.51…").
std::string makerOid(const char* rest);
// The identifier of a table's column n.
std::string column(const std::string& table, int n);

}  // namespace psw
