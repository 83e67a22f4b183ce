// The test side of the simulated address books behind MAPI32 and WAB32: their books are fixture
// files of this simulation's own format, the selection dialog answers as a test says, and the
// counts of interfaces handed out and released show what a caller kept.
//
// A fixture file is UTF-8 text, one line each: "contact NAME" or "list NAME" starts an entry
// (NAME is how selections and members name it); "TAG VALUE" gives the entry a property of that
// eight-digit hexadecimal tag: a wide string (type 001F), strings separated by " | " (101F), a
// number (0003) or, with type 000A, an error value; "member NAME" puts an entry into a list.
// Blank lines and lines starting with '#' are nothing.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace plat::mapi::testing {

// The book of the default MAPI profile, and the Windows Address Book an empty file name opens.
WINBASEAPI std::filesystem::path profileBook();
WINBASEAPI std::filesystem::path defaultWabBook();

// The selection dialog picks these entries by name, in order ("-" is a recipient without
// properties), or ends with the result when it is not 0 (MAPI_E_USER_CANCEL, say).
WINBASEAPI void setSelection(const std::vector<std::string>& names, HRESULT result = 0);
// MAPILogonEx ends with this result when it is not 0.
WINBASEAPI void setLogonResult(HRESULT result);

struct Counts {
    long obtained = 0;    // interfaces handed out or added a reference to
    long released = 0;    // references released
    long buffers = 0;     // buffers allocated and not freed
    long initialized = 0; // MAPIInitialize calls not yet uninitialised
    long logons = 0, logoffs = 0;
};
WINBASEAPI Counts counts();

// What the last selection dialog was asked: its flags and its texts (ANSI).
struct AddressCall {
    ULONG flags = 0;
    std::string caption, destinationTitle, fieldTitle;
    ULONG fields = 0;
};
WINBASEAPI AddressCall lastAddressCall();

// Forgets the selection, the logon result, the last dialog and the counts.
WINBASEAPI void reset();

}  // namespace plat::mapi::testing
