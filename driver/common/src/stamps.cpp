#include "stamps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "drvmem.h"
#include "printer_store.h"
#include "user_keys.h"

namespace {

constexpr WCHAR kStampsKey[] = WTEXT("Stamps");
constexpr WCHAR kOthersKey[] = WTEXT("Stamps\\Others");
constexpr WCHAR kVersionValue[] = WTEXT("Stamp Version");
constexpr char kVersionText[] = "0.01";  // stored as its UTF-16 bytes, without a terminator
constexpr DWORD kStampValueNameUnits = 66;
constexpr double kPi = 3.1415926536;

struct Stored {
    WString name;
    StampRecord record;
};

// The store's stamps: REG_BINARY values of exactly one record; false when enumerating fails.
bool enumerate(HKEY key, std::vector<Stored>* out) {
    out->clear();
    for (DWORD i = 0;; ++i) {
        WCHAR name[kStampValueNameUnits + 1];
        DWORD units = kStampValueNameUnits + 1, type = 0;
        Stored s{};
        DWORD size = sizeof s.record;
        const LSTATUS r = RegEnumValueW(key, i, name, &units, nullptr, &type, reinterpret_cast<BYTE*>(&s.record), &size);
        if (r == ERROR_NO_MORE_ITEMS) return true;
        if (r == ERROR_MORE_DATA) continue;  // not a stamp record
        if (r != ERROR_SUCCESS) return false;
        if (type != REG_BINARY || size != sizeof s.record) continue;
        s.record.name[kStampNameUnits - 1] = 0;
        s.name = name;
        out->push_back(s);
    }
}

void builtin(int i, StampRecord* record) { Stamp_FromResource(record, &kDefaultStamps[i]); }

bool builtinByName(LPCWSTR name, StampRecord* record) {
    for (int i = 0; i < kDefaultStampCount; ++i) {
        builtin(i, record);
        if (name && WString(record->name) == name) return true;
    }
    return false;
}

bool equalNoCase(const WString& a, LPCWSTR b) { return b && !_wcsicmp(a.c_str(), b); }

bool writeRecord(HKEY key, const StampRecord* r) {
    return RegSetValueExW(key, r->name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(r), sizeof *r) == ERROR_SUCCESS;
}

// A list of zero-terminated names ended by an empty one into `buffer` of *size bytes.
int nameList(const std::vector<WString>& names, WCHAR* buffer, DWORD* count, DWORD* size) {
    DWORD units = 1;
    for (const WString& n : names) units += DWORD(n.size()) + 1;
    const DWORD need = units * sizeof(WCHAR);
    const DWORD room = *size;
    *size = need;
    if (!buffer || room < need) return kStampBufferTooSmall;
    WCHAR* p = buffer;
    for (const WString& n : names) {
        std::memcpy(p, n.c_str(), (n.size() + 1) * sizeof(WCHAR));
        p += n.size() + 1;
    }
    *p = 0;
    if (count) *count = DWORD(names.size());
    return kStampOk;
}

bool sameFont(const LOGFONTW& a, const LOGFONTW& b) {
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
           a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
           a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
           a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision &&
           a.lfPitchAndFamily == b.lfPitchAndFamily && WString(a.lfFaceName) == b.lfFaceName;
}

}  // namespace

int Stamps_MachinePath(int kind, DddHandle* handle, WString* path) {
    if ((kind != 0 && kind != 1) || !Ddd_MachinePath(handle, kind ? kOthersKey : kStampsKey, path)) return kStampBad;
    return kStampOk;
}

int Stamps_CreateDefaults(HKEY* key, HANDLE printer, DddHandle* handle) {
    if (!key) return kStampBad;
    *key = nullptr;
    HKEY stamps = nullptr, others = nullptr;
    if (!UserReg_OpenKey(printer, handle, kStampsKey, &stamps)) return kStampBad;
    if (!UserReg_OpenKey(printer, handle, kOthersKey, &others)) {
        RegCloseKey(stamps);
        return kStampBad;
    }
    WCHAR version[4];
    for (int i = 0; i < 4; ++i) version[i] = WCHAR(kVersionText[i]);
    bool ok = RegSetValueExW(others, kVersionValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(version), sizeof version) ==
              ERROR_SUCCESS;
    RegCloseKey(others);
    for (int i = 0; ok && i < kDefaultStampCount; ++i) {
        StampRecord r;
        builtin(i, &r);
        ok = writeRecord(stamps, &r);
    }
    if (!ok) {
        RegCloseKey(stamps);
        (void)UserReg_DeleteKey(printer, handle, kOthersKey);
        (void)UserReg_DeleteKey(printer, handle, kStampsKey);
        return kStampWriteFailed;
    }
    *key = stamps;
    return kStampOk;
}

