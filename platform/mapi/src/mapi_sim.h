// The simulation behind MAPI32 and WAB32: one address book per fixture file, its objects
// counted as they are handed out and released, its buffers as MAPI allocates them.
#pragma once

#include "mapix.h"
#include "wabapi.h"

#include <filesystem>

namespace plat::mapi::sim {

WINBASEAPI SCODE allocateBuffer(ULONG size, LPVOID* out);
WINBASEAPI SCODE allocateMore(ULONG size, LPVOID parent, LPVOID* out);
WINBASEAPI ULONG freeBuffer(LPVOID buffer);

WINBASEAPI HRESULT initialize();
WINBASEAPI void uninitialize();
WINBASEAPI HRESULT logon(ULONG flags, LPMAPISESSION* session);
// The book of the file, or of the default book for an empty path; MAPI_E_NOT_FOUND when the
// file is missing or does not read.
WINBASEAPI HRESULT openWab(const std::filesystem::path& file, LPADRBOOK* book, LPWABOBJECT* wab);

}  // namespace plat::mapi::sim
