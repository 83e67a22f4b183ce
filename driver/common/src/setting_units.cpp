// The units of settings by function ID.
#include "setting_units.h"

#include <cstdint>
#include <cstring>

#include "drvhelpers.h"

namespace {

enum ValueType { kSigned16 = 2, kUnsigned16 = 3 };

// check-driver-numbers: table begin (the settings each unit rule covers)
// Lengths kept in tenths of the shown unit.
bool isTenths(int id) { return id == 268 || id == 269 || id == 311 || id == 324 || id == 1856; }
constexpr int kWideTenths = 1856;  // the one of them held in 32 bits
// Power-of-two sizes: three settings a field, the low, second and third byte of its word.
constexpr int kPowerFirst = 392, kPowerLast = 403;
bool isMarginOffset(int id) { return id == 268 || id == 269 || id == 324; }
// Lengths shown with two decimals in inches and one in millimetres.
bool isFineLength(int id) {
    return id == 460 || id == 461 || (id >= 1825 && id <= 1828) || id == 1863 || id == 1864 ||
           (id >= 5889 && id <= 5928);
}
// check-driver-numbers: table end

LONG powerBase(int id) {
    static constexpr LONG kBases[] = {1, 256, 65536};
    return kBases[(id - kPowerFirst) % 3];
}

}  // namespace

int Unit_ScaleValue(int direction, int id, int type, const void* value, LONG* result) {
    if (!value || !result) return 0;
    const bool wide = id == kWideTenths || (id >= kPowerFirst && id <= kPowerLast);
    LONG in;
    if (wide) {
        std::memcpy(&in, value, sizeof in);
    } else {
        SHORT narrow;
        std::memcpy(&narrow, value, sizeof narrow);
        in = narrow;
    }
    if (isTenths(id)) {
        if (direction != 1) {
            *result = in / 10;
            return 1;
        }
        int64_t stored = int64_t(in) * 10;
        if (id == kWideTenths) {
            if (type == kUnsigned16) stored = stored < 0 ? 0 : stored > 65535 ? 65535 : stored;
            if (type == kSigned16) stored = stored < -32768 ? -32768 : stored > 32767 ? 32767 : stored;
        }
        // A shown value too large for the stored field has no stored form.
        if (stored < INT32_MIN || stored > INT32_MAX) {
            *result = in;
            return 0;
        }
        *result = LONG(stored);
        return 1;
    }
    if (id >= kPowerFirst && id <= kPowerLast) {
        const int64_t base = powerBase(id);
        if (direction == 1) {
            if (in < -3) {
                *result = LONG(base / 2);
                return 1;
            }
            // Steps past what the field's 32-bit word holds have no stored form.
            if (in > 30 || (base << (in + 3)) > INT32_MAX) {
                *result = in;
                return 0;
            }
            *result = LONG(base << (in + 3));
            return 1;
        }
        if (in < base) {
            *result = -4;
        } else if (in == base) {
            *result = -3;
        } else {
            int step = -2;
            while ((base << (step + 3)) < in) ++step;
            *result = step;
        }
        return 1;
    }
    *result = in;
    return 0;
}

LONG Unit_ClampMarginOffset(LONG value, int id) {
    LONG inches = Units_MmTenthsToInchHundredths(value);
    if (isMarginOffset(id)) inches = inches < -19 ? -19 : inches > 19 ? 19 : inches;
    return inches;
}

LONG Unit_ToMmTenths(LONG value) { return Units_InchHundredthsToMmTenths(value); }

int Unit_GetDecimals(int id, int unit, int* result) {
    if (!result) return 0;
    if (isFineLength(id)) {
        *result = unit == 1 ? 2 : 1;
        return 1;
    }
    if (isMarginOffset(id)) {
        *result = unit == 1 ? 1 : 0;
        return 1;
    }
    return 0;
}
