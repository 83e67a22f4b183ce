// The simulated device's answers. It parses requests on its own, sharing only the wire
// constants with bookport, so that a fault on either side shows.
#include "device_engine.h"

#include "pab_wire.h"
#include "state_file.h"
#include "sti_command.h"
#include "win/plat.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace m714e::device {
namespace {

WORD get16(const BYTE* p) { return WORD((p[0] << 8) | p[1]); }
void put16(std::vector<BYTE>& v, WORD x) { v.push_back(BYTE(x >> 8)), v.push_back(BYTE(x)); }
void put32(std::vector<BYTE>& v, DWORD x) { put16(v, WORD(x >> 16)), put16(v, WORD(x)); }

std::vector<BYTE> header(BYTE byte0, BYTE command, BYTE status, BYTE flags, DWORD length) {
    std::vector<BYTE> h{byte0, command, status, flags};
    put32(h, length);
    return h;
}

constexpr WORD kMaxMembers[5] = {0, 10, 0, 0, 200};
constexpr size_t kFixedBytes[7] = {kPabEMailBytes, 0, kPabServerBytes, kPabFaxBytes, 0, kPabSubjectBytes, kPabBodyBytes};

// Size of the wire record at p, or 0 when it does not fit in avail or breaks its rules.
size_t recordSize(BYTE type, const BYTE* p, size_t avail) {
    if (type == PabTypeEMailGroup || type == PabTypeFaxGroup) {
        if (avail < kPabGroupFixedBytes) return 0;
        const WORD n = get16(p + (type == PabTypeEMailGroup ? 2 : 36));
        const size_t bytes = kPabGroupFixedBytes + 2 * size_t(n);
        return n <= kMaxMembers[type] && bytes <= avail ? bytes : 0;
    }
    return kFixedBytes[type] <= avail ? kFixedBytes[type] : 0;
}

struct Invalid {};

// A check condition of class 5 (illegal request) with its code: the page commands out of turn.
std::vector<BYTE> refused(BYTE cmd, BYTE code) {
    auto r = header(0, cmd, kStiStatusCheck, 0, 32);
    std::vector<BYTE> sense(32, 0);
    sense[4] = 5, sense[5] = code;
    r.insert(r.end(), sense.begin(), sense.end());
    return r;
}

constexpr BYTE kInvalidField = 0x24, kSequenceError = 0x2C;

// A check condition with its sense class, code and qualifier.
std::vector<BYTE> senseReply(BYTE cmd, BYTE key, BYTE code, BYTE qualifier) {
    auto r = header(0, cmd, kStiStatusCheck, 0, 32);
    std::vector<BYTE> sense(32, 0);
    sense[4] = key, sense[5] = code, sense[6] = qualifier;
    r.insert(r.end(), sense.begin(), sense.end());
    return r;
}

}  // namespace

std::filesystem::path deviceFolder() { return plat::hostRoot() / "device" / "M714e"; }
std::filesystem::path socketPath() { return deviceFolder() / "device.sock"; }
std::filesystem::path controlSocketPath() { return deviceFolder() / "control.sock"; }
std::filesystem::path interruptSocketPath() { return deviceFolder() / "interrupt.sock"; }

Engine::Engine(std::filesystem::path stateDir) : dir(std::move(stateDir)), guard(dir) { load(); }

void Engine::setPasscodes(WORD panel, WORD scanFax) {
    state.panelPasscode = panel;
    state.scanFaxPasscode = scanFax;
    save();
}

void Engine::injectFault(Fault f, int times) {
    for (int i = 0; i < times; ++i) faults.push_back(f);
}

void Engine::injectBookSendFault(Fault f, int nth, int times) {
    sendFaults.push_back({f, bookSendCount + nth, times});
}

bool Engine::hasDataOut(BYTE command) {
    switch (command) {
    case kStiCmdBookRequest: case kStiCmdBookSend: case kStiCmdStartAbort: case kStiCmdParameters:
    case kStiCmdToneTable: case kStiCmdWindow: case kStiCmdReadImage:
        return true;
    default:
        return false;
    }
}

std::vector<BYTE> Engine::feed(const BYTE* data, size_t length) { return feed(pending, data, length); }

