// Device modes and printer data blocks across releases: classification, the upgrade from a
// recent release with its fixes, the conversion of old block layouts, and the printer's
// current block and device mode.
#include "devmode_upgrade.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "dma_values.h"
#include "ddd_facts.h"
#include "printer_info.h"
#include "drvmem.h"
#include "ddd_settings.h"
#include "feature_defaults.h"
#include "printer_store.h"
#include "priv_blocks.h"
#include "profile_rules.h"
#include "wtext.h"
#include "setting_names.h"

using namespace drvvalues;

namespace {

inline constexpr size_t kFormatAt = 220, kRevisionAt = 222, kModelAt = 224;
inline constexpr DWORD kDevmodeHeaderBytes = kModelAt + 64;  // through the model name
inline constexpr WORD kRecentDevmodeFormat = 20483;          // 0x5003
inline constexpr WORD kRecentBlockFormat = 20480;            // 0x5000

// Settings the fixes touch that have no role here but their fix.
constexpr WORD kClassDefaultId = 0x10F;     // the first class of models keeps its default
constexpr WORD kNeverZeroId = 0x15E;        // a zero was never set
constexpr WORD kNeverZeroBlockId = 0x1426;  // the same, in a block
constexpr WORD kOldFormatResetId = 0x200E;  // older blocks take the default

WORD word(const BYTE* p, size_t at) {
    WORD v;
    std::memcpy(&v, p + at, 2);
    return v;
}

// A zeroed working device mode and block for the duration of a call.
std::unique_ptr<DrvDevmode> newDevmode() { return std::make_unique<DrvDevmode>(); }
std::unique_ptr<PrinterDataBlock> newBlock() { return std::make_unique<PrinterDataBlock>(); }

bool readDevmodeInfo(const BYTE* p, DWORD bytes, DevmodeVersionInfo* info) {
    if (bytes < kDevmodeHeaderBytes) return false;
    info->dmSpecVersion = word(p, 64);
    info->dmSize = word(p, 68);
    info->dmDriverExtra = word(p, 70);
    info->format = word(p, kFormatAt);
    info->revision = word(p, kRevisionAt);
    // The model name follows the version words of the private header, at dmSize + 4.
    std::memset(info->model, 0, sizeof(info->model));
    if (DWORD(info->dmSize) + 4 + 64 <= bytes) std::memcpy(info->model, p + info->dmSize + 4, 62);
    return true;
}

bool sameModel(const WCHAR* a, const WCHAR* b) {
    for (int i = 0; i < 32; ++i) {
        WCHAR x = a[i], y = b[i];
        if (x >= WTEXT('a') && x <= WTEXT('z')) x = WCHAR(x - 32);
        if (y >= WTEXT('a') && y <= WTEXT('z')) y = WCHAR(y - 32);
        if (x != y) return false;
        if (!x) return true;
    }
    return true;
}

bool readBlockInfo(PrinterDataBlock* block, BlockVersionInfo* info) {
    UINT64 revision = 0, format = 0, length = 0, model = 0;
    if (!getNumber(kFidBlockRevision, nullptr, block, &revision) || !getNumber(kFidBlockFormat, nullptr, block, &format) ||
        !getNumber(kFidBlockLength, nullptr, block, &length) || !getNumber(kFidBlockModel, nullptr, block, &model))
        return false;
    *info = {WORD(revision), WORD(format), WORD(length), WORD(model)};
    return true;
}

// The description's default block under "DummyName".
bool defaultBlock(DddHandle* description, PrinterDataBlock* out) {
    return Devmode_FillDefaults(description, nullptr, out, WTEXT("DummyName")) == 1;
}

WORD modelClass(WORD code) { return WORD(code >> 4); }

// A number of the description's defaults as the setting's handler gives it.
bool handlerNumber(DddHandle* description, WORD id, WORD* out) {
    WORD type = 0;
    INT32 size = 0;
    void* value = nullptr;
    if (Setting_GetByHandler(description, id, &type, &size, &value) != 1) return false;
    const bool number = type != 6 && type != 9;
    if (number) *out = WORD(Value_ReadLong(value, type));
    Setting_FreeByHandler(id, value, type);
    return number;
}

// The description's model code, from its default block: a description that does not name the
// setting leaves it 0 there.
bool descriptionModelCode(DddHandle* description, WORD* code) {
    auto block = newBlock();
    UINT64 v = 0;
    if (!defaultBlock(description, block.get()) || !getNumber(kFidBlockModel, nullptr, block.get(), &v)) return false;
    *code = WORD(v);
    return true;
}

// The version words and model name a device mode of this description carries.
bool descriptionDevmodeInfo(DddHandle* description, DevmodeVersionInfo* info) {
    *info = DevmodeVersionInfo{};
    if (!handlerNumber(description, 4, &info->dmSize) || !handlerNumber(description, 2, &info->dmSpecVersion) ||
        !handlerNumber(description, kFidDevmodeRevision, &info->revision) || !handlerNumber(description, 5, &info->dmDriverExtra) ||
        !handlerNumber(description, kFidDevmodeFormat, &info->format))
        return false;
    WORD type = 0;
    INT32 size = 0;
    void* value = nullptr;
    if (Setting_GetByHandler(description, kFidModelName, &type, &size, &value) != 1) return false;
    if (type == 6 && value) {
        const WCHAR* name = static_cast<const WCHAR*>(value);
        for (size_t i = 0; i < 31 && name[i]; ++i) info->model[i] = name[i];
    }
    Setting_FreeByHandler(kFidModelName, value, type);
    return type == 6;
}



bool bitSet(WORD id, DrvDevmode* dm, PrinterDataBlock* pd) {
    UINT64 v = 0;
    return getNumber(id, dm, pd, &v) && v != 0;
}

// --- fixes of the upgrade from a recent release: device modes ---

bool applyDevmodeFixes(LPCWSTR printerName, DddHandle* description, const DevmodeVersionInfo* oldInfo,
                       DrvDevmode* old, DrvDevmode* out) {
    const WORD o = oldInfo->format;
    WORD model = 0;
    // A.
    if (!descriptionModelCode(description, &model)) return false;
    if (modelClass(model) == 0x20 && !Setting_ApplyHandler(description, out, kClassDefaultId, nullptr))
        return false;
    // B.
    UINT64 v = 0;
    if (getNumber(kNeverZeroId, old, nullptr, &v) && v == 0 &&
        !Setting_ApplyHandler(description, out, kNeverZeroId, nullptr))
        return false;
    // C, D: two bits became one byte each.
    if (o <= 20484) {
        // check-driver-numbers: table begin (the bit pairs and the byte each became)
        const struct {
            WORD target, first, second;
        } pairs[] = {{0x1C6, 0x51C, 0x51F}, {0x1C7, 0x51A, 0x51D}};
        // check-driver-numbers: table end
        for (const auto& p : pairs) {
            const bool a = bitSet(p.first, old, nullptr), b = bitSet(p.second, old, nullptr);
            if (!setNumber(p.target, out, nullptr, a && b ? 3 : a ? 1 : b ? 2 : 0)) return false;
        }
    }
    // E.
    if (o < 20544 && Ddd_HasCapability(description, CapBit(kCapBookletBySetting))) {
        UINT64 mode = 0, flag = 0;
        // An unreadable value stays 0, the setting's off state.
        (void)getNumber(kFidLayoutKind, old, nullptr, &mode);
        (void)getNumber(kFidBookletBit, old, nullptr, &flag);
        if (mode != 2) {
            if (!setNumber(kFidBookletBit, out, nullptr, 0)) return false;
        } else if (flag != 0) {
            if (!setNumber(kFidBookletBit, out, nullptr, 0) || !setNumber(kFidStaple, out, nullptr, 11) ||
                !setNumber(kFidBookletOption, out, nullptr, 5) || !setNumber(kFidBookletSetting, out, nullptr, 2))
                return false;
        }
    }
    // F: values that were printer-wide move into the device mode.
    if (o <= 20484) {
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE printer = nullptr;
        if (!printerName || !OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, &defaults)) return false;
        auto block = newBlock();
        auto work = newDevmode();
        std::memcpy(work.get(), out, kDrvShortSize);
        void* fax = nullptr;
        void* tmb = nullptr;
        DWORD tmbSize = 0;
        bool ok = PrinterData_GetUpgraded(printer, block.get(), description) == 1;
        if (ok && !PrivBlocks_Load(printer, description, nullptr, kStorePrinterData, &fax, work->ndev, &tmb, &tmbSize))
            ok = Ndev_LoadDefaults(printer, work->ndev) == 1;
        // check-driver-numbers: table begin (the printer-wide settings and where they moved)
        const struct {
            WORD from, to;
        } moves[] = {{0x1613, 0x1C8}, {0x1614, 0x1C9}, {0x1611, 0x534}, {0x1610, 0x535},
                     {0x1612, 0x536}, {0x1615, 0x743}, {0x1616, 0x744}};
        // check-driver-numbers: table end
        for (const auto& m : moves) {
            if (!ok) break;
            UINT64 value = 0;
            ok = getNumber(m.from, nullptr, block.get(), &value) && setNumber(m.to, work.get(), nullptr, value);
        }
        WORD faxLen = 0;
        if (fax) {
            WORD count = 0;
            std::memcpy(&count, static_cast<BYTE*>(fax) + 16, 2);
            faxLen = WORD(kDfaxHeadBytes + kDfaxEntryBytes * count);
        }
        if (ok)
            ok = PrivBlocks_Save(printer, description, nullptr, kStorePrinterData, fax, faxLen, work->ndev, tmb,
                                 tmbSize) == 1;
        Mem_Free(fax);
        Mem_Free(tmb);
        ClosePrinter(printer);
        if (!ok) return false;
        std::memcpy(out, work.get(), kDrvShortSize);
    }
    return true;
}

