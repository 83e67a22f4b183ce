// The request pattern shared by the option reader and the information reader.
#include "psw_request.h"

#include "device_model.h"

#include <cstring>

namespace psw {

NSondResult::ECode failed(const char* step, NSondResult::ECode code) {
    sond_log_write("PSW", NSondLogging::eError, step, int32_t(code));
    return code;
}

void copyText(char* out, size_t size, const char* text, size_t length) {
    if (!out || size == 0) return;
    const size_t n = text ? (length < size - 1 ? length : size - 1) : 0;
    if (n) std::memcpy(out, text, n);
    out[n] = 0;
    // A value with a zero inside ends there, as a C text does.
}

void copyText(char* out, size_t size, const char* text) { copyText(out, size, text, text ? std::strlen(text) : 0); }

NSondResult::ECode TableRow::integer(size_t i, LONG& out) const {
    if (i >= cells.size()) return NSondResult::eNoSuchObject;
    int32_t v = 0;
    const NSondResult::ECode code = cells[i]->get_int(&v);
    if (code == NSondResult::eOk) out = v;
    return code;
}

NSondResult::ECode TableRow::unsignedValue(size_t i, DWORD& out) const {
    if (i >= cells.size()) return NSondResult::eNoSuchObject;
    uint32_t v = 0;
    const NSondResult::ECode code = cells[i]->get_uint(&v);
    if (code == NSondResult::eOk) out = v;
    return code;
}

NSondResult::ECode TableRow::bytes(size_t i, std::string& out) const {
    if (i >= cells.size()) return NSondResult::eNoSuchObject;
    SondOwner<ISondString> s;
    const NSondResult::ECode code = cells[i]->get_string(s.out());
    if (code != NSondResult::eOk) return code;
    if (!s) return NSondResult::eNoSuchObject;
    out.assign(s->text() ? s->text() : "", s->text() ? s->length() : 0);
    return NSondResult::eOk;
}

NSondResult::ECode TableRow::text(size_t i, char* out, size_t size) const {
    std::string b;
    const NSondResult::ECode code = bytes(i, b);
    if (code == NSondResult::eOk) copyText(out, size, b.c_str());
    return code;
}

bool TableRow::rowIndex(size_t i, const std::string& column, std::string& index) const {
    if (i >= cells.size()) return false;
    SondOwner<ISondString> s;
    if (cells[i]->get_oid(s.out()) != NSondResult::eOk || !s || !s->text()) return false;
    std::string oid(s->text(), s->length());
    if (!oid.empty() && oid[0] == '.') oid.erase(0, 1);
    if (oid.size() <= column.size() + 1 || oid.compare(0, column.size(), column) != 0 || oid[column.size()] != '.')
        return false;
    index = oid.substr(column.size() + 1);
    // At most nine digits: the index goes on into identifiers read as %ld.
    if (index.size() > 9) return false;
    for (char c : index)
        if (c < '0' || c > '9') return false;
    return true;
}

NSondResult::ECode Request::open(const std::vector<std::string>& oids, bool scalar, SondOwner<ISondGetData>& out) {
    NSondResult::ECode code = NSondResult::eOk;
    out.reset(sond_create_get_data(&code));
    if (code != NSondResult::eOk || !out) return failed("sond_create_get_data()", code ? code : NSondResult::eNoMemory);
    if (connection.communitySet && (code = out->set_community(connection.community)) != NSondResult::eOk)
        return failed("pGetData->init()", code);
    code = out->init(connection.address, ISondNetworkAddress::EProtocol(connection.protocol), connection.port,
                     connection.timeout, connection.retries, connection.third);
    if (code != NSondResult::eOk) return failed("pGetData->init()", code);
    for (const auto& oid : oids)
        if ((code = out->add_oid_string(oid.c_str(), scalar)) != NSondResult::eOk)
            return failed("pGetData->add_oid_string()", code);
    return NSondResult::eOk;
}

NSondResult::ECode Request::readText(const std::string& oid, bool scalar, char* out, size_t size) {
    SondOwner<ISondGetData> g;
    if (const NSondResult::ECode code = open({oid}, scalar, g)) return code;
    char buffer[256] = {};
    const NSondResult::ECode code = g->get_string(buffer, sizeof buffer);
    if (code != NSondResult::eOk) return failed("pGetData->get_data()", code);
    buffer[sizeof buffer - 1] = 0;
    copyText(out, size, buffer);
    return NSondResult::eOk;
}

NSondResult::ECode Request::readInteger(const std::string& oid, bool scalar, LONG& out) {
    SondOwner<ISondGetData> g;
    if (const NSondResult::ECode code = open({oid}, scalar, g)) return code;
    int32_t v = 0;
    const NSondResult::ECode code = g->get_int(&v);
    if (code != NSondResult::eOk) return failed("pGetData->get_data()", code);
    out = v;
    return NSondResult::eOk;
}

NSondResult::ECode Request::readTable(const std::vector<std::string>& columns,
                                      const std::function<NSondResult::ECode(const TableRow&)>& onRow) {
    SondOwner<ISondGetData> g;
    if (const NSondResult::ECode code = open(columns, false, g)) return code;
    NSondResult::ECode code = NSondResult::eOk;
    SondOwner<ISondResultTable> table(sond_create_result_table(&code));
    if (code != NSondResult::eOk || !table) return failed("pGetData->get_data()", code ? code : NSondResult::eNoMemory);
    if ((code = g->get_data(table.get(), columns.front().c_str())) != NSondResult::eOk)
        return failed("pGetData->get_data()", code);
    SondPosition pos = 0;
    if ((code = table->start_walk(&pos)) != NSondResult::eOk) return failed("pGetData->get_data()", code);
    for (ISondRow* row; (row = table->get_row(pos)); table->advance(&pos)) {
        TableRow cells;
        for (size_t c = 0; c < columns.size(); ++c) {
            SondOwner<ISondCell> cell;
            if (row->next_cell(cell.out()) != NSondResult::eOk || !cell) break;
            cells.cells.push_back(std::move(cell));
        }
        if ((code = onRow(cells)) != NSondResult::eOk) break;
    }
    table->end_walk(pos);
    return code == NSondResult::eOk ? code : failed("pGetData->get_data()", code);
}

std::string makerOid(const char* rest) { return std::string(m714e::model::kMakerMibRoot) + rest; }

std::string column(const std::string& table, int n) { return table + "." + std::to_string(n); }

}  // namespace psw
