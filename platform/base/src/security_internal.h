// What the token, descriptor and file calls share of security.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "win/security.h"
#include "win/types.h"

namespace plat::security {

// The administrator setting a token stands for (M714E_ADMIN): an elevated administrator, one
// whose process was not elevated, a standard user.
enum class Admin { Yes, Filtered, No };
Admin adminSetting();

struct Group {
    BYTE authority;
    std::vector<DWORD> rids;
    DWORD attributes;
};
// The groups of a token of that setting, with their SE_GROUP_* attributes.
std::vector<Group> tokenGroups(Admin admin);
// The setting of a token handle; null: the calling thread's impersonation token, else the
// process's own.
Admin tokenAdmin(HANDLE token);
bool isToken(HANDLE token);

// The host access bits a new file gets from its descriptor's access list; false for a
// descriptor that is not well-formed.
bool fileMode(const void* descriptor, mode_t* mode);

// The SID of the machine's one user, as bytes (accounts.cpp).
std::vector<BYTE> userSid();
// Whether a system name ("DESK-7" or "\\\\DESK-7") names this computer.
bool isThisComputer(LPCWSTR systemName);

// --- Descriptors in either form (security_descriptor.cpp) ---
// A descriptor's parts, read from the absolute or the self-relative form; null for a part it
// does not have (dacl null with daclPresent: a null list, which grants all).
struct DescriptorParts {
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    const BYTE* owner = nullptr;
    const BYTE* group = nullptr;
    const ACL* sacl = nullptr;
    const ACL* dacl = nullptr;
    bool daclPresent = false;
};
// The parts of a well-formed descriptor: revision 1, every SID and list whole and inside what
// can be read (`limit` bytes of a self-relative one; 0 when the caller cannot say, then the
// block LocalAlloc gave it, when it is one, bounds it). False for anything else.
bool readDescriptor(const void* descriptor, size_t limit, DescriptorParts& out);
// Whether the bytes are a whole SID (revision 1, at most 15 sub-authorities, all of them inside).
bool wholeSid(const void* sid, size_t avail);
// Whether an access list is whole: its header, and each of its entries inside its size.
bool wholeAcl(const ACL* acl, size_t avail);
// A self-relative descriptor of those parts (SIDs and lists as bytes; an empty one is absent)
// in one LocalAlloc block, the parts in the order Windows lays them: SACL, DACL, owner, group.
void* selfRelative(SECURITY_DESCRIPTOR_CONTROL control, const std::vector<BYTE>& owner,
                   const std::vector<BYTE>& group, const std::vector<BYTE>& dacl, bool daclPresent, DWORD* size);

// --- SIDs by the descriptor language's names (security_sddl.cpp) ---
// The SID of a two-letter name ("BA") or of "S-1-..." text; empty when the text is neither.
std::vector<BYTE> sidFromText(std::u16string_view text);
// The two-letter name of a SID when it has one, else its "S-1-..." text.
std::u16string sidName(const BYTE* sid);
std::u16string sidText(const BYTE* sid);

}  // namespace plat::security