// --- fixes of the upgrade from a recent release: printer data blocks ---

bool applyBlockFixes(const BlockVersionInfo* oldInfo, PrinterDataBlock* old, PrinterDataBlock* out,
                     DddHandle* description) {
    const WORD o = oldInfo->format;
    WORD model = 0;
    if (!descriptionModelCode(description, &model)) return false;
    const WORD cls = modelClass(model);
    UINT64 v = 0;
    if (o == 20482 && getNumber(kNeverZeroBlockId, nullptr, out, &v) && v == 0 &&
        !Setting_ApplyHandler(description, nullptr, kNeverZeroBlockId, out))
        return false;
    if (o < 20497 && bitSet(kFidOptionFinisherOld, nullptr, old)) {
        BYTE value;
        // check-driver-numbers: table begin (model classes, not setting IDs)
        if (cls == 0x20) value = 4;
        else if (cls == 0x30 || cls == 0x40 || cls == 0xA0 || cls == 0x110) value = 1;
        else if (cls == 0x190) value = 2;
        else return false;
        // check-driver-numbers: table end
        if (!setNumber(kFidOptionFinisher, nullptr, out, value)) return false;
    }
    if (o <= 20484) {
        WORD n = WORD(!bitSet(kFidOptionMemoryOld, nullptr, old) ? 1 : model == 55 ? 1 : 2);
        UINT64 extra = 0;
        if (getNumber(kFidOptionMemoryExtraOld, nullptr, old, &extra) && extra) ++n;
        WCHAR* name = nullptr;
        void* value = nullptr;
        BYTE type = 0;
        BYTE first = 0;
        if (!Ddd_GetOptionValue(description->main, description->secondary, kFidOptionMemorySelect, n, &name, &value,
                                &type) &&
            value)
            first = *static_cast<BYTE*>(value);
        Mem_Free(name);
        Mem_Free(value);
        if (!setNumber(kFidOptionMemorySelect, nullptr, out, first)) return false;
    }
    if (o <= 20495 && cls == 0x30) {
        BYTE value = 0;
        if (model == 55) value = 2;
        else if (bitSet(kFidOptionInTray3Old, nullptr, old)) value = 3;
        else if (bitSet(kFidOptionInTray2Old, nullptr, old)) value = 2;
        else if (bitSet(kFidOptionInTray1Old, nullptr, old)) value = 1;
        if (!setNumber(kFidOptionInTray, nullptr, out, value)) return false;
    }
    if (o <= 20495) {
        UINT64 kind = 0;
        if (!getNumber(kFidOwnerSource, nullptr, old, &kind)) return false;
        if (!setNumber(kFidAccountMode, nullptr, out, kind == 5 || kind == 6 ? 1 : 0)) return false;
        if (kind == 1 && !setNumber(kFidOwnerSource, nullptr, out, 7)) return false;
        if (kind == 5 && (!Setting_ApplyHandler(description, nullptr, kFidOwnerSource, out) ||
                          !setNumber(kFidAccountOwnerSource, nullptr, out, 7)))
            return false;
    }
    if (!Setting_ApplyHandler(description, nullptr, kFidPrinterColor, out) ||
        !Setting_ApplyHandler(description, nullptr, kFidSpecial1, out))
        return false;
    if (o <= 20543 &&
        !setNumber(kFidOptionHiCapacityTrayMode, nullptr, out, bitSet(kFidOptionHiCapacityTray, nullptr, old) ? 1 : 0))
        return false;
    return true;
}

}  // namespace

