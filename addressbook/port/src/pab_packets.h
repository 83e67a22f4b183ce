// The packet codec: builds every address book request for the device and turns its replies
// back into container records. Replies are outside input: no parser reads past their length.
#pragma once

#include "abif_data.h"
#include "pab_wire.h"

#include <vector>

namespace abif {

struct PabDeviceLimits {
    WORD maxEMail = 0;
    WORD maxEMailGroup = 0;
    WORD maxServerAddress = 0;
    WORD maxFax = 0;
    WORD maxFaxGroup = 0;
    WORD maxEMailSubject = 1;
    WORD maxEMailBody = 1;
};

// The five device categories as requests name them.
enum class PabBook { EMail, Fax, Server, Subject, Body };

// The session's passcode and lock kind, carried in every request head but the lock query's.
struct PabCredentials {
    WORD passcode = 0;
    WORD lockKind = PabLockNone;
    const BYTE* scrambleKey = kPabDefaultScrambleKey;
};

// The first text a write had to cut to fit its wire field: the record type on the wire, the
// field's place in the wire record (1 for an entry's name) and the record's slot number.
struct PabTextCut {
    bool any = false;
    BYTE type = 0;
    BYTE field = 0;
    WORD id = 0;
};

// XOR with the 4-byte key. 0; -1 a pointer missing; -2 a length or capacity of 0 or less;
// -3 the output would overflow (written then counts the bytes done).
int ScrambleHeaderWord(const BYTE* in, LONG inLength, BYTE* out, LONG* written, LONG capacity,
                       const BYTE key[4] = kPabDefaultScrambleKey);

class CPabData {
public:
    [[nodiscard]] static DWORD MakePABHeader1(WORD itemCount, const PabCredentials& cred, BYTE* packet);

    [[nodiscard]] static DWORD MakeLockQuery(std::vector<BYTE>& out);
    [[nodiscard]] static DWORD MakePasscodeCheck(const PabCredentials& cred, std::vector<BYTE>& out);
    [[nodiscard]] static DWORD MakeLimitsQuery(const PabCredentials& cred, std::vector<BYTE>& out);
    [[nodiscard]] static DWORD MakeReadRequest(PabBook book, const PabDeviceLimits& device, const PabCredentials& cred,
                                               std::vector<BYTE>& out);
    // Worst-case reply size of a read, from the device limits.
    static size_t ReadReplyCapacity(PabBook book, const PabDeviceLimits& device);
    static constexpr size_t kLockReplyCapacity = 18;
    static constexpr size_t kLimitsReplyCapacity = 60;

    // The book's records of a category as a write; ABIF_E_FAILED for a group whose member
    // count passes its record's room. A text whose UTF-8 form passes its wire field is cut at a
    // character and has a warning line in the log; cut, when given, gets the first such text.
    [[nodiscard]] static DWORD MakeWriteRequest(PabBook book, const CAbifData& data, const PabCredentials& cred,
                                                std::vector<BYTE>& out, PabTextCut* cut = nullptr);
    // ABIF_E_LIMIT when the book holds more records of a category than the device has slots.
    [[nodiscard]] static DWORD CheckLimits(PabBook book, const PabDeviceLimits& device, const CAbifData& data);
    // The numbers the book leaves unused, up to the device limits; ABIF_E_LIMIT when the book
    // holds more records than the device has slots. Server, EMail and Fax only.
    [[nodiscard]] static DWORD MakeDeleteRequest(PabBook book, const PabDeviceLimits& device, const CAbifData& data,
                                                 const PabCredentials& cred, std::vector<BYTE>& out);

    // Lock kind for the session: the panel lock's when askPanel, else the scan/fax lock's.
    [[nodiscard]] static DWORD ParseLockReply(const BYTE* packet, size_t length, bool askPanel, WORD& lockKind);
    [[nodiscard]] static DWORD ParseLimitsReply(const BYTE* packet, size_t length, PabDeviceLimits& device);
    [[nodiscard]] static DWORD ParseBookReply(PabBook book, CAbifData& data, const BYTE* packet, size_t length);
    // Any sequence of items, as a backup file holds them.
    [[nodiscard]] static DWORD ParseReadReply(CAbifData& data, const BYTE* packet, size_t length);
};

}  // namespace abif