std::vector<BYTE> Engine::feed(std::vector<BYTE>& pending, const BYTE* data, size_t length) {
    current = &pending;
    pending.insert(pending.end(), data, data + length);
    std::vector<BYTE> out;
    while (pending.size() >= 8) {
        const size_t need = hasDataOut(pending[1]) ? get16(&pending[4]) * size_t(65536) + get16(&pending[6]) : 0;
        if (pending.size() - 8 < need) break;
        const std::vector<BYTE> dataOut(pending.begin() + 8, pending.begin() + 8 + ptrdiff_t(need));
        BYTE head[8];
        std::copy_n(pending.begin(), 8, head);
        pending.erase(pending.begin(), pending.begin() + 8 + ptrdiff_t(need));
        auto reply = answer(head, dataOut);
        out.insert(out.end(), reply.begin(), reply.end());
    }
    return out;
}

namespace {

bool isPageFault(Fault f) { return f == Fault::Jam || f == Fault::CoverOpen || f == Fault::PanelCancel ||
                                  f == Fault::ShortData || f == Fault::SurplusData; }

// The scanner's letters: another connection's reservation answers them with status 24.
bool isScannerLetter(BYTE cmd) {
    switch (cmd) {
    case kStiCmdReserve: case kStiCmdInquiry: case kStiCmdReady: case kStiCmdConfiguration:
    case kStiCmdOpenSession: case kStiCmdStartAbort: case kStiCmdParameters: case kStiCmdToneTable:
    case kStiCmdWindow: case kStiCmdStartScan: case kStiCmdReadImage:
        return true;
    default:
        return false;
    }
}

// The inquiry's texts: the maker and product, and the firmware, padded with spaces.
constexpr char kInquiryMaker[] = "Corvane M714e Scanner";
constexpr char kInquiryFirmware[] = "1.00";

std::vector<BYTE> inquiryData() {
    std::vector<BYTE> d(kStiInquiryBytes, 0);
    d[0] = 0x06;  // a scanner unit
    std::memset(&d[kStiInquiryMakerAt], ' ', kStiInquiryMakerBytes);
    std::memcpy(&d[kStiInquiryMakerAt], kInquiryMaker, sizeof kInquiryMaker - 1);
    std::memset(&d[kStiInquiryFirmwareAt], ' ', kStiInquiryFirmwareBytes);
    std::memcpy(&d[kStiInquiryFirmwareAt], kInquiryFirmware, sizeof kInquiryFirmware - 1);
    return d;
}

std::vector<BYTE> withData(BYTE cmd, const std::vector<BYTE>& data) {
    auto r = header(0, cmd, 0, 0, DWORD(data.size()));
    r.insert(r.end(), data.begin(), data.end());
    return r;
}

}  // namespace

void Engine::injectSheetFault(Fault f, int sheet) { sheetFaults.emplace_back(f, sheet); }

void Engine::channelClosed(const std::vector<BYTE>& channel) {
    if (reservedBy == &channel) reservedBy = nullptr;
}

std::vector<BYTE> Engine::faultReply(Fault f, BYTE cmd, DWORD len, const std::vector<BYTE>& out) {
    switch (f) {
    case Fault::Jam: return senseReply(cmd, 0x02, 0x53, 0x00);
    case Fault::CoverOpen: return senseReply(cmd, 0x01, 0x80, 0x00);
    case Fault::PanelCancel: return senseReply(cmd, 0x06, 0x00, 0x00);
    case Fault::ShortData:
    case Fault::SurplusData: {
        auto r = scannerCommand(cmd, out);
        if (r.size() <= 8 || r[2] != kStiStatusGood) return r;
        if (f == Fault::ShortData) r.resize(8 + (r.size() - 8) / 2);
        else r.insert(r.end(), 64, 0x5A);
        stiPutBE32(&r[4], DWORD(r.size() - 8));
        return r;
    }
    case Fault::Busy: return header(0, cmd, kStiStatusBusy, 0, len);
    case Fault::BusyWait: return header(0, cmd, kStiStatusBusyWait, 0, 0x00FFFFFF);
    case Fault::Reserved: return header(0, cmd, kStiStatusReserved, 0, 0);
    case Fault::WrongEcho: {
        auto r = header(0, BYTE(cmd ^ 1), 0, 0, 4);
        r.insert(r.end(), 4, 0xAA);
        return r;
    }
    case Fault::NonzeroByte0: return header(1, cmd, 0, 0, 0);
    case Fault::EmptyReply: return header(0, cmd, 0, 0, 0);
    case Fault::ShortSense: {
        auto r = header(0, cmd, kStiStatusCheck, 0, 16);
        r.insert(r.end(), 16, 0);
        return r;
    }
    case Fault::Sense: {
        auto r = header(0, cmd, kStiStatusCheck, 0, 32);
        std::vector<BYTE> sense(32, 0);
        sense[4] = 4, sense[5] = 0x24;
        r.insert(r.end(), sense.begin(), sense.end());
        return r;
    }
    case Fault::SenseNoError: return senseReply(cmd, 0, 0, 0);
    case Fault::BookBusy: return header(0, cmd, kStiStatusBookBusy, 0, 0);
    case Fault::Overlong: {
        BYTE status = 0;
        std::vector<BYTE> data;
        try {
            if (cmd == kStiCmdBookRequest) data = bookCommand(cmd, out, status);
        } catch (const Invalid&) {
        }
        data.resize(data.size() + 1048576 + 3, 0);
        auto r = header(0, cmd, status, 0, DWORD(data.size()));
        r.insert(r.end(), data.begin(), data.end());
        return r;
    }
    }
    return header(0, cmd, 0, 0, 0);
}