int Stamps_OpenKey(HKEY* key, HANDLE printer, DddHandle* handle) {
    if (!key) return kStampBad;
    *key = nullptr;
    WString seed;
    if (Stamps_MachinePath(0, handle, &seed) != kStampOk) return kStampBad;
    int existed = 0, seeded = 0;
    if (!UserReg_OpenSeeded(printer, handle, kStampsKey, seed.c_str(), key, &existed, &seeded)) return kStampNoKey;
    if (existed || seeded) return kStampOk;
    RegCloseKey(*key);
    const int r = Stamps_CreateDefaults(key, printer, handle);
    return r == kStampOk ? kStampOk : kStampNoKey;
}

int Stamp_IsBuiltin(LPCWSTR name) {
    StampRecord r;
    return name && builtinByName(name, &r) ? 1 : 0;
}

int Stamps_BuiltinNames(WCHAR* buffer, DWORD* count, DWORD* size) {
    if (!size) return kStampBad;
    std::vector<WString> names;
    for (int i = 0; i < kDefaultStampCount; ++i) {
        StampRecord r;
        builtin(i, &r);
        names.push_back(r.name);
    }
    if (!buffer && !count) {
        (void)nameList(names, nullptr, nullptr, size);
        return kStampOk;
    }
    return nameList(names, buffer, count, size);
}

int Stamps_Count(HANDLE printer, DWORD* count, DddHandle* handle) {
    if (!count) return kStampBad;
    HKEY key = nullptr;
    const int r = Stamps_OpenKey(&key, printer, handle);
    if (r != kStampOk) return r;
    std::vector<Stored> all;
    const bool ok = enumerate(key, &all);
    RegCloseKey(key);
    if (!ok) return kStampEnumFailed;
    *count = DWORD(all.size());
    return kStampOk;
}

int Stamps_Names(HANDLE printer, WCHAR* buffer, DWORD* count, DWORD* size, DddHandle* handle) {
    if (!size) return kStampBad;
    HKEY key = nullptr;
    if (Stamps_OpenKey(&key, printer, handle) != kStampOk) {
        const int r = Stamps_BuiltinNames(buffer, count ? count : nullptr, size);
        return buffer ? r : kStampBufferTooSmall;
    }
    std::vector<Stored> all;
    const bool ok = enumerate(key, &all);
    RegCloseKey(key);
    if (!ok) return kStampEnumFailed;
    std::vector<WString> names;
    for (size_t i = 0; i < all.size() && i < kStampMax; ++i) names.push_back(all[i].record.name);
    return nameList(names, buffer, count, size);
}

int Stamp_Get(HANDLE printer, LPCWSTR name, StampRecord* record, int builtinFlag, DddHandle* handle) {
    if (!record) return kStampBad;
    if (!name || (builtinFlag && !Stamp_IsBuiltin(name))) {
        // The default record: a blank stamp in the default font.
        std::memset(record, 0, sizeof *record);
        Stamp_InitDefault(&record->font);
        return kStampOk;
    }
    if (builtinFlag) return builtinByName(name, record) ? kStampOk : kStampBad;
    HKEY key = nullptr;
    if (Stamps_OpenKey(&key, printer, handle) != kStampOk) return builtinByName(name, record) ? kStampOk : kStampNoKey;
    std::vector<Stored> all;
    const bool ok = enumerate(key, &all);
    RegCloseKey(key);
    if (!ok) return kStampEnumFailed;
    for (const Stored& s : all)
        if (WString(s.record.name) == name) {
            *record = s.record;
            return kStampOk;
        }
    return kStampBad;
}

int Stamp_Exists(HANDLE printer, LPCWSTR name, DddHandle* handle) {
    if (!name) return kStampBad;
    if (Stamp_IsBuiltin(name)) return kStampBuiltinName;
    HKEY key = nullptr;
    if (Stamps_OpenKey(&key, printer, handle) != kStampOk) return kStampNoKey;
    std::vector<Stored> all;
    const bool ok = enumerate(key, &all);
    RegCloseKey(key);
    if (!ok) return kStampEnumFailed;
    for (const Stored& s : all)
        if (WString(s.record.name) == name) return kStampOk;
    return kStampBad;
}

int Stamp_Delete(HANDLE printer, LPCWSTR name, DddHandle* handle) {
    if (!name) return kStampBad;
    if (Stamp_IsBuiltin(name)) return kStampBuiltinName;
    HKEY key = nullptr;
    if (Stamps_OpenKey(&key, printer, handle) != kStampOk) return kStampNoKey;
    std::vector<Stored> all;
    int result = kStampBad;
    if (!enumerate(key, &all)) {
        result = kStampDeleteFailed;
    } else {
        for (const Stored& s : all)
            if (WString(s.record.name) == name) {
                result = RegDeleteValueW(key, s.name.c_str()) == ERROR_SUCCESS ? kStampOk : kStampDeleteFailed;
                break;
            }
    }
    RegCloseKey(key);
    return result;
}