// --- allocation ---

DWORD Devmode_Size(int kind) { return kind == 1 ? DWORD(kDrvShortSize) : DWORD(kDrvWorkingSize); }

DrvDevmode* Devmode_Alloc(int kind) {
    // The short form is a block of its own size; callers treat it as its first 1548 bytes.
    return static_cast<DrvDevmode*>(Mem_Alloc(Devmode_Size(kind)));
}

void Devmode_Copy(DrvDevmode* dst, const DrvDevmode* src, int kind) {
    if (dst && src) std::memcpy(dst, src, Devmode_Size(kind));
}

void Devmode_Clear(DrvDevmode* buf, int kind) {
    if (buf) std::memset(buf, 0, Devmode_Size(kind));
}

// --- device modes ---

int Devmode_UpgradeRecent(LPCWSTR printerName, DddHandle* description, const DevmodeVersionInfo* oldInfo,
                          const DrvDevmode* old, const DevmodeVersionInfo* descInfo, DrvDevmode* out) {
    (void)descInfo;
    auto defaults = newDevmode();
    if (!Devmode_FillDefaults(description, defaults.get(), nullptr, printerName)) return kUpgradeFailed;
    BYTE* o = reinterpret_cast<BYTE*>(out);
    const BYTE* from = reinterpret_cast<const BYTE*>(old);
    std::memcpy(o, defaults.get(), kDrvShortSize);
    const WORD driverVersion = out->pub.dmDriverVersion, size = out->pub.dmSize, extra = out->pub.dmDriverExtra;
    const WORD format = word(o, kFormatAt), revision = word(o, kRevisionAt);
    const DWORD publicBytes = std::min(oldInfo->dmSize, size);
    // The old record is read only within its working copy; a private area that starts past it
    // has nothing to give.
    DWORD privateBytes = std::min(oldInfo->dmDriverExtra, extra);
    if (DWORD(oldInfo->dmSize) + privateBytes > kDrvWorkingSize)
        privateBytes = oldInfo->dmSize < kDrvWorkingSize ? DWORD(kDrvWorkingSize - oldInfo->dmSize) : 0;
    if (DWORD(size) + privateBytes > kDrvShortSize) privateBytes = DWORD(kDrvShortSize - size);
    std::memcpy(o, from, publicBytes);
    out->pub.dmDriverVersion = driverVersion;
    out->pub.dmSize = size;
    out->pub.dmDriverExtra = extra;
    std::memcpy(o + size, from + oldInfo->dmSize, privateBytes);
    std::memcpy(o + kFormatAt, &format, 2);
    std::memcpy(o + kRevisionAt, &revision, 2);
    const bool larger = publicBytes + privateBytes < DWORD(oldInfo->dmSize) + oldInfo->dmDriverExtra;
    auto scratch = newDevmode();
    std::memcpy(scratch.get(), old, kDrvWorkingSize);
    if (larger || !applyDevmodeFixes(printerName, description, oldInfo, scratch.get(), out)) {
        std::memcpy(o, defaults.get(), kDrvShortSize);
        return kUpgradeDefaults;
    }
    return kUpgradeDone;
}

