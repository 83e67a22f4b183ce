// ddmstore's settings blob (all of a printer's driver data in one buffer, taken back by a
// context of the same driver and model), the font table and TMBInfo accessors, the lists of
// supported IDs and names, and the text encoding of the driver family.
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ddm_blob_format.h"
#include "ddm_store.h"
#include "ddmstore.h"
#include "drvmem.h"
#include "textcodec.h"

using namespace ddmblob;

namespace {

// Texts that are written only: the interface never hands them out, so no blob carries them.
constexpr WORD kWriteOnlyFirst = 0x9001, kWriteOnlyLast = 0x9008;

void put16(std::vector<BYTE>& out, WORD v) { out.insert(out.end(), {BYTE(v), BYTE(v >> 8)}); }
void put32(std::vector<BYTE>& out, DWORD v) {
    out.insert(out.end(), {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)});
}

const char* addressSelector(DWORD number) { return reinterpret_cast<const char*>(static_cast<UINT_PTR>(number)); }

// The settings of one kind as modeaccess lists them: public ID and flags.
bool settingList(DdmContext* context, int kind, std::vector<INT32>* pairs) {
    WORD n = 0;
    if (context->dma.enumDmaIdByTargetInfo(context, kind, &n, nullptr) != kDdmBufferTooSmall || !n) return false;
    pairs->assign(size_t(n) * 2, 0);
    WORD got = n;
    if (context->dma.enumDmaIdByTargetInfo(context, kind, &got, pairs->data()) != kDdmOk || got != n) return false;
    return true;
}

bool putRecords(DdmContext* context, const std::vector<INT32>& pairs, std::vector<BYTE>& out, WORD* written) {
    *written = 0;
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        const WORD id = WORD(pairs[i]);
        const DWORD flags = DWORD(pairs[i + 1]) & (kFlagText | kFlagFont);
        if (id >= kWriteOnlyFirst && id <= kWriteOnlyLast) continue;
        std::vector<BYTE> value;
        if (flags & kFlagText) {
            DWORD size = 0;
            if (context->dma.getStringDataStrLength(context, id, nullptr, &size) != kDdmBufferTooSmall || !size) return false;
            value.assign(size, 0);
            if (context->dma.getStringDataStrLength(context, id, reinterpret_cast<char*>(value.data()), &size) != kDdmOk)
                return false;
            value.resize(std::strlen(reinterpret_cast<char*>(value.data())) + 1);
        } else if (flags & kFlagFont) {
            DWORD size = 0;
            if (context->dma.getLogFontData(context, id, nullptr, &size) != kDdmBufferTooSmall || size != kLogFontABytes)
                return false;
            LOGFONTA font{};
            if (context->dma.getLogFontData(context, id, &font, &size) != kDdmOk) return false;
            value.assign(reinterpret_cast<BYTE*>(&font), reinterpret_cast<BYTE*>(&font) + kLogFontABytes);
        } else {
            INT32 v = 0;
            if (context->dma.getValue(context, id, &v) != kDdmOk) return false;
            value.resize(4);
            std::memcpy(value.data(), &v, 4);
        }
        if (value.size() > 0xFFFF) return false;
        put16(out, id);
        put16(out, 0);
        put32(out, flags);
        put16(out, WORD(value.size()));
        put16(out, 0);
        out.insert(out.end(), value.begin(), value.end());
        ++*written;
    }
    return true;
}

// One item: its head, its selector and its records (the setting count patched in).
bool putItem(DdmContext* context, int kind, const BYTE* selector, WORD selectorSize, const std::vector<INT32>& pairs,
             std::vector<BYTE>& out) {
    const size_t head = out.size();
    put16(out, WORD(kind));
    put16(out, 0);
    put16(out, selectorSize);
    out.insert(out.end(), selector, selector + selectorSize);
    WORD count = 0;
    if (!putRecords(context, pairs, out, &count)) return false;
    out[head + 2] = BYTE(count);
    out[head + 3] = BYTE(count >> 8);
    return true;
}