std::vector<BYTE> Engine::answer(const BYTE h[8], const std::vector<BYTE>& out) {
    ++commandCount;
    const BYTE cmd = h[1];
    const DWORD len = (DWORD(get16(h + 4)) << 16) | get16(h + 6);
    if (cmd == kStiCmdBookSend) {
        ++bookSendCount;
        for (auto it = sendFaults.begin(); it != sendFaults.end(); ++it) {
            if (bookSendCount < it->from || it->left <= 0) continue;
            const Fault f = it->fault;
            if (--it->left == 0) sendFaults.erase(it);
            return faultReply(f, cmd, len, out);
        }
    }
    if (!faults.empty() && (!isPageFault(faults.front()) || cmd == kStiCmdReadImage)) {
        const Fault f = faults.front();
        faults.pop_front();
        return faultReply(f, cmd, len, out);
    }
    if (cmd == kStiCmdReadImage && face.pageRunning() && face.pageFromFeeder()) {
        for (auto it = sheetFaults.begin(); it != sheetFaults.end(); ++it)
            if (it->second == face.sheetsTaken()) {
                const Fault f = it->first;
                sheetFaults.erase(it);
                return faultReply(f, cmd, len, out);
            }
    }
    if (cmd == kStiCmdBookRequest || cmd == kStiCmdBookSend) {
        BYTE status = 0;
        std::vector<BYTE> data;
        try {
            data = bookCommand(cmd, out, status);
        } catch (const Invalid&) {
            auto r = header(0, cmd, kStiStatusCheck, 0, 32);
            std::vector<BYTE> sense(32, 0);
            sense[4] = 4, sense[5] = 0x26;  // invalid field in the parameter list
            r.insert(r.end(), sense.begin(), sense.end());
            return r;
        }
        // A busy answer repeats the length the host announced, as every busy answer does.
        if (status != 0 || cmd == kStiCmdBookSend) return header(0, cmd, status, 0, status == kStiStatusBusy ? len : 0);
        auto r = header(0, cmd, 0, 0, DWORD(data.size()));
        r.insert(r.end(), data.begin(), data.end());
        return r;
    }
    // While one connection holds the unit, the others' scanner letters find it in use.
    if (reservedBy && reservedBy != current && isScannerLetter(cmd)) return header(0, cmd, kStiStatusReserved, 0, 0);
    switch (cmd) {
    case kStiCmdReserve: reservedBy = current; return header(0, cmd, 0, 0, 0);
    case kStiCmdRelease: reservedBy = nullptr; return header(0, cmd, 0, 0, 0);
    case kStiCmdInquiry: return withData(cmd, inquiryData());
    case kStiCmdConfiguration: {
        std::vector<BYTE> d(kStiConfigurationBytes, 0);
        d[kStiConfigurationFeederByte] = kStiConfigurationFeederBit;  // the M714e carries its feeder
        return withData(cmd, d);
    }
    case kStiCmdReady:
        // The unit is ready whatever the feeder holds (the flatbed needs none of it); flag 0x40
        // says that originals are in the feeder.
        return header(0, cmd, 0, face.feederSheets() > 0 ? 0x40 : 0, 0);
    case kStiCmdParameters:
        if (out.size() >= 3 && out[0] == 0x20 && out[1] == 0x2E) face.chooseFeeder((out[2] & 0x40) != 0);
        return header(0, cmd, 0, 0, 0);
    case kStiCmdToneTable:
        return face.setToneTable(out) ? header(0, cmd, 0, 0, 0) : refused(cmd, kInvalidField);
    case kStiCmdWindow:
    case kStiCmdStartScan:
    case kStiCmdReadImage:
    case kStiCmdStartAbort: return scannerCommand(cmd, out);
    default: return header(0, cmd, 0, 0, 0);
    }
}