int Devmode_Upgrade(const void* src, DWORD srcBytes, DrvDevmode* dst, LPCWSTR printerName, DddHandle* description) {
    if (!dst) return kUpgradeFailed;
    auto defaults = newDevmode();
    const bool haveDefaults = Devmode_FillDefaults(description, defaults.get(), nullptr, printerName) == 1;
    auto replace = [&]() {
        if (!haveDefaults) return kUpgradeFailed;
        std::memcpy(dst, defaults.get(), kDrvShortSize);
        return kUpgradeDefaults;
    };
    if (!src || !haveDefaults) return replace();
    const BYTE* bytes = static_cast<const BYTE*>(src);
    DevmodeVersionInfo old{}, desc{};
    if (!readDevmodeInfo(bytes, srcBytes, &old) || old.dmDriverExtra < 69) return replace();
    // A device mode that claims more bytes than it has is damaged, whatever its release: the
    // claim would travel on with it to every later reader (the spooler reads dmSize +
    // dmDriverExtra bytes of what it is given).
    const DWORD present = DWORD(old.dmSize) + old.dmDriverExtra;
    if (present > srcBytes) return replace();
    if (!descriptionDevmodeInfo(description, &desc)) return replace();
    if (old.dmSize != desc.dmSize || old.dmSpecVersion != desc.dmSpecVersion || !sameModel(old.model, desc.model) ||
        desc.revision < old.revision)
        return replace();
    if (old.revision == desc.revision) {
        // Only the two lengths of this release pass, as for a queued job.
        if (old.format != desc.format || (old.dmDriverExtra != kDmExtraShort && old.dmDriverExtra != kDmExtraSpooled))
            return replace();
        std::memcpy(dst, bytes, kDrvShortSize);
        return kUpgradeCopied;
    }
    // Layouts older than the recent releases are not described further: their settings give
    // way to the defaults.
    if (old.format < kRecentDevmodeFormat) return replace();
    auto copy = newDevmode();
    std::memcpy(copy.get(), bytes, std::min<DWORD>(present, kDrvWorkingSize));
    auto out = newDevmode();
    int r = Devmode_UpgradeRecent(printerName, description, &old, copy.get(), &desc, out.get());
    if (r == kUpgradeFailed) return replace();
    std::memcpy(dst, out.get(), kDrvShortSize);
    return r;
}

