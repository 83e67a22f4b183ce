// What the type library, the calls through it and the dispatch marshalling share.
#pragma once

#include <objbase.h>

#include <string>

#include "typelib_description.h"

namespace m714e::com {

// A library from a module's resource or a description file (LoadTypeLibEx without registering).
HRESULT loadTypeLibrary(const std::u16string& location, ITypeLib** out);
// The description behind a library the platform made (every ITypeLib of this layer is one).
const m714e::typelib::Library& libraryModel(ITypeLib* lib);

// Calls the member of the object's interface table that the method describes, with the
// arguments of a late-bound call (DispInvoke's work, dispinvoke.cpp).
HRESULT invokeMember(void* instance, const m714e::typelib::Method& method, WORD flags, DISPPARAMS* params,
                     VARIANT* result, EXCEPINFO* info, UINT* argErr);

}  // namespace m714e::com
