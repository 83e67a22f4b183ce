// The job information block, its serialised form and the reader of that form. The block is one
// allocation: its size, 20 item descriptors (slot 0 unused) in 20-byte steps, then the items'
// data one after another in id order.
#include "ps_jobinfo.h"

#include <winspool.h>

#include <cstring>

#include "ownerstamp_core.h"
#include "ps_core.h"
#include "ps_devmode.h"
#include "ps_memory.h"
#include "ps_pdvalue.h"

namespace {

constexpr char kPsSource[] = "jobinfo.cpp";

struct ItemDef {
    DWORD type;
    DWORD capacity;
    bool wide;
};

// Items 1 to 19 in id order.
const ItemDef kItems[kJobInfoItemCount] = {
    {kJobInfoDword, 4, false},    {kJobInfoText, 522, true},  {kJobInfoText, 257, true},
    {kJobInfoText, 33, false},    {kJobInfoText, 32, true},   {kJobInfoText, 261, false},
    {kJobInfoWord, 2, false},     {kJobInfoWord, 2, false},   {kJobInfoText, 129, false},
    {kJobInfoText, 81, false},    {kJobInfoText, 64, false},  {kJobInfoText, 64, false},
    {kJobInfoText, 64, false},    {kJobInfoText, 64, false},  {kJobInfoRecord, 536, false},
    {kJobInfoText, 64, false},    {kJobInfoText, 64, false},  {kJobInfoText, 64, false},
    {kJobInfoText, 129, false},
};
static_assert(sizeof(JobAccountInfo) == 536);

constexpr DWORD kDescriptorBytes = 20;
constexpr DWORD kDataStart = 4 + kDescriptorBytes * (kJobInfoItemCount + 1);
static_assert(kDataStart == 404);

bool isWide(DWORD id) { return id >= 1 && id <= kJobInfoItemCount && kItems[id - 1].wide; }

DWORD readU32(const BYTE* p) {
    DWORD v;
    std::memcpy(&v, p, 4);
    return v;
}
void writeU32(BYTE* p, DWORD v) { std::memcpy(p, &v, 4); }

// Characters of a UTF-16 item's text, counted within what its capacity can hold.
DWORD wideChars(const BYTE* data, DWORD capacity) {
    const DWORD most = (capacity - 2) / 2;
    DWORD n = 0;
    for (; n < most; ++n) {
        WCHAR c;
        std::memcpy(&c, data + 2 * n, 2);
        if (!c) break;
    }
    return n;
}
DWORD ansiChars(const BYTE* data, DWORD capacity) {
    DWORD n = 0;
    while (n + 1 < capacity && data[n]) ++n;
    return n;
}

}  // namespace

struct JobInfoBlock::Item {
    DWORD id;
    DWORD type;
    DWORD capacity;
    DWORD offset;
    BYTE set;
    BYTE pad[3];
};
static_assert(sizeof(JobInfoBlock::Item) == kDescriptorBytes);

JobInfoBlock::JobInfoBlock(const void* existing, BOOL systemNames) {
    void* place = nullptr;
    if (!MemAllocZero(&place, kJobInfoBlockBytes)) return;
    block_ = static_cast<BYTE*>(place);
    // A given block is taken only when it is of this layout; its descriptors are rebuilt from
    // the table, so no offset of it is trusted.
    if (existing && readU32(static_cast<const BYTE*>(existing)) == kJobInfoBlockBytes) {
        std::memcpy(block_, existing, kJobInfoBlockBytes);
        DWORD offset = 0;
        for (DWORD id = 1; id <= kJobInfoItemCount; ++id) {
            Item* it = item(id);
            it->id = id;
            it->type = kItems[id - 1].type;
            it->capacity = kItems[id - 1].capacity;
            it->offset = offset;
            it->set = it->set ? 1 : 0;
            offset += it->capacity;
        }
        std::memset(block_ + 4, 0, kDescriptorBytes);
        return;
    }
    start(systemNames);
}