// --- printer data blocks ---

int PrinterData_UpgradeRecent(const BlockVersionInfo* oldInfo, const PrinterDataBlock* old,
                              const BlockVersionInfo* descInfo, PrinterDataBlock* out, DddHandle* description) {
    auto defaults = newBlock();
    if (!defaultBlock(description, defaults.get())) return kUpgradeFailed;
    *out = *defaults;
    const DWORD copied = std::min<DWORD>(std::min<DWORD>(oldInfo->length, descInfo->length), DWORD(kPrinterDataSize));
    std::memcpy(out->bytes, old->bytes, copied);
    if (!setNumber(kFidBlockRevision, nullptr, out, descInfo->revision) ||
        !setNumber(kFidBlockFormat, nullptr, out, descInfo->format) ||
        !setNumber(kFidBlockLength, nullptr, out, descInfo->length) ||
        !setNumber(kFidBlockModel, nullptr, out, descInfo->model)) {
        *out = *defaults;
        return kUpgradeDefaults;
    }
    auto scratch = newBlock();
    *scratch = *old;
    if (copied < oldInfo->length || !applyBlockFixes(oldInfo, scratch.get(), out, description)) {
        *out = *defaults;
        return kUpgradeDefaults;
    }
    return kUpgradeDone;
}

int PrinterData_ConvertOld(const BlockVersionInfo* oldInfo, const PrinterDataBlock* old,
                           const BlockVersionInfo* interInfo, PrinterDataBlock* out, DddHandle* description) {
    if (!defaultBlock(description, out)) return 0;
    const WORD o = oldInfo->format;
    auto source = newBlock();
    *source = *old;
    WORD model = 0;
    if (!descriptionModelCode(description, &model)) return 0;
    if (o > 0x4005) {
        std::memcpy(out->bytes, old->bytes, 1608);
        for (WORD i = 0; i < 10; ++i) {
            const size_t at = 1608 + 34 * size_t(i);
            if (!setNumber(WORD(kFidUserPaperWidth + i), nullptr, out, word(old->bytes, at)) ||
                !setNumber(WORD(kFidUserPaperHeight + i), nullptr, out, word(old->bytes, at + 2)) ||
                !setTextField(WORD(kFidUserPaperName + i), nullptr, out, old->bytes + at + 4, 30))
                return 0;
        }
    } else {
        std::memcpy(out->bytes, old->bytes, std::min<DWORD>(oldInfo->length, kPrinterDataSize));
    }
    if (!setNumber(kFidBlockLength, nullptr, out, interInfo->length) ||
        !setNumber(kFidBlockFormat, nullptr, out, interInfo->format))
        return 0;
    if (o == 256 && SettingId_ToMaskBit(kFidOptionDuplex) >= 0 &&
        !Ddd_IsSettingBitClear(description->main, description->secondary, kFidOptionDuplex) &&
        !setNumber(kFidOptionDuplex, nullptr, out, 1))
        return 0;
    if ((o == 16385 || o == 16386 || (o == 16389 && model == 115)) && !setNumber(kFidBlockModel, nullptr, out, model))
        return 0;
    if (o <= 0x3000 && modelClass(model) == 0x10) {
        UINT64 stream = 0;
        if (getNumber(kFidStreamKindOld, nullptr, source.get(), &stream) && stream <= 1 &&
            !setNumber(kFidStreamVersion, nullptr, out, stream == 0 ? 0x01010501u : 0x01010702u))
            return 0;
    }
    if (o <= 16388 && !Setting_ApplyHandler(description, nullptr, kOldFormatResetId, out)) return 0;
    if (o < 16390) {
        for (WORD i = 0; i < 5; ++i) {
            if (!setNumber(WORD(kFidUserPaperWidth + i), nullptr, out, word(old->bytes, 896 + 2 * size_t(i))) ||
                !setNumber(WORD(kFidUserPaperHeight + i), nullptr, out, word(old->bytes, 906 + 2 * size_t(i))) ||
                !setTextField(WORD(kFidUserPaperName + i), nullptr, out, old->bytes + 916 + 30 * size_t(i), 30))
                return 0;
        }
    }
    return 1;
}

