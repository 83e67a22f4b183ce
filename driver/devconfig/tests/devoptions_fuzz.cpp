// libFuzzer entry of devoptions' reading of what a device sends: a scripted device-probe answers
// every request from the input (result, cells of any type, identifier text, length and octets;
// table rows of any width; broadcast answers with any address) after the model check, and the
// body runs refresh_options, every getter over every tray index, every PSWGetNumberOf* with its
// record getter over every index, the printer and character-set reads and a search. Nothing may
// read out of bounds, and every device-probe object taken must come back exactly once.
#include "devoptions.h"

#include "device_model.h"
#include "devprobe_testing.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The input, read a field at a time; past its end every field is zero.
class Input {
public:
    Input(const uint8_t* d, size_t n) : data(d), size(n) {}
    uint8_t byte() { return at < size ? data[at++] : 0; }
    uint32_t word() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | byte();
        return v;
    }
    std::string bytes(size_t n) {
        std::string s;
        while (n-- && at < size) s += char(data[at++]);
        return s;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

Input* g_input = nullptr;

NSondResult::ECode result() {
    const uint8_t b = g_input->byte();
    return b % 16 == 15 ? NSondResult::ECode(NSondResult::eTimeout + b % 3) : NSondResult::eOk;
}

// A cell for the identifier asked: often below it (as an agent answers), sometimes anything.
devprobe::Cell cell(const std::string& asked) {
    devprobe::Cell c;
    const uint8_t how = g_input->byte();
    c.oid = how & 0x80 ? g_input->bytes(how % 48) : asked + "." + std::to_string(g_input->byte());
    switch (how % 5) {
    case 0: break;
    case 1: c.value = {devprobe::Value::Integer, int32_t(g_input->word()), {}}; break;
    case 2: c.value = {devprobe::Value::Unsigned, g_input->word(), {}}; break;
    case 3: c.value = {devprobe::Value::Octets, 0, g_input->bytes(g_input->byte() % 80)}; break;
    default: c.value = {devprobe::Value::Oid, 0, g_input->bytes(g_input->byte() % 80)}; break;
    }
    return c;
}

devprobe::Script script() {
    devprobe::Script s;
    s.get = [](const devprobe::Request& r, std::vector<devprobe::Cell>& out) {
        // The model check passes, so that the rest of the reader is reached.
        if (r.oids.size() == 1 && r.oids[0].first == "1.3.6.1.2.1.1.2") {
            out.push_back({"1.3.6.1.2.1.1.2.0", {devprobe::Value::Oid, 0, m714e::model::kSupportedModelOid}});
            return NSondResult::eOk;
        }
        const NSondResult::ECode code = result();
        for (int n = g_input->byte() % 4; n > 0; --n) out.push_back(cell(r.oids.at(0).first));
        return code;
    };
    s.table = [](const devprobe::Request& r, const std::string&, std::vector<std::vector<devprobe::Cell>>& rows) {
        const NSondResult::ECode code = result();
        for (int n = g_input->byte() % 8; n > 0; --n) {
            rows.emplace_back();
            const size_t width = g_input->byte() % 16;
            for (size_t c = 0; c < width; ++c) rows.back().push_back(cell(r.oids[c % r.oids.size()].first));
        }
        return code;
    };
    s.broadcast = [](const devprobe::Request& r, std::vector<devprobe::Answer>& out) {
        const NSondResult::ECode code = result();
        for (int n = g_input->byte() % 6; n > 0; --n) {
            devprobe::Answer a{g_input->bytes(g_input->byte() % 40), {}};
            for (int c = g_input->byte() % 3; c > 0; --c) a.cells.push_back(cell(r.oids.at(0).first));
            out.push_back(a);
        }
        return code;
    };
    return s;
}

template <class Record> void records(PswHandle h, LONG (*count)(PswHandle, LONG*), LONG (*get)(PswHandle, LONG, Record*)) {
    LONG n = 0;
    if (count(h, &n) != PSW_OK) return;
    Record r;
    for (LONG i = -1; i <= n; ++i) (void)get(h, i, &r);  // results do not matter: bounds do
}

void readEverything(PswHandle h) {
    (void)PSWRefreshOptions(h);
    static const char* const names[] = {
        "PrinterRomVersion", "SysName", "NetWareSAPUnitName", "InputTrayName", "InputTrayModelName",
        "InputTrayDescription", "InputTrayMediaType", "MemorySizeInKByte", "MemorySizeInMByte", "NumberOfInputTray",
        "InputTrayIndex", "InputTrayType", "InputTrayMaxCapacityInSheets", "InputTrayCurrentLevelInPercent",
        "InputTrayMediaSize", "InputTrayMediaDirection", "InputTrayMediaDimFeedDirChosen",
        "InputTrayMediaDimXFeedDirChosen", "Scanner", "Copier", "FAXUnit", "RamDisk", "DuplexModule", "InTrayMSI"};
    for (const char* name : names) {
        for (SHORT i = -1; i <= 21; ++i) {
            LONG v;
            SHORT b;
            DWORD u;
            char text[256];
            (void)PSWGetOptionValueInteger(h, name, i, &v);
            (void)PSWGetOptionValueBoolean(h, name, i, &b);
            (void)PSWGetOptionValueUInteger(h, name, i, &u);
            (void)PSWGetOptionValueString(h, name, i, text);
        }
    }
    records(h, PSWGetNumberOfStorageInfo, PSWGetStorageInfo);
    records(h, PSWGetNumberOfDeviceInfo, PSWGetDeviceInfo);
    records(h, PSWGetNumberOfInputTrayInfo, PSWGetInputTrayInfo);
    records(h, PSWGetNumberOfOutputTrayInfo, PSWGetOutputTrayInfo);
    records(h, PSWGetNumberOfTonerInfo, PSWGetTonerInfo);
    records(h, PSWGetNumberOfAlertInfo, PSWGetAlertInfo);
    for (LONG selection = 0; selection <= 2; ++selection) {
        LONG n = 0;
        if (PSWGetNumberOfJobInfo(h, selection, &n) != PSW_OK) continue;
        PswJobInfo job;
        for (LONG i = -1; i <= n; ++i) (void)PSWGetJobInfo(h, i, &job);
    }
    BYTE info[8];
    LONG set;
    (void)PSWGetPrinterInfo(h, info);
    (void)PSWGetCharSet(h, 0, &set);
    (void)PSWGetCharSet(h, 1, &set);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    Input input(data, size);
    g_input = &input;
    const devprobe::Counts before = devprobe::counts();
    devprobe::setScript(script());
    PswHandle h = nullptr;
    if (PSWInit(&h) == PSW_OK) {
        if (PSWInitDevice(h, "192.0.2.10", PSW_PROTOCOL_TCPIP, 100, 0) == PSW_OK) readEverything(h);
        LONG found = 0;
        if (PSWFindDeviceSNMP(h, nullptr, PSW_PROTOCOL_TCPIP, 100, 0, &found) == PSW_OK) {
            char address[32], model[64], oid[64];
            BYTE flag;
            for (LONG i = 0; i <= found; ++i) (void)PSWGetDeviceNext(h, address, model, &flag, oid);
        }
        PSWUnInit(h);
    }
    devprobe::setScript({});
    g_input = nullptr;
    const devprobe::Counts after = devprobe::counts();
    if (after.created - before.created != after.released - before.released) __builtin_trap();
    return 0;
}