JobInfoBlock::~JobInfoBlock() { MemFree(block_); }

JobInfoBlock::Item* JobInfoBlock::item(DWORD id) const {
    if (!block_ || id < 1 || id > kJobInfoItemCount) return nullptr;
    return reinterpret_cast<Item*>(block_ + 4 + kDescriptorBytes * id);
}

BYTE* JobInfoBlock::data(const Item* it) const { return block_ + kDataStart + it->offset; }

void JobInfoBlock::start(BOOL systemNames) {
    std::memset(block_, 0, kJobInfoBlockBytes);
    writeU32(block_, kJobInfoBlockBytes);
    DWORD offset = 0;
    for (DWORD id = 1; id <= kJobInfoItemCount; ++id) {
        Item* it = item(id);
        it->id = id;
        it->type = kItems[id - 1].type;
        it->capacity = kItems[id - 1].capacity;
        it->offset = offset;
        offset += it->capacity;
    }
    JobAccountInfo account;
    DefaultJobAccountInfo(&account);
    SetRecord(kJobInfoAccount, &account, sizeof account);
    SetText(kJobInfoUserName, WTEXT("UnknownUser"));
    SetText(kJobInfoMachineName, WTEXT("UnknownHost"));
    if (!systemNames) return;
    WCHAR name[257] = {};
    DWORD size = 257;
    if (GetUserNameW(name, &size) && name[0]) SetText(kJobInfoUserName, name);
    WCHAR computer[16] = {};
    size = 16;
    if (GetComputerNameW(computer, &size) && computer[0]) SetText(kJobInfoMachineName, computer);
}

BOOL JobInfoBlock::SetText(DWORD id, const WCHAR* text) {
    Item* it = item(id);
    if (!it || it->type != kJobInfoText || !text) return FALSE;
    BYTE* d = data(it);
    if (isWide(id)) {
        const size_t most = (it->capacity - 2) / 2;
        size_t n = 0;
        while (n < most && text[n]) ++n;
        std::memset(d, 0, it->capacity);
        std::memcpy(d, text, n * sizeof(WCHAR));
        it->set = 1;
        return TRUE;
    }
    char ansi[600] = {};
    const int got = WideToAnsi(ansi, text, int(sizeof ansi), CP_ACP);
    if (got <= 0 || DWORD(got) > it->capacity) return TRUE;  // does not fit: left as it was
    std::memset(d, 0, it->capacity);
    std::memcpy(d, ansi, size_t(got));
    it->set = 1;
    return TRUE;
}

BOOL JobInfoBlock::SetAnsiText(DWORD id, const char* text) {
    Item* it = item(id);
    if (!it || it->type != kJobInfoText || !text || isWide(id)) return FALSE;
    const size_t n = std::strlen(text);
    if (n + 1 > it->capacity) return FALSE;
    BYTE* d = data(it);
    std::memset(d, 0, it->capacity);
    std::memcpy(d, text, n);
    it->set = 1;
    return TRUE;
}

BOOL JobInfoBlock::SetWord(DWORD id, WORD value) {
    Item* it = item(id);
    if (!it || it->type != kJobInfoWord) return FALSE;
    std::memcpy(data(it), &value, 2);
    it->set = 1;
    return TRUE;
}

BOOL JobInfoBlock::SetDword(DWORD id, DWORD value) {
    Item* it = item(id);
    if (!it || it->type != kJobInfoDword) return FALSE;
    std::memcpy(data(it), &value, 4);
    it->set = 1;
    return TRUE;
}

BOOL JobInfoBlock::SetRecord(DWORD id, const void* record, DWORD size) {
    Item* it = item(id);
    if (!it || it->type != kJobInfoRecord || !record || size > it->capacity) return FALSE;
    std::memset(data(it), 0, it->capacity);
    std::memcpy(data(it), record, size);
    it->set = 1;
    return TRUE;
}

BOOL JobInfoBlock::IsSet(DWORD id) const {
    const Item* it = item(id);
    return it && it->set;
}

