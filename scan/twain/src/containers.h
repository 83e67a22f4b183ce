// The protocol's capability containers as the source builds them (in moveable global memory that
// the application frees) and reads them back from an application's MSG_SET, and the FIX32
// number form.
#pragma once

#include <twain.h>
#include <windows.h>

#include <vector>

namespace twainsource {

// value x 65536 rounded to the nearest integer, ties away from zero, split into Whole (high 16
// bits) and Frac (low 16 bits).
TW_FIX32 Fix32FromFloat(double value);
double FloatFromFix32(TW_FIX32 fix);

// Bytes of one item of the type: 1, 2, 4, 16 or 34.
size_t ItemSize(TW_UINT16 itemType);

// The builders fill `cap` (container type and a new handle) and return 0, or the condition code:
// TWCC_LOWMEMORY when memory cannot be had, TWCC_BUMMER for a one value of an item type it
// cannot carry, TWCC_CAPSEQERROR for an enumeration or array of other than UINT16 items.
[[nodiscard]] TW_UINT16 BuildOneValue(TW_CAPABILITY& cap, TW_UINT16 itemType, double value);
[[nodiscard]] TW_UINT16 BuildEnumeration(TW_CAPABILITY& cap, TW_UINT16 itemType, const std::vector<double>& items,
                                         TW_UINT32 currentIndex, TW_UINT32 defaultIndex);
[[nodiscard]] TW_UINT16 BuildRange(TW_CAPABILITY& cap, TW_UINT16 itemType, double minimum, double maximum,
                                   double step, double defaultValue, double currentValue);
[[nodiscard]] TW_UINT16 BuildArray(TW_CAPABILITY& cap, TW_UINT16 itemType, const std::vector<double>& items);

// What an application's MSG_SET container designates, read only within its handle's own size.
struct SetRequest {
    TW_UINT16 conType;
    TW_UINT16 itemType;
    double value;  // the one value's item, the enumeration's item at CurrentIndex, the range's CurrentValue
    TW_UINT32 index = 0;  // an enumeration's CurrentIndex
};
// 0 with the request, or TWCC_BADVALUE for a container that is missing, shorter than it says,
// of an unknown type, or an enumeration whose CurrentIndex lies beyond its items.
[[nodiscard]] TW_UINT16 ReadSetContainer(const TW_CAPABILITY& cap, SetRequest& out);

}  // namespace twainsource