// The context's settings as they stood, put back once the items have been loaded in turn.
struct SettingsCopy {
    DdmContext* context;
    std::vector<BYTE> devmode, printerData;
    explicit SettingsCopy(DdmContext* c) : context(c) {
        const DdmBlockLayout layout = Ddm_NdevLayout(c);
        DWORD ndev = 0;
        if (!Ddm_BlockData(c->ndevValue, c->ndevSize, layout, &ndev)) ndev = 0;
        const BYTE* dm = reinterpret_cast<const BYTE*>(c->devmode);
        devmode.assign(dm, dm + c->devmodeSize + ndev);
        const BYTE* pd = reinterpret_cast<const BYTE*>(c->printerData);
        printerData.assign(pd, pd + c->printerDataSize);
    }
    void restore() const {
        std::memcpy(context->devmode, devmode.data(), devmode.size());
        std::memcpy(context->printerData, printerData.data(), printerData.size());
    }
};

int buildBlob(DdmContext* context, std::vector<BYTE>& out) {
    out.clear();
    put16(out, WORD(kDdmBlobHeaderSize));
    char name[kDdmBlobDriverNameBytes] = {};
    const size_t nameLength = strnlen(context->driverName, sizeof context->driverName);
    if (nameLength >= sizeof name) return kDdmFailed;  // a name the blob cannot carry whole
    std::memcpy(name, context->driverName, nameLength);
    out.insert(out.end(), name, name + sizeof name);
    put32(out, context->devmodeModel);
    put32(out, kDdmVersion);
    put16(out, 0);  // item count
    put16(out, 0);
    put32(out, 0);  // total size
    const SettingsCopy copy(context);
    WORD items = 0;
    int result = kDdmOk;
    for (int kind : {kDdmListStamps, kDdmListSenders, kDdmListMargins}) {
        DdmList* list = Ddm_List(context, kind);
        std::vector<std::string> names;
        for (DWORD i = 0; i < list->count; ++i) {
            if (list->flags[i] & kDdmElementDeleted) continue;
            std::string n;
            if (!Ddm_ElementName(context, kind, list->data + size_t(i) * list->elementSize, &n)) {
                result = kDdmFailed;
                break;
            }
            names.push_back(n);
        }
        if (result != kDdmOk || names.empty()) continue;
        std::vector<INT32> pairs;
        if (!settingList(context, kind, &pairs)) {
            result = kDdmFailed;
            break;
        }
        for (const std::string& n : names) {
            if (n.size() + 1 > 0xFFFF || context->dma.accessibleData(context, kind, n.c_str()) != kDdmOk ||
                !putItem(context, kind, reinterpret_cast<const BYTE*>(n.c_str()), WORD(n.size() + 1), pairs, out)) {
                result = kDdmFailed;
                break;
            }
            ++items;
        }
        if (result != kDdmOk) break;
    }
    if (result == kDdmOk) {
        WORD n = 0;
        if (!context->faxHeader || context->dma.getFaxAddressNum(context->faxHeader, &n) != kDdmOk) n = 0;
        std::vector<INT32> pairs;
        if (n && !settingList(context, kDdmListFaxAddresses, &pairs)) result = kDdmFailed;
        for (WORD k = 1; result == kDdmOk && k <= n; ++k) {
            const BYTE selector[2] = {BYTE(k), BYTE(k >> 8)};
            if (context->dma.accessibleData(context, kDdmListFaxAddresses, addressSelector(k)) != kDdmOk ||
                !putItem(context, kDdmListFaxAddresses, selector, 2, pairs, out))
                result = kDdmFailed;
            else
                ++items;
        }
    }
    copy.restore();
    if (result == kDdmOk) {
        std::vector<INT32> pairs;
        if (!settingList(context, kDdmListSettings, &pairs) ||
            !putItem(context, kDdmListSettings, nullptr, 0, pairs, out))
            result = kDdmFailed;
        else
            ++items;
    }
    if (result == kDdmOk && context->tmbValue) {
        if (context->tmbSize > 0xFFFF) {
            result = kDdmFailed;
        } else {
            put16(out, WORD(kDdmListTmb));
            put16(out, 0);
            put16(out, 0);
            put16(out, 0);
            put16(out, 0);
            put32(out, 0);
            put16(out, WORD(context->tmbSize));
            put16(out, 0);
            out.insert(out.end(), context->tmbValue, context->tmbValue + context->tmbSize);
            ++items;
        }
    }
    if (result != kDdmOk) return result;
    const size_t countAt = 2 + kDdmBlobDriverNameBytes + 8, totalAt = countAt + 4;
    out[countAt] = BYTE(items);
    out[countAt + 1] = BYTE(items >> 8);
    const DWORD total = DWORD(out.size());
    std::memcpy(out.data() + totalAt, &total, 4);
    return kDdmOk;
}