WORD JobInfoBlock::GetWord(DWORD id) const {
    const Item* it = item(id);
    if (!it || it->type != kJobInfoWord) return 0;
    WORD v;
    std::memcpy(&v, data(it), 2);
    return v;
}

DWORD JobInfoBlock::GetDword(DWORD id) const {
    const Item* it = item(id);
    if (!it || it->type != kJobInfoDword) return 0;
    return readU32(data(it));
}

BOOL JobInfoBlock::GetRecord(DWORD id, void* out, DWORD size) const {
    const Item* it = item(id);
    if (!it || it->type != kJobInfoRecord || !out || size > it->capacity) return FALSE;
    std::memcpy(out, data(it), size);
    return TRUE;
}

BOOL JobInfoBlock::GetTextW(DWORD id, WCHAR* out, DWORD bytes) const {
    const Item* it = item(id);
    if (!it || it->type != kJobInfoText || !out || bytes < 2) return FALSE;
    const DWORD most = (bytes - 2) / 4;
    out[0] = 0;
    if (!it->set) return TRUE;
    const BYTE* d = data(it);
    if (isWide(id)) {
        const DWORD n = wideChars(d, it->capacity);
        if (n > most) return FALSE;
        std::memcpy(out, d, n * sizeof(WCHAR));
        out[n] = 0;
        return TRUE;
    }
    char ansi[600] = {};
    std::memcpy(ansi, d, ansiChars(d, it->capacity));
    WCHAR wide[600] = {};
    if (ansi[0] && AnsiToWide(wide, ansi, 600, CP_ACP) <= 0) return FALSE;
    size_t n = 0;
    while (wide[n]) ++n;
    if (n > most) return FALSE;
    std::memcpy(out, wide, (n + 1) * sizeof(WCHAR));
    return TRUE;
}

BOOL JobInfoBlock::GetTextA(DWORD id, char* out, DWORD bytes) const {
    const Item* it = item(id);
    if (!it || it->type != kJobInfoText || !out || bytes < 2) return FALSE;
    const DWORD most = bytes / 2 - 1;
    out[0] = 0;
    if (!it->set) return TRUE;
    const BYTE* d = data(it);
    char text[1200] = {};
    if (isWide(id)) {
        WCHAR wide[262] = {};
        std::memcpy(wide, d, wideChars(d, it->capacity) * sizeof(WCHAR));
        if (wide[0] && WideToAnsi(text, wide, int(sizeof text), CP_ACP) <= 0) return FALSE;
    } else {
        std::memcpy(text, d, ansiChars(d, it->capacity));
    }
    const size_t n = std::strlen(text);
    if (n > most) return FALSE;
    std::memcpy(out, text, n + 1);
    return TRUE;
}

BOOL JobInfoBlock::FillFromPrinterAndJob(HANDLE printer, DWORD jobId) {
    SetDword(kJobInfoJobId, jobId);
    BOOL both = TRUE;
    DWORD needed = 0;
    GetPrinterW(printer, 5, nullptr, 0, &needed);
    void* buffer = nullptr;
    if (needed && MemAllocZero(&buffer, needed) &&
        GetPrinterW(printer, 5, static_cast<BYTE*>(buffer), needed, &needed)) {
        const auto* p5 = static_cast<const PRINTER_INFO_5W*>(buffer);
        if (p5->pPortName) SetText(kJobInfoPortName, p5->pPortName);
        if (p5->pPrinterName) SetText(kJobInfoPrinterName, p5->pPrinterName);
    } else {
        both = FALSE;
    }
    MemFree(buffer);
    buffer = nullptr;
    needed = 0;
    GetJobW(printer, jobId, 2, nullptr, 0, &needed);
    if (needed && MemAllocZero(&buffer, needed) && GetJobW(printer, jobId, 2, static_cast<BYTE*>(buffer), needed, &needed)) {
        const auto* j2 = static_cast<const JOB_INFO_2W*>(buffer);
        if (j2->pDocument) SetText(kJobInfoDocumentName, j2->pDocument);
        if (j2->pUserName) SetText(kJobInfoUserName, j2->pUserName);
        if (const WCHAR* m = j2->pMachineName) {
            if (m[0] == L'\\' && m[1] == L'\\') m += 2;
            SetText(kJobInfoMachineName, m);
        }
    } else {
        both = FALSE;
    }
    MemFree(buffer);
    return both;
}

