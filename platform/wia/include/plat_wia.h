// The WIA service's own side of an item: its handle for a driver's item, and an application's
// change of properties as the service makes it (the driver validates, a refusal restores).
#pragma once

#include <vector>

#include "wiamindr.h"
#include "wtext.h"

namespace plat::wia {

// The service's handle (the context the driver's item operations take) of a driver item.
WINBASEAPI BYTE* contextOf(IWiaDrvItem* item);

// One property as the service holds it; value is the item's own (not a copy).
struct PropertyView {
    PROPID id;
    WString name;
    const PROPVARIANT* value;
    ULONG access;
    LONG min, nominal, max, step;  // range; nominal also for list and flag, max the flag's bits
    std::vector<LONG> list;
    std::vector<GUID> guids;
};
WINBASEAPI std::vector<PropertyView> properties(BYTE* context);

// An application's write: E_ACCESSDENIED for a property that is not writable, E_INVALIDARG for
// one the item lacks or a value of another kind; then the driver's drvValidateItemProperties over the written ones, whose
// refusal puts every value back as it was.
WINBASEAPI HRESULT writeProperties(BYTE* context, IWiaMiniDrv* driver, ULONG count, const PROPSPEC* which,
                                   const PROPVARIANT* values);

}  // namespace plat::wia