int applyBlob(DdmContext* context, const BYTE* blob, DWORD size) {
    Reader r{};
    WORD count = 0;
    if (!headerFits(blob, size, &r, &count)) return kDdmFailed;
    if (Ddm_DeleteAllAddresses(context) != kDdmOk) return kDdmFailed;
    auto onRecord = [&](WORD kind, WORD id, DWORD flags, const BYTE* value, DWORD bytes) {
        if (kind == kDdmListTmb) {
            // The block must hold the data its own header states, as a stored one must.
            DWORD data = 0;
            if (!Ddm_BlockData(value, bytes, Ddm_TmbLayout(context), &data)) return false;
            BYTE* tmb = static_cast<BYTE*>(Mem_Alloc(bytes));
            if (!tmb) return false;
            std::memcpy(tmb, value, bytes);
            Mem_Free(context->tmbValue);
            context->tmbValue = tmb;
            context->tmbSize = bytes;
            return true;
        }
        if (flags & kFlagText)
            return context->dma.setStringDataStrLength(context, id, reinterpret_cast<const char*>(value)) == kDdmOk;
        if (flags & kFlagFont) {
            LOGFONTA font;
            std::memcpy(&font, value, kLogFontABytes);
            return context->dma.setLogFontData(context, id, &font, kLogFontABytes) == kDdmOk;
        }
        INT32 v;
        std::memcpy(&v, value, 4);
        return context->dma.setValue(context, id, v) == kDdmOk;
    };
    auto onSelector = [&](WORD kind, const BYTE* selector, WORD selectorSize) {
        if (!selectorSize || kind == kDdmListTmb || kind == kDdmListSettings) return true;
        const char* key = kind == kDdmListFaxAddresses ? nullptr : reinterpret_cast<const char*>(selector);
        return Ddm_ApplyData(context, kind, key) == kDdmOk;
    };
    for (WORD i = 0; i < count; ++i)
        if (!walkItem(r, onRecord, onSelector)) return kDdmFailed;
    return kDdmOk;
}

// The stored font table's strings as ANSI, each terminated, the list ended by an empty one.
bool fontTableAnsi(const DdmContext* context, std::string* out) {
    out->clear();
    if (!context->fontTable) {
        out->assign(2, '\0');
        return true;
    }
    const BYTE* p = context->fontTable;
    const DWORD size = context->fontTableSize;
    if (context->driverKind == 0) {
        DWORD at = 0;
        while (at < size && p[at]) {
            const DWORD n = DWORD(strnlen(reinterpret_cast<const char*>(p + at), size - at));
            if (at + n >= size) return false;
            out->append(reinterpret_cast<const char*>(p + at), n + 1);
            at += n + 1;
        }
        out->push_back('\0');
        return true;
    }
    const DWORD units = size / 2;
    std::vector<WCHAR> wide(units + 1, 0);
    std::memcpy(wide.data(), p, size_t(units) * 2);
    DWORD at = 0;
    while (at < units && wide[at]) {
        DWORD n = 0;
        while (at + n < units && wide[at + n]) ++n;
        if (at + n >= units) return false;  // the table must end inside its bytes
        *out += Ddm_Narrow(wide.data() + at);
        out->push_back('\0');
        at += n + 1;
    }
    out->push_back('\0');
    return true;
}

bool supported(DdmContext* context, WORD id) {
    INT32 v = 0;
    DWORD size = 0;
    if (context->dma.getValue(context, id, &v) == kDdmOk) return true;
    size = 0;
    if (context->dma.getStringData(context, id, nullptr, &size) == kDdmBufferTooSmall) return true;
    size = 0;
    return context->dma.getLogFontData(context, id, nullptr, &size) == kDdmBufferTooSmall;
}

}  // namespace

