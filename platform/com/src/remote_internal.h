// What the client's proxies and the surrogate share: the interfaces that cross by their type
// library, the channel's own requests, and where a surrogate listens.
#pragma once

#include <objbase.h>

#include <string>

#include "typelib_description.h"

namespace m714e::com {

// An interface the registry says crosses through its type library (HKCR\Interface\{iid}:
// ProxyStubClsid32 the description marshaler, TypeLib and its Version); the library stays
// loaded for the process. False when the interface is not marshalled so.
struct Described {
    ITypeLib* lib = nullptr;
    const m714e::typelib::Library* model = nullptr;
    const m714e::typelib::Interface* iface = nullptr;
};
bool describedInterface(REFIID iid, Described& out);

// The channel's own requests, on object 0 and on IUnknown of an object.
constexpr uint16_t kCreateInstance = 3;  // object 0, IID_IClassFactory: clsid, iid -> result, object
constexpr uint16_t kQueryInterface = 0;  // IID_IUnknown: iid -> result
constexpr uint16_t kRelease = 2;         // IID_IUnknown: -> result; the object's last reference

// The socket name of the surrogate of the AppID: an elevated one is its launching process's own.
std::string surrogateName(REFGUID appid, unsigned long elevatedFor);
std::u16string guidString(REFGUID g);
// The class's AppID (HKCR\CLSID\{clsid}\AppID); false when it has none.
bool classAppId(REFCLSID clsid, GUID& appid);

// How long a call waits for its answer, and how long a surrogate waits for its first client.
constexpr int kCallWaitMs = 60000;
constexpr int kFirstClientWaitMs = 30000;

// The environment variables naming the process that launched a surrogate, and marking one the
// elevation moniker started.
constexpr const char* kLauncherVariable = "M714E_COM_LAUNCHER";
constexpr const char* kElevatedVariable = "M714E_COM_ELEVATED";

}  // namespace m714e::com
