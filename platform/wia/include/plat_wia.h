// The WIA service's own side of an item: its handle for a driver's item, and an application's
// change of properties as the service makes it (the driver validates, a refusal restores).
#pragma once

#include <initializer_list>
#include <utility>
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

// The same write of numbers, each (property, value).
WINBASEAPI HRESULT writeLongs(BYTE* context, IWiaMiniDrv* driver,
                              std::initializer_list<std::pair<PROPID, LONG>> values);
// The same write of an item's media type and format together.
WINBASEAPI HRESULT writeFormat(BYTE* context, IWiaMiniDrv* driver, const GUID& format, LONG tymed);

// The driver's item tree as the service builds it for the device whose root is rootName:
// drvInitializeWia (with the still-image device, which may be null), then each item's
// drvInitItemProperties. root and first (the root's first child), each one there the caller's to
// release, also after a failure; S_OK only when both are there and initialised, else what failed
// (E_FAIL for a root without items).
WINBASEAPI HRESULT buildTree(IWiaMiniDrv* driver, IUnknown* stiDevice, const WCHAR* rootName, IWiaDrvItem** root,
                             IWiaDrvItem** first);

// What an application receives of a transfer, as the service passes it on.
class TransferClient {
public:
    virtual ~TransferClient() = default;
    // A callback transfer's bytes at their offset in the transfer; S_FALSE cancels it.
    virtual HRESULT data(LONG offset, const BYTE* bytes, LONG length, LONG percent) = 0;
    virtual HRESULT status(LONG) { return S_OK; }
    // Page `page` (from 0) of a callback transfer is complete.
    virtual HRESULT newPage(LONG) { return S_OK; }
};

// One drvAcquireItemData as the service makes it: the transfer context from the item's media
// type and format, the service's own buffer of the item's "Buffer Size", the open `file` of a
// file transfer, and the driver's callbacks passed on to the client. The driver's result.
WINBASEAPI HRESULT acquire(BYTE* context, IWiaMiniDrv* driver, HANDLE file, TransferClient& client, LONG* deviceError);

}  // namespace plat::wia