int PrinterData_Upgrade(const PrinterDataBlock* src, PrinterDataBlock* dst, DddHandle* description) {
    if (!dst) return kUpgradeFailed;
    auto defaults = newBlock();
    const bool haveDefaults = defaultBlock(description, defaults.get());
    auto replace = [&]() {
        if (!haveDefaults) return kUpgradeFailed;
        *dst = *defaults;
        return kUpgradeDefaults;
    };
    if (!src || !haveDefaults) return replace();
    auto old = newBlock();
    *old = *src;
    BlockVersionInfo info{}, desc{};
    if (!readBlockInfo(old.get(), &info) || !readBlockInfo(defaults.get(), &desc)) return replace();
    const WORD o = info.format;
    const bool descriptionsCode = o < 16387 || (o == 16389 && desc.model == 115) ||
                                  (o == 0x5100 && modelClass(desc.model) == 0x350);
    const WORD model = descriptionsCode ? desc.model : info.model;
    if (model != desc.model || desc.revision < info.revision) return replace();
    if (info.revision == desc.revision) {
        if (info.format != desc.format) return replace();
        *dst = *src;
        return kUpgradeCopied;
    }
    auto out = newBlock();
    if (o < kRecentBlockFormat) {
        BlockVersionInfo inter = info;
        inter.format = kRecentBlockFormat;
        inter.length = desc.length;
        auto converted = newBlock();
        if (!PrinterData_ConvertOld(&info, old.get(), &inter, converted.get(), description)) return replace();
        int r = PrinterData_UpgradeRecent(&inter, converted.get(), &desc, out.get(), description);
        if (r == kUpgradeFailed) return replace();
        *dst = *out;
        return r;
    }
    int r = PrinterData_UpgradeRecent(&info, old.get(), &desc, out.get(), description);
    if (r == kUpgradeFailed) return replace();
    *dst = *out;
    return r;
}