std::vector<BYTE> Engine::scannerCommand(BYTE cmd, const std::vector<BYTE>& out) {
    switch (cmd) {
    case kStiCmdWindow: return face.setWindow(out) ? header(0, cmd, 0, 0, 0) : refused(cmd, kInvalidField);
    case kStiCmdStartScan:
        if (face.startPage()) return header(0, cmd, 0, 0, 0);
        return face.feederIsChosen() ? senseReply(cmd, 0x02, 0x3A, 0x00) : refused(cmd, kSequenceError);
    case kStiCmdReadImage: {
        if (out.size() < 4 || !face.pageRunning()) return refused(cmd, kSequenceError);
        const DWORD asked = (DWORD(get16(&out[0])) << 16) | get16(&out[2]);
        const std::vector<BYTE> data = face.read(asked);
        auto r = header(0, cmd, 0, 0, DWORD(data.size()));
        r.insert(r.end(), data.begin(), data.end());
        return r;
    }
    default:
        // 'L' starts or ends a page: the page's tone table, if any, comes after it.
        face.endPage();
        face.resetToneTable();
        return header(0, cmd, 0, 0, 0);
    }
}

std::vector<BYTE> Engine::bookCommand(BYTE cmd, const std::vector<BYTE>& p, BYTE& status) {
    if (p.size() < kPabHeadBytes) throw Invalid{};
    const WORD items = get16(&p[0]);
    const WORD lockKind = get16(&p[4]);
    BYTE word[4];
    for (int i = 0; i < 4; ++i) word[i] = BYTE(p[6 + i] ^ kPabDefaultScrambleKey[i]);
    const DWORD passcode = (DWORD(word[0]) << 24) | (DWORD(word[1]) << 16) | (DWORD(word[2]) << 8) | word[3];
    if (lockKind != PabLockNone) std::copy(p.begin() + 6, p.begin() + 10, passcodeWord.begin());

    // One pass to check the shape and whether this is only the lock query.
    bool onlyLockQuery = lockKind == PabLockNone;
    for (size_t pos = kPabHeadBytes, i = 0; i < items; ++i) {
        if (p.size() - pos < kPabItemBytes) throw Invalid{};
        const BYTE kind = p[pos], type = p[pos + 1];
        const WORD count = get16(&p[pos + 4]);
        pos += kPabItemBytes;
        if (!(kind == PabKindRecords && type == PabTypeLock)) onlyLockQuery = false;
        if (kind == PabKindRecords && cmd == kStiCmdBookSend) {
            if (type > PabTypeBody) throw Invalid{};
            for (WORD k = 0; k < count; ++k) {
                const size_t n = recordSize(type, &p[pos], p.size() - pos);
                if (!n) throw Invalid{};
                pos += n;
            }
        } else if (kind == PabKindDelete) {
            if (type > PabTypeFaxGroup || p.size() - pos < 2 * size_t(count)) throw Invalid{};
            pos += 2 * size_t(count);
        } else if (kind == PabKindLimits ? type > PabTypeFaxGroup : (kind != PabKindRecords || type > PabTypeLock)) {
            throw Invalid{};
        }
    }
    const bool locked = state.panelPasscode || state.scanFaxPasscode;
    if (locked && !onlyLockQuery) {
        // A request without a passcode guesses nothing; one with a passcode is a try, which
        // the guard may hold off (busy: the host asks again) or refuse unchecked.
        const bool tries = lockKind != PabLockNone;
        const PasscodeGuard::Verdict verdict = tries ? guard.admit() : PasscodeGuard::Verdict::Check;
        if (verdict != PasscodeGuard::Verdict::Check) {
            status = verdict == PasscodeGuard::Verdict::Busy ? kStiStatusBusy : kStiStatusPasscode;
            return {};
        }
        const bool ok = (lockKind == PabLockPanel && state.panelPasscode && passcode == state.panelPasscode) ||
                        (lockKind == PabLockScanFax && state.scanFaxPasscode && passcode == state.scanFaxPasscode);
        if (tries) guard.record(ok);
        if (!ok) {
            status = kStiStatusPasscode;
            return {};
        }
    }

    std::vector<BYTE> r;
    put16(r, items);
    r.resize(kPabHeadBytes, 0);
    bool changed = false;
    for (size_t pos = kPabHeadBytes, i = 0; i < items; ++i) {
        const BYTE kind = p[pos], type = p[pos + 1];
        const WORD first = get16(&p[pos + 2]), count = get16(&p[pos + 4]);
        pos += kPabItemBytes;
        if (kind == PabKindLimits) {
            r.insert(r.end(), {kind, type, 0, 0, 0, 0});
            put16(r, state.limits[type]);
            put16(r, 0);
        } else if (kind == PabKindRecords && type == PabTypeLock) {
            r.insert(r.end(), {kind, type, 0, 0, 0, 0, BYTE(state.panelPasscode != 0), BYTE(state.scanFaxPasscode != 0)});
        } else if (kind == PabKindRecords && cmd == kStiCmdBookRequest) {
            r.insert(r.end(), {kind, type, BYTE(first >> 8), BYTE(first)});
            const size_t countAt = r.size();
            put16(r, 0);
            WORD n = 0;
            if (type == PabTypeSubject || type == PabTypeBody) {
                const auto& text = type == PabTypeSubject ? state.subject : state.body;
                r.insert(r.end(), text.begin(), text.end());
                n = 1;
            } else {
                for (const auto& [slot, rec] : state.slots[type]) {
                    if (slot < first || n >= count) continue;
                    r.insert(r.end(), rec.begin(), rec.end());
                    ++n;
                }
            }
            r[countAt] = BYTE(n >> 8), r[countAt + 1] = BYTE(n);
        } else if (kind == PabKindRecords) {
            for (WORD k = 0; k < count; ++k) {
                const size_t n = recordSize(type, &p[pos], p.size() - pos);
                std::vector<BYTE> rec(p.begin() + ptrdiff_t(pos), p.begin() + ptrdiff_t(pos + n));
                pos += n;
                if (type == PabTypeSubject) state.subject = rec;
                else if (type == PabTypeBody) state.body = rec;
                else {
                    const WORD slot = get16(rec.data());
                    if (slot == 0 || slot > state.limits[type]) throw Invalid{};
                    state.slots[type][slot] = rec;
                }
            }
            changed = true;
        } else if (kind == PabKindDelete) {
            for (WORD k = 0; k < count; ++k) state.slots[type].erase(get16(&p[pos + 2 * k]));
            pos += 2 * size_t(count);
            changed = true;
        }
    }
    if (changed) save();
    return r;
}

