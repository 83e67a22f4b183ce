// The parallel-port search over arbitrary device identifiers: the printer on LPT1 answers the
// input's bytes (nulls and any code page bytes included) and the search always ends with at
// most one record whose texts are terminated within their fields, whose name holds its model
// where the two fit, and whose maker and model were read from the identifier's first 255
// characters; no port's DOS name is left.
#include <cstdint>
#include <string>
#include <vector>

#include "SearchLocalPrinters.h"
#include "win/plat_parallel.h"

namespace {

void check(bool holds) {
    if (!holds) __builtin_trap();
}

bool terminated(const WCHAR (&field)[CommunicationsLibrary::kTextUnits]) {
    for (WCHAR c : field)
        if (c == 0) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::parallel::reset();
    plat::parallel::Device device;
    device.deviceId.assign(reinterpret_cast<const char*>(data), size);
    plat::parallel::connect(1, device);
    CSearchLocalPrinters search;
    CPrinterList found;
    const int count = search.QueryParallel(&found);
    check(count == int(found.GetSize()) && count <= 1);
    for (size_t r = 0; r < found.GetSize(); ++r) {
        const Printer& p = *found.GetItem(r);
        check(terminated(p.Name) && terminated(p.Model) && terminated(p.Manufacturer));
        // The name is the maker and the model, cut to its field like every text: only a name
        // that fits holds the whole model.
        const size_t whole = std::char_traits<WCHAR>::length(p.Manufacturer) + 1 +
                             std::char_traits<WCHAR>::length(p.Model);
        if (whole < CommunicationsLibrary::kTextUnits) {
            check(std::basic_string<WCHAR>(p.Name).find(p.Model) != std::basic_string<WCHAR>::npos);
        }
    }
    WCHAR targets[64];
    check(QueryDosDeviceW(WTEXT("$LPT1"), targets, 64) == 0);
    // The parser alone, over the input as UTF-16 units.
    std::basic_string<WCHAR> units(size / 2, WCHAR(0));
    for (size_t i = 0; i < units.size(); ++i) units[i] = WCHAR(data[2 * i] | data[2 * i + 1] << 8);
    Printer record;
    if (CParallel::ParseDeviceId(units.c_str(), record)) {
        check(terminated(record.Name) && terminated(record.Model) && terminated(record.Manufacturer));
        const std::basic_string<WCHAR> reach = units.substr(0, 255);
        check(reach.find(record.Model) != std::basic_string<WCHAR>::npos);
    }
    return 0;
}