int PrinterData_GetUpgraded(HANDLE printer, PrinterDataBlock* dst, DddHandle* description) {
    if (!printer || !dst || !description) return 0;
    void* stored = nullptr;
    DWORD size = 0;
    bool ok = false;
    if (PrinterData_GetSized(printer, kSizedPrinterData, nullptr, &size)) {
        const DWORD room = std::max<DWORD>(size, kPrinterDataSize);
        stored = Mem_Alloc(room);
        DWORD got = room;
        // Blocks of older releases may be shorter; the rest of the room stays zero.
        ok = stored && PrinterData_GetSized(printer, kSizedPrinterData, stored, &got);
    }
    auto* block = static_cast<PrinterDataBlock*>(stored);
    UINT64 format = 0;
    if (ok && getNumber(kFidBlockFormat, nullptr, block, &format)) {
        // A second handle with full access writes PRNID; lacking the right forbids that only.
        bool mayWrite = true;
        HANDLE full = nullptr;
        if (BYTE* info = Printer_GetInfo(printer, 2)) {
            PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
            LPWSTR name = reinterpret_cast<PRINTER_INFO_2W*>(info)->pPrinterName;
            if (!OpenPrinterW(name, &full, &defaults)) {
                full = nullptr;
                if (GetLastError() == ERROR_ACCESS_DENIED) mayWrite = false;
            }
            Mem_Free(info);
        }
        HANDLE writer = full ? full : printer;
        UINT64 flag = 0;
        if (format == 20752) (void)getNumber(kFidAccountMode, nullptr, block, &flag);  // unreadable: 0, off
        BYTE record[kUserSettingBytes];
        BYTE id[kPrnIdBytes];
        if (format >= 16389) {
            // The upgrade carries on without a stored ID or user record: the block's own values
            // stay, as for a user who never saved any.
            if (!PrnId_Read(writer, id) && mayWrite && PrnId_Create(writer, id)) (void)PrnId_Write(writer, id);
            if (UserSetting_Load(writer, description, record, 0, flag == 1)) (void)UserSetting_ApplyTable(block, record, 0);
        } else if (PrnId_Read(writer, id) && UserSetting_Exists(writer, description)) {
            if (UserSetting_Load(writer, description, record, 0, flag == 1)) (void)UserSetting_ApplyTable(block, record, 0);
        } else if (UserSetting_FromPrinterData(description, block, record)) {
            // The user part of an old block moves into the user's own store, once.
            (void)UserSetting_Save(writer, description, record, 0);  // a failed save is tried at the next upgrade
        }
        if (full) ClosePrinter(full);
        UINT64 revision = 0;
        if (getNumber(kFidBlockRevision, nullptr, block, &revision) && revision == kBlockCurrentRevision) {
            *dst = *block;
        } else {
            ok = PrinterData_Upgrade(block, dst, description) != kUpgradeFailed;
        }
    } else {
        ok = false;
    }
    Mem_Free(stored);
    if (ok) {
        // The profile's rules only narrow values; without a profile the values stand as they are.
        (void)Profile_ApplyRules(description->cfgProfile, nullptr, dst, 1);
        return 1;
    }
    auto devmode = newDevmode();
    if (Devmode_FillDefaults(description, devmode.get(), dst, WTEXT("DummyName")) != 1) return 0;
    (void)Profile_ApplyRules(description->cfgProfile, nullptr, dst, 1);  // only narrows; none: values stand
    return 1;
}

extern "C" __declspec(dllexport) BOOL WINAPI GetUpgradedPrinterData(HANDLE printer, BYTE* buffer, DWORD* size) {
    if (!size) return FALSE;
    if (!buffer) {
        if (*size != 0) return FALSE;
        *size = kPrinterDataSize;
        return TRUE;
    }
    if (*size < kPrinterDataSize) return FALSE;
    DddHandle* description = Ddd_Open(printer);
    if (!description) return FALSE;
    // The caller's buffer need not be aligned for the block.
    auto block = newBlock();
    int ok = PrinterData_GetUpgraded(printer, block.get(), description);
    Ddd_Close(description);
    if (ok) std::memcpy(buffer, block.get(), kPrinterDataSize);
    return ok ? TRUE : FALSE;
}

int Stub_ReturnZero(HANDLE, HMODULE) { return 0; }

int DevQuery_CheckJob(const DrvDevmode* devmode) {
    if (!devmode) return 0;
    auto* dm = const_cast<DrvDevmode*>(devmode);
    if (!Setting_IsApplicable(nullptr, 2, dm, nullptr, kReqValid)) return 0;
    if (!Setting_IsApplicable(nullptr, 4, dm, nullptr, kReqValid)) return 0;
    if (dm->pub.dmDriverExtra != kDmExtraShort && dm->pub.dmDriverExtra != kDmExtraSpooled) return 0;
    if (!Setting_IsApplicable(nullptr, kFidDevmodeRevision, dm, nullptr, kReqValid)) return 0;
    return 1;
}