// The state file: five slot lists, the two texts and the passcodes, written whole.
void Engine::save() const {
    if (dir.empty()) return;
    std::vector<BYTE> f;
    for (const auto& cat : state.slots) {
        put32(f, DWORD(cat.size()));
        for (const auto& [slot, rec] : cat) {
            put32(f, DWORD(rec.size()));
            f.insert(f.end(), rec.begin(), rec.end());
        }
    }
    f.insert(f.end(), state.subject.begin(), state.subject.end());
    f.insert(f.end(), state.body.begin(), state.body.end());
    put16(f, state.panelPasscode);
    put16(f, state.scanFaxPasscode);
    (void)replaceStateFile(dir / "book.bin", std::string_view(reinterpret_cast<const char*>(f.data()), f.size()));
}

void Engine::load() {
    if (dir.empty()) return;
    std::ifstream i(dir / "book.bin", std::ios::binary);
    if (!i) return;
    std::vector<BYTE> f{std::istreambuf_iterator<char>(i), std::istreambuf_iterator<char>()};
    size_t pos = 0;
    auto take32 = [&](DWORD& v) {
        if (f.size() - pos < 4) return false;
        v = (DWORD(get16(&f[pos])) << 16) | get16(&f[pos + 2]);
        pos += 4;
        return true;
    };
    BookState s;
    for (BYTE t = 0; t < 5; ++t) {
        DWORD n;
        if (!take32(n)) return;
        for (DWORD k = 0; k < n; ++k) {
            DWORD len;
            if (!take32(len) || len < 2 || f.size() - pos < len) return;
            std::vector<BYTE> rec(f.begin() + ptrdiff_t(pos), f.begin() + ptrdiff_t(pos + len));
            pos += len;
            s.slots[t][get16(rec.data())] = std::move(rec);
        }
    }
    if (f.size() - pos < 52 + 202 + 4) return;
    s.subject.assign(f.begin() + ptrdiff_t(pos), f.begin() + ptrdiff_t(pos + 52));
    s.body.assign(f.begin() + ptrdiff_t(pos + 52), f.begin() + ptrdiff_t(pos + 254));
    s.panelPasscode = get16(&f[pos + 254]);
    s.scanFaxPasscode = get16(&f[pos + 256]);
    state = std::move(s);
}

}  // namespace m714e::device