BOOL JobInfoBlock::FillFromPrinterValues(PrinterDataValue* values, DWORD source) {
    if (!values || !block_) return FALSE;
    WCHAR text[260] = {};
    if (values->HasCapability(kCapJobAccounting)) {
        JobAccountInfo from, used;
        DefaultJobAccountInfo(&from);
        values->ReadJobAccountInfo(&from, source);
        used = from;
        DWORD mode = 0;
        if (source == kPdUser && values->GetDword(WTEXT("OEMJobAccountMode"), &mode, kPdPrinter) && mode == 0) {
            DefaultJobAccountInfo(&used);
            values->ReadJobAccountInfo(&used, kPdPrinter);
        }
        if (used.flags & 0x2) {
            if (from.flags & 0x20) {
                used.flags |= 0x20;
                std::memcpy(used.userId, WTEXT("UnknownUser"), sizeof WTEXT("UnknownUser"));
                used.accountId[0] = used.password[0] = 0;
                std::memcpy(used.chargeUserId, from.popupChargeUserId, sizeof used.chargeUserId);
                std::memcpy(used.chargePassword, from.popupChargePassword, sizeof used.chargePassword);
            } else {
                used.flags &= ~DWORD(0x20);
                std::memcpy(used.userId, from.popupUserId, sizeof used.userId);
                std::memcpy(used.accountId, from.popupAccountId, sizeof used.accountId);
                std::memcpy(used.password, from.popupPassword, sizeof used.password);
                used.chargeUserId[0] = used.chargePassword[0] = 0;
            }
        }
        SetRecord(kJobInfoAccount, &used, sizeof used);
    } else {
        DWORD from = source;
        if (source == kPdUser) {
            const DWORD kind = values->GetSpecifyJobOwner(kPdPrinter);
            if (kind < 2 || kind == 3 || kind == 4) from = kPdPrinter;
        }
        if (values->GetText(WTEXT("OEMJobOwnerName"), text, sizeof text, from)) SetText(kJobInfoOwnerName, text);
        // Passcodes travel as they are stored: the device reads the coded form.
        if (values->GetText(WTEXT("OEMJobOwnerPassword"), text, sizeof text, from))
            SetText(kJobInfoOwnerPassword, text);
    }
    WCHAR wide[256] = {};
    if (values->GetText(WTEXT("OEMSecurePrintUserName"), wide, 512, source)) SetText(kJobInfoSecureUserName, wide);
    if (values->GetText(WTEXT("OEMSecurePrintPIN"), wide, 512, source)) SetText(kJobInfoSecurePin, wide);
    if (values->IsFunctionEnabled(kEnableMailConfirmation, 1, source) &&
        values->GetText(WTEXT("OEMMailAddress"), text, sizeof text, source))
        SetText(kJobInfoMailAddress, text);
    return TRUE;
}