extern "C" {

int DdmDLL_GetDDMSetting(DdmContext* context, DWORD* size, void* blob) {
    if (!context) return kDdmFailed;
    if (!context->dma.getFaxAddressNum || !context->dma.enumDmaIdByTargetInfo || !context->dma.accessibleData ||
        !context->dma.getStringDataStrLength)
        return kDdmNoFunction;
    if (!size || (!blob && *size)) return kDdmFailed;
    std::vector<BYTE> out;
    const int r = buildBlob(context, out);
    if (r != kDdmOk) return r;
    if (!blob || *size < out.size()) {
        *size = DWORD(out.size());
        return kDdmBufferTooSmall;
    }
    std::memcpy(blob, out.data(), out.size());
    *size = DWORD(out.size());
    return kDdmOk;
}

int DdmDLL_SetDDMSetting(DdmContext* context, DWORD size, const void* blob) {
    if (!context || !blob) return kDdmFailed;
    if (!context->dma.applyData || !context->dma.setStringDataStrLength) return kDdmNoFunction;
    const BYTE* b = static_cast<const BYTE*>(blob);
    if (size < kDdmBlobHeaderSize) return kDdmFailed;
    char name[kDdmBlobDriverNameBytes + 1] = {};
    std::memcpy(name, b + 2, kDdmBlobDriverNameBytes);
    if (get16(b) != kDdmBlobHeaderSize || std::strcmp(name, context->driverName) != 0 ||
        get32(b + 2 + kDdmBlobDriverNameBytes) != context->devmodeModel)
        return kDdmForeignBlob;
    // The whole blob is checked before anything of it is taken: short data changes nothing.
    if (!DdmBlob_Check(b, size)) return kDdmFailed;
    if (!context->dma.setFaxAddressNum) return kDdmFailed;
    return applyBlob(context, b, size);
}

int DdmDLL_GetFontTable(DdmContext* context, DWORD* size, char* buffer) {
    if (!context || !size) return kDdmFailed;
    std::string list;
    if (!fontTableAnsi(context, &list)) return kDdmFailed;
    if (!buffer || *size < list.size()) {
        *size = DWORD(list.size());
        return kDdmBufferTooSmall;
    }
    std::memcpy(buffer, list.data(), list.size());
    *size = DWORD(list.size());
    return kDdmOk;
}

int DdmDLL_SetFontTable(DdmContext* context, DWORD size, const char* list) {
    if (!context || !list || !size) return kDdmFailed;
    // The strings must end, and the list with its empty string, inside the bytes given.
    std::vector<std::string> strings;
    DWORD at = 0;
    for (;;) {
        if (at >= size) return kDdmFailed;
        const DWORD n = DWORD(strnlen(list + at, size - at));
        if (at + n >= size) return kDdmFailed;
        if (!n) break;
        strings.emplace_back(list + at, n);
        at += n + 1;
    }
    std::vector<BYTE> stored;
    for (const std::string& s : strings) {
        if (context->driverKind == 0) {
            stored.insert(stored.end(), s.begin(), s.end());
            stored.push_back(0);
            continue;
        }
        const WString w = Ddm_Widen(s.c_str());
        if (w.empty()) return kDdmFailed;
        const BYTE* p = reinterpret_cast<const BYTE*>(w.c_str());
        stored.insert(stored.end(), p, p + 2 * (w.size() + 1));
    }
    stored.insert(stored.end(), context->driverKind == 0 ? 1 : 2, 0);
    BYTE* table = static_cast<BYTE*>(Mem_Alloc(stored.size()));
    if (!table) return kDdmFailed;
    std::memcpy(table, stored.data(), stored.size());
    Mem_Free(context->fontTable);
    context->fontTable = table;
    context->fontTableSize = DWORD(stored.size());
    return kDdmOk;
}

int DdmDLL_GetTMBData(DdmContext* context, DWORD* size, void* buffer) {
    const DdmBlockLayout layout = Ddm_TmbLayout(context);
    DWORD data = 0;
    if (!context->tmbValue || !buffer || !size || !Ddm_BlockData(context->tmbValue, context->tmbSize, layout, &data))
        return kDdmFailed;
    if (!data) return kDdmNoData;
    if (*size < data) {
        *size = data;
        return kDdmBufferTooSmall;
    }
    std::memcpy(buffer, context->tmbValue + layout.dataAt, data);
    *size = data;
    return kDdmOk;
}

int DdmDLL_SetTMBData(DdmContext* context, DWORD size, const void* data) {
    const DdmBlockLayout layout = Ddm_TmbLayout(context);
    if (!context->tmbValue || !size || !data || context->tmbSize < layout.dataAt) return kDdmFailed;
    BYTE* block = static_cast<BYTE*>(Mem_Alloc(size_t(layout.dataAt) + size));
    if (!block) return kDdmFailed;
    std::memcpy(block, context->tmbValue, layout.dataAt);
    std::memcpy(block + layout.sizeAt, &size, 4);
    std::memcpy(block + layout.dataAt, data, size);
    Mem_Free(context->tmbValue);
    context->tmbValue = block;
    context->tmbSize = layout.dataAt + size;
    return kDdmOk;
}

int DdmDLL_GetSupportIDList(DdmContext* context, INT32 kind, DWORD* size, DWORD* count, WORD* ids) {
    if (kind != kDdmListSettings) return kDdmBadKind;
    if (!context || !size || !count) return kDdmFailed;
    DWORD n = 0;
    for (DWORD id = 1; id <= 0xFFFF; ++id) n += supported(context, WORD(id)) ? 1 : 0;
    if (!ids || *size < 2 * n) {
        *size = 2 * n;
        *count = n;
        return kDdmBufferTooSmall;
    }
    DWORD k = 0;
    for (DWORD id = 1; id <= 0xFFFF && k < n; ++id)
        if (supported(context, WORD(id))) ids[k++] = WORD(id);
    *size = 2 * k;
    *count = k;
    return kDdmOk;
}

int DdmDLL_GetSupportNameList(DdmContext* context, INT32 kind, DWORD* size, char* buffer) {
    if (!context || !size) return kDdmFailed;
    std::string list;
    if (kind == kDdmListFaxAddresses) {
        list.assign(2, '\0');
    } else if (kind >= kDdmListStamps && kind <= kDdmListMargins) {
        if (!context->dma.getNameFromInfo) return kDdmNoFunction;
        const DdmList* l = Ddm_List(context, kind);
        for (DWORD i = 0; i < l->count; ++i) {
            if (l->flags[i] & kDdmElementDeleted) continue;
            std::string name;
            if (!Ddm_ElementName(context, kind, l->data + size_t(i) * l->elementSize, &name)) return kDdmFailed;
            list += name;
            list.push_back('\0');
        }
        list.push_back('\0');
        if (list.size() < 2) list.push_back('\0');  // no names: the empty list of two zero bytes
    } else {
        return kDdmBadKind;
    }
    if (!buffer || *size < list.size()) {
        *size = DWORD(list.size());
        return kDdmBufferTooSmall;
    }
    std::memcpy(buffer, list.data(), list.size());
    *size = DWORD(list.size());
    return kDdmOk;
}

// The driver family's stored-text form: the text scrambled with the driver's key, then Base64.
// It hides the text from a casual look; it is not encryption and protects nothing.
int DdmDLL_EncryptString(DdmContext* context, DWORD flag, DWORD, const char* text, WORD textBufferSize, char* output,
                         DWORD* outputSize) {
    if (!context || flag != 0 || !text || !outputSize) return kDdmFailed;
    const size_t n = strnlen(text, textBufferSize);
    if (n + 1 > textBufferSize) return kDdmFailed;
    const DWORD needed = DWORD(4 * ((n + 2) / 3) + 1);
    if (!output) {
        if (*outputSize) return kDdmFailed;
        *outputSize = needed;
        return kDdmBufferTooSmall;
    }
    if (*outputSize < needed) {
        *outputSize = needed;
        return kDdmBufferTooSmall;
    }
    if (!n) {
        output[0] = 0;
        return kDdmOk;
    }
    std::vector<BYTE> scrambled(n);
    int written = 0;
    if (Text_Scramble(reinterpret_cast<const BYTE*>(text), int(n), scrambled.data(), &written, int(n)) != 0 ||
        Base64_Encode(scrambled.data(), int(n), output, &written, int(*outputSize)) != 0)
        return kDdmFailed;
    output[written] = 0;
    return kDdmOk;
}

}  // extern "C"