int Stamp_CheckName(HANDLE printer, LPCWSTR name, DddHandle* handle, int kind) {
    if (!name) return kStampOk;
    if (Stamp_IsBuiltin(name)) return kind == 1 ? kStampBuiltinNotEditable : kStampNameExists;
    HKEY key = nullptr;
    if (Stamps_OpenKey(&key, printer, handle) != kStampOk) return kStampNoKey;
    std::vector<Stored> all;
    const bool ok = enumerate(key, &all);
    RegCloseKey(key);
    if (!ok) return kStampEnumFailed;
    for (const Stored& s : all)
        if (equalNoCase(s.record.name, name)) {
            const bool empty = !s.record.text[0];
            if (kind == 1) return empty ? kStampNameExists : kStampNameUsedWithText;
            if (kind == 2) return empty ? kStampNameUsedEmpty : kStampNameExists;
            return kStampNameExists;
        }
    return all.size() < kStampMax ? kStampOk : kStampListFull;
}

int Stamp_Write(HANDLE printer, const StampRecord* record, DddHandle* handle) {
    if (!record || !record->name[0]) return kStampBad;
    StampRecord r = *record;
    r.name[kStampNameUnits - 1] = 0;
    HKEY key = nullptr;
    if (Stamps_OpenKey(&key, printer, handle) != kStampOk) return kStampNoKey;
    std::vector<Stored> all;
    if (!enumerate(key, &all)) {
        RegCloseKey(key);
        return kStampEnumFailed;
    }
    bool replacing = false;
    for (const Stored& s : all) replacing = replacing || WString(s.record.name) == r.name;
    int result = kStampOk;
    if (!replacing && all.size() >= kStampMax) result = kStampListFull;
    else if (!writeRecord(key, &r)) result = kStampWriteFailed;
    RegCloseKey(key);
    return result;
}

int Stamp_Compare(HANDLE printer, const StampRecord* record, DddHandle* handle) {
    if (!record) return kStampBad;
    HKEY key = nullptr;
    if (Stamps_OpenKey(&key, printer, handle) != kStampOk) return kStampNoKey;
    std::vector<Stored> all;
    const bool ok = enumerate(key, &all);
    RegCloseKey(key);
    if (!ok) return kStampEnumFailed;
    for (const Stored& s : all) {
        const StampRecord& t = s.record;
        if (WString(t.name) != WString(record->name)) continue;
        const bool same = WString(t.text) == WString(record->text) && t.n1 == record->n1 && t.n2 == record->n2 &&
                          t.n3 == record->n3 && t.n4 == record->n4 && t.n5 == record->n5 && t.n6 == record->n6 &&
                          sameFont(t.font, record->font);
        return same ? kStampOk : kStampDiffers;
    }
    return kStampNotStored;
}

int Stamp_Layout(const float page[2], const float box[2], INT16 angle, int mode, WORD placement, StampPlacement* out) {
    if (!page || !box || !out) return -1;
    const double phi = angle * kPi / 180.0;
    const double s = std::sin(phi), c = std::cos(phi);
    const double w = box[0], h = box[1];
    double W, H, ox, oy;
    if (mode == kStampTurnAboutCentre) {
        ox = -(w / 2 * c + h / 2 * s - w / 2);
        oy = -(-w / 2 * s + h / 2 * c - h / 2);
        W = w;
        H = h;
    } else if (angle >= 0) {
        W = w * c + h * s;
        H = w * s + h * c;
        ox = 0;
        oy = s * w;
    } else {
        const double s2 = std::sin(-phi), c2 = std::cos(-phi);
        W = w * c2 + h * s2;
        H = w * s2 + h * c2;
        ox = s2 * h;
        oy = 0;
    }
    *out = StampPlacement{float(c), float(s), float(-s), float(c), 0, 0, 0, 0, 0, 0};
    int result;
    if (placement) {
        switch (placement & 0xF00) {
            case 0x200: ox += (page[0] - W) / 2; break;
            case 0x300: ox += page[0] - W; break;
            default: break;
        }
        switch (placement & 0xF) {
            case 2: oy += (page[1] - H) / 2; break;
            case 3: oy += page[1] - H; break;
            default: break;
        }
        result = 1;
    } else {
        out->cellWidth = float(W);
        out->cellHeight = float(H);
        const double across = W > 0 ? std::ceil(page[0] / W) : 0, down = H > 0 ? std::ceil(page[1] / H) : 0;
        out->across = WORD(std::min(across, 65535.0));
        out->down = WORD(std::min(down, 65535.0));
        result = int(std::min<double>(double(out->across) * out->down, 0x7FFFFFF));
    }
    out->offsetX = float(ox);
    out->offsetY = float(oy);
    return result;
}

int Stamp_MapPoint(const StampPlacement* p, const float point[2], DWORD tile, float out[2]) {
    if (!p || !point || !out) return -1;
    float ox = p->offsetX, oy = p->offsetY;
    if (p->across && p->down) {
        if (tile >= DWORD(p->across) * p->down) return -1;
        ox += float(tile % p->across) * p->cellWidth;
        oy += float(tile / p->across) * p->cellHeight;
    }
    out[0] = point[0] * p->m11 + point[1] * p->m12 + ox;
    out[1] = point[0] * p->m21 + point[1] * p->m22 + oy;
    return 0;
}