BOOL JobInfoBlock::FillJobControlItems(PrinterDataValue* values, const DEVMODEW* devmode) {
    using namespace ownerstamp_core;
    if (!values || !block_) return FALSE;
    const OemPrivateDevmode* priv = devmode ? FindPrivateDevmode(devmode) : nullptr;
    if (!priv) return FALSE;
    const DWORD kind = values->GetSpecifyJobOwner(kPdPrinter);
    if (kind > 8) return FALSE;
    WORD form = 1;
    if (values->GetSupportType(1) == 1) form = (kind == 0 || kind == 1 || kind == 5) ? 3 : 4;
    const WORD column = GetWord(kJobInfoPagesPerSheet);
    const WORD row = GetDevmodeModelOptionId(priv);
    char built[64] = {};
    WORD length = sizeof built;
    SHORT code = 0;
    BOOL done = FALSE;
    if (kind == 2) {
        done = TRUE;  // no owner is named: an empty item
    } else if (kind == 1 || kind == 4 || kind == 5 || kind == 6) {
        WCHAR name[260] = {};
        if (values->GetText(WTEXT("OEMJobOwnerName"), name, 520, (kind == 1 || kind == 4) ? kPdPrinter : kPdUser))
            done = Owner_BuildFromTextW(form, name, column, row, built, &length, 0, &code);
    } else {
        done = Owner_BuildFromUserHost(form, column, row, built, nullptr, &length, 0, &code);
    }
    if (done) SetAnsiText(kJobInfoOwnerItem, built);
    else PS_LOG(kPsLogNotice, "no owner item (%d).\n", int(code));
    char address[64] = {};
    length = sizeof address;
    if (Owner_BuildHostAddressItem(address, &length, &code)) SetAnsiText(kJobInfoHostAddressItem, address);
    else PS_LOG(kPsLogNotice, "no host-address item (%d).\n", int(code));
    return TRUE;
}

DWORD JobInfoBlock::GetSerialisedSize() const {
    DWORD total = kJobInfoHeaderBytes;
    for (DWORD id = 1; id <= kJobInfoItemCount; ++id) {
        const Item* it = item(id);
        if (!it || !it->set) continue;
        DWORD length = it->capacity;
        if (it->type == kJobInfoText)
            length = isWide(id) ? 2 * wideChars(data(it), it->capacity) + 1 : ansiChars(data(it), it->capacity) + 1;
        total += 12 + length;
    }
    return total;
}

DWORD JobInfoBlock::Serialise(void* out, DWORD size) const {
    const DWORD total = GetSerialisedSize();
    if (!out || size < total) return 0;
    BYTE* p = static_cast<BYTE*>(out);
    DWORD count = 0;
    BYTE* at = p + kJobInfoHeaderBytes;
    for (DWORD id = 1; id <= kJobInfoItemCount; ++id) {
        const Item* it = item(id);
        if (!it || !it->set) continue;
        DWORD length = it->capacity;
        if (it->type == kJobInfoText)
            length = isWide(id) ? 2 * wideChars(data(it), it->capacity) + 1 : ansiChars(data(it), it->capacity) + 1;
        writeU32(at, id);
        writeU32(at + 4, it->type);
        writeU32(at + 8, length);
        std::memcpy(at + 12, data(it), length);
        at += 12 + length;
        ++count;
    }
    writeU32(p, kJobInfoMagic);
    writeU32(p + 4, kJobInfoVersion);
    writeU32(p + 8, count);
    writeU32(p + 12, total - kJobInfoHeaderBytes);
    return total;
}

BOOL JobInfoBlock::LoadSerialised(const void* serialised, DWORD size) {
    if (!block_ || !serialised || size < kJobInfoHeaderBytes) return FALSE;
    const BYTE* p = static_cast<const BYTE*>(serialised);
    if (readU32(p) != kJobInfoMagic || readU32(p + 4) != kJobInfoVersion) return FALSE;
    const DWORD count = readU32(p + 8);
    DWORD room = readU32(p + 12);
    if (room > size - kJobInfoHeaderBytes) room = size - kJobInfoHeaderBytes;
    const BYTE* at = p + kJobInfoHeaderBytes;
    const BYTE* end = at + room;
    for (DWORD n = 0; n < count && end - at >= 12; ++n) {
        const DWORD id = readU32(at), type = readU32(at + 4), length = readU32(at + 8);
        at += 12;
        if (length > DWORD(end - at)) break;
        Item* it = item(id);
        // An entry too big for its item, or of another type, is skipped whole.
        if (it && it->type == type && length <= it->capacity) {
            std::memset(data(it), 0, it->capacity);
            std::memcpy(data(it), at, length);
            it->set = 1;
        }
        at += length;
    }
    return TRUE;
}
